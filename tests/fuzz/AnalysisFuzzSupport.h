#pragma once
// What the analysis fuzz targets share: the reader of the input's bytes, the raw input tiled over
// a record's leads, the rhythm of a synthetic record as the input chooses it, and the synthetic
// leads and the input's rest written into a record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/EcgData.h"
#include "tests/common/SyntheticEcg.h"

namespace analysisfuzz {

// The input's bytes in order; 0 once they are used up.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
};

// The raw bytes, tiled, as interleaved 12-lead samples; fewer than two bytes leave the record as
// it is.
inline void tileRaw(CData& record, const uint8_t* bytes, size_t count) {
  if (count < 2) return;
  const size_t values = count / 2;
  for (size_t p = 0; p < record.lenInPoint; ++p)
    for (size_t lead = 0; lead < 12; ++lead) {
      int16_t v;
      std::memcpy(&v, bytes + 2 * ((p * 12 + lead) % values), 2);
      record.leadData[lead][p] = v;
    }
}

// Heart rate, rhythm, AV block, atrial pacing and premature beats read from the input.
inline void readRhythm(testecg::EcgSpec& signalSpec, Reader& in) {
  signalSpec.heartRateBpm = 30 + in.byte() % 200;
  const uint8_t kind = in.byte();
  signalSpec.rhythm = kind % 3 == 0   ? testecg::Rhythm::Sinus
                : kind % 3 == 1 ? testecg::Rhythm::AtrialFibrillation
                                : testecg::Rhythm::Paced;
  signalSpec.avBlock = static_cast<testecg::AvBlock>((kind / 3) % 3);
  signalSpec.atrialPacing = kind & 0x80;
  for (int i = in.byte() % 4; i > 0; --i) signalSpec.ventricularPrematureBeats.push_back(in.byte() % 32);
  for (int i = in.byte() % 4; i > 0; --i) signalSpec.supraventricularPrematureBeats.push_back(in.byte() % 32);
}

// The synthetic leads written into the record, as far as both reach.
inline void copyLeads(CData& record, const testecg::SyntheticEcg& ecg) {
  for (size_t lead = 0; lead < 12; ++lead)
    for (size_t p = 0; p < record.lenInPoint && p < ecg.leads[lead].size(); ++p)
      record.leadData[lead][p] = ecg.leads[lead][p];
}

// Whatever input is left overwrites a stretch of samples, from a start the input chooses.
inline void overwriteWithRest(CData& record, Reader& in) {
  const size_t total = static_cast<size_t>(record.lenInPoint) * 12;
  const size_t start = in.word() * 37u % total;
  for (size_t i = in.at; i + 1 < in.size; i += 2) {
    const size_t k = (start + (i - in.at) / 2) % total;
    std::memcpy(&record.leadData[k % 12][k / 12], in.data + i, 2);
  }
}

}  // namespace analysisfuzz
