// ChangePatientInfo over arbitrary files: no crash, and a file it did not
// rewrite keeps its bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("patch_patient", "xml");
    PatientInformation info{};
    std::strcpy(info.patient_id, "ID-1");
    std::strcpy(info.patient_name, "花子 & <名>");
    std::strcpy(info.patient_last_name, "山田");
    info.patient_age = 50;
    info.patient_age_unit = 1;
    info.patient_height = -1;
    info.patient_weight = 60;
    info.patient_sex = size % 5;
    info.patient_race = 7;
    info.patient_birthday = {1970, 1, 2};
    ExpectRefusedChangeKeepsTheFile(scratchFile, data, size,
                                    [&] { return ChangePatientInfo(scratchFile.c_str(), &info); });
    return 0;
}
