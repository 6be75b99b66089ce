#include "platform/sound/AlsaSoundPlayer.h"
#include "platform/sound/Pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using tavrin::sound::AlsaSoundPlayer;
using tavrin::sound::DecodeWav;
using tavrin::sound::Pcm;
using tavrin::sound::Sound;
using tavrin::sound::SineTone;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundResources, DecodeAsShortMonoSounds) {
  struct Case {
    const char* name;
    int minMs, maxMs;
  };
  for (const Case& c : {Case{"beat.wav", 30, 120}, Case{"electrode_off.wav", 200, 1000}}) {
    Pcm pcm;
    ASSERT_TRUE(DecodeWav(ReadFile(std::string(SOUNDS_DIR) + "/" + c.name), pcm)) << c.name;
    EXPECT_EQ(pcm.rate, 22050);
    const int ms = static_cast<int>(pcm.samples.size() * 1000 / pcm.rate);
    EXPECT_GE(ms, c.minMs) << c.name;
    EXPECT_LE(ms, c.maxMs) << c.name;
    int peak = 0;
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << c.name;  // audible
  }
}

TEST(SoundResources, BrokenFilesAreRefusedAndLeaveTheOutputAlone) {
  const std::vector<uint8_t> good = ReadFile(std::string(SOUNDS_DIR) + "/beat.wav");
  ASSERT_GT(good.size(), 44u);
  std::vector<std::vector<uint8_t>> broken;
  broken.push_back({});
  broken.emplace_back(good.begin(), good.begin() + 30);  // cut inside the format chunk
  broken.emplace_back(good.begin(), good.end() - 100);   // data chunk longer than the file
  auto eightBit = good;
  eightBit[34] = 8;
  broken.push_back(eightBit);
  auto notPcm = good;
  notPcm[20] = 3;  // floating point
  broken.push_back(notPcm);
  auto notWave = good;
  notWave[8] = 'X';
  broken.push_back(notWave);
  for (size_t i = 0; i < broken.size(); ++i) {
    Pcm pcm;
    pcm.rate = 7;
    pcm.samples = {1, 2, 3};
    EXPECT_FALSE(DecodeWav(broken[i], pcm)) << i;
    EXPECT_EQ(pcm.rate, 7) << i;
    EXPECT_EQ(pcm.samples.size(), 3u) << i;
  }
}

TEST(SoundTones, BeepIsASineOfTheAskedFrequencyAndLength) {
  const Pcm tone = SineTone(1500, 10, 22050);
  ASSERT_EQ(tone.samples.size(), 220u);
  int crossings = 0;
  for (size_t i = 1; i < tone.samples.size(); ++i)
    if ((tone.samples[i - 1] < 0) != (tone.samples[i] < 0)) ++crossings;
  // 15 periods in 10 ms: 30 sign changes, give or take the silent edges.
  EXPECT_NEAR(crossings, 30, 2);
  EXPECT_EQ(tone.samples.front(), 0);
}

TEST(SoundPlayerWithoutDevice, DoesNothingAndSaysSoOnce) {
  Pcm beat;
  ASSERT_TRUE(DecodeWav(ReadFile(std::string(SOUNDS_DIR) + "/beat.wav"), beat));
  testing::internal::CaptureStderr();
  {
    AlsaSoundPlayer player("tavrin_test_no_such_device", beat, beat);
    // Requests from several threads, as the acquisition and UI threads make them.
    std::thread other([&] {
      for (int i = 0; i < 20; ++i) player.Play(Sound::Beat);
    });
    for (int i = 0; i < 20; ++i) {
      player.Play(Sound::ElectrodeOff);
      player.Beep(1500, 10);
    }
    other.join();
  }  // the worker has ended here
  const std::string said = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = said.find("no sound device"); at != std::string::npos; at = said.find("no sound device", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << said;
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
