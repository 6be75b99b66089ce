// Feeds arbitrary records through the whole record analysis (analysis_all) in every analysis
// mode: rates of 250, 500 and 1000 per second and a few that init accepts but the analysis cannot
// serve (those must give 0), 1 to 16 s, raw or synthetic content with pacemaker markers written
// into lead I. An analysed record is then re-measured, with or without relocation, as the
// workstation's re-analysis does. Records stay short so that one input runs well under a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"
#include "tests/fuzz/AnalysisFuzzSupport.h"

namespace {

using analysisfuzz::Reader;

constexpr int16_t kMarker = 0x7FFF;

void fillSynthetic(CEcgData& record, Reader& in) {
  testecg::EcgSpec signalSpec;
  signalSpec.sampleRate = record.sampleRate;
  signalSpec.seconds = record.recordSeconds;
  analysisfuzz::readRhythm(signalSpec, in);
  signalSpec.qrsAxisDeg = static_cast<int>(in.byte()) * 360 / 256 - 180;
  signalSpec.noiseUvRms = in.byte() % 64;
  signalSpec.baselineWanderUv = in.byte() * 4.0;
  signalSpec.qrsAmplitudeUv = 100 + in.word() % 4000;
  signalSpec.flatLeadMask = in.word() & 0x0FFF;
  signalSpec.seed = in.byte();
  analysisfuzz::copyLeads(record, testecg::generate(signalSpec));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    const AnalyParamEx params{1, 50, 320};
    SetAnalysisParamEx(&params);
    return true;
  }();
  (void)configured;

  Reader in{data, size};
  // The last two rates pass init, but several millisecond windows would be 0 points.
  static constexpr uint32_t kRates[] = {250, 500, 1000, 250, 500, 1000, 125, 200};
  const uint8_t flags = in.byte();
  const uint32_t rate = kRates[in.byte() % 8];
  const uint32_t seconds = 1 + in.byte() % 16;
  SetECGAnalysisMode(in.byte() % 5);

  CEcgData record;
  if (!record.init(12, rate, seconds, in.byte(), flags & 4, true, !(flags & 8))) return 0;
  if (flags & 1)
    fillSynthetic(record, in);
  else
    analysisfuzz::tileRaw(record, data + in.at, size - in.at);

  // Pacemaker markers in lead I: a regular train and a few placed by the input.
  if (flags & 2) {
    const uint32_t period = 1 + in.word() % (2 * rate);
    for (uint32_t p = in.byte(); p < record.lenInPoint; p += period) record.leadData[0][p] = kMarker;
  }
  for (int i = in.byte() % 8; i > 0; --i) record.leadData[0][in.word() % record.lenInPoint] = kMarker;
  // Whatever input is left overwrites a stretch of samples of the synthetic record.
  if (flags & 1) analysisfuzz::overwriteWithRest(record, in);

  const int result = record.analysis_all();
  if (result != 0 && result != 1) std::abort();
  if (record.msPerPoint > 4 && result != 0) std::abort();
  if (result == 1 && (flags & 0x30)) record.analysis_after_location(flags & 0x10);
  return 0;
}
