// The record manager dialog on a real record database: the list and its
// checks, open (with the relocation question), a new examination, edit,
// delete, compare, and the choice of database and records folder.
#include "app/database/DataSource.h"
#include "app/records/DocManageDlg.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "platform/paths/Paths.h"
#include "tests/common/DaysOfAStep.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/records/StoredLibrary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) { return ReadFileText(path); }

// The column goes into the text because a placeholder can't stand for a column name; the row id is
// bound. An expression works too: COUNT(*) gives 1 while the row exists and 0 once it is gone.
QVariant RowValue(const char* column, int32_t rowId) {
  return QueryValue(QStringLiteral("SELECT %1 FROM ecg_file WHERE ecg_file_id = ?").arg(QLatin1String(column)), {rowId});
}

// Changes the table behind the dialog's back, over a connection of its own that ends with the
// call, so a test can let the list and the table disagree. False when either the opening or the
// statement fails.
bool Execute(const QString& sql, const QVariantList& values = {}) {
  tavrin::database::CDatabase db;
  return db.Open() && db.ExecuteSQL(sql, values);
}

// Gives each test a new dialog over the stored library, with its message box and yes/no question
// replaced by lists the test can read. Opening, editing and a new examination act on the current
// row, so those tests use Select; deleting and comparing act on the check marks, so those use
// Check.
class ManagerDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    entries = Library();
    ASSERT_EQ(entries.size(), size_t{kLibrarySize});
    // Opening a record copies its file into this folder, which therefore has to exist first.
    ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
    dialog = std::make_unique<CDocManageDlg>(&record);
    dialog->showMessage = [this](const QString& text) { messages << text; };
    // answerYes is read at the time of the question, so a test can change the answer between two
    // calls on the same dialog.
    dialog->askYesNo = [this](const QString& text) {
      questions << text;
      return answerYes;
    };
  }

  QTreeWidgetItem* Row(int index) { return dialog->List()->topLevelItem(index); }
  // Looks a record up by its file path in column 5, because the list has its own order and an
  // index into entries says nothing about the row. Null when the record is not listed, which the
  // delete test relies on.
  QTreeWidgetItem* RowOf(const StoredEntry& entry) {
    for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
      if (Row(i)->text(5).toStdString() == entry.file.string()) return Row(i);
    return nullptr;
  }
  void Select(const StoredEntry& entry) {
    QTreeWidgetItem* item = RowOf(entry);
    ASSERT_NE(item, nullptr);
    dialog->List()->setCurrentItem(item);
  }
  // The entry must be listed, since the row found is used without a check; call it after a search.
  void Check(const StoredEntry& entry) { RowOf(entry)->setCheckState(0, Qt::Checked); }

  std::vector<StoredEntry> entries;
  // The dialog works on this object through a pointer. Declared before the dialog, it is destroyed
  // after it.
  CECGInfo record;
  std::unique_ptr<CDocManageDlg> dialog;
  QStringList messages, questions;
  bool answerYes = true;
};

TEST_F(ManagerDialog, SearchFillsTheListAndChecksDriveTheCompareButton) {
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0) << "nothing is listed before a search";
  EXPECT_EQ(dialog->DataFolderLabel()->text().toStdString(), LibraryFolder().string());
  dialog->OnSearch();
  ASSERT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize);
  EXPECT_EQ(dialog->ResultLabel()->text(), QStringLiteral("検索結果：36個のファイル"));
  const StoredEntry& entry = entries[7];
  const QTreeWidgetItem* item = RowOf(entry);
  ASSERT_NE(item, nullptr);
  // The time is shown to the second with the year first, a form whose text order is also its time
  // order.
  EXPECT_EQ(item->text(0), entry.record.m_examTime.toString("yyyy/MM/dd HH:mm:ss"));
  EXPECT_EQ(item->text(1), entry.record.m_patientId);
  EXPECT_EQ(item->text(2), entry.record.m_patientName);
  EXPECT_EQ(item->text(3), entry.record.m_age);
  EXPECT_EQ(item->text(4), entry.record.m_gender);
  EXPECT_EQ(dialog->List()->headerItem()->text(5), QStringLiteral("ファイル名"));

  QPushButton* compare = dialog->Button(CDocManageDlg::kCompare);
  EXPECT_FALSE(compare->isEnabled());
  Row(0)->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(compare->isEnabled());
  Row(3)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(compare->isEnabled()) << "two checked rows";
  Row(5)->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(compare->isEnabled()) << "a third one disables it again";
  std::vector<int> rows;
  // The result is the number of checked rows, and their indices arrive in list order.
  EXPECT_EQ(dialog->GetCheckedRows(rows, false), 3);
  EXPECT_EQ(rows, (std::vector<int>{0, 3, 5}));

  dialog->OnCommand(CDocManageDlg::kSelectAll);
  rows.clear();
  EXPECT_EQ(dialog->GetCheckedRows(rows, false), kLibrarySize);
  rows.clear();
  // With true the count ends at the third checked row, which is enough to tell that there are not
  // exactly two.
  EXPECT_EQ(dialog->GetCheckedRows(rows, true), 3) << "stops at three";
  dialog->OnCommand(CDocManageDlg::kUnselectAll);
  rows.clear();
  EXPECT_EQ(dialog->GetCheckedRows(rows, false), 0);

  // Clearing the fields keeps the list.
  dialog->NameEdit()->setText("x");
  dialog->AgeEdit()->setText("1");
  dialog->IdEdit()->setText("2");
  dialog->GenderBox()->setEditText("女性");
  dialog->DateFilterBox()->setChecked(true);
  dialog->DateFrom()->setDate(QDate(2020, 1, 1));
  // Made before the clearing, so that the day put into the field is accepted even if midnight
  // passes between the two steps.
  const testkit::DaysOfAStep clearing;
  dialog->OnClearConditions();
  EXPECT_TRUE(dialog->NameEdit()->text().isEmpty());
  EXPECT_TRUE(dialog->AgeEdit()->text().isEmpty());
  EXPECT_TRUE(dialog->IdEdit()->text().isEmpty());
  EXPECT_TRUE(dialog->GenderBox()->currentText().isEmpty());
  EXPECT_FALSE(dialog->DateFilterBox()->isChecked());
  EXPECT_TRUE(clearing.Includes(dialog->DateFrom()->date()))
      << "from " << dialog->DateFrom()->date().toString(Qt::ISODate).toStdString();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize);
  EXPECT_FALSE(dialog->ResultLabel()->text().isEmpty());

  // The fields reach the search.
  dialog->IdEdit()->setText(entry.record.m_patientId);
  dialog->OnSearch();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 2) << "two records per patient ID";
  EXPECT_EQ(dialog->ResultLabel()->text(), QStringLiteral("検索結果：2個のファイル"));
}

TEST_F(ManagerDialog, OpeningTheDialogListsTheNewestRecordsWithoutASearch) {
  LibraryChanged();
  // Showing the dialog is enough to fill the list; OnSearch is not called here.
  dialog->show();
  ASSERT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize) << "fewer records than a search without conditions lists";
  EXPECT_EQ(dialog->ResultLabel()->text(), QStringLiteral("検索結果：36個のファイル"));
  // Comparing the texts compares the times, because every part of yyyy/MM/dd HH:mm:ss has a fixed
  // width.
  for (int i = 1; i < kLibrarySize; ++i) EXPECT_GE(Row(i - 1)->text(0), Row(i)->text(0)) << "newest first, row " << i;
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ManagerDialog, ResultCountFollowsTheListAfterADelete) {
  LibraryChanged();
  dialog->OnSearch();
  ASSERT_EQ(dialog->ResultLabel()->text(), QStringLiteral("検索結果：36個のファイル"));
  Check(entries[4]);
  dialog->OnDeleteFiles();
  ASSERT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize - 1);
  EXPECT_EQ(dialog->ResultLabel()->text(), QStringLiteral("検索結果：35個のファイル"));
}

TEST_F(ManagerDialog, ResultCountAppearingLeavesTheSearchFieldsWhereTheyAre) {
  dialog->resize(954, 576);
  dialog->show();
  // Showing the dialog has already run a search and filled the label. It is emptied so that the
  // search below makes the text appear again.
  dialog->ResultLabel()->clear();
  // Layout changes are carried out through posted events, so they must be processed before the
  // positions are read, both here and after the search.
  QApplication::processEvents();
  const std::vector<QWidget*> fields = {dialog->IdEdit(), dialog->NameEdit(), dialog->AgeEdit(), dialog->GenderBox(),
                                        dialog->DateFrom(), dialog->DateTo()};
  std::vector<QRect> before;
  for (QWidget* field : fields) before.push_back(field->geometry());
  dialog->OnSearch();
  ASSERT_FALSE(dialog->ResultLabel()->text().isEmpty());
  QApplication::processEvents();
  for (size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(fields[i]->geometry(), before[i]) << "field " << i << " moved";
}

TEST_F(ManagerDialog, OpenCopiesTheFileAndTheRowIntoTheRecord) {
  dialog->OnSearch();
  // A search leaves no row current, so this open finds nothing to open and the dialog stays as it
  // is.
  dialog->OnOpenFile();
  EXPECT_EQ(dialog->recordOpened, 0) << "no row selected";
  EXPECT_EQ(dialog->result(), 0);

  const StoredEntry& entry = entries[10];
  record.m_hospital = QStringLiteral("残る病院");
  Select(entry);
  // A double click goes the same way as the open command: the file is copied to the temporary
  // record, then the fields are taken from the database row.
  dialog->OnListDblClk();
  EXPECT_EQ(dialog->recordOpened, 1);
  EXPECT_EQ(dialog->newExamination, 0);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Bytes(tavrin::paths::TemporaryRecordFile()), Bytes(entry.file));
  // The record now carries the id of its row, which ties a later save to that row.
  EXPECT_EQ(record.m_fileId, entry.rowId);
  EXPECT_EQ(record.m_patientName, entry.record.m_patientName);
  EXPECT_EQ(record.m_patientId, entry.record.m_patientId);
  EXPECT_EQ(record.m_age, entry.record.m_age);
  EXPECT_EQ(record.m_gender, entry.record.m_gender);
  EXPECT_EQ(record.m_clinicNo, entry.record.m_clinicNo);
  EXPECT_EQ(record.m_hospitalNo, entry.record.m_hospitalNo);
  EXPECT_EQ(record.m_item1, entry.record.m_item1);
  EXPECT_EQ(record.m_item2, entry.record.m_item2);
  EXPECT_EQ(record.m_examTime, entry.record.m_examTime);
  EXPECT_EQ(record.m_birthday.date(), entry.record.m_birthday.date());
  EXPECT_EQ(record.m_hr, entry.record.m_hr);
  EXPECT_EQ(record.m_pDuration, entry.record.m_pDuration);
  EXPECT_EQ(record.m_qt, entry.record.m_qt);
  EXPECT_EQ(record.m_analysed, entry.record.m_analysed);
  EXPECT_FLOAT_EQ(record.m_rv5sv1, entry.record.m_rv5sv1);
  EXPECT_FLOAT_EQ(record.m_sV3, entry.record.m_sV3);
}

TEST_F(ManagerDialog, MovedFileIsFoundAfterYesAndItsRowTakesTheNewPath) {
  const StoredEntry entry = entries[2];
  LibraryChanged();
  const fs::path elsewhere = TempProfile::Current().Root() / "moved";
  fs::create_directories(elsewhere);
  // Only the file moves. The row still holds the old path, and that is what brings up the
  // question.
  fs::rename(entry.file, elsewhere / entry.file.filename());
  // The file that will be picked has a content of its own, so the byte comparison further down
  // shows whether it was opened by mistake in place of the listed one.
  std::ofstream(elsewhere / "any.tavrin") << "picked";
  dialog->OnSearch();
  Select(entry);

  // No: nothing changes.
  answerYes = false;
  record.m_patientName = QStringLiteral("前の患者");
  const std::string before = Bytes(tavrin::paths::TemporaryRecordFile());
  dialog->OnOpenFile();
  EXPECT_EQ(questions, QStringList{LoadString(61509)});
  EXPECT_EQ(dialog->recordOpened, 0);
  EXPECT_EQ(record.m_patientName, QStringLiteral("前の患者"));
  EXPECT_EQ(Bytes(tavrin::paths::TemporaryRecordFile()), before);

  // Yes, then a cancelled choice: nothing changes either.
  answerYes = true;
  // An empty optional means the file choice was cancelled.
  dialog->chooseOpenFile = [](const QString&, const QString&, const QString&) { return std::optional<fs::path>(); };
  dialog->OnOpenFile();
  EXPECT_EQ(dialog->recordOpened, 0);

  // Yes and any file of the new folder: the listed name there is opened.
  QString offeredName;
  dialog->chooseOpenFile = [&](const QString&, const QString& name, const QString& filter) {
    offeredName = name;
    EXPECT_EQ(filter, QStringLiteral("Tavrin 心電図データファイル (*.tavrin)"));
    return std::optional<fs::path>(elsewhere / "any.tavrin");
  };
  dialog->OnOpenFile();
  EXPECT_EQ(offeredName.toStdString(), entry.file.filename().string());
  EXPECT_EQ(dialog->recordOpened, 1);
  EXPECT_EQ(Bytes(tavrin::paths::TemporaryRecordFile()), Bytes(elsewhere / entry.file.filename()));
  EXPECT_EQ(record.m_patientName, entry.record.m_patientName);
  // The row now holds the new path, so the next open finds the file without asking.
  EXPECT_EQ(RowValue("ecg_file_path", entry.rowId).toString().toStdString(),
            (elsewhere / entry.file.filename()).string());
}

TEST_F(ManagerDialog, OpenWithoutItsRowStartsAFreshRecordNotTheOneBefore) {
  const StoredEntry entry = entries[3];
  LibraryChanged();
  dialog->OnSearch();
  // The row goes after the search, so the list still shows a record that the table no longer has.
  // Its file is still there and can be opened.
  ASSERT_TRUE(Execute("DELETE FROM ecg_file WHERE ecg_file_id = ?", {entry.rowId}));
  // The record on screen before: another stored record.
  record.m_fileId = entries[0].rowId;
  record.m_patientName = entries[0].record.m_patientName;
  record.m_patientId = entries[0].record.m_patientId;
  // A value unlike the expected zero, to show that the measurements are cleared along with the
  // patient.
  record.m_hr = 99;
  Select(entry);
  dialog->OnOpenFile();
  EXPECT_EQ(dialog->recordOpened, 1);
  EXPECT_EQ(Bytes(tavrin::paths::TemporaryRecordFile()), Bytes(entry.file));
  EXPECT_EQ(record.m_fileId, -1) << "a later save must never rewrite the earlier record's row";
  EXPECT_TRUE(record.m_patientName.isEmpty());
  EXPECT_TRUE(record.m_patientId.isEmpty());
  EXPECT_EQ(record.m_hr, 0);
}

TEST_F(ManagerDialog, OpenThatCannotCopyTheFileSaysSoAndChangesNothing) {
  // The temporary record's place is taken by a folder that is not empty.
  const fs::path temporary = tavrin::paths::TemporaryRecordFile();
  // The file has to go before a folder can take its name. With something inside, the folder can't
  // simply be replaced by the copy.
  fs::remove(temporary);
  fs::create_directories(temporary);
  std::ofstream(temporary / "inside") << "x";
  dialog->OnSearch();
  record.m_patientName = QStringLiteral("前の患者");
  record.m_fileId = entries[0].rowId;
  Select(entries[1]);
  dialog->OnOpenFile();
  // The result is kept and the folder removed before any check, because a failed ASSERT would end
  // the test and leave the folder in the way of every later open.
  const bool folderStayed = fs::exists(temporary / "inside");
  fs::remove_all(temporary);
  EXPECT_TRUE(folderStayed);
  EXPECT_EQ(dialog->recordOpened, 0) << "the review would show another record's waves";
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  // The old patient and row id are still there, so the record must not be filled until the copy
  // has succeeded.
  EXPECT_EQ(record.m_patientName, QStringLiteral("前の患者"));
  EXPECT_EQ(record.m_fileId, entries[0].rowId);
  ASSERT_EQ(messages.size(), 1);
}

TEST_F(ManagerDialog, StoredPDurationAboveThreeHundredIsReplacedOnOpen) {
  LibraryChanged();
  dialog->OnSearch();
  // The limit lies between the two: 301 is replaced by 100, while 300 is still accepted and stays.
  for (const auto& [stored, shown] : {std::pair{301, 100}, std::pair{300, 300}}) {
    const StoredEntry& entry = entries[stored == 301 ? 8 : 9];
    ASSERT_TRUE(Execute("UPDATE ecg_file SET ecg_p_width = ? WHERE ecg_file_id = ?", {stored, entry.rowId}));
    // Each value gets a dialog of its own, since a successful open ends the dialog. RowOf searches
    // the fixture's list only, hence the loop below.
    CDocManageDlg fresh(&record);
    fresh.OnSearch();
    fresh.List()->setCurrentItem(nullptr);
    for (int i = 0; i < fresh.List()->topLevelItemCount(); ++i)
      if (fresh.List()->topLevelItem(i)->text(5).toStdString() == entry.file.string())
        fresh.List()->setCurrentItem(fresh.List()->topLevelItem(i));
    fresh.OnOpenFile();
    ASSERT_EQ(fresh.recordOpened, 1);
    EXPECT_EQ(record.m_pDuration, shown) << stored;
    // The replacement is written back to the row as well, so the table and the record agree
    // afterwards.
    EXPECT_EQ(RowValue("ecg_p_width", entry.rowId).toInt(), shown) << stored;
  }
}

TEST_F(ManagerDialog, NewExaminationTakesOnlyThePatientAndNeverTheRowId) {
  dialog->OnEcgExamination();
  EXPECT_EQ(dialog->newExamination, 0) << "no row selected";
  const StoredEntry& entry = entries[12];
  dialog->OnSearch();
  // Leftovers of an earlier record: the id and the measurements must not reach the new
  // examination, or saving it could overwrite a stored row.
  record.m_fileId = entries[0].rowId;
  record.m_hr = 88;
  record.m_statements = QStringLiteral("前の所見");
  Select(entry);
  dialog->OnEcgExamination();
  EXPECT_EQ(dialog->newExamination, 1);
  EXPECT_EQ(dialog->recordOpened, 0);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(record.m_fileId, -1);
  EXPECT_EQ(record.m_patientName, entry.record.m_patientName);
  EXPECT_EQ(record.m_patientId, entry.record.m_patientId);
  EXPECT_EQ(record.m_age, entry.record.m_age);
  EXPECT_EQ(record.m_gender, entry.record.m_gender);
  EXPECT_EQ(record.m_item1, entry.record.m_item1);
  EXPECT_EQ(record.m_birthday.date(), entry.record.m_birthday.date());
  EXPECT_EQ(record.m_hr, 0);
  EXPECT_TRUE(record.m_statements.isEmpty());

  // A listed row that is gone: an empty patient, still no row id.
  LibraryChanged();
  ASSERT_TRUE(Execute("DELETE FROM ecg_file WHERE ecg_file_id = ?", {entries[13].rowId}));
  CDocManageDlg again(&record);
  again.OnSearch();
  // Removed after the search, so the row is still listed and can be selected although the table
  // has lost it. The row of entry 13 went before the search and is not listed at all.
  ASSERT_TRUE(Execute("DELETE FROM ecg_file WHERE ecg_file_id = ?", {entries[14].rowId}));
  for (int i = 0; i < again.List()->topLevelItemCount(); ++i)
    if (again.List()->topLevelItem(i)->text(5).toStdString() == entries[14].file.string())
      again.List()->setCurrentItem(again.List()->topLevelItem(i));
  record.m_fileId = entries[0].rowId;
  record.m_patientName = QStringLiteral("前の患者");
  again.OnEcgExamination();
  EXPECT_EQ(again.newExamination, 1);
  EXPECT_EQ(record.m_fileId, -1);
  EXPECT_TRUE(record.m_patientName.isEmpty());
}

TEST_F(ManagerDialog, EditWritesThePatientIntoTheRowAndTheListCancelChangesNothing) {
  const StoredEntry entry = entries[15];
  LibraryChanged();
  dialog->OnSearch();
  Select(entry);
  // False stands for a cancelled edit, after which the row must be unchanged.
  dialog->editPatient = [](PatientFields& fields) { return false; };
  dialog->OnEditPatient();
  EXPECT_EQ(RowValue("patient_name", entry.rowId).toString(), entry.record.m_patientName);

  PatientFields shown;
  dialog->editPatient = [&](PatientFields& fields) {
    // A copy from before the changes, to check which values the edit starts from.
    shown = fields;
    fields.name = QStringLiteral("新しい 名前");
    fields.age = QStringLiteral("77");
    fields.gender = QStringLiteral("男性");
    fields.patientId = QStringLiteral("NEW-1");
    // A quote and an SQL comment mark have to arrive in the row as plain text.
    fields.item2 = QStringLiteral("x'; --");
    // An invalid date means no birthday and is stored as NULL, not as some date.
    fields.birthday = QDate();
    return true;
  };
  dialog->OnEditPatient();
  EXPECT_EQ(shown.name, entry.record.m_patientName);
  EXPECT_EQ(shown.patientId, entry.record.m_patientId);
  EXPECT_EQ(shown.birthday, entry.record.m_birthday.date());
  EXPECT_EQ(RowValue("patient_name", entry.rowId).toString(), QStringLiteral("新しい 名前"));
  EXPECT_EQ(RowValue("patient_age", entry.rowId).toString(), QStringLiteral("77"));
  EXPECT_EQ(RowValue("patient_id", entry.rowId).toString(), QStringLiteral("NEW-1"));
  EXPECT_EQ(RowValue("patient_item2", entry.rowId).toString(), QStringLiteral("x'; --"));
  EXPECT_TRUE(RowValue("patient_birthday", entry.rowId).isNull());
  // A field the edit did not touch keeps its value.
  EXPECT_EQ(RowValue("patient_clinic_no", entry.rowId).toString(), entry.record.m_clinicNo);
  // The list shows the new values without another search.
  const QTreeWidgetItem* item = RowOf(entry);
  EXPECT_EQ(item->text(1), QStringLiteral("NEW-1"));
  EXPECT_EQ(item->text(2), QStringLiteral("新しい 名前"));
  EXPECT_EQ(item->text(3), QStringLiteral("77"));
  EXPECT_EQ(item->text(4), QStringLiteral("男性"));
}

TEST_F(ManagerDialog, DeleteRemovesFilesRowsAndListRowsOfTheCheckedRecords) {
  LibraryChanged();
  dialog->OnSearch();
  const std::vector<StoredEntry> gone = {entries[20], entries[21], entries[25]};
  for (const StoredEntry& entry : gone) Check(entry);

  answerYes = false;
  dialog->OnDeleteFiles();
  EXPECT_EQ(questions, QStringList{LoadString(61483)});
  // After a No the files, and with them the whole list, are as before.
  EXPECT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize);
  for (const StoredEntry& entry : gone) EXPECT_TRUE(fs::exists(entry.file));

  answerYes = true;
  fs::remove(gone[2].file);  // a missing file still lets its row go
  dialog->OnDeleteFiles();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize - 3);
  for (const StoredEntry& entry : gone) {
    EXPECT_FALSE(fs::exists(entry.file));
    EXPECT_EQ(RowValue("COUNT(*)", entry.rowId).toInt(), 0);
    EXPECT_EQ(RowOf(entry), nullptr);
  }
  EXPECT_TRUE(messages.isEmpty());
  // Counts the whole table, so that a delete which took more than the three checked rows would
  // show.
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), kLibrarySize - 3);
}

TEST_F(ManagerDialog, FileThatCannotBeRemovedKeepsItsRowAndSaysSo) {
  const StoredEntry entry = entries[22];
  LibraryChanged();
  // What the stored path names cannot be removed (for any user, root too):
  // a folder that is not empty.
  const fs::path stuck = TempProfile::Current().Root() / "stuck" / entry.file.filename();
  fs::create_directories(stuck);
  std::ofstream(stuck / "inside") << "x";
  // The row now points at the folder while the record's own file stays where it was. RowOf would
  // look for that file's path, so the row is found by the new path below.
  ASSERT_TRUE(Execute("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_id = ?",
                      {QString::fromStdString(stuck.string()), entry.rowId}));
  dialog->OnSearch();
  for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
    if (Row(i)->text(5).toStdString() == stuck.string()) Row(i)->setCheckState(0, Qt::Checked);
  // A second, ordinary record is checked too: one failure must not keep the others from being
  // deleted.
  Check(entries[23]);
  dialog->OnDeleteFiles();
  EXPECT_TRUE(fs::exists(stuck / "inside"));
  EXPECT_EQ(RowValue("COUNT(*)", entry.rowId).toInt(), 1) << "the row stays with its file";
  // A single message that names the path which could not be removed; the record that was deleted
  // adds none.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QString::fromStdString(stuck.string())));
  EXPECT_EQ(dialog->List()->topLevelItemCount(), kLibrarySize - 1) << "only the deleted record leaves the list";
  EXPECT_EQ(RowValue("COUNT(*)", entries[23].rowId).toInt(), 0);
  EXPECT_FALSE(fs::exists(entries[23].file));
}

// A row whose stored path is empty names no record file: it is never taken
// for the records folder, so neither the delete nor the open touches that.
TEST_F(ManagerDialog, AnEmptyStoredPathNeverNamesTheRecordsFolder) {
  const StoredEntry entry = entries[24];
  LibraryChanged();
  // The folder is left empty on purpose. An empty folder can be removed like a file, so a delete
  // that took it for the record would really make it vanish.
  const fs::path emptyRecords = TempProfile::Current().Root() / "empty-records-folder";
  fs::create_directories(emptyRecords);
  SetDataPathSetting(QString::fromStdString(emptyRecords.string()));
  ASSERT_TRUE(Execute("UPDATE ecg_file SET ecg_file_path = '' WHERE ecg_file_id = ?", {entry.rowId}));
  dialog = std::make_unique<CDocManageDlg>(&record);  // reads the records folder set above
  // The hooks belong to a dialog, so the new one needs its own.
  dialog->showMessage = [this](const QString& text) { messages << text; };
  dialog->askYesNo = [](const QString&) { return true; };
  dialog->OnSearch();
  // Set back at once, before the first check that could end the test, so the next tests find the
  // library's folder again.
  SetDataPathSetting(QString::fromStdString(LibraryFolder().string()));
  QTreeWidgetItem* empty = nullptr;
  // Only the row changed above has an empty path, so that is enough to find it.
  for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
    if (Row(i)->text(5).isEmpty()) empty = Row(i);
  ASSERT_NE(empty, nullptr) << "the row is listed with its empty path, not the folder's";
  EXPECT_EQ(RowValue("ecg_file_path", entry.rowId).toString(), QString());

  empty->setCheckState(0, Qt::Checked);
  dialog->OnDeleteFiles();
  EXPECT_TRUE(fs::is_directory(emptyRecords)) << "the records folder stays";
  EXPECT_EQ(RowValue("COUNT(*)", entry.rowId).toInt(), 1) << "the row stays, named";
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("保存された場所は心電図ファイルを指していません"))) << messages[0].toStdString();

  messages.clear();
  dialog->List()->setCurrentItem(empty);
  dialog->OnOpenFile();
  // The open is refused with one message. No question about a moved file is needed, since there is
  // no file name to look for.
  EXPECT_EQ(dialog->recordOpened, 0);
  EXPECT_EQ(messages, QStringList{QStringLiteral("心電図データファイルを開けません。\n保存された場所は心電図ファイルを指していません")});
  EXPECT_TRUE(fs::is_directory(emptyRecords));
}

TEST_F(ManagerDialog, CompareGivesTheOlderRecordFirstOnlyForTwoCheckedRows) {
  dialog->OnSearch();
  std::vector<std::pair<QString, QString>> compared;
  // Takes the place of the comparison dialog and notes the two paths it would get.
  dialog->compare = [&](const QString& older, const QString& newer) { compared.emplace_back(older, newer); };
  // The newer record is checked first, so the order of the check marks can't be what puts the
  // older one on the left.
  Check(entries[30]);
  dialog->OnCompare();
  EXPECT_TRUE(compared.empty()) << "one checked row";
  Check(entries[2]);
  dialog->OnCompare();
  ASSERT_EQ(compared.size(), 1U);
  EXPECT_EQ(compared[0].first.toStdString(), entries[2].file.string()) << "older on the left";
  EXPECT_EQ(compared[0].second.toStdString(), entries[30].file.string());
  Check(entries[11]);
  dialog->OnCompare();
  // The count stays at 1, so the call with three checked rows compared nothing.
  EXPECT_EQ(compared.size(), 1U) << "three checked rows";
}

TEST_F(ManagerDialog, ChoosingTheRecordsFolderCreatesAndStoresIt) {
  const fs::path chosen = TempProfile::Current().Root() / "chosen-records";
  // Removed first, so that the folder found afterwards must have been made by the command.
  fs::remove_all(chosen);
  QString title;
  // The folder is chosen through a save dialog with a placeholder file name. Only the folder of
  // the answer is used: for chosen-records/dat.tavrin the setting becomes chosen-records.
  dialog->chooseSaveFile = [&](const QString&, const QString& name, const QString& caption) {
    title = caption;
    EXPECT_EQ(name, QStringLiteral("dat.tavrin"));
    return std::optional<fs::path>(chosen / "dat.tavrin");
  };
  dialog->OnChooseDataFolder();
  LibraryChanged();
  EXPECT_EQ(title, LoadString(61510));
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_FALSE(fs::exists(chosen / "dat.tavrin")) << "nothing is written into it";
  QString stored;
  GetDataPathSetting(stored);
  EXPECT_EQ(stored.toStdString(), chosen.string());
  EXPECT_EQ(dialog->DataFolderLabel()->text(), stored);
  // The setting outlives this dialog, so it is put back to the library's folder for the tests that
  // follow.
  SetDataPathSetting(QString::fromStdString(LibraryFolder().string()));
}

TEST_F(ManagerDialog, ChoosingADatabaseUpgradesAGoodOneAndRefusesAnythingElse) {
  QString original;
  GetNetDsnPathSetting(original);
  ASSERT_FALSE(original.isEmpty());
  const fs::path older = TempProfile::Current().Root() / "older.mdb";
  fs::remove(older);
  // A copy of the real database, so everything except the column dropped below is in place for the
  // upgrade.
  fs::copy_file(original.toStdString(), older);
  // An older schema: a column the upgrade adds, gone.
  {
    // The braces end the connection object and its query before removeDatabase is called; Qt wants
    // no handle of a connection in use when its name is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "older-schema");
    db.setDatabaseName(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(QString::fromStdString(older.string())));
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec("ALTER TABLE ecg_file DROP COLUMN ecg_qrs_name"));
    // Emptied, so that a count of 0 later tells this file from the library with its full set of
    // rows.
    ASSERT_TRUE(query.exec("DELETE FROM ecg_file"));
    query.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("older-schema");
  const fs::path garbage = TempProfile::Current().Root() / "broken.mdb";
  // Five thousand letters make a file that exists and has some size but is no database.
  std::ofstream(garbage) << std::string(5000, 'x');
  const fs::path empty = TempProfile::Current().Root() / "empty.mdb";
  fs::remove(empty);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "no-tables");
    db.setDatabaseName(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(QString::fromStdString(empty.string())));
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    // A database that opens without trouble but has no ecg_file table, so being readable alone is
    // not enough to be accepted.
    ASSERT_TRUE(query.exec("CREATE TABLE other (x INTEGER)"));
    query.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("no-tables");
  // Read before the first choice, to prove that a refused file leaves the data source's entry
  // exactly as it was.
  const std::string odbcIni = ReadFileText(UserOdbcIni());

  // Refused: a broken file, a database without the record tables, a missing file.
  for (const fs::path& bad : {garbage, empty, TempProfile::Current().Root() / "missing.mdb"}) {
    messages.clear();
    dialog->chooseOpenFile = [&](const QString&, const QString& name, const QString& filter) {
      EXPECT_EQ(name, QStringLiteral("Tavrin.mdb"));
      EXPECT_EQ(filter, QStringLiteral("Tavrin 記録データベース (*.mdb)"));
      return std::optional<fs::path>(bad);
    };
    dialog->OnChooseDatabase();
    EXPECT_EQ(messages, QStringList{LoadString(61485)}) << bad;
    // After a refusal the setting, the label and the data source must all still name the old file.
    // If one of them had moved on, the dialog would show one database and query another.
    QString now;
    GetNetDsnPathSetting(now);
    EXPECT_EQ(now, original) << bad;
    EXPECT_EQ(dialog->DatabaseLabel()->text(), original);
    EXPECT_EQ(ReadFileText(UserOdbcIni()), odbcIni) << "the data source still names the same file";
  }
  // Queries still reach the full library after the three refusals.
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), kLibrarySize);

  // Accepted: the older database, upgraded, behind every later query.
  messages.clear();
  dialog->chooseOpenFile = [&](const QString&, const QString&, const QString&) { return std::optional<fs::path>(older); };
  dialog->OnChooseDatabase();
  EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
  QString now;
  GetNetDsnPathSetting(now);
  EXPECT_EQ(now.toStdString(), older.string());
  EXPECT_EQ(dialog->DatabaseLabel()->text(), now);
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), 0) << "queries reach the chosen file";
  // Counting a column that does not exist makes the query fail, so any valid result, even 0,
  // proves that the column is there.
  EXPECT_TRUE(QueryValue("SELECT COUNT(ecg_qrs_name) FROM ecg_file").isValid()) << "the missing column was added";
  dialog->OnSearch();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);

  // Back to the library's database.
  dialog->chooseOpenFile = [&](const QString&, const QString&, const QString&) {
    return std::optional<fs::path>(original.toStdString());
  };
  // The way back goes through the same command, so the setting and the data source return together
  // and the next tests have the library again.
  dialog->OnChooseDatabase();
  GetNetDsnPathSetting(now);
  EXPECT_EQ(now, original);
  EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM ecg_file").toInt(), kLibrarySize);
}

TEST_F(ManagerDialog, NameFieldTakesJapaneseInputAgeAndIdPlainInput) {
  dialog->OnSetFocusName();
  // The name must stay open to kana and kanji, while age and ID ask the input method for Latin
  // characters. The focus handlers are called directly, so the dialog need not be shown.
  EXPECT_FALSE(dialog->NameEdit()->inputMethodHints() & Qt::ImhLatinOnly);
  dialog->OnSetFocusAge();
  EXPECT_TRUE(dialog->AgeEdit()->inputMethodHints() & Qt::ImhLatinOnly);
  dialog->OnSetFocusId();
  EXPECT_TRUE(dialog->IdEdit()->inputMethodHints() & Qt::ImhLatinOnly);
}

TEST_F(ManagerDialog, CommandsOfOtherRecordSystemsAreHiddenAndDisabled) {
  for (int id : {CDocManageDlg::kImportRecords, CDocManageDlg::kExportRecords, CDocManageDlg::kFtpDownload,
                 CDocManageDlg::kWebRelease, CDocManageDlg::kImportHandheld, CDocManageDlg::kImportCse}) {
    // The dialog is never shown here, so isVisible would be false for every button. isVisibleTo
    // tells whether a button would appear together with the dialog.
    EXPECT_FALSE(dialog->Button(id)->isVisibleTo(dialog.get())) << id;
    EXPECT_FALSE(dialog->Button(id)->isEnabled()) << id;
  }
  for (QWidget* hidden : std::initializer_list<QWidget*>{dialog->ClinicEdit(), dialog->HospitalEdit(),
                                                         dialog->Item1Edit(), dialog->Item2Edit()})
    EXPECT_FALSE(hidden->isVisibleTo(dialog.get()));
  // Two commands that must stay visible, which also shows that the checks above can tell hidden
  // buttons from shown ones.
  EXPECT_TRUE(dialog->Button(CDocManageDlg::kAndroidSync)->isVisibleTo(dialog.get()));
  EXPECT_TRUE(dialog->Button(CDocManageDlg::kUploadRecords)->isVisibleTo(dialog.get()));
}

}  // namespace
