// The patient dialog's rules: age and birth date, remembered free items, the
// ID look-up in the patient file and the record database, and taken IDs.
#include "app/database/ECGFileRS.h"
#include "app/save/PatientFile.h"
#include "app/save/PatientRules.h"
#include "app/save/SaveDocDlg.h"
#include "app/settings/PatientSettings.h"
#include "platform/paths/Paths.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/save/RecordTableSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <fstream>

namespace {

const QDate kToday(2024, 5, 10);

class PatientDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EmptyRecordTable());
    dialog.today = [] { return kToday; };
    dialog.showMessage = [this](const QString& text) { messages << text; };
  }
  void AddRow(const QString& id, const QString& name, const QString& gender, const QDate& birthday = {}) {
    tavrin::database::CECGFileRS rs;
    ASSERT_TRUE(rs.Open());
    rs.AddNew();
    rs.m_ecg_file_path = "x.tavrin";
    rs.m_patient_id = id;
    rs.m_patient_name = name;
    rs.m_patient_gender = gender;
    rs.m_patient_age = "30";
    rs.m_patient_item1 = "db item";
    if (birthday.isValid()) rs.m_patient_birthday = QDateTime(birthday, QTime(0, 0));
    ASSERT_TRUE(rs.Update());
  }
  void TypeAge(const QString& age) {
    dialog.AgeEdit()->setText(age);
    dialog.OnAgeEdited();
  }
  void PickDate(const QDate& date) {
    dialog.BirthDateCheck()->setChecked(true);
    dialog.BirthDateEdit()->setDate(date);
    dialog.OnBirthDateChanged();
  }

  CSaveDocDlg dialog;
  QStringList messages;
};

}  // namespace

TEST_F(PatientDialog, TypedAgeSetsTheBirthYear) {
  dialog.m_birthday = QDate(1990, 3, 1);
  dialog.m_age = "34";
  dialog.InitDialog();
  TypeAge("40");
  EXPECT_TRUE(dialog.BirthDateCheck()->isChecked());
  EXPECT_EQ(dialog.BirthDateEdit()->date(), QDate(1984, 3, 1));
  TypeAge("");
  EXPECT_FALSE(dialog.BirthDateCheck()->isChecked());
  TypeAge("0");
  EXPECT_FALSE(dialog.BirthDateCheck()->isChecked());
}

TEST_F(PatientDialog, PickedBirthDateSetsCompletedYears) {
  dialog.InitDialog();
  PickDate(QDate(1984, 5, 11));
  EXPECT_EQ(dialog.AgeEdit()->text(), "39");
  PickDate(QDate(1984, 5, 10));
  EXPECT_EQ(dialog.AgeEdit()->text(), "40");
  PickDate(QDate(2026, 1, 1));
  EXPECT_EQ(dialog.AgeEdit()->text(), "40") << "a date more than a year ahead leaves the age";
  dialog.BirthDateCheck()->setChecked(false);
  EXPECT_EQ(dialog.AgeEdit()->text(), "") << "no date, no age";
}

TEST_F(PatientDialog, PickerStartsCheckedOnlyWithAnAgeOrInEditMode) {
  dialog.m_age = "";
  dialog.InitDialog();
  EXPECT_FALSE(dialog.BirthDateCheck()->isChecked());
  dialog.m_editMode = true;
  dialog.InitDialog();
  EXPECT_TRUE(dialog.BirthDateCheck()->isChecked());
}

TEST_F(PatientDialog, EditModeNeverChangesTheAgeNorRefusesTheId) {
  AddRow("77", "別人", "男性");
  dialog.m_editMode = true;
  dialog.m_patientId = "77";
  dialog.m_name = "本人";
  dialog.m_age = "50";
  dialog.InitDialog();
  PickDate(QDate(2000, 1, 1));
  EXPECT_EQ(dialog.AgeEdit()->text(), "50");
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatientDialog, IdOfAnotherPatientIsRefused) {
  struct Case {
    QString rowName, rowGender, name, gender;
    bool refused;
  };
  const Case cases[] = {
      {"山田", "男性", "山田", "男性", false},
      {"山田", "男性", "山田", "女性", true},
      {"山田", "男性", "田中", "男性", true},
      {"", "男性", "田中", "男性", false},
      {"", "男性", "田中", "女性", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + c.gender.toStdString());
    EXPECT_EQ(IdBelongsToAnotherPatient(c.rowName, c.rowGender, c.name, c.gender), c.refused);
  }
  AddRow("42", "山田", "男性");
  AddRow("42", "後の行", "女性");  // only the first row counts
  dialog.m_patientId = "42";
  dialog.m_name = "山田";
  dialog.m_genderIndex = 1;
  dialog.InitDialog();
  dialog.OnOK();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(kIdTakenMessage));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.GenderBox()->setCurrentIndex(0);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.m_gender, "男性");
  QString gender;
  int32_t index = -1;
  GetDefaultGenderSettings(gender, index);
  EXPECT_EQ(gender, "男性");
  EXPECT_EQ(index, 0);
}

TEST_F(PatientDialog, RefusedIdNamesTheFieldThatDiffersWithBothTexts) {
  struct Case {
    const char* what;
    QString rowName, rowGender, name, gender;
    QStringList lines;  // after the first line, before the advice
  };
  const Case cases[] = {
      {"gender only", "山田", "男性", "山田", "女性", {"性別が違います：登録済み「男性」、入力「女性」"}},
      {"name only", "山田", "男性", "田中", "男性", {"氏名が違います：登録済み「山田」、入力「田中」"}},
      {"both", "山田", "男性", "田中", "女性",
       {"氏名が違います：登録済み「山田」、入力「田中」", "性別が違います：登録済み「男性」、入力「女性」"}},
      {"gender left empty", "", "男性", "田中", "", {"性別が違います：登録済み「男性」、入力（空欄）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList lines = IdTakenText(c.rowName, c.rowGender, c.name, c.gender).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), c.lines.size() + 2);
    EXPECT_EQ(lines.front(), kIdTakenMessage);
    EXPECT_EQ(lines.mid(1, c.lines.size()), c.lines);
    EXPECT_TRUE(lines.back().contains(QStringLiteral("ID 検索"))) << "says how to take the stored patient's data";
  }
  AddRow("88", "佐藤", "女性");
  dialog.m_patientId = "88";
  dialog.m_name = "佐藤";
  dialog.m_genderIndex = 0;
  dialog.InitDialog();
  dialog.GenderBox()->setCurrentIndex(0);
  dialog.OnOK();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("性別が違います：登録済み「女性」、入力「男性」"))) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains(QStringLiteral("氏名が違います")));
}

TEST_F(PatientDialog, FreeItemsRememberTwentyMostRecentFirst) {
  for (int entry = 0; entry < 20; ++entry) SetOptionItemValueSetting(0, entry, QString("v%1").arg(entry));
  RememberOptionItem(0, "v5");
  QString text;
  GetOptionItemValueSetting(0, 5, text);
  EXPECT_EQ(text, "v5") << "a known value keeps its place";
  dialog.InitDialog();
  EXPECT_EQ(dialog.Item1Box()->count(), 20);
  dialog.Item1Box()->setCurrentText("new");
  dialog.OnOK();
  GetOptionItemValueSetting(0, 0, text);
  EXPECT_EQ(text, "new");
  GetOptionItemValueSetting(0, 1, text);
  EXPECT_EQ(text, "v0");
  GetOptionItemValueSetting(0, 19, text);
  EXPECT_EQ(text, "v18") << "the oldest value dropped out";
  RememberOptionItem(1, "");
  GetOptionItemValueSetting(1, 0, text);
  EXPECT_EQ(text, "") << "an empty value is not remembered";
}

TEST_F(PatientDialog, IdSearchPrefersThePatientFileThenTheDatabase) {
  ASSERT_TRUE(tavrin::paths::EnsureWorkingFolder());
  AddRow("555", "データベース", "女性", QDate(1980, 6, 1));
  {
    std::ofstream file(tavrin::paths::WorkingFolder() / "555.ini");
    file << "[OTHER]\nname=wrong\n[PATIENT_INFO]\nname=ファイル 太郎\nage=61\ngender=男性\nclinic_no=C9\nitem1=i1\n";
  }
  dialog.InitDialog();
  dialog.IdEdit()->setText("555");
  dialog.OnIdSearch();
  EXPECT_EQ(dialog.NameEdit()->text(), "ファイル 太郎");
  EXPECT_EQ(dialog.AgeEdit()->text(), "61");
  EXPECT_EQ(dialog.GenderBox()->currentText(), "男性");
  EXPECT_EQ(dialog.Item1Box()->currentText(), "i1");

  std::filesystem::remove(tavrin::paths::WorkingFolder() / "555.ini");
  dialog.OnIdSearch();
  EXPECT_EQ(dialog.NameEdit()->text(), "データベース");
  EXPECT_EQ(dialog.AgeEdit()->text(), "43") << "the age is counted again from the stored birth date";
  EXPECT_EQ(dialog.BirthDateEdit()->date(), QDate(1980, 6, 1));
  EXPECT_EQ(dialog.Item1Box()->currentText(), "db item");

  dialog.IdEdit()->setText("999");
  dialog.OnIdSearch();
  EXPECT_EQ(dialog.NameEdit()->text(), "データベース") << "nothing found changes nothing";
}

TEST(PatientFile, IdNamesOnlyAFileInsideTheFolder) {
  const std::filesystem::path folder = "/work/folder";
  EXPECT_EQ(PatientFilePath(folder, "123"), folder / "123.ini");
  EXPECT_EQ(PatientFilePath(folder, "../../etc/passwd").parent_path(), folder);
  EXPECT_EQ(PatientFilePath(folder, "a/b").filename(), "a_b.ini");
  EXPECT_EQ(PatientFilePath(folder, "..").filename(), "_.ini");
}

TEST(PatientFile, ShiftJisValuesAreReadAndLongOnesCut) {
  const std::filesystem::path file = TempProfile::Current().Root() / "sjis.ini";
  {
    std::ofstream out(file, std::ios::binary);
    // "山田" in Shift_JIS.
    out << "[PATIENT_INFO]\r\nname=\x8E\x52\x93\x63\r\nitem2=" << std::string(300, 'x') << "\r\n";
  }
  const auto entry = ReadPatientFile(file);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "山田");
  EXPECT_EQ(entry->item2.size(), 255);
  EXPECT_EQ(entry->age, "");
  EXPECT_FALSE(ReadPatientFile(TempProfile::Current().Root() / "missing.ini"));
}

TEST(PatientRules, AgeAndDateArithmetic) {
  EXPECT_EQ(CompletedYears(QDate(1984, 5, 11), kToday), 39);
  EXPECT_EQ(CompletedYears(QDate(1984, 5, 10), kToday), 40);
  EXPECT_LT(CompletedYears(QDate(2024, 5, 11), kToday), 1);
  EXPECT_EQ(LeadingNumber("40"), 40);
  EXPECT_EQ(LeadingNumber("7歳"), 7);
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(BirthDateForAge(QDate(1990, 3, 1), 40, kToday), QDate(1984, 3, 1));
  EXPECT_EQ(BirthDateForAge(QDate(1992, 2, 29), 1, kToday), QDate(2023, 2, 28));
}
