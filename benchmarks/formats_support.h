#pragma once
// What the format benchmarks share: a 10 s 12-lead record with 600-sample
// templates, the scratch file, the files-per-second counter, and the write
// and read loops every format is timed with.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/common/SyntheticEcg.h"

namespace formatbench {

struct Record {
    GenerateData data{};
    std::vector<int16_t> rhythm;
    std::vector<int16_t> beats;
    DataStoreInfo rhythmInfo{0, 0, 0};
    DataStoreInfo beatInfo{0, 0, 1};

    Record() {
        testecg::EcgSpec signalSpec;
        signalSpec.noiseUvRms = 15;
        rhythm = testecg::generate(signalSpec).interleaved();
        beats.assign(600 * 12, 0);
        std::mt19937 random(3);
        for (auto& v : beats) v = static_cast<int16_t>(static_cast<int>(random() % 4000) - 2000);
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

// Writes a record to a file; not const, as the ZRV writer stores back into the record.
using Writer = bool (*)(Record&, const std::string&);
// A reader of the library's common signature.
using Reader = bool (*)(const char*, GenerateData&, DataStoreInfo*, int16_t*, DataStoreInfo*, int16_t*);

inline std::string ScratchPath(const char* extension) {
    return "/tmp/bench_formats." + std::to_string(::getpid()) + extension;
}

inline void SetRate(benchmark::State& state) {
    state.counters["files_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

inline void RunWrite(benchmark::State& state, Record& record, Writer write, const char* extension) {
    const std::string path = ScratchPath(extension);
    for (auto _ : state)
        if (!write(record, path)) state.SkipWithError("write failed");
    SetRate(state);
    std::remove(path.c_str());
}

// Writes the record once, then times reading it back into buffers of its size.
inline void RunRead(benchmark::State& state, Record& record, Writer write, Reader read, const char* extension) {
    const std::string path = ScratchPath(extension);
    if (!write(record, path)) state.SkipWithError("write failed");
    std::vector<int16_t> rhythm(record.rhythm.size()), beats(record.beats.size());
    for (auto _ : state) {
        GenerateData data{};
        DataStoreInfo rhythmInfo = record.rhythmInfo, beatInfo = record.beatInfo;
        if (!read(path.c_str(), data, &rhythmInfo, rhythm.data(), &beatInfo, beats.data()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rhythm.data());
    }
    SetRate(state);
    std::remove(path.c_str());
}

}  // namespace formatbench
