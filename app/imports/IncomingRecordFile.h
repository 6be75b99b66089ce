#pragma once
// A record file offered from outside (a record set on a stick, a folder a
// user chose): read once through a descriptor opened without following a
// link, and taken only when it is a regular file holding a whole record.
// The bytes checked are the bytes stored, so the file cannot change between
// the check and the copy.

#include "platform/paths/PrivateFiles.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

struct IncomingRecordFile {
  bool whole = false;
  std::vector<uint8_t> bytes;  // the whole file (whole only)
  QString why;                 // for the user when not whole
};

IncomingRecordFile ReadIncomingRecordFile(const std::filesystem::path& file);

// Writes a whole file's checked bytes beside `to`, staged until the store
// places them; false with why (for the user) when they cannot be written.
bool StageIncomingRecord(const IncomingRecordFile& incoming, const std::filesystem::path& to,
                         tavrin::paths::StagedFile& staged, QString& why);

// Called with the file's path after each ReadIncomingRecordFile has read it,
// before anything is stored: a test changes the file there. None outside tests.
void SetIncomingRecordReadHook(std::function<void(const std::filesystem::path&)> hook);
