// ParseStandardXML over arbitrary files: it must stay inside the buffers it is
// given, whatever the file says about leads, lengths and intervals.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("xml", "xml");
    if (size < 1) return 0;
    // The first byte picks the buffers' layouts and sizes.
    const uint8_t options = data[0];
    if (!WriteFile(scratchFile, data + 1, size - 1)) return 0;
    GenerateData record = EmptyRecord();
    const int32_t rhythmCapacity = 12 * (1 + (options & 0x0f) * 7);
    const int32_t beatCapacity = 12 * (1 + (options >> 4) * 5);
    std::vector<int16_t> rhythm(rhythmCapacity);
    std::vector<int16_t> beats(beatCapacity);
    DataStoreInfo rhythmInfo{options % 5, rhythmCapacity, (options & 0x10) ? 1 : 0};
    DataStoreInfo beatInfo{0, beatCapacity, (options & 0x20) ? -1 : 1};
    ParseStandardXML(scratchFile.c_str(), record, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    ReadRhythmSpikes();
    ::unlink(scratchFile.c_str());
    return 0;
}
