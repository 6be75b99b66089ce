#include "app/storage/ShownMeasures.h"

ShownMeasures ShownMeasuresOf(const CECGInfo& record) {
  ShownMeasures shown;
  shown.analysed = record.m_analysed != 0;
  shown.pWave = shown.analysed && record.m_pPresent != 0;
  shown.voltages = shown.analysed && record.m_rv5sv1Valid != 0;
  return shown;
}
