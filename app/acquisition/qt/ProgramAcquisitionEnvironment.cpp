#include "app/acquisition/qt/ProgramAcquisitionEnvironment.h"

#include "app/settings/DeviceSettings.h"

namespace acquisition {

namespace {
// What a setting's reader gives (it stores a missing value's default).
int32_t Setting(void (*read)(int32_t&)) {
  int32_t value = 0;
  read(value);
  return value;
}
}  // namespace

void ProgramAcquisitionEnvironment::ReadFilterCodes(int32_t& highPass, int32_t& lowPass, int32_t& mains) {
  GetHpFilterNumSetting(highPass);
  GetLpFilterNumSetting(lowPass);
  GetNotchFilterNumSetting(mains);
}

int32_t ProgramAcquisitionEnvironment::DeviceType() { return Setting(GetDeviceTypeSetting); }

int32_t ProgramAcquisitionEnvironment::ComNum() { return Setting(GetComNumSetting); }

int32_t ProgramAcquisitionEnvironment::UsbComNum() { return Setting(GetUsbComNumSetting); }

int32_t ProgramAcquisitionEnvironment::PaceLevel() { return Setting(GetPaceLevelSetting); }

int32_t ProgramAcquisitionEnvironment::RecordMode() { return Setting(GetRecordModeSetting); }

int32_t ProgramAcquisitionEnvironment::AutoRecordLength() { return Setting(GetAutoRecordLengthSetting); }

int32_t ProgramAcquisitionEnvironment::HrBeep() { return Setting(GetHrBeepSetting); }

void ProgramAcquisitionEnvironment::StoreFoundPort(int32_t linkKind, int32_t port) {
  if (linkKind == 1)
    SetComNumSetting(port);
  else
    SetUsbComNumSetting(port);
}

void ProgramAcquisitionEnvironment::PlayBeatSound() {
  if (beatSound_) beatSound_();
}

}  // namespace acquisition
