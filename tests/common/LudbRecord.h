#pragma once
// Reader of the real LUDB records (10 s, 12 leads, 500/s, cardiologists' wave marks per lead).
// The folder may be missing on a machine: every reader returns empty / std::nullopt then, and tests
// skip with ludb::kMissingMessage.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ludb {

constexpr int kLeadCount = 12;  // I, II, III, aVR, aVL, aVF, V1..V6
constexpr int kSampleRate = 500;
constexpr int kSamples = 5000;
constexpr const char* kMissingMessage = "LUDB records folder not found (TAVRIN_LUDB_DIR); skipped";

// The compiled-in folder (CMake cache TAVRIN_LUDB_DIR).
std::filesystem::path defaultDir();

// One marked wave in one lead: sample indices; onset or offset missing where not marked.
struct WaveMark {
  std::optional<int> onset;
  int peak = 0;
  std::optional<int> offset;
};

struct LeadMarks {
  std::vector<WaveMark> p, qrs, t;
};

enum class Wave { P, Qrs, T };

struct Record {
  int number = 0;
  int sampleRate = kSampleRate;
  std::array<std::vector<int16_t>, kLeadCount> leads;  // µV, kSamples each
  std::string age;      // as stored ("51"); may be non-numeric
  std::string sex;      // "F" or "M"
  std::vector<std::string> diagnoses;
  std::array<LeadMarks, kLeadCount> marks;

  int samples() const { return static_cast<int>(leads[0].size()); }
  std::vector<int16_t> interleaved() const;  // 12 values per instant
  const std::vector<WaveMark>& wavesOf(int lead, Wave wave) const;
};

// One wave over all leads: the marks of the 12 leads that overlap one another form one wave.
struct GlobalWave {
  int peak = 0;                 // median of the leads' peaks
  std::optional<int> onset;     // earliest onset of the leads (missing when no lead marked one)
  std::optional<int> offset;    // latest offset of the leads
  int leadsMarked = 0;          // how many leads marked it
};

// Record numbers present in the folder (both NNN.i16 and NNN.json), ascending.
std::vector<int> listRecords(const std::filesystem::path& dir = defaultDir());
bool available(const std::filesystem::path& dir = defaultDir());

// std::nullopt when the folder or the record is missing or the files are malformed.
std::optional<Record> loadRecord(int number, const std::filesystem::path& dir = defaultDir());

// Marked waves merged across leads, in time order.
std::vector<GlobalWave> globalWaves(const Record& record, Wave wave);
inline std::vector<GlobalWave> globalBeats(const Record& record) { return globalWaves(record, Wave::Qrs); }

// [first, last] sample covered by any mark of any lead (compare results only inside it).
struct Span {
  int first = 0;
  int last = 0;
};
std::optional<Span> markedSpan(const Record& record);

// 60 * rate / median RR of the global beats; std::nullopt with fewer than two beats.
std::optional<double> markedRateBpm(const Record& record);

}  // namespace ludb
