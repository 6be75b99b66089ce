// The measurement stages in the order the record analysis runs them.
#include "analysis/measure/MeasurementSequence.h"

namespace brennix::measure {

bool measureRecord(CEcgData& record) {
  if (!record.detectAVBlock() && !record.detectConstantP() && !record.detectAtriaFibrillation())
    record.pStatus = 0;
  // The fiducial points are aligned first.
  if (!record.generateDMDataModify(false)) return false;
  locateAndMeasure(record);
  return true;
}

void locateAndMeasure(CEcgData& record) {
  record.locateDmAvrWavePos();
  record.locateDmLeadWavePos();
  record.adjustDmAvrWavePos();
  measureOnMarks(record);
}

void measureOnMarks(CEcgData& record) {
  for (uint32_t lead = 0; lead < record.totalLeads && lead < record.leads.size(); ++lead) {
    record.analysisDmBeatP(lead);
    record.analysisDmBeatQRS(lead);
    record.analysisDmBeatTST(lead);
  }
  record.calcComplexPara();
  record.detectDeltaWave();
}

}  // namespace brennix::measure
