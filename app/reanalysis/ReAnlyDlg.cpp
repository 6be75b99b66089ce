#include "app/reanalysis/ReAnlyDlg.h"

#include "app/database/EcgResultRecordset.h"
#include "app/database/TermRS.h"
#include "app/ecgcontrols/ECGTabCtrl.h"
#include "app/reanalysis/DiagnosisText.h"
#include "app/reanalysis/LoadTempDlg.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/ShownMeasures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

using tavrin::database::CEcgResultRecordset;
using tavrin::database::CTermRS;

namespace {

enum Value { kHr, kPr, kQrs, kQt, kQtc, kPDuration, kPAxis, kQrsAxis, kTAxis, kRv5Sv1, kValueCount };
enum TreeImage { kClosedFolder, kOpenFolder, kLeaf };
constexpr int kClassificationIds[] = {73, 74, 75, 76};

QIcon TreeIcon(TreeImage image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case kClosedFolder: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case kOpenFolder: return style->standardIcon(QStyle::SP_DirOpenIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

int32_t SettingValue(void (*read)(int32_t&)) {
  int32_t value = 1;
  read(value);
  return value;
}

// The edit's text with its line ends as CR LF, the form the limits count.
QString WithCrLf(const QString& plain) {
  QString text = plain;
  text.remove(QLatin1Char('\r'));
  return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Makes the field exactly wide enough for the widest text it will hold, so
// that no value scrolls out of sight (the way a line edit shows a text
// wider than itself, cutting its first characters).
void FitFieldTo(QLineEdit* field, const QString& widest) {
  const QFontMetrics metrics = field->fontMetrics();
  const QMargins text = field->textMargins();
  const QMargins contents = field->contentsMargins();
  // 2 px of the edit's own margin each side and 1 px for the cursor.
  const int inner = metrics.horizontalAdvance(widest) + 2 * 2 + 1 + text.left() + text.right() + contents.left() +
                    contents.right();
  QStyleOptionFrame option;
  option.initFrom(field);
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  const QSize outer = field->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                       QSize(inner, field->sizeHint().height()), field);
  field->setFixedWidth(outer.width());
}

}  // namespace

CReAnlyDlg::CReAnlyDlg(CECGInfo* record, QWidget* parent)
    : QDialog(parent), m_copy(*record), source_(record) {
  setWindowTitle(QStringLiteral("再解析"));
  tabs_ = new CECGTabCtrl(&m_copy, &pPresentSwitch_, this);
  tabs_->setObjectName(QStringLiteral("tab1025"));
  tabs_->setMinimumSize(560, 330);
  classification_ = new QComboBox(this);
  classification_->setObjectName(QStringLiteral("combo1024"));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("tree1018"));
  tree_->setHeaderHidden(true);
  diagnosis_ = new QPlainTextEdit(this);
  diagnosis_->setObjectName(QStringLiteral("edit1020"));
  // Statements are typed in Japanese: the edit takes the input method.
  diagnosis_->setAttribute(Qt::WA_InputMethodEnabled, true);
  diagnosis_->setInputMethodHints(Qt::ImhMultiLine);
  minnesota_ = new QLineEdit(this);
  minnesota_->setObjectName(QStringLiteral("edit1092"));
  minnesota_->setReadOnly(true);
  pPresentBox_ = new QCheckBox(QStringLiteral("P波存在かどうか確認"), this);
  editBox_ = new QCheckBox(QStringLiteral("編集"), this);
  // Both switches stay hidden and off: the measurements are shown, not edited.
  pPresentBox_->hide();
  pPresentBox_->setEnabled(false);
  editBox_->hide();
  editBox_->setEnabled(false);
  qtLabel_ = new QLabel(QStringLiteral("QT/QTcB"), this);
  qtLabel_->setObjectName(QStringLiteral("static1142"));

  static const int kEditIds[kValueCount] = {1027, 1030, 1032, 1034, 1033, 1038, 1037, 1036, 1035, 1031};
  for (int i = 0; i < kValueCount; ++i) {
    values_[i] = new QLineEdit(this);
    values_[i]->setObjectName(QStringLiteral("edit%1").arg(kEditIds[i]));
    // Whole numbers are at most four digits with a sign; RV5+SV1 shows up to
    // six significant digits.
    FitFieldTo(values_[i], i == kRv5Sv1 ? QStringLiteral("00.0000") : QStringLiteral("-0000"));
  }

  // Measurements.
  auto* features = new QGroupBox(QStringLiteral("心電図特徴"), this);
  auto* grid = new QGridLayout(features);
  auto unit = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  int row = 0;
  auto addRow = [&](const char* name, std::vector<QWidget*> fields) {
    grid->addWidget(unit(name), row, 0);
    int column = 1;
    for (QWidget* field : fields) grid->addWidget(field, row, column++);
    ++row;
  };
  addRow("HR", {values_[kHr], unit("bpm")});
  addRow("P duration", {values_[kPDuration], unit("ms")});
  addRow("PR", {values_[kPr], unit("ms")});
  addRow("QRS", {values_[kQrs], unit("ms")});
  grid->addWidget(qtLabel_, row, 0);
  grid->addWidget(values_[kQt], row, 1);
  grid->addWidget(unit("/"), row, 2);
  grid->addWidget(values_[kQtc], row, 3);
  grid->addWidget(unit("ms"), row, 4);
  ++row;
  addRow("RV5+SV1", {values_[kRv5Sv1], unit("mV")});
  addRow("P/QRS/T", {values_[kPAxis], unit("/"), values_[kQrsAxis], unit("/"), values_[kTAxis], unit("°")});
  grid->addWidget(pPresentBox_, row, 0, 1, 3);
  grid->addWidget(editBox_, row + 1, 0, 1, 3);

  // Interpretation.
  auto* diagnosis = new QGroupBox(QStringLiteral("心電図診断"), this);
  auto* add = new QPushButton(QStringLiteral("追　　加"), this);
  auto* clearAll = new QPushButton(QStringLiteral("全て削除"), this);
  auto* saveTemplate = new QPushButton(QStringLiteral("診断名保存"), this);
  auto* loadTemplate = new QPushButton(QStringLiteral("診断名読込"), this);
  add->setObjectName(QStringLiteral("button1021"));
  clearAll->setObjectName(QStringLiteral("button1023"));
  saveTemplate->setObjectName(QStringLiteral("button1022"));
  loadTemplate->setObjectName(QStringLiteral("button1026"));
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  for (QPushButton* button : {add, clearAll, saveTemplate, loadTemplate}) middle->addWidget(button);
  middle->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(diagnosis_, 1);
  right->addWidget(classification_);
  auto* diagnosisLayout = new QHBoxLayout(diagnosis);
  diagnosisLayout->addWidget(tree_, 3);
  diagnosisLayout->addLayout(middle);
  diagnosisLayout->addLayout(right, 3);

  auto* minnesota = new QGroupBox(QStringLiteral("ミネソタコード"), this);
  (new QVBoxLayout(minnesota))->addWidget(minnesota_);

  auto* again = new QPushButton(QStringLiteral("再解析"), this);
  auto* ok = new QPushButton(QStringLiteral("保存"), this);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  again->setObjectName(QStringLiteral("button3"));
  ok->setObjectName(QStringLiteral("button1"));
  cancel->setObjectName(QStringLiteral("button2"));
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {again, ok, cancel}) buttons->addWidget(button);

  auto* top = new QHBoxLayout;
  top->addWidget(features);
  top->addWidget(tabs_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 3);
  layout->addWidget(diagnosis, 2);
  layout->addWidget(minnesota);
  layout->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, &CReAnlyDlg::OnAdd);
  connect(clearAll, &QPushButton::clicked, this, &CReAnlyDlg::OnClearAll);
  connect(saveTemplate, &QPushButton::clicked, this, &CReAnlyDlg::OnSaveTemplate);
  connect(loadTemplate, &QPushButton::clicked, this, &CReAnlyDlg::OnLoadTemplate);
  connect(again, &QPushButton::clicked, this, &CReAnlyDlg::OnReanalyseAgain);
  connect(ok, &QPushButton::clicked, this, &CReAnlyDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CReAnlyDlg::reject);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OnTreeDoubleClick(item); });
  auto folderImage = [this](TreeImage image) {
    QTreeWidgetItem* selected = tree_->currentItem();
    if (selected && selected->childCount() > 0) selected->setIcon(0, TreeIcon(image));
  };
  connect(tree_, &QTreeWidget::itemExpanded, this, [folderImage](QTreeWidgetItem*) { folderImage(kOpenFolder); });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [folderImage](QTreeWidgetItem*) { folderImage(kClosedFolder); });
  // The text never grows past the limit: an edit that would is taken back.
  connect(diagnosis_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = WithCrLf(diagnosis_->toPlainText());
    if (text.size() <= kDiagnosisLimit) {
      m_diagnosis = text;
      return;
    }
    const QSignalBlocker quiet(diagnosis_);
    diagnosis_->setPlainText(QString(m_diagnosis).remove(QLatin1Char('\r')));
    diagnosis_->moveCursor(QTextCursor::End);
  });
}

CReAnlyDlg::~CReAnlyDlg() = default;

bool CReAnlyDlg::OnInitDialog() {
  FillTree();
  LoadValues();
  tabs_->InitTabs();
  if (SettingValue(GetEnableClassifySetting) == 0) {
    classification_->setCurrentIndex(classification_->count() > 0 ? 0 : -1);
    classification_->setEnabled(false);
  }
  m_editFlag = 0;
  ShowValues();
  EnableEdits();
  if (SettingValue(GetEnableMinnesotaSetting) == 0) {
    m_minnesota.clear();
    minnesota_->setText(m_minnesota);
    minnesota_->setEnabled(false);
  }
  return true;
}

void CReAnlyDlg::FillTree() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tree_->clear();
  CEcgResultRecordset rows, children;
  std::vector<std::pair<int, QTreeWidgetItem*>> stack{{1, nullptr}};
  QTreeWidgetItem* root = nullptr;
  while (!stack.empty()) {
    const auto [id, parent] = stack.back();
    stack.pop_back();
    if (!rows.FindById(id)) continue;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, rows.m_name.Value());
    if (!root) root = item;
    if (children.FindByParentId(id)) {
      item->setIcon(0, TreeIcon(kClosedFolder));
      for (; !children.IsEOF(); children.MoveNext())
        stack.emplace_back(static_cast<int32_t>(children.m_ID), item);
    } else {
      item->setIcon(0, TreeIcon(kLeaf));
    }
  }
  if (root) root->setExpanded(true);
  classification_->clear();
  for (int id : kClassificationIds)
    if (rows.FindById(id)) classification_->addItem(rows.m_name.Value());
  rows.Close();
  children.Close();
  QApplication::restoreOverrideCursor();
}

void CReAnlyDlg::LoadValues() {
  // A record whose classification is none of the items (an unanalysed one)
  // shows none selected, so OK stores none unless the user picks one.
  int index = -1;
  for (int i = 0; i < std::min(4, classification_->count()); ++i)
    if (classification_->itemText(i) == m_copy.m_classification) {
      index = i;
      break;
    }
  classification_->setCurrentIndex(index);

  if (m_copy.m_analysed) {
    m_pPresentFlag = m_copy.m_pPresent;
    m_hr = m_copy.m_hr;
    const bool p = m_pPresentFlag != 0;
    m_pDuration = p ? m_copy.m_pDuration : 0;
    m_pr = p ? m_copy.m_pr : 0;
    m_pAxis = p ? m_copy.m_pAxis : 0;
    m_qrs = m_copy.m_qrs;
    m_qt = m_copy.m_qt;
    m_qtc = m_copy.m_qtc;
    const bool fridericia = GetQtcMethodSetting() == 1;
    if (fridericia && m_hr > 0) m_qtc = FridericiaQtc(m_qt, m_hr);
    qtLabel_->setText(fridericia ? QStringLiteral("QT/QTcF") : QStringLiteral("QT/QTcB"));
    m_qrsAxis = m_copy.m_qrsAxis;
    m_tAxis = m_copy.m_tAxis;
    m_rv5sv1 = m_copy.m_rv5sv1;
    m_diagnosis = StatementsToLines(m_copy.m_statements);
    m_minnesota = m_copy.m_minnesotaCodes;
  } else {
    m_pPresentFlag = 1;
    pPresentBox_->setEnabled(true);
    m_hr = m_pr = m_qrs = m_qt = m_qtc = m_pDuration = m_pAxis = m_qrsAxis = m_tAxis = 0;
    m_rv5sv1 = 0.0F;
    m_diagnosis.clear();
    m_minnesota.clear();
  }
  ShowValues();
  EnableEdits();
}

void CReAnlyDlg::ShowValues() {
  // A value the analysis did not produce is blank, as on the panel and the page.
  const ShownMeasures shown = ShownMeasuresOf(m_copy);
  const int32_t ints[kValueCount - 1] = {m_hr, m_pr, m_qrs, m_qt, m_qtc, m_pDuration, m_pAxis, m_qrsAxis, m_tAxis};
  for (int i = 0; i < kValueCount - 1; ++i) {
    const bool pWaveValue = i == kPr || i == kPDuration || i == kPAxis;
    const bool exists = pWaveValue ? shown.pWave : shown.analysed;
    values_[i]->setText(exists ? QString::number(ints[i]) : QString());
  }
  values_[kRv5Sv1]->setText(shown.voltages ? QString::number(m_rv5sv1) : QString());
  pPresentSwitch_ = m_pPresentFlag != 0;
  pPresentBox_->setChecked(pPresentSwitch_);
  editBox_->setChecked(m_editFlag != 0);
  {
    const QSignalBlocker quiet(diagnosis_);
    diagnosis_->setPlainText(QString(m_diagnosis).remove(QLatin1Char('\r')));
  }
  minnesota_->setText(m_minnesota);
}

void CReAnlyDlg::TakeValues() {
  int32_t* ints[kValueCount - 1] = {&m_hr, &m_pr, &m_qrs, &m_qt, &m_qtc, &m_pDuration, &m_pAxis, &m_qrsAxis, &m_tAxis};
  // A blank field shows a value that does not exist: the held one stays.
  for (int i = 0; i < kValueCount - 1; ++i)
    if (!values_[i]->text().isEmpty()) *ints[i] = values_[i]->text().toInt();
  if (!values_[kRv5Sv1]->text().isEmpty()) m_rv5sv1 = values_[kRv5Sv1]->text().toFloat();
  m_diagnosis = WithCrLf(diagnosis_->toPlainText());
  m_minnesota = minnesota_->text();
}

void CReAnlyDlg::EnableEdits() {
  // Read-only rather than disabled: a value shown but not edited keeps the
  // normal text colour and can still be selected and copied.
  const bool edit = m_editFlag != 0;
  for (QLineEdit* value : values_) value->setReadOnly(!edit);
  const bool p = edit && m_pPresentFlag != 0;
  values_[kPr]->setReadOnly(!p);
  values_[kPAxis]->setReadOnly(!p);
}

void CReAnlyDlg::Message(int id) {
  if (showMessage)
    showMessage(LoadString(id));
  else
    QMessageBox::information(this, windowTitle(), LoadString(id));
}

void CReAnlyDlg::AppendLine(const QString& text) {
  TakeValues();
  if (!AppendDiagnosisLine(m_diagnosis, text)) {
    Message(61469);
    return;
  }
  ShowValues();
}

void CReAnlyDlg::OnAdd() {
  if (QTreeWidgetItem* item = tree_->currentItem()) AppendLine(item->text(0));
}

void CReAnlyDlg::OnTreeDoubleClick(QTreeWidgetItem* item) {
  if (item && item->childCount() == 0) AppendLine(item->text(0));
}

void CReAnlyDlg::OnClearAll() {
  TakeValues();
  m_diagnosis.clear();
  ShowValues();
}

void CReAnlyDlg::OnSaveTemplate() {
  TakeValues();
  if (!DiagnosisFits(m_diagnosis, QString())) {
    Message(61469);
    return;
  }
  CTermRS templates;
  templates.SetSort(QStringLiteral("term_id"));
  if (templates.Open()) {
    templates.AddNew();
    templates.m_term_string = m_diagnosis;
    templates.Update();
    templates.Close();
  }
  Message(61470);
}

void CReAnlyDlg::OnLoadTemplate() {
  CLoadTempDlg picker(this);
  const int result = runTemplatePicker ? runTemplatePicker(picker) : picker.exec();
  if (result != QDialog::Accepted) return;
  TakeValues();
  m_diagnosis = picker.m_chosenText.left(kDiagnosisLimit);
  ShowValues();
}

void CReAnlyDlg::OnReanalyseAgain() {
  m_copy = *source_;
  LoadValues();
  if (SettingValue(GetEnableMinnesotaSetting) == 0) {
    m_minnesota.clear();
    minnesota_->setText(m_minnesota);
  }
  tabs_->LoadWaveMarks();
  tabs_->DrawTemplates();
}

void CReAnlyDlg::accept() {
  TakeValues();
  if (!DiagnosisFits(m_diagnosis, QString())) {
    Message(61469);
    return;
  }
  m_copy.m_hr = static_cast<int16_t>(m_hr);
  m_copy.m_pPresent = m_pPresentFlag != 0 ? 1 : 0;
  if (m_copy.m_pPresent) {
    m_copy.m_pDuration = static_cast<int16_t>(m_pDuration);
    m_copy.m_pr = static_cast<int16_t>(m_pr);
    m_copy.m_pAxis = static_cast<int16_t>(m_pAxis);
  }
  m_copy.m_qrs = static_cast<int16_t>(m_qrs);
  m_copy.m_qt = static_cast<int16_t>(m_qt);
  m_copy.m_qtc = static_cast<int16_t>(m_qtc);
  m_copy.m_qrsAxis = static_cast<int16_t>(m_qrsAxis);
  m_copy.m_tAxis = static_cast<int16_t>(m_tAxis);
  m_copy.m_rv5sv1 = m_rv5sv1;
  m_copy.m_statements = LinesToStatements(m_diagnosis);
  m_copy.m_classification = classification_->currentIndex() >= 0 ? classification_->currentText() : QString();
  if (SettingValue(GetEnableClassifySetting) == 0) m_copy.m_classification.clear();
  m_copy.m_minnesotaCodes = m_minnesota;
  static constexpr WaveMark kMarks[5] = {kPOnset, kPOffset, kQrsOnset, kQrsOffset, kTEnd};
  for (int i = 0; i < 5; ++i) m_copy.m_marks.position[kMarks[i]] = tabs_->m_markX[i] * 5 / tabs_->m_pixelsPerMm;
  *source_ = m_copy;
  QDialog::accept();
}
