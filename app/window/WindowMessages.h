#pragma once
// The main window's private messages. Worker threads never touch a widget:
// they post these as Qt events whose type keeps the message number, and the
// UI thread handles them.

#include "app/acquisition/AcquisitionMessages.h"


inline constexpr int kWmUser = 0x0400;
// The acquisition's numbers (AcquisitionMessages.h) are the ones that count.
enum WindowMessage : int {
  WmCommand = acquisition::kWmCommand,                       // wParam: the command id
  WmUserBatchEnd = kWmUser + 15,
  WmUserProgress = kWmUser + 17,
  WmUserDeviceSearch = acquisition::kDeviceSearchMessage,   // wParam: 0 searching, 1 found, 3 failed; lParam: the port
  WmUserNoticeUpdate = acquisition::kNoticeUpdateMessage,   // wParam: notice kind; lParam: the electrode mask
  WmUserNewSamples = acquisition::kFrameReadMessage,        // a frame was stored
};
static_assert(acquisition::kWmUser == kWmUser);

// The events themselves are the acquisition's AcquisitionEvent (QEvent::User + message).
