// Writing and reading a 10 s 12-lead record as resting_ecg XML and as ZRV.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/SyntheticEcg.h"

namespace {

struct Record {
    GenerateData data{};
    std::vector<int16_t> rhythm;
    std::vector<int16_t> beats;
    DataStoreInfo rhythmInfo{0, 0, 0};
    DataStoreInfo beatInfo{0, 0, 1};

    Record() {
        testecg::EcgSpec spec;
        spec.noiseUvRms = 15;
        rhythm = testecg::generate(spec).interleaved();
        beats.assign(600 * 12, 0);
        std::mt19937 random(3);
        for (auto& v : beats) v = static_cast<int16_t>(random() % 4000) - 2000;
        rhythmInfo.capacity = static_cast<int32_t>(rhythm.size());
        beatInfo.capacity = static_cast<int32_t>(beats.size());
        for (int i = 0; i < kStatementCount; ++i) data.analysis_diagnosis[i].code = data.minnesota[i].code = -1;
        std::strcpy(data.patient_name, "花子");
        std::strcpy(data.patient_last_name, "山田");
        data.analysis_diagnosis[0].code = 9110;
        std::strcpy(data.analysis_diagnosis[0].text, "正常範囲内");
        data.waveform.lead_number = 12;
        data.waveform.sample_rate = 500;
        data.waveform.acquisition_time = 10;
        data.waveform.rhythm_length = 5000;
        data.waveform.beat_length = 600;
    }
};

std::string ScratchPath(const char* extension) {
    return "/tmp/bench_formats_core." + std::to_string(::getpid()) + extension;
}

void SetRate(benchmark::State& state) {
    state.counters["files_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}

void BM_WriteXml(benchmark::State& state) {
    Record record;
    const std::string path = ScratchPath(".xml");
    for (auto _ : state) {
        const bool ok = CreateStandardXML(path.c_str(), GenerateType::PC, record.data, &record.rhythmInfo,
                                          record.rhythm.data(), &record.beatInfo, record.beats.data(), true);
        if (!ok) state.SkipWithError("write failed");
    }
    SetRate(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State& state) {
    Record record;
    const std::string path = ScratchPath(".xml");
    CreateStandardXML(path.c_str(), GenerateType::PC, record.data, &record.rhythmInfo, record.rhythm.data(),
                      &record.beatInfo, record.beats.data(), true);
    std::vector<int16_t> rhythm(record.rhythm.size()), beats(record.beats.size());
    for (auto _ : state) {
        GenerateData data{};
        DataStoreInfo rhythmInfo = record.rhythmInfo, beatInfo = record.beatInfo;
        if (!ParseStandardXML(path.c_str(), data, &rhythmInfo, rhythm.data(), &beatInfo, beats.data()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rhythm.data());
    }
    SetRate(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);

void BM_WriteZrv(benchmark::State& state) {
    Record record;
    const std::string path = ScratchPath(".zrv");
    for (auto _ : state) {
        if (!CreateStandardZRV(path.c_str(), false, GenerateType::PC, record.data, &record.rhythmInfo,
                               record.rhythm.data()))
            state.SkipWithError("write failed");
    }
    SetRate(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteZrv)->Unit(benchmark::kMillisecond);

void BM_ReadZrv(benchmark::State& state) {
    Record record;
    const std::string path = ScratchPath(".zrv");
    CreateStandardZRV(path.c_str(), false, GenerateType::PC, record.data, &record.rhythmInfo, record.rhythm.data());
    std::vector<int16_t> rhythm(record.rhythm.size());
    for (auto _ : state) {
        GenerateData data{};
        DataStoreInfo rhythmInfo = record.rhythmInfo;
        if (!ParseStandardZRV(path.c_str(), data, &rhythmInfo, rhythm.data())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rhythm.data());
    }
    SetRate(state);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadZrv)->Unit(benchmark::kMillisecond);

}  // namespace
