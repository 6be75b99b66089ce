// The five wave marks of the averaged beat: global marks from the beat list, each lead's own
// marks, and the global marks re-derived from the leads.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"
#include "analysis/measure/MeasureMath.h"

using brennix::measure::isNormalBeat;
using brennix::measure::medianOf;

// First of the three location steps: turns the beat list's distances from each QRS onset into
// marks around qrsOnset, the anchor that must already be set in the averaged beat. Medians over
// normal beats keep single badly marked beats from moving a mark.
void CEcgData::locateDmAvrWavePos() {
  const uint32_t q0 = qrsOnset;
  std::vector<uint32_t> toPOnset, toPOffset, qrsWidths, qtSpans;
  for (const tagBEATINFO& beat : beatInfo) {
    if (!isNormalBeat(beat)) continue;
    toPOnset.push_back(beat.qrsOnset - beat.pOnset);
    toPOffset.push_back(beat.qrsOnset - beat.pOffset);
    qrsWidths.push_back(beat.qrsOffset - beat.qrsOnset);
    qtSpans.push_back(beat.tOffset - beat.qrsOnset);
  }
  const size_t n = toPOnset.size();

  // The constant-PR status implies normal beats; without any, the P marks fall back to the
  // fixed distances before the QRS.
  if (pStatus == 1 && n > 0) {
    std::sort(toPOnset.begin(), toPOnset.end());
    const uint32_t limit = static_cast<uint32_t>(timeToPoints(200));
    uint32_t m = toPOnset[n / 2];
    if (m >= limit && toPOnset.front() < limit) {
      // A few P waves found far before their QRS must not pull the onset away from the many
      // close ones.
      const size_t run = static_cast<size_t>(
          std::lower_bound(toPOnset.begin(), toPOnset.end(), limit) - toPOnset.begin());
      // With distances 150, 155, 160, 230, 235, 240, 245, 250, 255 and a limit of 200, the median
      // is 235; the close run of 3 reaches n / 3, so its own middle value 155 is used.
      if (run >= n / 3) m = toPOnset[run / 2];
    }
    // The marks are unsigned: a distance reaching back past the beat's start must become 0 instead
    // of wrapping.
    pOnset = m < q0 ? q0 - m : 0;
    const uint32_t mB = medianOf(toPOffset);
    pOffset = mB < q0 ? q0 - mB : 0;
  } else {
    const uint32_t before = static_cast<uint32_t>(timeToPoints(150));
    // When the QRS starts too early for the fixed 150 ms, the space before it is divided in
    // thirds: q0 = 90 gives 30 and 60.
    if (q0 > before) {
      pOnset = q0 - before;
      pOffset = q0 - static_cast<uint32_t>(timeToPoints(50));
    } else {
      pOnset = q0 / 3;
      pOffset = (2 * q0) / 3;
    }
  }

  // Without normal beats the QRS and T ends keep the values they already had.
  if (n > 0) {
    qrsOffset = q0 + medianOf(qrsWidths);
    tOffset = q0 + medianOf(qtSpans);
  }

  // A mark past the averaged beat would be read as a sample position by every later stage.
  if (!leads.empty() && !leads[0].samples.empty()) {
    // The length of lead 0 bounds the marks for all leads.
    const uint32_t last = static_cast<uint32_t>(leads[0].samples.size() - 1);
    for (uint32_t* mark : {&pOnset, &pOffset, &qrsOnset, &qrsOffset, &tOffset})
      *mark = std::min(*mark, last);
  }
}

void CEcgData::locateDmLeadWavePos() {
  const uint32_t pWindow = static_cast<uint32_t>(timeToPoints(30));
  const uint32_t tWindow = static_cast<uint32_t>(timeToPoints(20));
  for (tagDMLEADINFO& record : leads) {
    const std::vector<int16_t>& s = record.samples;
    // Each search that finds nothing leaves the global mark in the lead.
    uint32_t pOn = pOnset, pOff = pOffset;
    // The P searches run only for a constant P; otherwise the lead takes over the global P marks
    // unsearched.
    if (pStatus == 1) {
      if (uint32_t out = 0; searchFluctuatePointModify(s, pOnset, pOffset, out, true, pWindow)) pOn = out;
      if (uint32_t out = 0; searchFluctuatePointModify(s, pOnset, pOffset, out, false, pWindow)) pOff = out;
    }
    uint32_t qrsOn = qrsOnset, qrsOff = qrsOffset, tEnd = tOffset;
    if (uint32_t out = 0; searchFluctuatePoint(s, qrsOnset, qrsOffset, out, true, 3, 20)) qrsOn = out;
    if (uint32_t out = 0; searchFluctuatePoint(s, qrsOnset, qrsOffset, out, false, 3, 20)) qrsOff = out;
    if (uint32_t out = 0; searchFluctuatePointModify1(s, qrsOffset, tOffset, out, false, tWindow)) tEnd = out;

    // Bounding from right to left puts the five marks in time order, each against a neighbour that
    // is already final. With qrsOn 410, qrsOff 420 and tEnd 400, both QRS marks become 400;
    // another sequence could leave them crossed.
    qrsOff = std::min(qrsOff, tEnd);
    qrsOn = std::min(qrsOn, qrsOff);
    pOff = std::min(pOff, qrsOn);
    pOn = std::min(pOn, pOff);
    record.wavePos[WAVEPOS_P_ONSET] = pOn;
    record.wavePos[WAVEPOS_P_OFFSET] = pOff;
    record.wavePos[WAVEPOS_QRS_ONSET] = qrsOn;
    record.wavePos[WAVEPOS_QRS_OFFSET] = qrsOff;
    record.wavePos[WAVEPOS_T_OFFSET] = tEnd;
  }
}

// Runs after the lead marks exist and replaces the global marks with values taken from them. The
// QRS spans the earliest onset to the latest offset over all leads, while the T end is a median,
// so one late lead does not stretch it.
void CEcgData::adjustDmAvrWavePos() {
  if (leads.empty()) return;
  std::vector<uint32_t> pOnsets, pOffsets, qrsOnsets, qrsOffsets, tEnds;
  for (const tagDMLEADINFO& record : leads) {
    pOnsets.push_back(record.wavePos[WAVEPOS_P_ONSET]);
    pOffsets.push_back(record.wavePos[WAVEPOS_P_OFFSET]);
    qrsOnsets.push_back(record.wavePos[WAVEPOS_QRS_ONSET]);
    qrsOffsets.push_back(record.wavePos[WAVEPOS_QRS_OFFSET]);
    tEnds.push_back(record.wavePos[WAVEPOS_T_OFFSET]);
  }
  const uint32_t earliestQrsOnset = *std::min_element(qrsOnsets.begin(), qrsOnsets.end());
  if (pStatus == 1) {
    // The third earliest lead onset: one or two leads starting early are taken as noise.
    std::sort(pOnsets.begin(), pOnsets.end());
    // Onsets 80, 95, 100, 102 give 100. With fewer than three leads the latest onset is taken.
    pOnset = pOnsets[std::min<size_t>(2, pOnsets.size() - 1)];
    pOffset = medianOf(pOffsets);
  } else {
    // Without a constant P the global P wave gets zero width at the QRS onset.
    pOnset = pOffset = earliestQrsOnset;
  }
  qrsOnset = earliestQrsOnset;
  qrsOffset = *std::max_element(qrsOffsets.begin(), qrsOffsets.end());
  tOffset = medianOf(tEnds);

  // The QRS bounds are the extremes of these same marks and move nothing; the P and T bounds pull
  // outlying leads inward. A lead P of 80 to 98 against a global onset of 100 ends up reversed,
  // and analysisDmBeatP then leaves both its parts empty.
  for (tagDMLEADINFO& record : leads) {
    uint32_t* marks = record.wavePos;
    if (pStatus == 1) {
      marks[WAVEPOS_P_ONSET] = std::max(marks[WAVEPOS_P_ONSET], pOnset);
      marks[WAVEPOS_P_OFFSET] = std::min(marks[WAVEPOS_P_OFFSET], pOffset);
    }
    marks[WAVEPOS_QRS_ONSET] = std::max(marks[WAVEPOS_QRS_ONSET], qrsOnset);
    marks[WAVEPOS_QRS_OFFSET] = std::min(marks[WAVEPOS_QRS_OFFSET], qrsOffset);
    marks[WAVEPOS_T_OFFSET] = std::min(marks[WAVEPOS_T_OFFSET], tOffset);
  }
}

// Works on the lead marks alone and leaves the global ones as they are. The extremes are collected
// over all leads first, because the second loop changes the marks they come from.
void CEcgData::adjustDmLeadWavePos() {
  if (leads.empty()) return;
  uint32_t earliestP = UINT32_MAX, latestP = 0, earliestQrs = UINT32_MAX, latestQrs = 0, latestT = 0;
  for (const tagDMLEADINFO& record : leads) {
    earliestP = std::min(earliestP, record.wavePos[WAVEPOS_P_ONSET]);
    latestP = std::max(latestP, record.wavePos[WAVEPOS_P_OFFSET]);
    earliestQrs = std::min(earliestQrs, record.wavePos[WAVEPOS_QRS_ONSET]);
    latestQrs = std::max(latestQrs, record.wavePos[WAVEPOS_QRS_OFFSET]);
    latestT = std::max(latestT, record.wavePos[WAVEPOS_T_OFFSET]);
  }
  const uint32_t p12 = static_cast<uint32_t>(timeToPoints(12));
  const uint32_t q2 = static_cast<uint32_t>(timeToPoints(2));
  for (tagDMLEADINFO& record : leads) {
    uint32_t* marks = record.wavePos;
    // The margins cut off the outermost edge: with P onsets 80 and 100 and p12 = 12, the first
    // moves to 92 and the second stays. The QRS offset and T bounds have no margin and change
    // nothing.
    marks[WAVEPOS_P_ONSET] = std::max(marks[WAVEPOS_P_ONSET], earliestP + p12);
    marks[WAVEPOS_P_OFFSET] = std::min(marks[WAVEPOS_P_OFFSET], latestP - p12);
    marks[WAVEPOS_QRS_ONSET] = std::max(marks[WAVEPOS_QRS_ONSET], earliestQrs + q2);
    marks[WAVEPOS_QRS_OFFSET] = std::min(marks[WAVEPOS_QRS_OFFSET], latestQrs);
    marks[WAVEPOS_T_OFFSET] = std::min(marks[WAVEPOS_T_OFFSET], latestT);
  }
}
