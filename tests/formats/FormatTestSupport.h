#pragma once
// Records, buffers and folders shared by the format tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

namespace formattest {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// What a reader is given: zeroed, every statement code -1.
GenerateData EmptyRecord();

// A whole record: Japanese patient texts, measurements, five statements,
// three Minnesota codes, wave marks and per-lead values; 12 leads, 500/s,
// 10 s of rhythm and 600-sample templates.
GenerateData FullRecord();

// 12 leads of rhythm as interleaved frames (layout 0) of a synthetic ECG.
std::vector<int16_t> SyntheticRhythm(int sampleRate, int seconds);
// Templates of every lead, one block per lead (layout 1), each `length` long.
std::vector<int16_t> SyntheticBeats(int length);

std::string ReadText(const std::string& path);
// An XML file's text with line breaks as spaces (the XML library may break
// long lines between attributes and between numbers).
std::string ReadXml(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Runs a program with arguments (no shell); its exit status, output in `output`.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Counts how often `needle` occurs in `text`.
size_t CountOf(const std::string& text, const std::string& needle);

}  // namespace formattest

// Field-by-field comparison with readable failures (in FormatTestSupport.cpp).
namespace formattest {
void ExpectSameRecord(const GenerateData& expected, const GenerateData& actual);
}  // namespace formattest
