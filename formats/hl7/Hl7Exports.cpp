// The HL7 annotated-ECG exports.
#include <cstdio>
#include <new>

#include "formats/FormatApi.h"
#include "formats/common/PacemakerLists.h"
#include "formats/hl7/AnnotatedEcgWriter.h"

bool CreateStandardFDA(const char* path, bool /*useGb18030*/, GenerateType /*type*/, const GenerateData& data,
                       const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
                       const int16_t* beats) {
    try {
        // This writer records no spikes: the lists keep what an earlier call left.
        AnnotatedEcgWriter writer(data, rhythmInfo, rhythm, beatInfo, beats);
        mxml_node_t* document = writer.build();
        std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
        if (file == nullptr) return false;
        const bool saved = mxmlSaveFile(document, file, MXML_NO_CALLBACK) == 0;
        const bool closed = std::fclose(file) == 0;
        return saved && closed;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The annotated ECG is write-only here: nothing is read and nothing changes.
bool ParseStandardFDA(const char* /*path*/, GenerateData& /*data*/, DataStoreInfo* /*rhythmInfo*/,
                      int16_t* /*rhythm*/, DataStoreInfo* /*beatInfo*/, int16_t* /*beats*/) {
    return true;
}
