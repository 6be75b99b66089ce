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
  // Made on first use, on the UI thread at start-up, so the resources are
  // read before any other thread asks for a sound.
  static AlsaSoundPlayer player("default", Resource(":/sounds/beat.wav"), Resource(":/sounds/electrode_off.wav"));
  return player;
}

}  // namespace tavrin::sound
