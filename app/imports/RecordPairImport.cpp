#include "app/imports/RecordPairImport.h"

#include "app/database/ImportedRecord.h"
#include "app/imports/IncomingRecordFile.h"
#include "app/imports/PrivateProfile.h"
#include "app/imports/RecordSetTransfer.h"
#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"


namespace fs = std::filesystem;

PairImport ImportRecordPair(const fs::path& recordFile, const fs::path& iniFile, const std::string& section,
                            const ListRowSink& addRow) {
  PairImport result;
  if (!tavrin::paths::IsPlainFileName(section)) {
    result.why = QStringLiteral("心電図ファイルの名前として使えない名前です。");
    return result;
  }
  // Read once, without following a link: the bytes checked are the bytes stored.
  const IncomingRecordFile incoming = ReadIncomingRecordFile(recordFile);
  if (!incoming.whole) {
    result.why = incoming.why;
    return result;
  }
  tavrin::paths::StagedFile file;
  if (!StageIncomingRecord(incoming, RecordsFolder() / section, file, result.why)) return result;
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
