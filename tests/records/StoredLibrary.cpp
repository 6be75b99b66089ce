#include "tests/records/StoredLibrary.h"

#include "app/database/Database.h"
#include "app/save/SaveRecord.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/paths/Paths.h"
#include "tests/common/LudbRecord.h"
#include "tests/common/SyntheticEcg.h"
#include "tests/paths/TempProfile.h"
#include "tests/save/RecordTableSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<StoredEntry> entries;
bool changed = true;

// Patient names: kanji, kana, Latin, and characters that mean something to SQL.
const char* const kNames[] = {"山田 太郎", "佐藤 花子", "鈴木 一郎", "田中 美咲", "O'Brien; DROP TABLE ecg_file; --",
                              "100% 確認_済", "高橋 健", "伊藤 さくら", "渡辺 翔"};

}  // namespace

fs::path LibraryFolder() { return TempProfile::Current().Root() / "library"; }

std::vector<int16_t> RecordingFrames(int number) {
  if (const auto ludbRecord = ludb::loadRecord(number)) return ludbRecord->interleaved();
  testecg::EcgSpec signalSpec;
  signalSpec.seconds = 10;
  signalSpec.heartRateBpm = 50.0 + number % 40;
  return testecg::generate(signalSpec).interleaved();
}

bool SaveThroughProgram(CECGInfo& record, const std::vector<int16_t>& frames, StoredEntry& entry) {
  if (!tavrin::paths::EnsureWorkingFolder()) return false;
  const fs::path temporary = tavrin::paths::TemporaryRecordFile();
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = 500;
  contents.header.seconds = static_cast<uint16_t>(frames.size() / (500 * kLeadCount));
  SetLeadSet(contents.header.leadSet, 0, true);
  contents.hasFilterCodes = true;
  contents.filterCodes = {16, 7, 0};
  if (WriteRecordFile(temporary, contents, frames) != RecordFileError::None) return false;
  RecordSaver saver;
  saver.askPatient = [](CECGInfo&) { return true; };
  SaveState state{true, false, true, true, contents.header.seconds, {}};
  const SaveOutcome outcome = saver.Save(record, state, temporary);
  if (outcome.status != SaveStatus::Saved) return false;
  entry.record = record;
  entry.file = outcome.storedPath;
  entry.rowId = outcome.rowId;
  return true;
}

const std::vector<StoredEntry>& RebuildLibrary() {
  entries.clear();
  if (!EmptyRecordTable()) return entries;
  std::error_code error;
  fs::remove_all(LibraryFolder(), error);
  fs::create_directories(LibraryFolder());
  SetDataPathSetting(QString::fromStdString(LibraryFolder().string()));
  SetInstrumentNoSetting(QStringLiteral("001"));
  const std::vector<int> numbers = ludb::listRecords();
  for (int i = 0; i < kLibrarySize; ++i) {
    const int number = numbers.empty() ? i + 1 : numbers[static_cast<size_t>(i) % numbers.size()];
    const auto ludbRecord = ludb::loadRecord(number);
    CECGInfo record;
    record.Reset();
    // Three records a day from 2024-04-28, the first of 2024-05-01 at its first
    // second and the last of that day at its last one.
    const QDate day = QDate(2024, 4, 28).addDays(i / 3);
    QTime time(8 + 3 * (i % 3), i % 60, (7 * i) % 60);
    if (day == QDate(2024, 5, 1) && i % 3 == 0) time = QTime(0, 0, 0);
    if (day == QDate(2024, 5, 1) && i % 3 == 2) time = QTime(23, 59, 59);
    record.m_examTime = QDateTime(day, time);
    record.m_birthday = QDateTime(QDate(1950 + i, 1 + i % 12, 1 + i % 28), QTime(0, 0));
    record.m_patientName = QString::fromUtf8(kNames[i % std::size(kNames)]);
    record.m_age = ludbRecord && !ludbRecord->age.empty() ? QString::fromStdString(ludbRecord->age)
                                                          : QString::number(50 + i);  // never the 45 below
    if (i == 4) record.m_age = QStringLiteral("45");
    if (i == 5) record.m_age = QStringLiteral(" 45");
    const bool male = ludbRecord ? ludbRecord->sex == "M" : i % 2 == 0;
    record.m_gender = male ? QStringLiteral("男性") : QStringLiteral("女性");
    record.m_patientId = QStringLiteral("P%1").arg(i / 2, 3, 10, QLatin1Char('0'));  // two records each
    record.m_clinicNo = QStringLiteral("C%1").arg(i % 4);
    record.m_hospitalNo = QStringLiteral("H%1").arg(i % 5);
    record.m_item1 = QStringLiteral("身長%1").arg(150 + i % 3);
    record.m_item2 = QStringLiteral("I2-%1").arg(i % 2);
    record.m_analysed = i % 2 == 0 ? 1 : 0;
    record.m_pPresent = 1;
    record.m_hr = static_cast<int16_t>(60 + i);
    record.m_pDuration = static_cast<int16_t>(90 + i);
    record.m_pr = 150;
    record.m_qrs = 90;
    record.m_qt = 380;
    record.m_qtc = 400;
    record.m_rv5sv1 = 2.5F;
    record.m_rv5sv1Valid = 1;
    record.m_rAvl = 0.5F;
    record.m_sV3 = -1.0F;
    StoredEntry entry;
    if (!SaveThroughProgram(record, RecordingFrames(number), entry)) {
      ADD_FAILURE() << "record " << i << " was not saved";
      entries.clear();
      return entries;
    }
    entries.push_back(entry);
  }
  changed = false;
  return entries;
}

const std::vector<StoredEntry>& Library() {
  if (changed || entries.empty()) return RebuildLibrary();
  return entries;
}

void LibraryChanged() { changed = true; }
