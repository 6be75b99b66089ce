#pragma once
// A record file offered from outside (a record set on a stick, a folder a
// user chose): read once through a descriptor opened without following a
// link, and taken only when it is a regular file holding a whole record.
// The bytes checked are the bytes stored, so the file cannot change between
// the check and the copy.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

struct IncomingRecordFile {
  bool whole = false;
  std::vector<uint8_t> bytes;  // the whole file (whole only)
  QString why;                 // for the user when not whole
};

IncomingRecordFile ReadIncomingRecordFile(const std::filesystem::path& file);
