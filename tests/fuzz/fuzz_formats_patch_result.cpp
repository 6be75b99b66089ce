// ChangeAnalysisResult over arbitrary files: no crash, and a file it did not
// rewrite keeps its bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

// Input: one option byte (statement count, which parts change), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("patch_result", "xml");
    if (size < 1) return 0;
    const uint8_t options = data[0];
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
    ExpectRefusedChangeKeepsTheFile(scratchFile, data + 1, size - 1, [&] {
        return ChangeAnalysisResult(scratchFile.c_str(), (options & 0x80) ? nullptr : list, count,
                                    (options & 0x40) ? nullptr : &measurements,
                                    (options & 0x20) ? nullptr : &position, (options & 0x10) != 0);
    });
    return 0;
}
