// ParseStandardZRV over arbitrary files and spike side files, at several
// caller rates and buffer layouts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_formats_zrv." + std::to_string(::getpid()) + ".zrv";
    return path;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// Input: one option byte, one byte of side-file length, the side file, the ZRV file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t options = data[0];
    const size_t sideLength = data[1] < size - 2 ? data[1] : size - 2;
    const std::string sidePath = scratchFile() + ".pm";
    if (!writeFile(sidePath, data + 2, sideLength)) return 0;
    if (!writeFile(scratchFile(), data + 2 + sideLength, size - 2 - sideLength)) return 0;
    GenerateData record{};
    for (int i = 0; i < kStatementCount; ++i) record.analysis_diagnosis[i].code = record.minnesota[i].code = -1;
    const int16_t rates[8] = {0, 500, 1000, 250, 1500, 32767, -500, 1};
    record.waveform.sample_rate = rates[options & 7];
    const int32_t capacity = 12 * (1 + ((options >> 3) & 7) * 40);
    std::vector<int16_t> rhythm(capacity);
    DataStoreInfo info{(options >> 6) * 3, capacity, (options & 0x40) ? 1 : 0};
    ParseStandardZRV(scratchFile().c_str(), record, &info, rhythm.data());
    ::unlink(scratchFile().c_str());
    ::unlink(sidePath.c_str());
    return 0;
}
