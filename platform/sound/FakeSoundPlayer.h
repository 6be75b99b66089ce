#pragma once
// A sound player for tests: counts what it was asked to play. Any thread.

#include "platform/sound/SoundPlayer.h"

#include <atomic>

namespace tavrin::sound {

class FakeSoundPlayer final : public SoundPlayer {
 public:
  void Play(Sound sound) override { (sound == Sound::Beat ? beats : warnings).fetch_add(1); }
  void Beep(int frequencyHz, int durationMs) override {
    lastBeepFrequency.store(frequencyHz);
    lastBeepMs.store(durationMs);
    beeps.fetch_add(1);
  }
  std::atomic<int> beats{0}, warnings{0}, beeps{0};
  std::atomic<int> lastBeepFrequency{0}, lastBeepMs{0};
};

}  // namespace tavrin::sound
