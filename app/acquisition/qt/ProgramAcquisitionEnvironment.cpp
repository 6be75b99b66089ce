#include "app/acquisition/qt/ProgramAcquisitionEnvironment.h"

#include "app/settings/DeviceSettings.h"

namespace acquisition {

void ProgramAcquisitionEnvironment::ReadFilterCodes(int32_t& highPass, int32_t& lowPass, int32_t& mains) {
  GetHpFilterNumSetting(highPass);
  GetLpFilterNumSetting(lowPass);
  GetNotchFilterNumSetting(mains);
}

int32_t ProgramAcquisitionEnvironment::DeviceType() {
  int32_t value = 0;
  GetDeviceTypeSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::ComNum() {
  int32_t value = 0;
  GetComNumSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::UsbComNum() {
  int32_t value = 0;
  GetUsbComNumSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::PaceLevel() {
  int32_t value = 0;
  GetPaceLevelSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::RecordMode() {
  int32_t value = 0;
  GetRecordModeSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::AutoRecordLength() {
  int32_t value = 0;
  GetAutoRecordLengthSetting(value);
  return value;
}

int32_t ProgramAcquisitionEnvironment::HrBeep() {
  int32_t value = 0;
  GetHrBeepSetting(value);
  return value;
}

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
