// Writing and reading a 10 s 12-lead record as SCP-ECG and DICOM, and writing
// it as HL7 annotated ECG (whose reader reads nothing).
#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks/formats_support.h"
#include "formats/FormatApi.h"

namespace {

using namespace formatbench;

// The shared record with its examination, audit and birth dates filled in.
Record DatedRecord() {
    Record r;
    r.data.check_date = {2024, 3, 5, 9, 5, 7};
    r.data.audit_date = r.data.check_date;
    r.data.patient_birthday = {1956, 4, 9};
    r.data.waveform.begin_time = r.data.check_date;
    return r;
}

bool WriteScp(Record& r, const std::string& path) {
    return CreateStandardSCP(path.c_str(), false, GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data(),
                             &r.beatInfo, r.beats.data());
}

bool WriteDcm(Record& r, const std::string& path) {
    return CreateStandardDCM(path.c_str(), false, GenerateType::PC, DCMFileFormat::ECG_12LEAD, r.data,
                             &r.rhythmInfo, r.rhythm.data(), &r.beatInfo, r.beats.data());
}

bool WriteFda(Record& r, const std::string& path) {
    return CreateStandardFDA(path.c_str(), false, GenerateType::PC, r.data, &r.rhythmInfo, r.rhythm.data(),
                             &r.beatInfo, r.beats.data());
}

void BM_WriteScp(benchmark::State& state) {
    Record record = DatedRecord();
    RunWrite(state, record, WriteScp, ".scp");
}
void BM_ReadScp(benchmark::State& state) {
    Record record = DatedRecord();
    RunRead(state, record, WriteScp, ParseStandardSCP, ".scp");
}
void BM_WriteDicom(benchmark::State& state) {
    Record record = DatedRecord();
    RunWrite(state, record, WriteDcm, ".dcm");
}
void BM_ReadDicom(benchmark::State& state) {
    Record record = DatedRecord();
    RunRead(state, record, WriteDcm, ParseStandardDCM, ".dcm");
}
void BM_WriteHl7(benchmark::State& state) {
    Record record = DatedRecord();
    RunWrite(state, record, WriteFda, ".xml");
}

BENCHMARK(BM_WriteScp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDicom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDicom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHl7)->Unit(benchmark::kMillisecond);

}  // namespace
