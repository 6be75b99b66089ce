#pragma once
// The program's sounds: the heart-beat sound, the electrode-off warning and a
// plain tone for the new-server-file beep. Every call returns at once and may
// come from any thread (the beat sound comes from the acquisition thread); the
// player touches no object of the caller's thread.

namespace tavrin::sound {

enum class Sound : int { Beat, ElectrodeOff };

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the sound; a request that has not started yet is replaced by a
  // newer one, so a burst of requests never queues up behind the device.
  virtual void Play(Sound sound) = 0;
  // A sine tone of the frequency and length, started like Play.
  virtual void Beep(int frequencyHz, int durationMs) = 0;
};

// The player on the default sound device, made on first use. Without a
// device it does nothing and says so once on standard error.
SoundPlayer& SystemSoundPlayer();

}  // namespace tavrin::sound
