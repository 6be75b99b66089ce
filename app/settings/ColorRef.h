#pragma once
// A colour as the settings keep it: red in the low byte, then green, then
// blue, top byte 0 (the layout of a Windows COLORREF).

#include <cstdint>

using ColorRef = uint32_t;

constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
         (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColorRef colour) { return static_cast<uint8_t>(colour & 0xFF); }
constexpr uint8_t GreenOf(ColorRef colour) { return static_cast<uint8_t>((colour >> 8) & 0xFF); }
constexpr uint8_t BlueOf(ColorRef colour) { return static_cast<uint8_t>((colour >> 16) & 0xFF); }
