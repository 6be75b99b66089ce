// The library's free functions and the two process-wide settings behind them.
#include <cstdint>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgData.h"

namespace brennix {
namespace {

constexpr int kLibVersion = 327;  // version 3.27 x 100
constexpr int32_t kLowestBradyThreshold = 50;
constexpr int32_t kHighestBradyThreshold = 60;

AnalyParamEx g_analysisParams{1, 60, 320};
int g_analysisMode = 0;

}  // namespace

const AnalyParamEx& analysisParams() { return g_analysisParams; }

int analysisMode() { return g_analysisMode; }

}  // namespace brennix

extern "C" {

int GetLibVersion() { return brennix::kLibVersion; }

void SetAnalysisParamEx(const AnalyParamEx* param) {
  if (param == nullptr) return;
  AnalyParamEx stored = *param;
  if (stored.bradyThreshold < brennix::kLowestBradyThreshold ||
      stored.bradyThreshold > brennix::kHighestBradyThreshold)
    stored.bradyThreshold = brennix::kHighestBradyThreshold;
  brennix::g_analysisParams = stored;
}

void SetECGAnalysisMode(int mode) { brennix::g_analysisMode = mode; }

}  // extern "C"
