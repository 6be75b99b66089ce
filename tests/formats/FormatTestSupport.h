#pragma once
// Records, buffers and folders shared by the format tests.
#include <cstdint>
#include <cstdio>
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

// Copies text into a fixed-size field, cut to fit and always terminated.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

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

// The samples that go with FullRecord.
constexpr int kRate = 500;
constexpr int kSamples = 5000;
constexpr int kBeatLength = 600;

// FullRecord with its synthetic rhythm and templates, as a writer is given it.
struct RecordWithSamples {
    GenerateData data = FullRecord();
    std::vector<int16_t> rhythm = SyntheticRhythm(kRate, 10);
    std::vector<int16_t> beats = SyntheticBeats(kBeatLength);
    DataStoreInfo rhythmInfo{0, kSamples * kMaxLeads, 0};
    DataStoreInfo beatInfo{0, kBeatLength * kMaxLeads, 1};
};

using ParseFunction = bool (*)(const char*, GenerateData&, DataStoreInfo*, int16_t*, DataStoreInfo*, int16_t*);

// What a reader of a RecordWithSamples file is given: an empty record and
// buffers of the same sizes, every sample -1 so that untouched ones show.
template <ParseFunction Parse>
struct RecordReadBack {
    GenerateData data = EmptyRecord();
    std::vector<int16_t> rhythm = std::vector<int16_t>(kSamples * kMaxLeads, -1);
    std::vector<int16_t> beats = std::vector<int16_t>(kBeatLength * kMaxLeads, -1);
    DataStoreInfo rhythmInfo{0, kSamples * kMaxLeads, 0};
    DataStoreInfo beatInfo{0, kBeatLength * kMaxLeads, 1};

    bool parse(const std::string& path) {
        return Parse(path.c_str(), data, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    }
};

std::string ReadText(const std::string& path);
// An XML file's text with line breaks as spaces (the XML library may break
// long lines between attributes and between numbers).
std::string ReadXml(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Little-endian numbers inside a file's bytes.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at);
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at);

// Runs a program with arguments (no shell); its exit status, output in `output`.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Counts how often `needle` occurs in `text`.
size_t CountOf(const std::string& text, const std::string& needle);

// How many spikes each list holds now (GetPacemakerInfo's counts).
struct SpikeCounts {
    int32_t rhythm = 0;
    int32_t beats = 0;
    bool operator==(const SpikeCounts&) const = default;
};
SpikeCounts CurrentSpikeCounts();
// Fills both spike lists by writing a paced record as SCP-ECG to path; their counts.
SpikeCounts SpikesOfAPacedScpWrite(const std::string& path);

}  // namespace formattest

// Field-by-field comparison with readable failures (in FormatTestSupport.cpp).
namespace formattest {
void ExpectSameRecord(const GenerateData& expected, const GenerateData& actual);

// The first `samples` frames of a ZRV read-back: I, II and V1-V6 as written;
// III, aVR, aVL and aVF derived from I and II. Stops at the first mismatch.
void ExpectZrvLeads(const std::vector<int16_t>& written, const std::vector<int16_t>& read, int samples);
}  // namespace formattest
