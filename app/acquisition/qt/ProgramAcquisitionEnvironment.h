#pragma once
// The program's acquisition environment: the settings store's readers and
// writers, and a beat sound supplied by the program.

#include "app/acquisition/AcquisitionEnvironment.h"

#include <functional>

namespace acquisition {

class ProgramAcquisitionEnvironment final : public AcquisitionEnvironment {
 public:
  // beatSound may be empty (no sound); it is called on the acquisition thread.
  explicit ProgramAcquisitionEnvironment(std::function<void()> beatSound = {}) : beatSound_(std::move(beatSound)) {}
  void ReadFilterCodes(int32_t& highPass, int32_t& lowPass, int32_t& mains) override;
  int32_t DeviceType() override;
  int32_t ComNum() override;
  int32_t UsbComNum() override;
  int32_t PaceLevel() override;
  int32_t RecordMode() override;
  int32_t AutoRecordLength() override;
  int32_t HrBeep() override;
  void StoreFoundPort(int32_t linkKind, int32_t port) override;
  void PlayBeatSound() override;

 private:
  std::function<void()> beatSound_;
};

}  // namespace acquisition
