// Feeds arbitrary records through the whole beat analysis (pacemaker removal, then detectBeats):
// any rate the analysis accepts, 1 to 300 s, any content. Either the raw input tiled over the
// leads, or a synthetic record (its rhythm chosen by the input) with input bytes written over it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static constexpr uint32_t kRates[] = {250, 500, 1000};
  const uint8_t mode = in.byte();
  const uint32_t rate = kRates[in.byte() % 3];
  // Long records are slow to analyse under the sanitizers: most inputs stay short, one mode bit
  // opens the whole range.
  const uint16_t length = in.word();
  const uint32_t seconds = (mode & 2) ? 1 + length % 300 : 1 + length % 20;

  CData record;
  if (!record.init(12, rate, seconds)) return 0;
  const size_t points = record.lenInPoint;
  const uint8_t* rest = data + in.at;
  const size_t restSize = size - in.at;

  if (mode % 2 == 0) {
    // The raw bytes, tiled, as interleaved 12-lead samples.
    if (restSize >= 2) {
      const size_t values = restSize / 2;
      for (size_t p = 0; p < points; ++p)
        for (size_t lead = 0; lead < 12; ++lead) {
          const size_t i = (p * 12 + lead) % values;
          int16_t v;
          std::memcpy(&v, rest + 2 * i, 2);
          record.leadData[lead][p] = v;
        }
    }
  } else {
    testecg::EcgSpec spec;
    spec.sampleRate = static_cast<int>(rate);
    spec.seconds = seconds;
    spec.heartRateBpm = 30 + in.byte() % 200;
    const uint8_t kind = in.byte();
    spec.rhythm = kind % 3 == 0 ? testecg::Rhythm::Sinus
                                : kind % 3 == 1 ? testecg::Rhythm::AtrialFibrillation : testecg::Rhythm::Paced;
    spec.avBlock = static_cast<testecg::AvBlock>((kind / 3) % 3);
    spec.atrialPacing = kind & 0x80;
    for (int i = in.byte() % 4; i > 0; --i) spec.ventricularPrematureBeats.push_back(in.byte() % 32);
    for (int i = in.byte() % 4; i > 0; --i) spec.supraventricularPrematureBeats.push_back(in.byte() % 32);
    spec.noiseUvRms = in.byte();
    spec.baselineWanderUv = in.byte() * 8.0;
    spec.mainsUv = in.byte();
    spec.qrsAmplitudeUv = 100 + in.word() % 4000;
    spec.flatLeadMask = in.word() & 0x0FFF;
    spec.seed = in.byte();
    const testecg::SyntheticEcg ecg = testecg::generate(spec);
    for (size_t lead = 0; lead < 12; ++lead)
      for (size_t p = 0; p < points && p < ecg.leads[lead].size(); ++p) record.leadData[lead][p] = ecg.leads[lead][p];
    // Whatever input is left overwrites a stretch of samples.
    const size_t start = in.word() * 37u % (points * 12);
    for (size_t i = in.at; i + 1 < size; i += 2) {
      const size_t k = (start + (i - in.at) / 2) % (points * 12);
      int16_t v;
      std::memcpy(&v, data + i, 2);
      record.leadData[k % 12][k / 12] = v;
    }
  }

  record.detectPacemaker();
  record.detectBeats();
  return 0;
}
