#pragma once
// Files of the handheld recorder and CSE files written for the tests, byte by
// byte from their layouts, and a folder standing for the handheld's storage.

#include "app/imports/files/DeviceRecordFile.h"
#include "tests/common/SyntheticEcg.h"
#include "tests/paths/TempProfile.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct DeviceFileContent {
  std::u16string name = u"山田 太郎";
  std::u16string age = u"45";
  std::u16string gender = u"男性";
  std::u16string patientId = u"P-001";
  std::u16string clinicNo = u"C7";
  std::u16string hospitalNo = u"H9";
  std::array<uint16_t, 8> examTime{2024, 5, 3, 15, 10, 20, 30, 0};
  uint8_t printFormat = 0;
  uint8_t mark = '@';
  int16_t rate = 500;
  int16_t seconds = 10;
  uint32_t leadSet = 0;
  std::array<bool, 12> shown{true, true, true, true, true, true, true, true, true, true, true, true};
  std::vector<int16_t> samples;  // interleaved; empty: a synthetic 75 per minute sinus rhythm
  size_t dropSamples = 0;        // leave this many samples off the end
};

inline std::vector<int16_t> SinusSamples(int rate, int seconds, double bpm = 75) {
  testecg::EcgSpec signalSpec;
  signalSpec.sampleRate = rate;
  signalSpec.seconds = seconds;
  signalSpec.heartRateBpm = bpm;
  return testecg::generate(signalSpec).interleaved();
}

inline std::vector<uint8_t> DeviceFileBytes(const DeviceFileContent& content) {
  std::vector<uint8_t> bytes(kDeviceHeaderSize, 0);
  auto put16 = [&bytes](size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto text = [&](size_t at, const std::u16string& s, size_t characters) {
    for (size_t i = 0; i < s.size() && i < characters; ++i) put16(at + 2 * i, static_cast<uint16_t>(s[i]));
  };
  const std::u16string texts[6] = {content.name, content.age, content.gender, content.patientId, content.clinicNo, content.hospitalNo};
  for (size_t i = 0; i < 6; ++i) text(100 * i, texts[i], 50);
  for (size_t i = 0; i < 8; ++i) put16(600 + 2 * i, content.examTime[i]);
  bytes[616] = content.printFormat;
  bytes[618] = content.mark;
  put16(620, static_cast<uint16_t>(content.rate));
  put16(622, static_cast<uint16_t>(content.seconds));
  put16(624, static_cast<uint16_t>(content.leadSet & 0xFFFF));
  put16(626, static_cast<uint16_t>(content.leadSet >> 16));
  const char16_t* names[12] = {u"I", u"II", u"III", u"aVR", u"aVL", u"aVF", u"V1", u"V2", u"V3", u"V4", u"V5", u"V6"};
  for (size_t i = 0; i < 12; ++i) {
    text(628 + 20 * i, names[i], 10);
    bytes[868 + i] = content.shown[i] ? 1 : 0;
  }
  std::vector<int16_t> samples = content.samples.empty() && content.rate > 0 && content.seconds > 0
                                     ? SinusSamples(content.rate, content.seconds)
                                     : content.samples;
  samples.resize(samples.size() - std::min(content.dropSamples, samples.size()));
  for (int16_t v : samples) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  return bytes;
}

inline void WriteBytesTo(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytesOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A folder standing for the handheld's storage, named by the link's
// environment variable while the object lives.
class HandheldFolder {
 public:
  explicit HandheldFolder(const std::string& name) : root_(TempProfile::Current().Root() / name) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "ecg_data2");
    std::filesystem::create_directories(root_ / "ecg_print2");
    setenv("TAVRIN_HANDHELD_DIR", root_.c_str(), 1);
  }
  ~HandheldFolder() {
    unsetenv("TAVRIN_HANDHELD_DIR");
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};
