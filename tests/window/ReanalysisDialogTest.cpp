// The re-analysis dialog and the template picker against the program's real
// SQLite database: the values it shows, the statement text one per line, the
// 255-character limit, templates saved, listed, chosen and deleted, and what
// OK, "再解析" and Cancel leave in the record.
#include "app/reanalysis/DiagnosisText.h"
#include "app/reanalysis/LoadTempDlg.h"
#include "app/reanalysis/ReAnlyDlg.h"

#include "app/database/TermRS.h"
#include "app/ecgcontrols/ECGTabCtrl.h"
#include "app/ecgcontrols/ListCtrlEx.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "tests/system/RoadSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using tavrin::database::CTermRS;

TEST(DiagnosisText, StatementsShowOneToALineAndComeBackWithABlankEach) {
  struct Case {
    const char *statements, *lines, *back;
  };
  const Case cases[] = {
      {"A B C", "A\r\nB\r\nC\r\n", "A B C "},
      {"A B C ", "A\r\nB\r\nC\r\n", "A B C "},
      {"A  B", "A\r\n\r\nB\r\n", "A  B "},
      {"", "", ""},
      {"洞調律 正常心電図(9110)", "洞調律\r\n正常心電図(9110)\r\n", "洞調律 正常心電図(9110) "},
  };
  for (const Case& c : cases) {
    const QString lines = StatementsToLines(QString::fromUtf8(c.statements));
    EXPECT_EQ(lines, QString::fromUtf8(c.lines)) << c.statements;
    EXPECT_EQ(LinesToStatements(lines), QString::fromUtf8(c.back)) << c.statements;
  }
}

TEST(DiagnosisText, LongStatementTextIsCutTo253CharactersAndALineEnd) {
  const QString lines = StatementsToLines(QString(300, QLatin1Char('x')));
  EXPECT_EQ(lines.size(), 255);
  EXPECT_TRUE(lines.endsWith(QStringLiteral("x\r\n")));
}

TEST(DiagnosisText, AnAdditionPastTheLimitLeavesTheTextAsItWas) {
  QString text(250, QLatin1Char('a'));
  EXPECT_FALSE(AppendDiagnosisLine(text, QStringLiteral("四文字だ")));
  EXPECT_EQ(text.size(), 250);
  EXPECT_TRUE(AppendDiagnosisLine(text, QStringLiteral("abc")));
  EXPECT_EQ(text.size(), 255);
  EXPECT_TRUE(DiagnosisFits(QString(253, QLatin1Char('a')), QString()));
  EXPECT_FALSE(DiagnosisFits(QString(254, QLatin1Char('a')), QString()));
}

TEST(DiagnosisText, FridericiaQtc) {
  EXPECT_EQ(FridericiaQtc(400, 60), 400);
  EXPECT_EQ(FridericiaQtc(400, 75), 430);
  EXPECT_EQ(FridericiaQtc(360, 120), 453);
}

TEST(TemplatePickerText, LineBreaksListAsTwoBlanksAndComeBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"line one\r\nline two", "line one  line two"},
      {"two  blanks", "two  blanks"},
      {"plain", "plain"},
  };
  for (const auto& [text, listed] : cases)
    EXPECT_EQ(TemplateListText(QString::fromUtf8(text)), QString::fromUtf8(listed)) << text;
  EXPECT_EQ(TemplateChosenText(QStringLiteral("line one  line two")), QStringLiteral("line one\r\nline two"));
  EXPECT_EQ(TemplateChosenText(QStringLiteral("two  blanks")), QStringLiteral("two\r\nblanks"));
}

class ReanalysisDatabase : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetLeadSet(0, true);
    SetEnableClassifySetting(1);
    SetEnableMinnesotaSetting(1);
    SetQtcMethodSetting(0);
    StartApplication();
    ClearTemplates();
    record.m_analysed = 1;
    record.m_pPresent = 1;
    record.m_hr = 75;
    record.m_pr = 160;
    record.m_pDuration = 100;
    record.m_pAxis = 45;
    record.m_qrs = 90;
    record.m_qt = 400;
    record.m_qtc = 446;
    record.m_qrsAxis = 60;
    record.m_tAxis = 30;
    record.m_rv5sv1 = 2.5F;
    record.m_rv5sv1Valid = 1;
    record.m_statements = QStringLiteral("洞調律 左室高電位 ");
    record.m_classification = QStringLiteral("境界域(9130)");
    record.m_minnesotaCodes = QStringLiteral("3-1");
    record.m_templates.assign(kLeadCount, std::vector<int16_t>(600, 0));
  }

  void TearDown() override {
    SetEnableClassifySetting(1);
    SetEnableMinnesotaSetting(1);
    SetQtcMethodSetting(0);
  }

  static void ClearTemplates() {
    CTermRS templates;
    ASSERT_TRUE(templates.Open()) << templates.LastError().toStdString();
    for (; !templates.IsEOF(); templates.MoveNext()) templates.Delete();
    templates.Close();
  }
  static void AddTemplate(const QString& text) {
    CTermRS templates;
    ASSERT_TRUE(templates.Open());
    templates.AddNew();
    templates.m_term_string = text;
    ASSERT_TRUE(templates.Update()) << templates.LastError().toStdString();
    templates.Close();
  }
  static QStringList StoredTemplates() {
    QStringList texts;
    CTermRS templates;
    templates.SetSort(QStringLiteral("term_id"));
    if (!templates.Open()) return texts;
    for (; !templates.IsEOF(); templates.MoveNext()) texts << templates.m_term_string.Value();
    return texts;
  }

  std::unique_ptr<CReAnlyDlg> Open() {
    auto dialog = std::make_unique<CReAnlyDlg>(&record);
    dialog->showMessage = [this](const QString& text) { dialogMessages << text; };
    dialog->OnInitDialog();
    return dialog;
  }

  CECGInfo record;
  QStringList dialogMessages;
};

TEST_F(ReanalysisDatabase, OpensWithTheRecordsValuesReadOnly) {
  auto dialog = Open();
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), QStringLiteral("洞調律\n左室高電位\n"));
  EXPECT_EQ(dialog->Classification()->currentText(), QStringLiteral("境界域(9130)"));
  ASSERT_EQ(dialog->Classification()->count(), 4);
  EXPECT_EQ(dialog->Classification()->itemText(0), QStringLiteral("正常心電図(9110)"));
  EXPECT_EQ(dialog->Minnesota()->text(), QStringLiteral("3-1"));
  EXPECT_TRUE(dialog->Minnesota()->isReadOnly());
  EXPECT_EQ(dialog->QtLabel()->text(), QStringLiteral("QT/QTcB"));
  const char* shown[10] = {"75", "160", "90", "400", "446", "100", "45", "60", "30", "2.5"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dialog->ValueEdit(i)->text().toStdString(), shown[i]) << i;
    EXPECT_TRUE(dialog->ValueEdit(i)->isReadOnly()) << i;
  }
  // The statement tree: the root row and its groups, leaves without children.
  ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 1);
  QTreeWidgetItem* root = dialog->Tree()->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("心電図所見"));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_GT(root->childCount(), 3);
}

// The darkest ink of a picture, as grey.
int DarkestGrey(const QImage& image) {
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

TEST_F(ReanalysisDatabase, WideValuesFitTheirFieldsAndReadInTheNormalTextColour) {
  record.m_hr = 188;
  record.m_pr = 320;
  record.m_qrs = 128;
  record.m_qt = 512;
  record.m_qtc = 498;
  record.m_pDuration = 132;
  record.m_pAxis = -178;
  record.m_qrsAxis = -120;
  record.m_tAxis = 170;
  record.m_rv5sv1 = 11.932F;
  auto dialog = Open();
  dialog->show();
  QCoreApplication::processEvents();
  for (int i = 0; i < 10; ++i) {
    QLineEdit* field = dialog->ValueEdit(i);
    ASSERT_FALSE(field->text().isEmpty()) << i;
    EXPECT_TRUE(field->isReadOnly()) << i;
    // A text wider than its field scrolls with the cursor: its first
    // characters vanish while the cursor stands at its end.
    field->setCursorPosition(0);
    const QImage atStart = field->grab().toImage();
    field->setCursorPosition(static_cast<int>(field->text().size()));
    const QImage atEnd = field->grab().toImage();
    EXPECT_TRUE(atStart == atEnd) << "field " << i << " cuts \"" << field->text().toStdString() << "\"";
    // The text is written in the palette's text colour, not greyed out.
    const QColor text = field->palette().color(QPalette::Active, QPalette::Text);
    EXPECT_LE(DarkestGrey(atEnd), qGray(text.rgb()) + 60) << "field " << i << " is greyed out";
  }
}

TEST_F(ReanalysisDatabase, FridericiaRecomputesQtcAndRelabelsIt) {
  SetQtcMethodSetting(1);
  for (const auto& [hr, qtc] : {std::pair{60, 400}, std::pair{75, 430}}) {
    record.m_hr = static_cast<int16_t>(hr);
    auto dialog = Open();
    EXPECT_EQ(dialog->QtLabel()->text(), QStringLiteral("QT/QTcF"));
    EXPECT_EQ(dialog->ValueEdit(4)->text().toInt(), qtc) << hr;
  }
}

// A measurement field is blank where the analysis produced no value (the
// panel's and the printed page's rule), and filled where it did.
TEST_F(ReanalysisDatabase, MeasurementFieldsAreBlankWhereTheAnalysisProducedNothing) {
  struct Case {
    const char* name;
    uint8_t analysed, pPresent, voltagesValid;
    const char* shown[10];  // HR, PR, QRS, QT, QTc, P duration, P axis, QRS axis, T axis, RV5+SV1
  };
  const Case cases[] = {
      {"unanalysed", 0, 1, 1, {"", "", "", "", "", "", "", "", "", ""}},
      {"analysed", 1, 1, 1, {"75", "160", "90", "400", "446", "100", "45", "60", "30", "2.5"}},
      {"analysed without a P wave", 1, 0, 1, {"75", "", "90", "400", "446", "", "", "60", "30", "2.5"}},
      {"analysed without valid voltages", 1, 1, 0, {"75", "160", "90", "400", "446", "100", "45", "60", "30", ""}},
  };
  for (const Case& c : cases) {
    record.m_analysed = c.analysed;
    record.m_pPresent = c.pPresent;
    record.m_rv5sv1Valid = c.voltagesValid;
    auto dialog = Open();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dialog->ValueEdit(i)->text().toStdString(), c.shown[i]) << c.name << ", field " << i;
    if (c.analysed == 0) {
      EXPECT_TRUE(dialog->Diagnosis()->toPlainText().isEmpty());
      EXPECT_TRUE(dialog->Minnesota()->text().isEmpty());
    }
  }
}

// OK on a dialog with blank fields leaves the record's values as they were.
TEST_F(ReanalysisDatabase, OkKeepsTheValuesBehindBlankFields) {
  record.m_pPresent = 0;
  record.m_pr = 150;
  record.m_rv5sv1 = 1.25F;
  record.m_rv5sv1Valid = 0;
  auto dialog = Open();
  ASSERT_TRUE(dialog->ValueEdit(1)->text().isEmpty());
  dialog->accept();
  EXPECT_EQ(record.m_pr, 150);
  EXPECT_EQ(record.m_rv5sv1, 1.25F);
  EXPECT_EQ(record.m_hr, 75);
}

TEST_F(ReanalysisDatabase, OkWithoutChangesStoresEachStatementWithOneBlank) {
  record.m_statements = QStringLiteral("A B C");
  auto dialog = Open();
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(record.m_statements, QStringLiteral("A B C "));
  EXPECT_EQ(record.m_classification, QStringLiteral("境界域(9130)"));
  EXPECT_EQ(record.m_minnesotaCodes, QStringLiteral("3-1"));
  EXPECT_EQ(record.m_hr, 75);
}

TEST_F(ReanalysisDatabase, AddingAndClearingStatementsKeepsTheLimit) {
  auto dialog = Open();
  dialog->OnClearAll();
  EXPECT_TRUE(dialog->Diagnosis()->toPlainText().isEmpty());
  // A leaf of the tree, added by the button and by a double click.
  QTreeWidgetItem* leaf = dialog->Tree()->topLevelItem(0);
  while (leaf->childCount() > 0) leaf = leaf->child(0);
  dialog->Tree()->setCurrentItem(leaf);
  dialog->OnAdd();
  dialog->OnTreeDoubleClick(leaf);
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), leaf->text(0) + "\n" + leaf->text(0) + "\n");
  EXPECT_TRUE(dialogMessages.isEmpty());

  dialog->Diagnosis()->setPlainText(QString(250, QLatin1Char('a')));
  dialog->OnAdd();
  EXPECT_EQ(dialogMessages, QStringList{QStringLiteral("テンプレートの長さを255バイト以下に短くしてから保存してください！")});
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), QString(250, QLatin1Char('a')));
  // Typing never takes the text past the limit.
  dialog->Diagnosis()->setPlainText(QString(300, QLatin1Char('b')));
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), QString(250, QLatin1Char('a')));
}

TEST_F(ReanalysisDatabase, TemplatesAreSavedListedChosenAndDeleted) {
  auto dialog = Open();
  dialog->Diagnosis()->setPlainText(QStringLiteral("洞調律\n正常範囲"));
  dialog->OnSaveTemplate();
  EXPECT_EQ(dialogMessages, QStringList{QStringLiteral("テンプレートが保存されました！")});
  AddTemplate(QStringLiteral("two  blanks"));
  EXPECT_EQ(StoredTemplates(), (QStringList{QStringLiteral("洞調律\r\n正常範囲"), QStringLiteral("two  blanks")}));

  // The picker lists them one to a line; a click chooses, a double click takes.
  dialog->runTemplatePicker = [](CLoadTempDlg& picker) {
    CListCtrlEx* list = picker.List();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("洞調律  正常範囲"));
    EXPECT_EQ(list->columnWidth(1), 0);
    EXPECT_EQ(list->LockedColumn(), 0);
    picker.OnRowClicked(list->topLevelItem(1));
    EXPECT_EQ(picker.m_chosenText, QStringLiteral("two\r\nblanks"));
    picker.OnRowClicked(list->topLevelItem(0));
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    return picker.result();
  };
  dialog->OnLoadTemplate();
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), QStringLiteral("洞調律\n正常範囲"));

  // Delete: the selected row goes from the list and from the table at once.
  CLoadTempDlg picker;
  CListCtrlEx* list = picker.List();
  list->setCurrentItem(list->topLevelItem(0));
  picker.OnRowClicked(list->topLevelItem(0));
  picker.OnDelete();
  EXPECT_TRUE(picker.m_chosenText.isEmpty());
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(StoredTemplates(), QStringList{QStringLiteral("two  blanks")});
  list->setCurrentItem(list->topLevelItem(0));
  picker.OnDelete();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_TRUE(StoredTemplates().isEmpty());
  // Nothing left: a click and a delete change nothing.
  picker.OnRowClicked(nullptr);
  picker.OnDelete();
  EXPECT_TRUE(picker.m_chosenText.isEmpty());
}

TEST_F(ReanalysisDatabase, TooLongTextIsNotSavedAsATemplate) {
  auto dialog = Open();
  dialog->Diagnosis()->setPlainText(QString(254, QLatin1Char('x')));
  dialog->OnSaveTemplate();
  EXPECT_EQ(dialogMessages.size(), 1);
  EXPECT_TRUE(dialogMessages[0].startsWith(QStringLiteral("テンプレートの長さ")));
  EXPECT_TRUE(StoredTemplates().isEmpty());
}

TEST_F(ReanalysisDatabase, ReanalyseDropsEveryChangeMadeInTheDialog) {
  auto dialog = Open();
  dialog->Diagnosis()->setPlainText(QStringLiteral("changed"));
  dialog->Classification()->setCurrentIndex(0);
  dialog->Tabs()->m_markX[2] = 999;
  dialog->OnReanalyseAgain();
  EXPECT_EQ(dialog->Diagnosis()->toPlainText(), QStringLiteral("洞調律\n左室高電位\n"));
  EXPECT_EQ(dialog->Classification()->currentText(), QStringLiteral("境界域(9130)"));
  EXPECT_EQ(dialog->Tabs()->m_markX[2], record.m_marks.position[kQrsOnset]);
  dialog->accept();
  EXPECT_EQ(record.m_statements, QStringLiteral("洞調律 左室高電位 "));
}

TEST_F(ReanalysisDatabase, CancelLeavesTheRecordAsItWas) {
  const CECGInfo before = record;
  auto dialog = Open();
  dialog->Diagnosis()->setPlainText(QStringLiteral("changed"));
  dialog->reject();
  EXPECT_EQ(record.m_statements, before.m_statements);
  EXPECT_EQ(record.m_classification, before.m_classification);
}

TEST_F(ReanalysisDatabase, UnclassifiedRecordShowsNoClassificationAndOkStoresNone) {
  for (const char* classification : {"", "something else"}) {
    record.ClearResults();
    record.m_classification = QString::fromUtf8(classification);
    auto dialog = Open();
    ASSERT_EQ(dialog->Classification()->count(), 4);
    EXPECT_EQ(dialog->Classification()->currentIndex(), -1) << classification;
    EXPECT_TRUE(dialog->Classification()->currentText().isEmpty()) << classification;
    dialog->OnReanalyseAgain();
    EXPECT_EQ(dialog->Classification()->currentIndex(), -1) << classification;
    dialog->accept();
    EXPECT_TRUE(record.m_classification.isEmpty()) << classification;
  }
  // The user may still pick one.
  auto dialog = Open();
  dialog->Classification()->setCurrentIndex(2);
  dialog->accept();
  EXPECT_EQ(record.m_classification, dialog->Classification()->itemText(2));
}

TEST_F(ReanalysisDatabase, SettingsOffStoreNoClassificationAndNoMinnesotaCodes) {
  SetEnableClassifySetting(0);
  SetEnableMinnesotaSetting(0);
  auto dialog = Open();
  EXPECT_FALSE(dialog->Classification()->isEnabled());
  EXPECT_TRUE(dialog->Minnesota()->text().isEmpty());
  EXPECT_FALSE(dialog->Minnesota()->isEnabled());
  dialog->accept();
  EXPECT_TRUE(record.m_classification.isEmpty());
  EXPECT_TRUE(record.m_minnesotaCodes.isEmpty());
}

}  // namespace
