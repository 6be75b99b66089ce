// ParseStandardDCM over arbitrary files, at several buffer layouts,
// capacities and starts. The buffers are exactly as large as their
// descriptors say, so any write outside them is caught.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_formats_dcm." + std::to_string(::getpid()) + ".dcm";
    return path;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// Input: one option byte, then the DICOM file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    if (!writeFile(scratchFile(), data + 1, size - 1)) return 0;
    GenerateData record{};
    for (int i = 0; i < kStatementCount; ++i) record.analysis_diagnosis[i].code = record.minnesota[i].code = -1;
    const int32_t layouts[4] = {0, 1, -1, 3};
    const int32_t rhythmCapacity = 12 * (1 + (options & 3) * 100) + ((options & 0x04) ? 3 : 0);
    const int32_t beatCapacity = 12 * 20 + ((options & 0x08) ? 1 : 0);
    std::vector<int16_t> rhythm(static_cast<size_t>(rhythmCapacity));
    std::vector<int16_t> beats(static_cast<size_t>(beatCapacity));
    DataStoreInfo rhythmInfo{(options & 0x10) ? 29 : 0, rhythmCapacity, layouts[(options >> 5) & 3]};
    DataStoreInfo beatInfo{(options & 0x80) ? -3 : 0, beatCapacity, layouts[(options >> 7) & 1]};
    ParseStandardDCM(scratchFile().c_str(), record, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    ::unlink(scratchFile().c_str());
    return 0;
}
