#include "tests/common/LudbRecord.h"

namespace ludb {

std::filesystem::path defaultDir() { return TAVRIN_LUDB_DIR; }
std::vector<int> listRecords(const std::filesystem::path&) { return {}; }
bool available(const std::filesystem::path& dir) { return !listRecords(dir).empty(); }
std::optional<Record> loadRecord(int, const std::filesystem::path&) { return std::nullopt; }
std::vector<GlobalWave> globalWaves(const Record&, Wave) { return {}; }
std::optional<Span> markedSpan(const Record&) { return std::nullopt; }
std::optional<double> markedRateBpm(const Record&) { return std::nullopt; }

}  // namespace ludb
