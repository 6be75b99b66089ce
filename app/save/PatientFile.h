#pragma once
// The patient file another system leaves in the working folder:
// <patient ID>.ini, section [PATIENT_INFO], keys name, age, gender,
// clinic_no, hosp_no, item1 and item2. Only read here.

#include <QString>

#include <filesystem>
#include <optional>

struct PatientFileEntry {
  QString name, age, gender, clinicNo, hospitalNo, item1, item2;
};

// The file for an ID: the ID as one safe file-name component inside the folder.
std::filesystem::path PatientFilePath(const std::filesystem::path& folder, const QString& patientId);

// Nothing when the file is missing or cannot be read. Values are UTF-8 or,
// failing that, Shift_JIS; each is cut to 255 characters; a missing key reads empty.
std::optional<PatientFileEntry> ReadPatientFile(const std::filesystem::path& file);
