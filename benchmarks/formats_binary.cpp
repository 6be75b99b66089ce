// Writing and reading a 10 s 12-lead record as SCP-ECG and DICOM, and writing
// it as HL7 annotated ECG (whose reader reads nothing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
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
        for (auto& v : beats) v = static_cast<int16_t>(static_cast<int>(random() % 4000) - 2000);
        rhythmInfo.capacity = static_cast<int32_t>(rhythm.size());
        beatInfo.capacity = static_cast<int32_t>(beats.size());
        for (int i = 0; i < kStatementCount; ++i) data.analysis_diagnosis[i].code = data.minnesota[i].code = -1;
        std::strcpy(data.patient_name, "花子");
        std::strcpy(data.patient_last_name, "山田");
        data.analysis_diagnosis[0].code = 9110;
        std::strcpy(data.analysis_diagnosis[0].text, "正常範囲内");
        data.check_date = {2024, 3, 5, 9, 5, 7};
        data.audit_date = data.check_date;
        data.patient_birthday = {1956, 4, 9};
        data.waveform.lead_number = 12;
        data.waveform.sample_rate = 500;
        data.waveform.acquisition_time = 10;
        data.waveform.rhythm_length = 5000;
        data.waveform.beat_length = 600;
        data.waveform.begin_time = data.check_date;
    }
};

std::string ScratchPath(const char* extension) {
    return "/tmp/bench_formats_binary." + std::to_string(::getpid()) + extension;
}

void SetRate(benchmark::State& state) {
    state.counters["files_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool WriteScp(const Record& r, const std::string& path) {
    return CreateStandardSCP(path.c_str(), false, GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data(),
                             &r.beatInfo, r.beats.data());
}

bool WriteDcm(const Record& r, const std::string& path) {
    return CreateStandardDCM(path.c_str(), false, GenerateType::PC, DCMFileFormat::ECG_12LEAD, r.data,
                             &r.rhythmInfo, r.rhythm.data(), &r.beatInfo, r.beats.data());
}

bool WriteFda(const Record& r, const std::string& path) {
    return CreateStandardFDA(path.c_str(), false, GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data(),
                             &r.beatInfo, r.beats.data());
}

template <bool (*Write)(const Record&, const std::string&)>
void BM_Write(benchmark::State& state, const char* extension) {
    Record record;
    const std::string path = ScratchPath(extension);
    for (auto _ : state)
        if (!Write(record, path)) state.SkipWithError("write failed");
    SetRate(state);
    std::remove(path.c_str());
}

template <bool (*Write)(const Record&, const std::string&),
          bool (*Parse)(const char*, GenerateData&, DataStoreInfo*, int16_t*, DataStoreInfo*, int16_t*)>
void BM_Read(benchmark::State& state, const char* extension) {
    Record record;
    const std::string path = ScratchPath(extension);
    if (!Write(record, path)) state.SkipWithError("write failed");
    std::vector<int16_t> rhythm(record.rhythm.size()), beats(record.beats.size());
    for (auto _ : state) {
        GenerateData data{};
        DataStoreInfo rhythmInfo = record.rhythmInfo, beatInfo = record.beatInfo;
        if (!Parse(path.c_str(), data, &rhythmInfo, rhythm.data(), &beatInfo, beats.data()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rhythm.data());
    }
    SetRate(state);
    std::remove(path.c_str());
}

void BM_WriteScp(benchmark::State& state) { BM_Write<WriteScp>(state, ".scp"); }
void BM_ReadScp(benchmark::State& state) { BM_Read<WriteScp, ParseStandardSCP>(state, ".scp"); }
void BM_WriteDicom(benchmark::State& state) { BM_Write<WriteDcm>(state, ".dcm"); }
void BM_ReadDicom(benchmark::State& state) { BM_Read<WriteDcm, ParseStandardDCM>(state, ".dcm"); }
void BM_WriteHl7(benchmark::State& state) { BM_Write<WriteFda>(state, ".xml"); }

BENCHMARK(BM_WriteScp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDicom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDicom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHl7)->Unit(benchmark::kMillisecond);

}  // namespace
