#pragma once
// The sound player on an ALSA device. One worker thread owns the device and
// plays one request at a time; callers only leave a request under the lock.
// The worker ends when the player is destroyed (it finishes the sound it is
// playing, at most a fraction of a second).

#include "platform/sound/Pcm.h"
#include "platform/sound/SoundPlayer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavrin::sound {

class AlsaSoundPlayer final : public SoundPlayer {
 public:
  // device: the ALSA device name ("default"); beat and warning: the sounds.
  AlsaSoundPlayer(std::string device, Pcm beat, Pcm warning);
  ~AlsaSoundPlayer() override;

  void Play(Sound sound) override;
  void Beep(int frequencyHz, int durationMs) override;

 private:
  void Request(Pcm pcm);
  void Run();
  bool Output(const Pcm& pcm);

  const std::string device_;
  const Pcm beat_, warning_;
  std::mutex mutex_;  // guards pending_, stop_ and unavailable_
  std::condition_variable wake_;
  std::optional<Pcm> pending_;
  bool stop_ = false;
  bool unavailable_ = false;  // the device could not be opened: sounds are off
  std::thread worker_;
};

}  // namespace tavrin::sound
