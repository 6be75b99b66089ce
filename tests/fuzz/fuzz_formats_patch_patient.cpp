// ChangePatientInfo over arbitrary files: no crash, and a file it did not
// rewrite keeps its bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_formats_patch_patient." + std::to_string(::getpid()) + ".xml";
    return path;
}

std::string readFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    if (std::FILE* file = std::fopen(scratchFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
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
    if (!ChangePatientInfo(scratchFile().c_str(), &info) && readFile(scratchFile()) != original) std::abort();
    ::unlink(scratchFile().c_str());
    return 0;
}
