// ParseStandardSCP over arbitrary files, at several caller rates, buffer
// layouts, capacities and starts. The buffers are exactly as large as their
// descriptors say, so any write outside them is caught.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/fuzz/FormatFuzzSupport.h"

using namespace formatfuzz;

// Input: one option byte, then the SCP-ECG file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratchFile = ScratchPath("scp", "scp");
    if (size < 1) return 0;
    const uint8_t options = data[0];
    if (!WriteFile(scratchFile, data + 1, size - 1)) return 0;
    GenerateData record = EmptyRecord();
    const int16_t rates[4] = {0, 500, 1000, 250};
    record.waveform.sample_rate = rates[options & 3];
    const int32_t layouts[4] = {0, 1, -1, 7};
    const int32_t rhythmCapacity = 12 * (1 + ((options >> 2) & 3) * 200) + ((options & 0x10) ? 5 : 0);
    const int32_t beatCapacity = 12 * 30 + ((options & 0x20) ? 7 : 0);
    std::vector<int16_t> rhythm(static_cast<size_t>(rhythmCapacity));
    std::vector<int16_t> beats(static_cast<size_t>(beatCapacity));
    DataStoreInfo rhythmInfo{(options & 0x40) ? 17 : 0, rhythmCapacity, layouts[(options >> 6) & 3]};
    DataStoreInfo beatInfo{0, beatCapacity, layouts[(options >> 7) ? 1 : 2]};
    ParseStandardSCP(scratchFile.c_str(), record, &rhythmInfo, rhythm.data(), &beatInfo, beats.data());
    ReadRhythmSpikes();
    ::unlink(scratchFile.c_str());
    return 0;
}
