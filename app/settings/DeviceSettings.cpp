/*
 * Reads and writes the recording, link, filter and alarm options as separate entries of the
 * settings store, one key to each getter and setter pair. No state is held here and no setter
 * touches another option, so related values such as device type and port are stored independently.
 * A default applies per key, which lets a partly filled profile work.
 */
#include "app/settings/DeviceSettings.h"

#include "app/settings/SettingsStore.h"

using namespace tavrin::settings;

void GetDeviceTypeSetting(int32_t& value) { value = ReadInt("Device Type", 0); }
void SetDeviceTypeSetting(int32_t value) { WriteInt("Device Type", value); }
// The two links keep separate ports, so changing the device type leaves the other link's number as
// it was.
void GetComNumSetting(int32_t& value) { value = ReadInt("COM Num", 9); }
void SetComNumSetting(int32_t value) { WriteInt("COM Num", value); }
void GetUsbComNumSetting(int32_t& value) { value = ReadInt("USB COM Num", 8); }
void SetUsbComNumSetting(int32_t value) { WriteInt("USB COM Num", value); }
// The true argument makes the default get stored when the value is missing. The save puts this
// text in front of the examination time, giving for "001" a name such as
// "001-20240131093005.tavrin".
void GetInstrumentNoSetting(QString& value) { value = ReadText("Instrument No", "001", true); }
void SetInstrumentNoSetting(QString value) { WriteText("Instrument No", value); }
void GetRecordModeSetting(int32_t& value) { value = ReadInt("Record Mode", 0); }
void SetRecordModeSetting(int32_t value) { WriteInt("Record Mode", value); }
void GetAutoRecordLengthSetting(int32_t& value) { value = ReadInt("Auto Record Length", 10); }
void SetAutoRecordLengthSetting(int32_t value) { WriteInt("Auto Record Length", value); }
// Zero is the active choice here and in "Auto Print", the reverse of "HR Beep", so testing the
// value as a plain flag reads backwards. With the defaults 0 and 1 a new profile saves at stop but
// doesn't print.
void GetAutoSaveSetting(int32_t& value) { value = ReadInt("Auto Save", 0); }
void SetAutoSaveSetting(int32_t value) { WriteInt("Auto Save", value); }
void GetAutoPrintSetting(int32_t& value) { value = ReadInt("Auto Print", 1); }
void SetAutoPrintSetting(int32_t value) { WriteInt("Auto Print", value); }
void GetAutoExportSetting(int32_t& value) { value = ReadInt("Auto Export", 2); }
void SetAutoExportSetting(int32_t value) { WriteInt("Auto Export", value); }
void GetPaceLevelSetting(int32_t& value) { value = ReadInt("Pace Level", 1); }
void SetPaceLevelSetting(int32_t value) { WriteInt("Pace Level", value); }
void GetHpFilterNumSetting(int32_t& value) { value = ReadInt("HP Filter Num", 14); }
void SetHpFilterNumSetting(int32_t value) { WriteInt("HP Filter Num", value); }
void GetLpFilterNumSetting(int32_t& value) { value = ReadInt("LP Filter Num", 12); }
void SetLpFilterNumSetting(int32_t value) { WriteInt("LP Filter Num", value); }
void GetNotchFilterNumSetting(int32_t& value) { value = ReadInt("NOTCH Filter Num", 2); }
void SetNotchFilterNumSetting(int32_t value) { WriteInt("NOTCH Filter Num", value); }
void GetHrBeepSetting(int32_t& value) { value = ReadInt("HR Beep", 1); }
void SetHrBeepSetting(int32_t value) { WriteInt("HR Beep", value); }
void GetLeadsOffWarnSetting(int32_t& value) { value = ReadInt("Leads Off Warn", 1); }
void SetLeadsOffWarnSetting(int32_t value) { WriteInt("Leads Off Warn", value); }
void GetLeadsOffTipSetting(int32_t& value) { value = ReadInt("Leads Off Tip", 1); }
void SetLeadsOffTipSetting(int32_t value) { WriteInt("Leads Off Tip", value); }
// The key ends in a lower-case "first"; getter and setter must spell it alike to reach the same
// entry.
void GetFillPatientInformationFirstSetting(int32_t& value) {
  value = ReadInt("Fill Patient Information first", 1);
}
void SetFillPatientInformationFirstSetting(int32_t value) {
  WriteInt("Fill Patient Information first", value);
}
