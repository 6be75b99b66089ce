#pragma once
// Settings of the automatic analysis.

#include <cstdint>

void GetAutoDiagnosisSetting(int32_t& value);    // "Auto Diagnosis": non-zero produces statements (1)
void SetAutoDiagnosisSetting(int32_t value);
void GetEnableClassifySetting(int32_t& value);   // "Enable Classify" (1)
void SetEnableClassifySetting(int32_t value);
void GetEnableMinnesotaSetting(int32_t& value);  // "Enable Minnesota" (1)
void SetEnableMinnesotaSetting(int32_t value);
int32_t GetQtcMethodSetting();                   // "QTc Method": 0 Bazett, 1 Fridericia (0)
void SetQtcMethodSetting(int32_t value);
// "Anly Fixed Length" (0): non-zero analyses only 10 seconds of the record.
// The stored value is returned as it is, so the analysis page's choice takes effect.
void GetAnlyFixedLengthSetting(int32_t& value);
void SetAnlyFixedLengthSetting(int32_t value);
