// Delta-wave search over the leads of a record with a short PR and a wide QRS.
#include <algorithm>
#include <cstdint>

#include "analysis/EcgData.h"

namespace {

// Leads whose QRS shape lets a slurred upstroke show: a net positive QRS without Q whose first R
// is the larger, a balanced QRS, or a net negative QRS that starts with its deepest wave, a Q.
bool shapeAllowsDeltaTest(const tagQRSINFO& qrs) {
  const int32_t low = std::min({qrs.q.amplitude, qrs.s.amplitude, qrs.sPrime.amplitude});
  const int32_t high = std::max(qrs.r.amplitude, qrs.rPrime.amplitude);
  const int32_t net = high + low;
  if (net > 0) return qrs.q.duration == 0 && qrs.r.amplitude >= qrs.rPrime.amplitude;
  if (net == 0) return true;
  return qrs.q.amplitude == low && qrs.q.duration != 0;
}

}  // namespace

bool CEcgData::detectDeltaWave() {
  for (tagDMLEADINFO& record : leads) record.deltaWave = false;
  const bool preExcitationLike = pStatus == 1 && prInterval < static_cast<uint32_t>(timeToPoints(160)) &&
                                 qrsDuration > static_cast<uint32_t>(timeToPoints(110));
  if (!preExcitationLike) return true;
  for (tagDMLEADINFO& record : leads)
    if (shapeAllowsDeltaTest(record.qrs)) record.deltaWave = detectSingleLeadDW(record.samples, qrsOnset, qrsOffset);
  return true;
}
