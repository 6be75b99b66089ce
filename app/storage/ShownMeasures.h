#pragma once
// Which of a record's measurements its displays write: the window's report
// panel, the printed page and its template beats, the stored-record wave view
// and the re-analysis dialog all ask here, so a value the analysis did not
// produce shows as a blank everywhere, never as 0 or a flat beat.

#include "app/storage/ECGInfo.h"

struct ShownMeasures {
  bool analysed = false;  // rate, QRS, R-R, QT/QTc, QRS and T axes
  bool pWave = false;     // P duration, PR and P axis: analysed and a P wave found
  bool voltages = false;  // RV5+SV1 and the Cornell product: analysed and valid
};

ShownMeasures ShownMeasuresOf(const CECGInfo& record);
