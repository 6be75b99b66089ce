// The whole beat analysis of a stored record, stage by stage in its fixed order.
#include "analysis/EcgData.h"
#include "analysis/beats/RecordShape.h"

bool CData::detectBeats() {
  // A record outside the analysis' range (fewer than the 12 standard leads, a rate below 250 per
  // second, leads of another length) is refused before any stage touches it.
  if (!brennix::beats::canAnalyseBeats(*this)) return false;
  calcDiffData();
  bool detected = detectQRSModify();
  if (detected) {
    calcHFNoiseModify();
    calcLeadNoise();
    calcSpaceSpeedModify();
    locateQRSTPos();
    cubicSplineFilter();
    calcRRInterval();
    calcAverageRRInterval();
    if (!detectEcopticBeatsModify()) return false;  // work vectors stay for inspection
    calcNormalRRInterval();
    sortEcopticBeatsModify();
    sortNormalBeatsModify();
    locatePPos();
    if (isSVBlockDetect()) locatePPosModify();
  }
  diffData.clear();
  spaceSpeed.clear();
  return detected;
}
