// ParseStandardZRV over arbitrary files and spike side files, at several
// caller rates and buffer layouts.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

// Input: one option byte, one byte of side-file length, the side file, the ZRV file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("zrv", "zrv");
    if (size < 2) return 0;
    const uint8_t options = data[0];
    const size_t sideLength = data[1] < size - 2 ? data[1] : size - 2;
    const std::string sidePath = scratchFile + ".pm";
    if (!WriteFile(sidePath, data + 2, sideLength)) return 0;
    if (!WriteFile(scratchFile, data + 2 + sideLength, size - 2 - sideLength)) return 0;
    GenerateData record = EmptyRecord();
    const int16_t rates[8] = {0, 500, 1000, 250, 1500, 32767, -500, 1};
    record.waveform.sample_rate = rates[options & 7];
    const int32_t capacity = 12 * (1 + ((options >> 3) & 7) * 40);
    std::vector<int16_t> rhythm(capacity);
    DataStoreInfo info{(options >> 6) * 3, capacity, (options & 0x40) ? 1 : 0};
    ParseStandardZRV(scratchFile.c_str(), record, &info, rhythm.data());
    ::unlink(scratchFile.c_str());
    ::unlink(sidePath.c_str());
    return 0;
}
