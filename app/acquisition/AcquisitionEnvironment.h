#pragma once
// What the acquisition needs of the program around it: its settings and the
// beat sound. The program's implementation reads the settings store; tests
// give plain values. Called from the UI, acquisition and search threads.

#include <cstdint>

namespace acquisition {

class AcquisitionEnvironment {
 public:
  virtual ~AcquisitionEnvironment() = default;
  virtual void ReadFilterCodes(int32_t& highPass, int32_t& lowPass, int32_t& mains) = 0;
  virtual int32_t DeviceType() = 0;        // "Device Type": 0 USB, 1 Bluetooth
  virtual int32_t ComNum() = 0;            // "COM Num"
  virtual int32_t UsbComNum() = 0;         // "USB COM Num"
  virtual int32_t PaceLevel() = 0;         // "Pace Level"
  virtual int32_t RecordMode() = 0;        // "Record Mode"
  virtual int32_t AutoRecordLength() = 0;  // "Auto Record Length"
  virtual int32_t HrBeep() = 0;            // "HR Beep"
  // Stores the port a device search found: "USB COM Num" for link kind 0,
  // "COM Num" for link kind 1.
  virtual void StoreFoundPort(int32_t linkKind, int32_t port) = 0;
  // The beat sound, started without waiting.
  virtual void PlayBeatSound() = 0;
};

}  // namespace acquisition
