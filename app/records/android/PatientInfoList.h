#pragma once
// The list of stored patients sent to the tablet, PatientInfo_List.xml:
// one Patient element per ecg_file row with a patient ID, newest examination
// first, written as UTF-8 with one element per line and CR LF line ends.

#include <filesystem>

namespace tavrin::database {
class CDatabase;
}

// The result of saving the document. A table that cannot be opened gives an
// empty PatInfo.
bool WritePatientInfoList(const std::filesystem::path& path, tavrin::database::CDatabase* database = nullptr);
