// The record analysis driver: the stages of a whole record in their fixed order, the choice
// between the paced codes and the interpretation, and the re-measurement of caller-supplied
// averaged beats.
#include <exception>

#include "analysis/EcgData.h"
#include "analysis/driver/RateSupport.h"
#include "analysis/interpretation/InterpretationStage.h"
#include "analysis/measure/MeasurementSequence.h"

namespace {

// The codes of a measured record: the paced codes, with the kind of pacing read from the markers
// the caller has put into lead 0's averaged beat, or statements and Minnesota codes when
// diagnosis is enabled.
void produceCodes(CEcgData& record) {
  if (record.hasPacemaker) {
    _PACE_TYPE type = PACE_UNCLASSIFIED;
    record.pacemakerClassify(type);
    brennix::interpretation::appendPacedCodes(record, type);
  } else if (record.diagEnabled) {
    brennix::interpretation::produceStatementsAndCodes(record);
  }
}

}  // namespace

int CEcgData::analysis_all() {
  // No exception leaves the library: running out of memory on a huge record is a failed analysis.
  try {
    detectPacemaker();
    // detectBeats also refuses what the analysis cannot serve (a rate below 250 per second,
    // fewer than 12 leads, leads of the wrong length).
    if (!detectBeats()) return 0;
    if (!brennix::measure::measureRecord(*this)) return 0;

    if (hasPacemaker) addPacemakerToDMData();
    produceCodes(*this);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int CEcgData::analysis_after_location(bool relocate) {
  // Every millisecond window of the measurements must be at least one point.
  if (!brennix::driver::canServeRate(*this)) return 0;
  try {
    if (relocate) {
      // The fiducial points of the first analysis stay in force.
      if (!generateDMDataModify(true)) return 0;
      brennix::measure::locateAndMeasure(*this);
    } else {
      for (tagDMLEADINFO& record : leads) {
        record.wavePos[WAVEPOS_P_ONSET] = pOnset;
        record.wavePos[WAVEPOS_P_OFFSET] = pOffset;
        record.wavePos[WAVEPOS_QRS_ONSET] = qrsOnset;
        record.wavePos[WAVEPOS_QRS_OFFSET] = qrsOffset;
        record.wavePos[WAVEPOS_T_OFFSET] = tOffset;
      }
      brennix::measure::measureOnMarks(*this);
    }

    // setDMData kept lead 0's beat with its markers in paceData.
    if (hasPacemaker && !leads.empty()) leads.front().samples = paceData;
    produceCodes(*this);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}
