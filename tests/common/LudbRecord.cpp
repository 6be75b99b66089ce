#include "tests/common/LudbRecord.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

namespace ludb {
namespace {

constexpr const char* kLeadNames[kLeadCount] = {"I", "II", "III", "aVR", "aVL", "aVF",
                                                "V1", "V2", "V3", "V4", "V5", "V6"};

// A mark without onset or offset still has to meet its neighbours in other leads.
constexpr int kPointMarkReach = 10;

std::filesystem::path recordFile(const std::filesystem::path& dir, int number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.%s", number, extension);
  return dir / name;
}

std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<int> optionalIndex(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<int>();
}

std::vector<WaveMark> parseWaves(const nlohmann::json& list) {
  std::vector<WaveMark> waves;
  for (const auto& triple : list) {
    if (!triple.is_array() || triple.size() != 3 || !triple[1].is_number_integer()) continue;
    waves.push_back({optionalIndex(triple[0]), triple[1].get<int>(), optionalIndex(triple[2])});
  }
  return waves;
}

std::optional<Record> parseRecord(int number, const nlohmann::json& meta, const std::vector<uint8_t>& samples) {
  Record record;
  record.number = number;
  record.sampleRate = meta.value("sample_rate", kSampleRate);
  const int instants = meta.value("samples", kSamples);
  if (instants <= 0 || samples.size() != static_cast<size_t>(instants) * kLeadCount * 2) return std::nullopt;
  for (auto& lead : record.leads) lead.resize(instants);
  for (int i = 0; i < instants; ++i) {
    for (int lead = 0; lead < kLeadCount; ++lead) {
      const size_t at = (static_cast<size_t>(i) * kLeadCount + lead) * 2;
      record.leads[lead][i] = static_cast<int16_t>(static_cast<uint16_t>(samples[at] | (samples[at + 1] << 8)));
    }
  }
  const auto text = [](const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
  if (meta.contains("age")) record.age = text(meta["age"]);
  if (meta.contains("sex")) record.sex = text(meta["sex"]);
  if (meta.contains("diagnoses"))
    for (const auto& line : meta["diagnoses"]) record.diagnoses.push_back(text(line));
  const auto& marks = meta.at("marks");
  for (int lead = 0; lead < kLeadCount; ++lead) {
    if (!marks.contains(kLeadNames[lead])) continue;
    const auto& leadMarks = marks[kLeadNames[lead]];
    LeadMarks& target = record.marks[lead];
    if (leadMarks.contains("p")) target.p = parseWaves(leadMarks["p"]);
    if (leadMarks.contains("qrs")) target.qrs = parseWaves(leadMarks["qrs"]);
    if (leadMarks.contains("t")) target.t = parseWaves(leadMarks["t"]);
  }
  return record;
}

struct Interval {
  int first;
  int last;
  const WaveMark* mark;
};

Interval reachOf(const WaveMark& mark) {
  return {mark.onset.value_or(mark.peak - kPointMarkReach), mark.offset.value_or(mark.peak + kPointMarkReach), &mark};
}

GlobalWave mergeCluster(const std::vector<Interval>& cluster) {
  GlobalWave wave;
  std::vector<int> peaks;
  for (const Interval& part : cluster) {
    const WaveMark& mark = *part.mark;
    peaks.push_back(mark.peak);
    if (mark.onset) wave.onset = std::min(wave.onset.value_or(*mark.onset), *mark.onset);
    if (mark.offset) wave.offset = std::max(wave.offset.value_or(*mark.offset), *mark.offset);
  }
  std::sort(peaks.begin(), peaks.end());
  wave.peak = peaks[peaks.size() / 2];
  wave.leadsMarked = static_cast<int>(cluster.size());
  return wave;
}

}  // namespace

std::filesystem::path defaultDir() { return TAVRIN_LUDB_DIR; }

std::vector<int> listRecords(const std::filesystem::path& dir) {
  std::vector<int> numbers;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const auto& path = it->path();
    const std::string stem = path.stem().string();
    if (path.extension() != ".json" || stem.size() != 3 ||
        !std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    const int number = std::stoi(stem);
    if (std::filesystem::is_regular_file(recordFile(dir, number, "i16"), error)) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool available(const std::filesystem::path& dir) { return !listRecords(dir).empty(); }

std::optional<Record> loadRecord(int number, const std::filesystem::path& dir) {
  if (number < 0 || number > 999) return std::nullopt;
  const auto metaBytes = readBytes(recordFile(dir, number, "json"));
  const auto sampleBytes = readBytes(recordFile(dir, number, "i16"));
  if (!metaBytes || !sampleBytes) return std::nullopt;
  try {
    const auto meta = nlohmann::json::parse(metaBytes->begin(), metaBytes->end());
    return parseRecord(number, meta, *sampleBytes);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::vector<int16_t> Record::interleaved() const {
  const int n = samples();
  std::vector<int16_t> out(static_cast<size_t>(n) * kLeadCount);
  for (int i = 0; i < n; ++i)
    for (int lead = 0; lead < kLeadCount; ++lead) out[static_cast<size_t>(i) * kLeadCount + lead] = leads[lead][i];
  return out;
}

const std::vector<WaveMark>& Record::wavesOf(int lead, Wave wave) const {
  const LeadMarks& lm = marks.at(lead);
  switch (wave) {
    case Wave::P: return lm.p;
    case Wave::T: return lm.t;
    case Wave::Qrs: break;
  }
  return lm.qrs;
}

std::vector<GlobalWave> globalWaves(const Record& record, Wave wave) {
  std::vector<Interval> parts;
  for (int lead = 0; lead < kLeadCount; ++lead)
    for (const WaveMark& mark : record.wavesOf(lead, wave)) parts.push_back(reachOf(mark));
  std::sort(parts.begin(), parts.end(), [](const Interval& a, const Interval& b) { return a.first < b.first; });

  std::vector<GlobalWave> waves;
  std::vector<Interval> cluster;
  int clusterLast = 0;
  for (const Interval& part : parts) {
    if (!cluster.empty() && part.first > clusterLast) {
      waves.push_back(mergeCluster(cluster));
      cluster.clear();
    }
    clusterLast = cluster.empty() ? part.last : std::max(clusterLast, part.last);
    cluster.push_back(part);
  }
  if (!cluster.empty()) waves.push_back(mergeCluster(cluster));
  return waves;
}

std::optional<Span> markedSpan(const Record& record) {
  std::optional<Span> span;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    for (Wave wave : {Wave::P, Wave::Qrs, Wave::T}) {
      for (const WaveMark& mark : record.wavesOf(lead, wave)) {
        const int first = mark.onset.value_or(mark.peak);
        const int last = mark.offset.value_or(mark.peak);
        if (!span) span = Span{first, last};
        span->first = std::min(span->first, first);
        span->last = std::max(span->last, last);
      }
    }
  }
  return span;
}

std::optional<double> markedRateBpm(const Record& record) {
  const auto beats = globalBeats(record);
  if (beats.size() < 2) return std::nullopt;
  std::vector<int> intervals;
  for (size_t i = 1; i < beats.size(); ++i) intervals.push_back(beats[i].peak - beats[i - 1].peak);
  std::sort(intervals.begin(), intervals.end());
  const size_t mid = intervals.size() / 2;
  const double median = intervals.size() % 2 ? intervals[mid] : (intervals[mid - 1] + intervals[mid]) / 2.0;
  if (median <= 0) return std::nullopt;
  return 60.0 * record.sampleRate / median;
}

}  // namespace ludb
