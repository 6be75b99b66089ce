// The paced-record stages: pacemaker markers placed into the averaged beats, and the kind of
// pacing read back from lead 0's averaged beat.
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"
#include "analysis/measure/MeasureMath.h"

using brennix::beats::kPacemakerMarker;

void CEcgData::addPacemakerToDMData() {
  const int64_t w = timeToPoints(30);
  const int64_t reach = static_cast<int64_t>(qrsOnset) + w;  // G + w
  std::vector<uint32_t> later, earlier;  // the spike nearest the QRS, and the one before it
  for (const tagBEATINFO& beat : beatInfo) {
    if (beat.rhythmClass != 0 || reach == 0) continue;
    bool firstFound = false;
    for (int64_t k = 0; k < reach; ++k) {
      const int64_t point = static_cast<int64_t>(beat.qrsOnset) + w - 1 - k;
      if (point <= 0) break;
      // A beat at the record's end looks past it: nothing is marked there.
      if (point >= static_cast<int64_t>(paceData.size()) || paceData[point] != kPacemakerMarker) continue;
      const uint32_t position = static_cast<uint32_t>(reach - k);
      if (!firstFound) {
        later.push_back(position);
        firstFound = true;
      } else {
        earlier.push_back(position);
        break;
      }
    }
  }
  for (std::vector<uint32_t>* positions : {&later, &earlier}) {
    if (positions->size() < 3) continue;
    const uint32_t p = brennix::measure::medianOf(*positions);
    for (tagDMLEADINFO& record : leads)
      if (p < record.samples.size()) record.samples[p] = kPacemakerMarker;
  }
}

void CEcgData::pacemakerClassify(_PACE_TYPE& type) {
  type = PACE_UNCLASSIFIED;
  if (leads.empty() || leads.front().samples.empty()) return;
  std::vector<uint32_t> markers;
  const std::vector<int16_t>& beat = leads.front().samples;
  for (uint32_t i = 0; i < beat.size(); ++i)
    if (beat[i] == kPacemakerMarker) markers.push_back(i);

  const uint64_t pMiddle = (static_cast<uint64_t>(pOnset) + pOffset) / 2;
  const uint64_t qrsMiddle = (static_cast<uint64_t>(qrsOnset) + qrsOffset) / 2;
  if (markers.size() == 1) {
    const uint32_t m = markers.front();
    // A QRS onset closer than 140 ms to the beat's start lets every earlier spike count as
    // ventricular, rather than wrapping the limit round to a huge position.
    const uint32_t window = static_cast<uint32_t>(timeToPoints(140));
    const uint32_t ventricularFrom = qrsOnset > window ? qrsOnset - window : 0;
    if (pStatus == 1 && m <= pMiddle)
      type = PACE_ATRIAL;
    else if (m >= ventricularFrom)
      type = PACE_VENTRICULAR;
  } else if (markers.size() == 2) {
    const uint32_t m1 = markers[0], m2 = markers[1];
    if (m1 <= pMiddle && pMiddle < m2 && m2 <= qrsMiddle) type = PACE_AV_SEQUENTIAL;
  }
}
