#pragma once
// Record files made for the tests: synthetic 12-lead ECG written in a chosen
// version of the record file format.

#include "app/storage/recordfile/LeadSet.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/common/SyntheticEcg.h"
#include "tests/paths/TempProfile.h"

#include <fstream>
#include <iterator>
#include <string>

// Seconds of synthetic signal; rates[i] is the heart rate of the i-th part, all parts equal length.
inline std::vector<int16_t> SyntheticFrames(int seconds, std::vector<double> rates = {60.0}) {
  std::vector<int16_t> frames;
  const int part = seconds / static_cast<int>(rates.size());
  for (double rate : rates) {
    testecg::EcgSpec signalSpec;
    signalSpec.seconds = part;
    signalSpec.heartRateBpm = rate;
    const std::vector<int16_t> values = testecg::generate(signalSpec).interleaved();
    frames.insert(frames.end(), values.begin(), values.end());
  }
  return frames;
}

inline std::filesystem::path WriteRecord(const std::string& name, uint8_t version, int seconds,
                                         const std::vector<int16_t>& frames, const LeadSetInfo& leadSet) {
  const std::filesystem::path path = TempProfile::Current().Root() / name;
  RecordFileContents contents;
  contents.header.version = version;
  contents.header.sampleRate = 500;
  contents.header.seconds = static_cast<uint16_t>(seconds);
  contents.header.leadSet = leadSet;
  if (WriteRecordFile(path, contents, frames) != RecordFileError::None) return {};
  return path;
}

inline LeadSetInfo AllLeadsShown() {
  LeadSetInfo leadSet{};
  SetLeadSet(leadSet, 0, true);
  return leadSet;
}

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}
