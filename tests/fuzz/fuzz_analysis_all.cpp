// Feeds arbitrary records through the whole record analysis (analysis_all) in every analysis
// mode: rates of 250, 500 and 1000 per second and a few that init accepts but the analysis cannot
// serve (those must give 0), 1 to 16 s, raw or synthetic content with pacemaker markers written
// into lead I. An analysed record is then re-measured, with or without relocation, as the
// workstation's re-analysis does. Records stay short so that one input runs well under a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

constexpr int16_t kMarker = 0x7FFF;

void fillRaw(CEcgData& record, const uint8_t* bytes, size_t count) {
  if (count < 2) return;
  const size_t values = count / 2;
  for (size_t p = 0; p < record.lenInPoint; ++p)
    for (size_t lead = 0; lead < 12; ++lead) {
      int16_t v;
      std::memcpy(&v, bytes + 2 * ((p * 12 + lead) % values), 2);
      record.leadData[lead][p] = v;
    }
}

void fillSynthetic(CEcgData& record, Reader& in) {
  testecg::EcgSpec spec;
  spec.sampleRate = record.sampleRate;
  spec.seconds = record.recordSeconds;
  spec.heartRateBpm = 30 + in.byte() % 200;
  const uint8_t kind = in.byte();
  spec.rhythm = kind % 3 == 0   ? testecg::Rhythm::Sinus
                : kind % 3 == 1 ? testecg::Rhythm::AtrialFibrillation
                                : testecg::Rhythm::Paced;
  spec.avBlock = static_cast<testecg::AvBlock>((kind / 3) % 3);
  spec.atrialPacing = kind & 0x80;
  for (int i = in.byte() % 4; i > 0; --i) spec.ventricularPrematureBeats.push_back(in.byte() % 32);
  for (int i = in.byte() % 4; i > 0; --i) spec.supraventricularPrematureBeats.push_back(in.byte() % 32);
  spec.qrsAxisDeg = static_cast<int>(in.byte()) * 360 / 256 - 180;
  spec.noiseUvRms = in.byte() % 64;
  spec.baselineWanderUv = in.byte() * 4.0;
  spec.qrsAmplitudeUv = 100 + in.word() % 4000;
  spec.flatLeadMask = in.word() & 0x0FFF;
  spec.seed = in.byte();
  const testecg::SyntheticEcg ecg = testecg::generate(spec);
  for (size_t lead = 0; lead < 12; ++lead)
    for (size_t p = 0; p < record.lenInPoint && p < ecg.leads[lead].size(); ++p)
      record.leadData[lead][p] = ecg.leads[lead][p];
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
    fillRaw(record, data + in.at, size - in.at);

  // Pacemaker markers in lead I: a regular train and a few placed by the input.
  if (flags & 2) {
    const uint32_t period = 1 + in.word() % (2 * rate);
    for (uint32_t p = in.byte(); p < record.lenInPoint; p += period) record.leadData[0][p] = kMarker;
  }
  for (int i = in.byte() % 8; i > 0; --i) record.leadData[0][in.word() % record.lenInPoint] = kMarker;
  // Whatever input is left overwrites a stretch of samples of the synthetic record.
  if (flags & 1) {
    const size_t total = static_cast<size_t>(record.lenInPoint) * 12;
    const size_t start = in.word() * 37u % total;
    for (size_t i = in.at; i + 1 < size; i += 2) {
      const size_t k = (start + (i - in.at) / 2) % total;
      std::memcpy(&record.leadData[k % 12][k / 12], data + i, 2);
    }
  }

  const int result = record.analysis_all();
  if (result != 0 && result != 1) std::abort();
  if (record.msPerPoint > 4 && result != 0) std::abort();
  if (result == 1 && (flags & 0x30)) record.analysis_after_location(flags & 0x10);
  return 0;
}
