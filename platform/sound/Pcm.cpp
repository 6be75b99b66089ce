#include "platform/sound/Pcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tavrin::sound {

namespace {
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool DecodeWav(const std::vector<uint8_t>& bytes, Pcm& out) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  int channels = 0, rate = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    const uint64_t size = Le32(chunk + 4);
    if (size > bytes.size() - at - 8) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      if (Le16(chunk + 8) != 1) return false;  // PCM only
      channels = Le16(chunk + 10);
      rate = static_cast<int>(Le32(chunk + 12));
      bits = Le16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (channels < 1 || bits != 16 || rate <= 0) return false;
      const size_t frames = size / (2u * channels);
      Pcm pcm;
      pcm.rate = rate;
      pcm.samples.resize(frames);
      for (size_t i = 0; i < frames; ++i)
        pcm.samples[i] = static_cast<int16_t>(Le16(chunk + 8 + i * 2u * channels));
      out = std::move(pcm);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

Pcm SineTone(int frequencyHz, int durationMs, int rate) {
  Pcm pcm;
  pcm.rate = rate;
  const int n = std::max(0, rate * durationMs / 1000);
  const int edge = rate / 1000;
  pcm.samples.resize(n);
  for (int i = 0; i < n; ++i) {
    const double envelope = std::min({1.0, double(i) / edge, double(n - i) / edge});
    pcm.samples[i] = static_cast<int16_t>(
        std::lround(0.5 * 32767 * envelope * std::sin(2 * std::numbers::pi * frequencyHz * i / rate)));
  }
  return pcm;
}

}  // namespace tavrin::sound
