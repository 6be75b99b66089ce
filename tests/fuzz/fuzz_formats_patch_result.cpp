// ChangeAnalysisResult over arbitrary files: no crash, and a file it did not
// rewrite keeps its bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/FormatApi.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_formats_patch_result." + std::to_string(::getpid()) + ".xml";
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

// Input: one option byte (statement count, which parts change), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    const std::string original(reinterpret_cast<const char*>(data + 1), size - 1);
    if (std::FILE* file = std::fopen(scratchFile().c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    } else {
        return 0;
    }
    AnalysisDiagnosis list[kStatementCount] = {};
    for (int i = 0; i < kStatementCount; ++i) {
        list[i].code = 1000 + i;
        std::snprintf(list[i].text, sizeof list[i].text, "所見 %d <&>", i);
    }
    AnalysisMeasurements measurements{};
    measurements.p_exist = true;
    measurements.heart_rate = 61;
    const LeadWavePos position{1, 2, 3, 4, 5};
    const int32_t count = static_cast<int32_t>(options % 12) - 1;  // -1 .. 10
    const bool changed = ChangeAnalysisResult(scratchFile().c_str(), (options & 0x80) ? nullptr : list, count,
                                              (options & 0x40) ? nullptr : &measurements,
                                              (options & 0x20) ? nullptr : &position, (options & 0x10) != 0);
    if (!changed && readFile(scratchFile()) != original) std::abort();
    ::unlink(scratchFile().c_str());
    return 0;
}
