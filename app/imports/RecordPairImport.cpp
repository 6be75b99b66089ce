#include "app/imports/RecordPairImport.h"

#include "app/database/ImportedRecord.h"
#include "app/imports/PrivateProfile.h"
#include "app/imports/RecordSetTransfer.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <cstring>

namespace fs = std::filesystem;

PairImport ImportRecordPair(const fs::path& recordFile, const fs::path& iniFile, const std::string& section,
                            const ListRowSink& addRow) {
  PairImport result;
  if (!tavrin::paths::IsPlainFileName(section)) {
    result.why = QStringLiteral("心電図ファイルの名前として使えない名前です。");
    return result;
  }
  RecordFileContents contents;
  if (const RecordFileError check = ReadRecordFile(recordFile, contents); check != RecordFileError::None) {
    result.why = QStringLiteral("完全な心電図ファイルではありません。\n%1").arg(QString::fromUtf8(DescribeRecordFileError(check)));
    return result;
  }
  tavrin::paths::StagedFile file;
  int error = 0;
  if (!file.Copy(recordFile, RecordsFolder() / section, error)) {
    result.why = QStringLiteral("心電図ファイルを保存できませんでした。\n%1")
                     .arg(QString::fromLocal8Bit(std::strerror(error)));
    return result;
  }
  PrivateProfile ini(iniFile);
  ini.Load();  // no section: every value missing
  tavrin::database::ImportedRecordRequest request;
  request.file = &file;
  request.rowPath = tavrin::database::RowPath::Bare;
  request.fillRow = [&](tavrin::database::CECGFileRS& row) { FillRowFromSection(ini, section, row); };
  const tavrin::database::ImportedRecordOutcome outcome = tavrin::database::StoreImportedRecord(request, addRow);
  if (!outcome.stored) {
    result.why = outcome.failure;
    return result;
  }
  result.storedName = outcome.file.filename().string();
  result.stored = true;
  return result;
}
