// Feeds arbitrary records through the whole beat analysis (pacemaker removal, then detectBeats):
// any rate the analysis accepts, 1 to 300 s, any content. Either the raw input tiled over the
// leads, or a synthetic record (its rhythm chosen by the input) with input bytes written over it.
#include <cstddef>
#include <cstdint>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"
#include "tests/fuzz/AnalysisFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  analysisfuzz::Reader in{data, size};
  static constexpr uint32_t kRates[] = {250, 500, 1000};
  const uint8_t mode = in.byte();
  const uint32_t rate = kRates[in.byte() % 3];
  // Long records are slow to analyse under the sanitizers: most inputs stay short, one mode bit
  // opens the whole range.
  const uint16_t length = in.word();
  const uint32_t seconds = (mode & 2) ? 1 + length % 300 : 1 + length % 20;

  CData record;
  if (!record.init(12, rate, seconds)) return 0;
  if (mode % 2 == 0) {
    analysisfuzz::tileRaw(record, data + in.at, size - in.at);
  } else {
    testecg::EcgSpec signalSpec;
    signalSpec.sampleRate = static_cast<int>(rate);
    signalSpec.seconds = seconds;
    analysisfuzz::readRhythm(signalSpec, in);
    signalSpec.noiseUvRms = in.byte();
    signalSpec.baselineWanderUv = in.byte() * 8.0;
    signalSpec.mainsUv = in.byte();
    signalSpec.qrsAmplitudeUv = 100 + in.word() % 4000;
    signalSpec.flatLeadMask = in.word() & 0x0FFF;
    signalSpec.seed = in.byte();
    analysisfuzz::copyLeads(record, testecg::generate(signalSpec));
    analysisfuzz::overwriteWithRest(record, in);
  }

  record.detectPacemaker();
  record.detectBeats();
  return 0;
}
