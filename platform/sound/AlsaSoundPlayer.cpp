#include "platform/sound/AlsaSoundPlayer.h"

#include <alsa/asoundlib.h>

#include <cstdio>

namespace tavrin::sound {

namespace {
// alsa-lib writes its own lines on standard error for a missing device; the
// player says it once, in one line of its own.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

AlsaSoundPlayer::AlsaSoundPlayer(std::string device, Pcm beat, Pcm warning)
    : device_(std::move(device)), beat_(std::move(beat)), warning_(std::move(warning)) {
  snd_lib_error_set_handler(QuietAlsa);
  worker_ = std::thread([this] { Run(); });
}

AlsaSoundPlayer::~AlsaSoundPlayer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void AlsaSoundPlayer::Play(Sound sound) { Request(sound == Sound::Beat ? beat_ : warning_); }

void AlsaSoundPlayer::Beep(int frequencyHz, int durationMs) { Request(SineTone(frequencyHz, durationMs)); }

void AlsaSoundPlayer::Request(Pcm pcm) {
  {
    std::lock_guard lock(mutex_);
    if (unavailable_ || pcm.samples.empty()) return;
    pending_ = std::move(pcm);
  }
  wake_.notify_one();
}

void AlsaSoundPlayer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || pending_; });
    // A request left before the stop is still played: it was asked for.
    if (!pending_) return;
    Pcm pcm = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    const bool played = Output(pcm);
    lock.lock();
    if (!played) {
      unavailable_ = true;
      pending_.reset();
    }
  }
}

bool AlsaSoundPlayer::Output(const Pcm& pcm) {
  snd_pcm_t* handle = nullptr;
  int status = snd_pcm_open(&handle, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (status >= 0)
    status = snd_pcm_set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(pcm.rate), 1, 100000);
  if (status < 0) {
    if (handle) snd_pcm_close(handle);
    std::fprintf(stderr, "Tavrin: no sound device (%s: %s); the program plays no sounds\n", device_.c_str(),
                 snd_strerror(status));
    return false;
  }
  const int16_t* data = pcm.samples.data();
  snd_pcm_uframes_t left = pcm.samples.size();
  while (left > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(handle, data, left);
    if (written < 0) written = snd_pcm_recover(handle, static_cast<int>(written), 1);
    if (written < 0) break;  // a device gone mid-sound: drop the rest of this sound only
    data += written;
    left -= static_cast<snd_pcm_uframes_t>(written);
  }
  snd_pcm_drain(handle);
  snd_pcm_close(handle);
  return true;
}

}  // namespace tavrin::sound
