#pragma once
// Settings of the recording, the amplifier link and the alarms.
// A reader that finds its value missing returns the default and stores it.

#include <QString>

#include <cstdint>

void GetDeviceTypeSetting(int32_t& value);       // "Device Type": 0 USB, 1 Bluetooth (0)
void SetDeviceTypeSetting(int32_t value);
void GetComNumSetting(int32_t& value);           // "COM Num": Bluetooth serial port (9)
void SetComNumSetting(int32_t value);
void GetUsbComNumSetting(int32_t& value);        // "USB COM Num": USB virtual serial port (8)
void SetUsbComNumSetting(int32_t value);
void GetInstrumentNoSetting(QString& value);     // "Instrument No" ("001")
void SetInstrumentNoSetting(QString value);
void GetRecordModeSetting(int32_t& value);       // "Record Mode": 0 automatic, 1 manual (0)
void SetRecordModeSetting(int32_t value);
void GetAutoRecordLengthSetting(int32_t& value); // "Auto Record Length": seconds (10)
void SetAutoRecordLengthSetting(int32_t value);
void GetAutoSaveSetting(int32_t& value);         // "Auto Save": 0 save at stop, 1 not (0)
void SetAutoSaveSetting(int32_t value);
void GetAutoPrintSetting(int32_t& value);        // "Auto Print": 0 print at stop, 1 not (1)
void SetAutoPrintSetting(int32_t value);
void GetAutoExportSetting(int32_t& value);       // "Auto Export": 0 PDF, 1 JPEG, 2 neither (2)
void SetAutoExportSetting(int32_t value);
void GetPaceLevelSetting(int32_t& value);        // "Pace Level": 0 low .. 2 high, 3 off (1)
void SetPaceLevelSetting(int32_t value);
void GetHpFilterNumSetting(int32_t& value);      // "HP Filter Num": high-pass code (14)
void SetHpFilterNumSetting(int32_t value);
void GetLpFilterNumSetting(int32_t& value);      // "LP Filter Num": low-pass code (12)
void SetLpFilterNumSetting(int32_t value);
void GetNotchFilterNumSetting(int32_t& value);   // "NOTCH Filter Num": mains code (2)
void SetNotchFilterNumSetting(int32_t value);
void GetHrBeepSetting(int32_t& value);           // "HR Beep": non-zero beeps per beat (1)
void SetHrBeepSetting(int32_t value);
void GetLeadsOffWarnSetting(int32_t& value);     // "Leads Off Warn" (1)
void SetLeadsOffWarnSetting(int32_t value);
void GetLeadsOffTipSetting(int32_t& value);      // "Leads Off Tip" (1)
void SetLeadsOffTipSetting(int32_t value);
void GetFillPatientInformationFirstSetting(int32_t& value);  // "Fill Patient Information first" (1)
void SetFillPatientInformationFirstSetting(int32_t value);
