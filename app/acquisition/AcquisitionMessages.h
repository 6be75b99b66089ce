#pragma once
// The messages the acquisition and the device search post to their owner
// window, and the small interface they post through. The program's owner
// turns them into Qt events; tests collect them under a plain mutex.

#include <cstdint>

namespace acquisition {

inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr uint32_t kWmCommand = 0x0111;

inline constexpr uint32_t kFrameReadMessage = kWmUser + 100;  // 0, 0: new samples to draw
inline constexpr uint32_t kDeviceSearchMessage = kWmUser + 22;  // status, port
inline constexpr uint32_t kNoticeUpdateMessage = kWmUser + 110;  // notice kind, electrode mask
inline constexpr uintptr_t kStopRecordingCommand = 32772;       // wParam of kWmCommand

// wParam of kDeviceSearchMessage.
inline constexpr uintptr_t kSearchTrying = 0;  // lParam: the port being tried
inline constexpr uintptr_t kSearchFound = 1;   // lParam: the port found, open and identified
inline constexpr uintptr_t kSearchFailed = 3;  // lParam 0: no port answered

// wParam of kNoticeUpdateMessage.
inline constexpr uintptr_t kNoticeConnecting = 0;   // lParam 0
inline constexpr uintptr_t kNoticeElectrodes = 1;   // lParam: electrode mask (0 hides the notice)

// Posting only: an implementation returns at once and never calls back
// into the acquisition object. Called from worker threads.
class AcquisitionOwner {
 public:
  virtual ~AcquisitionOwner() = default;
  virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace acquisition
