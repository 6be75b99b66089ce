/*
 * Stores the trace layout, gain, speed and two independent sets of colours in the settings store.
 * Colours have no type of their own there: they pass through the two local helpers, which carry
 * them as integers. The set in force and the user's remembered "Option" set use different keys, so
 * writing one never alters the other; copying between them is up to the caller.
 */
#include "app/settings/DisplaySettings.h"

#include "app/settings/SettingsStore.h"

using namespace tavrin::settings;

namespace {
// The store holds integers, so the colour is cast both ways. With the top byte 0 the number stays
// positive: Rgb(0, 60, 60) is 60 * 256 + 60 * 65536 = 3947520.
ColorRef ReadColour(const char* name, ColorRef fallback) {
  return static_cast<ColorRef>(ReadInt(name, static_cast<int32_t>(fallback)));
}
void WriteColour(const char* name, ColorRef colour) { WriteInt(name, static_cast<int32_t>(colour)); }
}  // namespace

void GetDisplayModeSetting(int32_t& value) { value = ReadInt("Display Mode", 1); }
void SetDisplayModeSetting(int32_t value) { WriteInt("Display Mode", value); }
void GetDisplayGainSetting(int32_t& value) { value = ReadInt("Display Gain", 10); }
void SetDisplayGainSetting(int32_t value) { WriteInt("Display Gain", value); }
// Tenths keep the slowest speed a whole number: 12.5 mm/s is 125, and the default 250 is 25 mm/s.
void GetDisplaySpeedSetting(int32_t& value) { value = ReadInt("Display Speed", 250); }
void SetDisplaySpeedSetting(int32_t value) { WriteInt("Display Speed", value); }

// The scheme number doesn't select the colours here: all five are read from their own keys
// whatever it says. Each falls back alone, so a profile with one colour missing mixes its stored
// colours with that default.
void GetEcgColorSettings(int32_t& scheme, ColorRef& background, ColorRef& wave, ColorRef& wideGrid,
                         ColorRef& thinGrid, ColorRef& text) {
  scheme = ReadInt("ECG Color Configure Num", 0);
  background = ReadColour("ECG Background Color", Rgb(0, 60, 60));
  wave = ReadColour("ECG Wave Color", Rgb(0, 255, 0));
  wideGrid = ReadColour("ECG Wide Grid Color", Rgb(0, 100, 100));
  thinGrid = ReadColour("ECG Thin Grid Color", Rgb(0, 70, 70));
  text = ReadColour("Text Color", Rgb(128, 255, 255));
}

// The caller must pass the colours that belong to the scheme, since nothing here derives them from
// its number.
void SetEcgColorSettings(int32_t scheme, ColorRef background, ColorRef wave, ColorRef wideGrid,
                         ColorRef thinGrid, ColorRef text) {
  WriteInt("ECG Color Configure Num", scheme);
  WriteColour("ECG Background Color", background);
  WriteColour("ECG Wave Color", wave);
  WriteColour("ECG Wide Grid Color", wideGrid);
  WriteColour("ECG Thin Grid Color", thinGrid);
  WriteColour("Text Color", text);
}

// These defaults are a dark trace on white, unlike the bright trace on a dark ground of the set in
// force.
void GetOptionEcgColorSettings(ColorRef& background, ColorRef& wave, ColorRef& wideGrid,
                               ColorRef& thinGrid, ColorRef& text) {
  background = ReadColour("Option ECG Background Color", Rgb(255, 255, 255));
  wave = ReadColour("Option ECG Wave Color", Rgb(0, 0, 0));
  wideGrid = ReadColour("Option ECG Wide Grid Color", Rgb(62, 158, 255));
  thinGrid = ReadColour("Option ECG Thin Grid Color", Rgb(206, 206, 255));
  text = ReadColour("Option Text Color", Rgb(0, 0, 0));
}

void SetOptionEcgColorSettings(ColorRef background, ColorRef wave, ColorRef wideGrid,
                               ColorRef thinGrid, ColorRef text) {
  WriteColour("Option ECG Background Color", background);
  WriteColour("Option ECG Wave Color", wave);
  WriteColour("Option ECG Wide Grid Color", wideGrid);
  WriteColour("Option ECG Thin Grid Color", thinGrid);
  WriteColour("Option Text Color", text);
}
