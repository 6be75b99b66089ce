#pragma once
// Settings of the trace display: layout, gain, speed and colours.

#include "app/settings/ColorRef.h"

#include <cstdint>

void GetDisplayModeSetting(int32_t& value);   // "Display Mode": 0 12x1, 1 6x2, 2 6x2+1, 3 3x4+1, 4 3x4+3 (1)
void SetDisplayModeSetting(int32_t value);
void GetDisplayGainSetting(int32_t& value);   // "Display Gain": mm/mV 5, 10, 20 (10)
void SetDisplayGainSetting(int32_t value);
void GetDisplaySpeedSetting(int32_t& value);  // "Display Speed": tenths of mm/s 125, 250, 500 (250)
void SetDisplaySpeedSetting(int32_t value);

// The colours in force: "ECG Color Configure Num" (0; 0-2 built-in, 3 the
// user's scheme), "ECG Background Color", "ECG Wave Color",
// "ECG Wide Grid Color", "ECG Thin Grid Color", "Text Color".
void GetEcgColorSettings(int32_t& scheme, ColorRef& background, ColorRef& wave, ColorRef& wideGrid,
                         ColorRef& thinGrid, ColorRef& text);
void SetEcgColorSettings(int32_t scheme, ColorRef background, ColorRef wave, ColorRef wideGrid,
                         ColorRef thinGrid, ColorRef text);

// The user-defined scheme remembered: the five "Option ..." colours.
void GetOptionEcgColorSettings(ColorRef& background, ColorRef& wave, ColorRef& wideGrid,
                               ColorRef& thinGrid, ColorRef& text);
void SetOptionEcgColorSettings(ColorRef background, ColorRef wave, ColorRef wideGrid,
                               ColorRef thinGrid, ColorRef text);
