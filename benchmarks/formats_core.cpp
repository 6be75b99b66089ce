// Writing and reading a 10 s 12-lead record as resting_ecg XML and as ZRV.
#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks/formats_support.h"
#include "formats/FormatApi.h"

namespace {

using namespace formatbench;

bool WriteXml(Record& r, const std::string& path) {
    return CreateStandardXML(path.c_str(), GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data(), &r.beatInfo,
                             r.beats.data(), true);
}

bool WriteZrv(Record& r, const std::string& path) {
    return CreateStandardZRV(path.c_str(), false, GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data());
}

// ZRV holds no templates: the beat buffer is not handed on.
bool ReadZrv(const char* path, GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo*,
             int16_t*) {
    return ParseStandardZRV(path, data, rhythmInfo, rhythm);
}

void BM_WriteXml(benchmark::State& state) {
    Record record;
    RunWrite(state, record, WriteXml, ".xml");
}
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State& state) {
    Record record;
    RunRead(state, record, WriteXml, ParseStandardXML, ".xml");
}
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);

void BM_WriteZrv(benchmark::State& state) {
    Record record;
    RunWrite(state, record, WriteZrv, ".zrv");
}
BENCHMARK(BM_WriteZrv)->Unit(benchmark::kMillisecond);

void BM_ReadZrv(benchmark::State& state) {
    Record record;
    RunRead(state, record, WriteZrv, ReadZrv, ".zrv");
}
BENCHMARK(BM_ReadZrv)->Unit(benchmark::kMillisecond);

}  // namespace
