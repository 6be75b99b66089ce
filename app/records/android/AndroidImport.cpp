/*
 * Turns the XML files pulled from a tablet into record files and table rows. ImportAndroidFolder
 * lists and sorts the files and passes each name to ImportAndroidXmlRecord, which parses the
 * document, encodes the record in memory, stages the bytes and lets StoreImportedRecord complete
 * the job, with FillRow supplying the row's values. The text from TabletRecordSource links a row
 * to its tablet entry: it is written into the row and later searched for to replace or skip that
 * entry. An XML file is removed after its record is stored or when it holds none; with any other
 * result it stays.
 */
#include "app/records/android/AndroidImport.h"

#include "app/database/ECGFileRS.h"
#include "app/database/EcgResultRecordset.h"
#include "app/database/ImportedRecord.h"
#include "app/database/RecordSource.h"
#include "app/records/android/AndroidSync.h"
#include "app/records/android/AndroidXmlRecord.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/xml/XmlDocument.h"
#include "platform/paths/PrivateFiles.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <new>
#include <system_error>

using tavrin::database::CDatabase;
using tavrin::database::CECGFileRS;
using tavrin::database::CEcgResultRecordset;

namespace {

// String table ids: the row stores the loaded word, not the tablet's gender number.
constexpr int kMaleText = 61464;
constexpr int kFemaleText = 61491;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A date of the record, null when it does not exist; the recordset's default when absent.
void SetDate(tavrin::database::DateField& field, bool present, const AndroidDate& date, bool withTime) {
  // A missing element gives noon on 1900-01-01 even where withTime is false.
  if (!present) {
    field = QDateTime(QDate(1900, 1, 1), QTime(12, 0));
    return;
  }
  // ReadDate clears valid for dates such as 30 February and for times such as 24:00; these become
  // null instead of a shifted date.
  if (!date.valid) {
    field.SetNull();
    return;
  }
  field = QDateTime(QDate(date.year, date.month, date.day),
                    withTime ? QTime(date.hour, date.minute, date.second) : QTime(0, 0));
}

// Statement lines become one line, each statement followed by a blank.
QString StatementLine(const std::string& text) {
  // The pair "\r\n" is reduced first so that it yields one blank: "A\r\nB" becomes "A B ". Empty
  // text stays empty, without the closing blank.
  QString line = Text(text);
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (!line.isEmpty()) line += QLatin1Char(' ');
  return line;
}

// A failed lookup and an unknown code both give an empty name, so neither stops the import.
QString ClassificationName(int code, CDatabase* database) {
  CEcgResultRecordset statements(database);
  if (!statements.FindByCode(code)) return QString();
  return statements.m_name.Value();
}

// Runs as the fillRow callback of the store, so it sets values and leaves the saving to the
// caller.
void FillRow(CECGFileRS& rs, const AndroidXmlRecord& record, const QString& source, CDatabase* database) {
  rs.m_record_source = source;
  rs.m_patient_id = Text(record.id);
  rs.m_patient_name = Text(record.name);
  // The age is kept as written when its leading number is above zero: "45" stays, while "0" or
  // text without a number becomes empty.
  rs.m_patient_age = ReadCNumber(record.age) > 0 ? Text(record.age) : QString();
  rs.m_patient_gender = !record.hasGender       ? QString()
                        : record.gender == 0    ? LoadString(kMaleText)
                        : record.gender == 1    ? LoadString(kFemaleText)
                                                : QString();
  // The parsed record supplies no value for these columns, so they are set to empty text
  // explicitly.
  for (auto* empty : {&rs.m_patient_clinic_no, &rs.m_patient_hospital_no, &rs.m_patient_item1, &rs.m_patient_item2,
                      &rs.m_result_code, &rs.m_ecg_qrs_name})
    *empty = QString();
  SetDate(rs.m_patient_birthday, record.hasBirthday, record.birthday, false);
  SetDate(rs.m_check_date, record.hasCheckTime, record.checkTime, true);

  const AndroidParameters& p = record.parameters;  // zeros when the element is missing
  rs.m_ecg_para_valid = p.analysisState;
  rs.m_ecg_p_valid = p.pExist;
  rs.m_ecg_hr = p.heartRate;
  rs.m_ecg_p_width = 2 * p.pWidth;  // the only duration the row doubles
  rs.m_ecg_pr = p.prInterval;
  rs.m_ecg_qrs = p.qrsDuration;
  rs.m_ecg_qt = p.qtd;
  rs.m_ecg_qtc = p.qtc;
  rs.m_ecg_p_axis = static_cast<float>(p.pAxis);
  rs.m_ecg_qrs_axis = static_cast<float>(p.qrsAxis);
  rs.m_ecg_t_axis = static_cast<float>(p.tAxis);
  // These three values are divided by 1000: 1250 is stored as 1.25.
  rs.m_ecg_rv5_sv1 = static_cast<float>(p.rv5sv1) / 1000.0f;
  rs.m_r_avl = static_cast<float>(p.rAvl) / 1000.0f;
  rs.m_s_v3 = static_cast<float>(p.sV3) / 1000.0f;
  // Follows the presence of the Parameter element, which tells measured zeros from the zeros of a
  // missing element.
  rs.m_ecg_rv5sv1_valid = record.hasParameters ? 1 : 0;
  rs.m_ecg_classify = record.hasResult ? ClassificationName(record.code1, database) : QString();
  rs.m_ecg_result = record.hasResult ? StatementLine(record.result) : QString();
  rs.m_minnesota_code = Text(record.minnesota);
}

// The error is dropped on purpose: a file that cannot be removed does not change the import's
// outcome.
void RemoveFile(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// The record an earlier sync made of this entry, when a resend may replace
// it: its file (the newest such row's path) and every row on that file, all
// of them made of this entry. A file that another record's row also holds is
// not this entry's alone and is never taken: `file` stays empty, as it does
// when the entry was never imported. False when the table cannot be read.
bool EarlierImport(const QString& source, QString& file, std::vector<int32_t>& rowsOnFile, CDatabase* database) {
  // Cleared first, so an early return of true with an empty file means "store as a new record".
  file.clear();
  rowsOnFile.clear();
  std::vector<tavrin::database::SourcedRow> sourced;
  if (!tavrin::database::RowsFromSource(source, sourced, database)) return false;
  // A relative path does not identify a file to replace, so it is treated like an entry that was
  // never imported.
  if (sourced.empty() || !QDir::isAbsolutePath(sourced.back().path)) return true;
  std::vector<int32_t> onFile;
  if (!tavrin::database::RowsAtPath(sourced.back().path, onFile, database)) return false;
  // One foreign row is enough to refuse: if rows 7 and 9 hold the file and only 7 came from this
  // entry, 9 ends the search.
  for (const int32_t id : onFile) {
    const bool ofThisEntry = std::any_of(sourced.begin(), sourced.end(),
                                         [id](const tavrin::database::SourcedRow& row) { return row.id == id; });
    if (!ofThisEntry) return true;
  }
  file = sourced.back().path;
  rowsOnFile = std::move(onFile);
  return true;
}

}  // namespace

// Serial "T1" and entry "r1.xml" give "android/T1/r1.xml". Rows already stored are found by this
// exact text, so a changed format would cut them off from their entries.
QString TabletRecordSource(const std::string& tabletSerial, const std::string& entryName) {
  return QStringLiteral("android/") + Text(tabletSerial) + QLatin1Char('/') + Text(entryName);
}

bool TabletEntryStored(const std::string& tabletSerial, const std::string& entryName, CDatabase* database) {
  std::vector<tavrin::database::SourcedRow> rows;
  return tavrin::database::RowsFromSource(TabletRecordSource(tabletSerial, entryName), rows, database) &&
         !rows.empty();
}

// The outcome starts as Failed, so each bare return below reports that result; other results are
// set explicitly.
AndroidImportOutcome ImportAndroidXmlRecord(const std::filesystem::path& folder, const std::string& name, bool replace,
                                            const std::string& tabletSerial, CDatabase* database) {
  AndroidImportOutcome outcome;
  outcome.name = name;
  const std::filesystem::path xmlPath = folder / name;
  QString dataFolder;
  GetDataPathSetting(dataFolder);
  // Drops "xml" but keeps the dot, so "r1.xml" leads to "r1.tavrin".
  const std::string stem = name.size() > 3 ? name.substr(0, name.size() - 3) : std::string();
  const std::filesystem::path recordPath = std::filesystem::path(dataFolder.toStdString()) / (stem + "tavrin");

  CXmlDocument document;
  if (!document.LoadFile(xmlPath.c_str())) {
    outcome.result = AndroidImportResult::Unreadable;
    return outcome;
  }
  {
    // Only that the table opens: one row at most, whatever the table holds.
    CECGFileRS rs(database);
    // Tried before the parse, because a document without a record is deleted below; with no usable
    // table the XML file stays.
    rs.SetRowLimit(1);
    if (!rs.Open()) return outcome;
  }

  AndroidXmlRecord record;
  // NoRecord is the one read result that deletes the file. The two length results keep it in the
  // folder and are reported separately.
  switch (ReadAndroidXmlRecord(document, record)) {
    case AndroidXmlReadResult::NoRecord:
      RemoveFile(xmlPath);
      outcome.result = AndroidImportResult::Discarded;
      return outcome;
    case AndroidXmlReadResult::TooLong:
      outcome.result = AndroidImportResult::TooLong;
      return outcome;
    case AndroidXmlReadResult::ShortOfSamples:
      outcome.result = AndroidImportResult::ShortOfSamples;
      return outcome;
    case AndroidXmlReadResult::Record:
      break;
  }

  // A record asked for again replaces what this entry became before, in
  // place; otherwise it is a new record beside the others.
  const QString source = TabletRecordSource(tabletSerial, name);
  tavrin::database::ImportedRecordRequest request;
  QString earlierFile;
  // Without replace there is no lookup and replacedRows stays empty. A failed lookup ends the
  // import, since going on could add a second record for the same entry.
  if (replace && !EarlierImport(source, earlierFile, request.replacedRows, database)) return outcome;
  const std::filesystem::path target = earlierFile.isEmpty() ? recordPath : std::filesystem::path(earlierFile.toStdString());

  std::vector<uint8_t> bytes;
  // The whole record is encoded before anything is written, so an encoding error leaves no file
  // behind.
  if (EncodeRecordFile(AndroidRecordContents(record, CurrentLeadSet), record.frames, bytes) != RecordFileError::None)
    return outcome;
  // The request keeps a pointer to this object, and the callback below refers to local variables,
  // so all of them must live until StoreImportedRecord returns.
  tavrin::paths::StagedFile file;
  int error = 0;
  if (!file.WriteBytes(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
    return outcome;
  request.file = &file;
  request.database = database;
  request.fillRow = [&](CECGFileRS& row) { FillRow(row, record, source, database); };
  const tavrin::database::ImportedRecordOutcome stored = tavrin::database::StoreImportedRecord(request);
  // The XML file is still in place here, and the store's message goes to the caller with the
  // Failed result.
  if (!stored.stored) {
    outcome.failure = stored.failure;
    return outcome;
  }

  RemoveFile(xmlPath);
  outcome.result = AndroidImportResult::Stored;
  // The path comes from the store and not from target, because a new record may have received a
  // numbered name.
  outcome.recordPath = QString::fromStdString(stored.file.string());
  return outcome;
}

std::vector<AndroidImportOutcome> ImportAndroidFolder(const std::vector<std::string>& replaceNames,
                                                      const std::filesystem::path& folder,
                                                      const std::string& tabletSerial, int startPosition,
                                                      AndroidSyncProgress* progress, CDatabase* database) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives no names and thus an empty result. The size test rejects
  // a file called just ".xml".
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    if (name.size() > 4 && name.ends_with(".xml") && item.is_regular_file(error)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the import order, and so the numbering of
  // clashing names, repeatable.
  std::sort(names.begin(), names.end());

  std::vector<AndroidImportOutcome> outcomes;
  // Rounded down: from 50 with three files the step is 16, giving 66, 82 and 98. With more than 50
  // files it is 0. The empty case avoids a division by zero.
  const int step = names.empty() ? 0 : static_cast<int>(static_cast<double>(100 - startPosition) / names.size());
  int position = startPosition;
  for (const std::string& name : names) {
    const bool replace = std::find(replaceNames.begin(), replaceNames.end(), name) != replaceNames.end();
    try {
      outcomes.push_back(ImportAndroidXmlRecord(folder, name, replace, tabletSerial, database));
    } catch (const std::bad_alloc&) {
      // One record too large for memory must not lose the marks of the others.
      outcomes.push_back({name, AndroidImportResult::Failed, QString(), QString()});
    }
    position += step;
    if (progress != nullptr) progress->PostPosition(position);
  }
  // Makes up for the rounding and also covers a folder without files.
  if (progress != nullptr) progress->PostPosition(100);
  return outcomes;
}
