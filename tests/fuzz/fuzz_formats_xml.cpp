// ParseStandardXML over arbitrary files: it must stay inside the buffers it is
// given, whatever the file says about leads, lengths and intervals.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/FormatApi.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = "/tmp/fuzz_formats_xml." + std::to_string(::getpid()) + ".xml";
    return path;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the buffers' layouts and sizes.
    const uint8_t options = data[0];
    if (!writeFile(scratchFile(), data + 1, size - 1)) return 0;
    GenerateData record{};
    for (int i = 0; i < kStatementCount; ++i) record.analysis_diagnosis[i].code = record.minnesota[i].code = -1;
    const int32_t rhythmCapacity = 12 * (1 + (options & 0x0f) * 7);
    const int32_t beatCapacity = 12 * (1 + (options >> 4) * 5);
    std::vector<int16_t> rhythm(rhythmCapacity);
    std::vector<int16_t> beats(beatCapacity);
    DataStoreInfo rhythmInfo{options % 5, rhythmCapacity, (options & 0x10) ? 1 : 0};
    DataStoreInfo beatInfo{0, beatCapacity, (options & 0x20) ? -1 : 1};
    ParseStandardXML(scratchFile().c_str(), record, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    for (int32_t i = 0; i < count; ++i) (void)spikes[i].position;
    ::unlink(scratchFile().c_str());
    return 0;
}
