#include "app/imports/RecordPairImport.h"

#include "app/imports/RecordSetTransfer.h"
#include "app/save/SaveRecord.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"

#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

PairImport ImportRecordPair(const fs::path& recordFile, const fs::path& iniFile, const std::string& section,
                            const ListRowSink& addRow) {
  PairImport result;
  if (!tavrin::paths::IsPlainFileName(section)) {
    result.why = QStringLiteral("not a plain record file name");
    return result;
  }
  RecordFileContents contents;
  if (const RecordFileError check = ReadRecordFile(recordFile, contents); check != RecordFileError::None) {
    result.why = QStringLiteral("not a whole record file (%1)").arg(QString::fromUtf8(DescribeRecordFileError(check)));
    return result;
  }
  fs::path stored;
  int error = 0;
  if (!CopyRecordUnderFreeName(recordFile, RecordsFolder(), section, stored, error)) {
    result.why = QStringLiteral("the record file could not be stored in the records folder (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(error)));
    return result;
  }
  result.storedName = stored.filename().string();
  if (!ImportRecordIniSection(iniFile, section, result.storedName, addRow)) {
    std::error_code ignored;
    fs::remove(stored, ignored);
    result.why = QStringLiteral("its database row could not be stored");
    return result;
  }
  result.stored = true;
  return result;
}
