// The DICOM ECG waveform exports.
#include <new>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/common/StagedRecord.h"
#include "formats/common/UtilityClass.h"
#include "formats/dicom/DicomReader.h"
#include "formats/dicom/DicomUid.h"
#include "formats/dicom/DicomWriter.h"

bool CreateStandardDCM(const char* path, bool useGb18030, GenerateType type, DCMFileFormat format,
                       const GenerateData& data, const DataStoreInfo* rhythmInfo, const int16_t* rhythm,
                       const DataStoreInfo* beatInfo, const int16_t* beats) {
    try {
        // This writer records no spikes: the lists keep what an earlier call left.
        DicomUids uids;
        if (!MakeDicomUids(uids)) return false;
        std::vector<uint8_t> file;
        DicomWriter writer(useGb18030, type, format, data, uids);
        writer.build(rhythmInfo, rhythm, beatInfo, beats, file);
        return CUtilityClass::WriteWholeFile(path, file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ParseStandardDCM(const char* path, GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm,
                      DataStoreInfo* beatInfo, int16_t* beats) {
    try {
        std::vector<uint8_t> file;
        if (!CUtilityClass::ReadWholeFile(path, file)) return false;
        // A refused file leaves the caller's record and buffers as they were.
        StagedRecord staged(data, rhythmInfo, rhythm, beatInfo, beats);
        DicomReader reader(staged.data(), staged.rhythmInfo(), staged.rhythm(), staged.beatInfo(), staged.beats());
        if (!reader.read(file)) return false;
        staged.commit();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
