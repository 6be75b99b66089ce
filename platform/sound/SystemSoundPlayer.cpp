#include "platform/sound/AlsaSoundPlayer.h"

#include <QFile>

namespace tavrin::sound {

namespace {
Pcm Resource(const char* path) {
  Pcm pcm;
  QFile file(QString::fromLatin1(path));
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    DecodeWav(std::vector<uint8_t>(bytes.begin(), bytes.end()), pcm);
  }
  return pcm;
}
}  // namespace

SoundPlayer& SystemSoundPlayer() {
  // Made on first use (the main window asks for it at its set-up, on the UI
  // thread); a thread-safe static either way.
  static AlsaSoundPlayer player("default", Resource(":/sounds/beat.wav"), Resource(":/sounds/electrode_off.wav"));
  return player;
}

}  // namespace tavrin::sound
