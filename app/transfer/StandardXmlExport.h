#pragma once
// A stored record (its ecg_file row and its record file) as a resting_ecg
// XML file, written by the format library. Shows nothing; the callers name
// the file, report failures and upload it. Safe to call from any one thread
// at a time per row; the format library itself is entered by one caller at
// a time.

#include "app/database/ECGFileRS.h"

#include <QString>

#include <filesystem>

struct XmlExportResult {
  bool ok = false;
  QString reason;  // why nothing was written, for the user (in Japanese)
  explicit operator bool() const { return ok; }
};

// Refused without writing when the record file cannot be read whole, is not
// of version 0x60 or 0x70, or holds fewer than 10 seconds. The file is
// written through the private-file writer (whole or not at all, 0600 plus
// the folder's group bits) and noted as an upload export (UploadExports.h)
// before it is written, and held from then on against the start-up
// clean-up of any program; the caller removes it with RemoveUploadExport.
XmlExportResult ExportRecordToStandardXml(const tavrin::database::CECGFileRS& row,
                                          const std::filesystem::path& recordPath,
                                          const std::filesystem::path& xmlPath);

// The reason given when the record's row cannot be found.
QString RecordRowMissingReason();

// The XML file beside the record: the file name's extension replaced by
// ".xml", or ".xml" appended when the name has none or already ends so, so
// it is never the record file itself.
std::filesystem::path XmlPathForRecord(const std::filesystem::path& recordPath);
