#pragma once
// The library's two process-wide settings, as the analysis stages read them. They are written
// by SetAnalysisParamEx and SetECGAnalysisMode before any analysis starts and only read
// afterwards, so no lock guards them.
//
// Internal to the library; callers use the free functions of analysis/EcgData.h. The readers
// are exported only so the library's tests can observe what the setters stored.
#include "analysis/BrennixExport.h"
#include "analysis/EcgData.h"

namespace brennix {

// The stored copy of the analysis parameters; {1, 60, 320} until SetAnalysisParamEx.
BRENNIX_API const AnalyParamEx& analysisParams();

// The analysis mode; 0 until SetECGAnalysisMode.
BRENNIX_API int analysisMode();

// Modes 0 and 3 run the full statement rules and Minnesota coding.
inline bool isFullAnalysisMode() {
  const int mode = analysisMode();
  return mode == 0 || mode == 3;
}

// Modes 1 and 4 use the higher detection threshold and the live detector's settings.
inline bool isLiveDetectionMode() {
  const int mode = analysisMode();
  return mode == 1 || mode == 4;
}

}  // namespace brennix
