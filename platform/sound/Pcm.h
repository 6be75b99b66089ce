#pragma once
// Mono 16-bit sample blocks: our WAV resources decoded, and generated tones.

#include <cstdint>
#include <vector>

namespace tavrin::sound {

struct Pcm {
  int rate = 0;
  std::vector<int16_t> samples;
};

// Reads a RIFF WAV file of 16-bit PCM; a file of several channels keeps its
// first. False, leaving out untouched, for anything else.
bool DecodeWav(const std::vector<uint8_t>& bytes, Pcm& out);

// A sine tone with 1 ms edges (no clicks).
Pcm SineTone(int frequencyHz, int durationMs, int rate = 22050);

}  // namespace tavrin::sound
