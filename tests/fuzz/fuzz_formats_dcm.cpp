// ParseStandardDCM over arbitrary files, at several buffer layouts,
// capacities and starts. The buffers are exactly as large as their
// descriptors say, so any write outside them is caught.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

// Input: one option byte, then the DICOM file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("dcm", "dcm");
    if (size < 1) return 0;
    const uint8_t options = data[0];
    if (!WriteFile(scratchFile, data + 1, size - 1)) return 0;
    GenerateData record = EmptyRecord();
    const int32_t layouts[4] = {0, 1, -1, 3};
    const int32_t rhythmCapacity = 12 * (1 + (options & 3) * 100) + ((options & 0x04) ? 3 : 0);
    const int32_t beatCapacity = 12 * 20 + ((options & 0x08) ? 1 : 0);
    std::vector<int16_t> rhythm(static_cast<size_t>(rhythmCapacity));
    std::vector<int16_t> beats(static_cast<size_t>(beatCapacity));
    DataStoreInfo rhythmInfo{(options & 0x10) ? 29 : 0, rhythmCapacity, layouts[(options >> 5) & 3]};
    DataStoreInfo beatInfo{(options & 0x80) ? -3 : 0, beatCapacity, layouts[(options >> 7) & 1]};
    ParseStandardDCM(scratchFile.c_str(), record, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    ::unlink(scratchFile.c_str());
    return 0;
}
