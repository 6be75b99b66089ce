#pragma once
// Builds one record as a DICOM Part 10 file (explicit VR little endian) of the
// 12-lead ECG waveform IOD, or of the SOP class the caller picks: patient and
// study attributes, the statements and measurements as waveform annotations,
// and the rhythm and the representative beats as two multiplex groups.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "formats/dicom/DicomUid.h"

class DicomElementWriter;

class DicomWriter {
public:
    DicomWriter(bool useGb18030, GenerateType type, DCMFileFormat format, const GenerateData& data,
                const DicomUids& uids);

    void build(const DataStoreInfo* rhythmInfo, const int16_t* rhythm, const DataStoreInfo* beatInfo,
               const int16_t* beats, std::vector<uint8_t>& file);

private:
    void writeMetaGroup(std::vector<uint8_t>& file);
    void writeIdentification(DicomElementWriter& out);
    void writePatient(DicomElementWriter& out);
    void writeSeriesAndAcquisitionContext(DicomElementWriter& out);
    void writeAnnotations(DicomElementWriter& out);
    void writeMultiplexGroup(DicomElementWriter& out, bool rhythmGroup, const DataStoreInfo* info,
                             const int16_t* buffer);

    bool useGb18030_;
    GenerateType type_;
    std::string sopClass_;
    const GenerateData& data_;
    const DicomUids& uids_;
};
