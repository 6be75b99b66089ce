#pragma once
// Starting a recording from the simulator as a user does (F1), letting the
// device search find the simulator when the first open was not answered in
// time (a loaded machine).

#include "tests/system/RoadSupport.h"

#include <chrono>

// F1, then the window's events until the recording runs; false when the
// device search gave up.
inline bool StartFromSimulator(CTavrinDlg& window) {
  PressKey(window, Qt::Key_F1);
  return ProcessEventsUntil([&window] { return !window.sample.IsIdle(); }, std::chrono::milliseconds(60000));
}

// F1 and the road to the review after the automatic stop.
inline bool RecordToReview(CTavrinDlg& window) {
  return StartFromSimulator(window) &&
         ProcessEventsUntil([&window] { return window.sample.IsIdle() && window.panelHidden == 0; });
}
