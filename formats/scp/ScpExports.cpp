// The SCP-ECG exports.
#include <new>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/StagedRecord.h"
#include "formats/common/UtilityClass.h"
#include "formats/scp/ScpReader.h"
#include "formats/scp/ScpWriter.h"

bool CreateStandardSCP(const char* path, bool useGb18030, GenerateType type, const GenerateData& data,
                       const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                       const int16_t* beats) {
    try {
        ClearPacemakerLists();
        std::vector<uint8_t> file;
        ScpWriter writer(useGb18030, type, data);
        if (!writer.build(rhythmInfo, rhythm, beatInfo, beats, file)) return false;
        return CUtilityClass::WriteWholeFile(path, file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ParseStandardSCP(const char* path, GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm,
                      DataStoreInfo* beatInfo, int16_t* beats) {
    try {
        std::vector<uint8_t> file;
        if (!CUtilityClass::ReadWholeFile(path, file)) return false;
        // A refused file leaves the caller's record, buffers and spike list as they were.
        StagedRecord staged(data, rhythmInfo, rhythm, beatInfo, beats);
        ScpReader reader(staged.data(), staged.rhythmInfo(), staged.rhythm(), staged.beatInfo(), staged.beats());
        if (!reader.read(file)) return false;
        staged.commit();
        if (reader.rhythmSpikes()) PacemakerList(SpikeList::Rhythm) = *reader.rhythmSpikes();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
