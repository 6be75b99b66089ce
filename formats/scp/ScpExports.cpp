// The SCP-ECG exports.
#include <cstdio>
#include <new>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/UtilityClass.h"
#include "formats/scp/ScpReader.h"
#include "formats/scp/ScpWriter.h"

namespace {

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A full disk shows only at the flush: the file is then reported as not written.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

bool CreateStandardSCP(const char* path, bool useGb18030, GenerateType type, const GenerateData& data,
                       const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                       const int16_t* beats) {
    try {
        ClearPacemakerList(SpikeList::Rhythm);
        ClearPacemakerList(SpikeList::Beats);
        std::vector<uint8_t> file;
        ScpWriter writer(useGb18030, type, data);
        if (!writer.build(rhythmInfo, rhythm, beatInfo, beats, file)) return false;
        return writeFile(path, file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ParseStandardSCP(const char* path, GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm,
                      DataStoreInfo* beatInfo, int16_t* beats) {
    try {
        std::vector<uint8_t> file;
        if (!CUtilityClass::ReadWholeFile(path, file)) return false;
        ScpReader reader(data, rhythmInfo, rhythm, beatInfo, beats);
        return reader.read(file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
