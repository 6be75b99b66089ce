#include "app/records/DocManageDlg.h"

#include "app/database/DatabaseCheck.h"
#include "app/records/CompareDlg.h"
#include "app/review/StringTable.h"
#include "app/save/SaveDocDlg.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PatientSettings.h"
#include "platform/paths/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace {


// The row icons: a plain page for a record without analysis, a marked page
// for an analysed one.
QIcon DrawRowIcon(bool analysed) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(2, 1, 11, 13);
  painter.setPen(analysed ? QColor(0, 150, 0) : QColor(160, 160, 160));
  painter.drawPolyline(QPolygon({QPoint(4, 8), QPoint(6, 8), QPoint(7, 4), QPoint(8, 11), QPoint(9, 8), QPoint(11, 8)}));
  return QIcon(pixmap);
}

// Drawn once: a long list shares the two icons.
const QIcon& RowIcon(bool analysed) {
  static const QIcon plain = DrawRowIcon(false);
  static const QIcon marked = DrawRowIcon(true);
  return analysed ? marked : plain;
}

QTreeWidgetItem* NewListItem(const ListRow& row) {
  auto* item = new QTreeWidgetItem({row.date, row.id, row.name, row.age, row.gender, row.path});
  item->setIcon(CDocManageDlg::kDateColumn, RowIcon(row.analysed));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(CDocManageDlg::kDateColumn, Qt::Unchecked);
  return item;
}

QString DialogFolder(const QString& folder) { return folder.isEmpty() ? QString() : folder; }

}  // namespace

CDocManageDlg::CDocManageDlg(CECGInfo* record, QWidget* parent) : QDialog(parent), record_(record) {
  setWindowTitle(QStringLiteral("患者情報管理"));
  BuildControls();
  // The dialog's initialisation: captions, folders and both dates now.
  QString caption1, caption2;
  GetOptionSettings(caption1, caption2);
  option1Label_->setText(caption1);
  option2Label_->setText(caption2);
  GetDataPathSetting(recordsFolder_);
  GetNetDsnPathSetting(databasePath_);
  dataFolderLabel_->setText(recordsFolder_);
  databaseLabel_->setText(databasePath_);
  dateFrom_->setDate(QDate::currentDate());
  dateTo_->setDate(QDate::currentDate());
  SetUpList();
}

void CDocManageDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* searchGroup = new QGroupBox(QStringLiteral("患者情報検索"), this);
  auto* grid = new QGridLayout(searchGroup);
  idEdit_ = new QLineEdit(searchGroup);
  nameEdit_ = new QLineEdit(searchGroup);
  ageEdit_ = new QLineEdit(searchGroup);
  genderBox_ = new QComboBox(searchGroup);
  genderBox_->setEditable(true);
  genderBox_->addItems({QStringLiteral("男性"), QStringLiteral("女性")});
  genderBox_->setCurrentIndex(-1);
  genderBox_->setEditText(QString());
  dateFilter_ = new QCheckBox(QStringLiteral("検査日："), searchGroup);
  dateFrom_ = new QDateEdit(searchGroup);
  dateTo_ = new QDateEdit(searchGroup);
  for (QDateEdit* picker : {dateFrom_, dateTo_}) {
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  }
  resultLabel_ = new QLabel(searchGroup);
  resultLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  resultLabel_->setAlignment(Qt::AlignCenter);
  // Wide enough for any count from the start, so that a result never moves the search fields.
  resultLabel_->setFixedWidth(resultLabel_->fontMetrics().horizontalAdvance(
                                  LoadString(61494).replace(QStringLiteral("%d"), QStringLiteral("0000000"))) +
                              2 * resultLabel_->frameWidth() + resultLabel_->fontMetrics().averageCharWidth() * 2);
  grid->addWidget(new QLabel(QStringLiteral("ID"), searchGroup), 0, 0);
  grid->addWidget(idEdit_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("氏名"), searchGroup), 0, 2);
  grid->addWidget(nameEdit_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("年齢"), searchGroup), 0, 4);
  grid->addWidget(ageEdit_, 0, 5);
  grid->addWidget(new QLabel(QStringLiteral("性別"), searchGroup), 0, 6);
  grid->addWidget(genderBox_, 0, 7);
  grid->addWidget(dateFilter_, 1, 0, 1, 2);
  grid->addWidget(dateFrom_, 1, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("から"), searchGroup), 1, 4);
  grid->addWidget(dateTo_, 1, 5, 1, 1);
  grid->addWidget(resultLabel_, 1, 6, 1, 2);

  // The fields of other record systems: present, hidden and disabled.
  clinicEdit_ = new QLineEdit(searchGroup);
  hospitalEdit_ = new QLineEdit(searchGroup);
  item1Edit_ = new QLineEdit(searchGroup);
  item2Edit_ = new QLineEdit(searchGroup);
  option1Label_ = new QLabel(QStringLiteral("OPTION1"), searchGroup);
  option2Label_ = new QLabel(QStringLiteral("OPTION2"), searchGroup);
  auto* clinicLabel = new QLabel(QStringLiteral("問診番号"), searchGroup);
  auto* hospitalLabel = new QLabel(QStringLiteral("入院番号"), searchGroup);
  for (QWidget* hidden : std::initializer_list<QWidget*>{clinicEdit_, hospitalEdit_, item1Edit_, item2Edit_,
                                                         option1Label_, option2Label_, clinicLabel, hospitalLabel}) {
    hidden->setVisible(false);
    hidden->setEnabled(false);
  }
  layout->addWidget(searchGroup);

  list_ = new QTreeWidget(this);
  layout->addWidget(list_, 1);

  auto* folders = new QHBoxLayout;
  auto* dataGroup = new QGroupBox(QStringLiteral("心電図データファイル保存ディレクトリ"), this);
  auto* dataLayout = new QHBoxLayout(dataGroup);
  dataFolderLabel_ = new QLabel(dataGroup);
  dataLayout->addWidget(dataFolderLabel_, 1);
  auto* databaseGroup = new QGroupBox(QStringLiteral("データベースファイルのパス"), this);
  auto* databaseLayout = new QHBoxLayout(databaseGroup);
  databaseLabel_ = new QLabel(databaseGroup);
  databaseLayout->addWidget(databaseLabel_, 1);
  folders->addWidget(dataGroup, 1);
  folders->addWidget(databaseGroup, 1);
  layout->addLayout(folders);

  auto* row = new QHBoxLayout;
  auto addButton = [&](int id, const QString& text, QWidget* owner, QBoxLayout* into, bool shown = true) {
    auto* button = new QPushButton(text, owner);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    buttons_.emplace_back(id, button);
    into->addWidget(button);
    if (!shown) {
      button->setVisible(false);
      button->setEnabled(false);
    }
  };
  addButton(kChooseDataFolder, QStringLiteral("選択"), dataGroup, dataLayout);
  addButton(kChooseDatabase, QStringLiteral("選択"), databaseGroup, databaseLayout);
  addButton(kSearch, QStringLiteral("検索"), this, row);
  addButton(kClearConditions, QStringLiteral("検索条件をクリア"), this, row);
  addButton(kOpenFile, QStringLiteral("ファイルを開く"), this, row);
  addButton(kDeleteFiles, QStringLiteral("ファイルを削除"), this, row);
  addButton(kEditPatient, QStringLiteral("編集"), this, row);
  addButton(kCompare, QStringLiteral("比較"), this, row);
  addButton(kEcgExamination, QStringLiteral("心電図検査"), this, row);
  addButton(kAndroidSync, QStringLiteral("アンドロイド同期"), this, row);
  addButton(kUploadRecords, QStringLiteral("ファイルアップロード"), this, row);
  addButton(kImportRecords, QStringLiteral("ファイルをインポート"), this, row, false);
  addButton(kExportRecords, QStringLiteral("ファイルをエクスポート "), this, row, false);
  addButton(kFtpDownload, QStringLiteral("FTPファイルをアップロード"), this, row, false);
  addButton(kWebRelease, QStringLiteral("WEBファイルをリリース"), this, row, false);
  addButton(kImportHandheld, QStringLiteral("PDAファイル読込中"), this, row, false);
  addButton(kImportCse, QStringLiteral("CSEファイルをインポート"), this, row, false);
  auto* close = new QPushButton(QStringLiteral("終了"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(close);
  layout->addLayout(row);

  for (QLineEdit* edit : {ageEdit_, idEdit_, nameEdit_}) edit->installEventFilter(this);
  resize(954, 576);  // the template's 477 x 288 dialog units
}

void CDocManageDlg::SetUpList() {
  list_->setColumnCount(kColumnCount);
  list_->setHeaderLabels({LoadString(61456), LoadString(61459), LoadString(104), LoadString(105), LoadString(106),
                          LoadString(61460)});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setIconSize(QSize(16, 16));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setAlternatingRowColors(true);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
  connect(list_, &QTreeWidget::itemChanged, this, [this] { OnListItemChanged(); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.setTitle(QStringLiteral("LIST"));
    menu.addAction(QStringLiteral("全データ選択"), this, [this] { OnCommand(kSelectAll); });
    menu.addAction(QStringLiteral("全データ選択キャンセル"), this, [this] { OnCommand(kUnselectAll); });
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  Button(kCompare)->setEnabled(false);
}

void CDocManageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (columnsSized_) return;
  SizeColumns();
  // The dialog opens on the newest records, as a search without conditions lists them.
  OnSearch();
}

void CDocManageDlg::SizeColumns() {
  // Fractions of the list's width once the dialog is laid out on screen.
  columnsSized_ = true;
  const int width = list_->viewport()->width();
  const double fractions[] = {0.3, 0.25, 0.25, 0.1, 0.1};
  for (int column = 0; column < 5; ++column) list_->setColumnWidth(column, static_cast<int>(width * fractions[column]));
  list_->setColumnWidth(kPathColumn, 300);
}

QPushButton* CDocManageDlg::Button(int id) const {
  for (const auto& [buttonId, button] : buttons_)
    if (buttonId == id) return button;
  return nullptr;
}

void CDocManageDlg::OnCommand(int id) {
  switch (id) {
    case kSearch: OnSearch(); break;
    case kClearConditions: OnClearConditions(); break;
    case kChooseDataFolder: OnChooseDataFolder(); break;
    case kChooseDatabase: OnChooseDatabase(); break;
    case kDeleteFiles: OnDeleteFiles(); break;
    case kOpenFile: OnOpenFile(); break;
    case kEditPatient: OnEditPatient(); break;
    case kEcgExamination: OnEcgExamination(); break;
    case kCompare: OnCompare(); break;
    case kSelectAll: OnSelectAll(); break;
    case kUnselectAll: OnUnselectAll(); break;
    case kAndroidSync: OnAndroidSync(); break;
    case kUploadRecords: OnUploadRecords(); break;
    case kExportRecords: OnExportRecords(); break;
    case kImportRecords: OnImportRecords(); break;
    case kImportHandheld: OnImportHandheldRecords(); break;
    case kFtpDownload: OnFtpDownload(); break;
    case kImportCse: OnImportCseFiles(); break;
    case kWebRelease: OnWebRelease(); break;
    default: break;
  }
}

bool CDocManageDlg::Ask(const QString& text) {
  if (askYesNo) return askYesNo(text);
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CDocManageDlg::Tell(const QString& text) {
  if (showMessage)
    showMessage(text);
  else
    QMessageBox::warning(this, windowTitle(), text);
}

// ---- Search and list ----

SearchConditions CDocManageDlg::ReadConditions() const {
  SearchConditions conditions;
  conditions.name = nameEdit_->text();
  conditions.age = ageEdit_->text();
  conditions.gender = genderBox_->currentText();
  conditions.patientId = idEdit_->text();
  conditions.clinicNo = clinicEdit_->text();
  conditions.hospitalNo = hospitalEdit_->text();
  conditions.item1 = item1Edit_->text();
  conditions.item2 = item2Edit_->text();
  conditions.dateFilter = dateFilter_->isChecked();
  conditions.from = dateFrom_->date();
  conditions.to = dateTo_->date();
  return conditions;
}

void CDocManageDlg::AddListRow(const ListRow& row) { list_->addTopLevelItem(NewListItem(row)); }

void CDocManageDlg::OnSearch() {
  const SearchConditions conditions = ReadConditions();
  list_->clear();
  OnListItemChanged();
  std::vector<ListRow> rows;
  QString error;
  const bool read = SearchRecords(conditions, recordsFolder_, rows, error);
  // The rows go into the list in one insertion: one by one, each row costs a
  // model update of its own.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const ListRow& row : rows) items.append(NewListItem(row));
  {
    const QSignalBlocker blocker(list_);
    list_->addTopLevelItems(items);
  }
  ShowResultCount();
  if (!read) Tell(tavrin::database::RecordDatabaseFailureText(error, databasePath_));
}

void CDocManageDlg::ShowResultCount() {
  resultLabel_->setText(LoadString(61494).replace(QStringLiteral("%d"), QString::number(list_->topLevelItemCount())));
}

void CDocManageDlg::OnClearConditions() {
  for (QLineEdit* edit : {ageEdit_, nameEdit_, item1Edit_, item2Edit_, hospitalEdit_, idEdit_, clinicEdit_}) edit->clear();
  genderBox_->setCurrentIndex(-1);
  genderBox_->setEditText(QString());
  dateFilter_->setChecked(false);
  dateFrom_->setDate(QDate::currentDate());
  dateTo_->setDate(QDate::currentDate());
}

int CDocManageDlg::GetCheckedRows(std::vector<int>& rows, bool stopAtThree) const {
  int added = 0;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->checkState(kDateColumn) != Qt::Checked) continue;
    rows.push_back(i);
    if (++added == 3 && stopAtThree) break;
  }
  return added;
}

void CDocManageDlg::OnListItemChanged() {
  std::vector<int> rows;
  Button(kCompare)->setEnabled(GetCheckedRows(rows, true) == 2);
}

void CDocManageDlg::OnSelectAll() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setCheckState(kDateColumn, Qt::Checked);
}

void CDocManageDlg::OnUnselectAll() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setCheckState(kDateColumn, Qt::Unchecked);
}

QTreeWidgetItem* CDocManageDlg::SelectedItem() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  QTreeWidgetItem* first = nullptr;
  int firstIndex = list_->topLevelItemCount();
  for (QTreeWidgetItem* item : selected) {
    const int index = list_->indexOfTopLevelItem(item);
    if (index < firstIndex) {
      firstIndex = index;
      first = item;
    }
  }
  return first;
}

QString CDocManageDlg::SelectedPath() const {
  const QTreeWidgetItem* item = SelectedItem();
  return item ? item->text(kPathColumn) : QString();
}

// ---- Commands on the selected row ----

void CDocManageDlg::OnOpenFile() {
  if (list_->topLevelItemCount() == 0 || !SelectedItem()) return;
  const QString listed = SelectedPath();
  const RelocationQuestion relocate = [this](const fs::path& missing) -> std::optional<fs::path> {
    if (!Ask(LoadString(61509))) return std::nullopt;
    const QString filter = QStringLiteral("Tavrin 心電図データファイル (*.tavrin)");
    if (chooseOpenFile) return chooseOpenFile(recordsFolder_, QString::fromStdString(missing.filename().string()), filter);
    const QString picked = QFileDialog::getOpenFileName(
        this, QString(), QDir(DialogFolder(recordsFolder_)).filePath(QString::fromStdString(missing.filename().string())),
        filter);
    if (picked.isEmpty()) return std::nullopt;
    return fs::path(picked.toStdString());
  };
  const OpenOutcome outcome = OpenStoredRecord(listed, *record_, tavrin::paths::TemporaryRecordFile(), relocate);
  if (outcome.result == OpenResult::CopyFailed) {
    Tell(QStringLiteral("心電図データファイルを開けません。\n") + outcome.error);
    return;
  }
  if (outcome.result != OpenResult::Opened) return;
  recordOpened = 1;
  accept();
}

void CDocManageDlg::OnListDblClk() { OnOpenFile(); }

void CDocManageDlg::OnEcgExamination() {
  if (!SelectedItem()) return;
  StartNewExamination(SelectedPath(), *record_);
  newExamination = 1;
  accept();
}

void CDocManageDlg::OnEditPatient() {
  QTreeWidgetItem* item = SelectedItem();
  if (!item) return;
  const QString listed = item->text(kPathColumn);
  PatientFields fields;
  if (!ReadStoredPatient(listed, fields)) return;
  if (!(editPatient ? editPatient(fields) : RunPatientDialog(fields))) return;
  if (!WriteStoredPatient(listed, fields)) {
    Tell(QStringLiteral("患者情報を保存できません！"));
    return;
  }
  item->setText(kIdColumn, fields.patientId);
  item->setText(kNameColumn, fields.name);
  item->setText(kAgeColumn, fields.age);
  item->setText(kGenderColumn, fields.gender);
}

// ---- Commands on the checked rows ----

void CDocManageDlg::OnDeleteFiles() {
  std::vector<int> rows;
  if (list_->topLevelItemCount() == 0 || GetCheckedRows(rows, false) == 0) return;
  if (!Ask(LoadString(61483))) return;
  QStringList kept;
  std::vector<int> removed;
  for (int index : rows) {
    const QString listed = list_->topLevelItem(index)->text(kPathColumn);
    QString error;
    const DeleteResult result = DeleteStoredRecord(listed, recordsFolder_, error);
    if (result == DeleteResult::FileKept || result == DeleteResult::RowNotDeleted || result == DeleteResult::NoRecordFile)
      kept << listed + QStringLiteral(" (") + error + QLatin1Char(')');
    else
      removed.push_back(index);
  }
  const QSignalBlocker blocker(list_);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) delete list_->takeTopLevelItem(*it);
  OnListItemChanged();
  ShowResultCount();
  if (!kept.isEmpty()) Tell(QStringLiteral("次のファイルを削除できませんでした：\n") + kept.join(QLatin1Char('\n')));
}

void CDocManageDlg::OnCompare() {
  std::vector<int> rows;
  if (GetCheckedRows(rows, true) != 2) return;
  const QTreeWidgetItem* first = list_->topLevelItem(rows[0]);
  const QTreeWidgetItem* second = list_->topLevelItem(rows[1]);
  const bool firstOlder = first->text(kDateColumn) <= second->text(kDateColumn);
  const QString older = (firstOlder ? first : second)->text(kPathColumn);
  const QString newer = (firstOlder ? second : first)->text(kPathColumn);
  if (compare) {
    compare(older, newer);
    return;
  }
  CCompareDlg dialog(this);
  dialog.leftView.LoadRecord(older);
  dialog.rightView.LoadRecord(newer);
  dialog.OnCreate();
  dialog.exec();
}

bool CDocManageDlg::RunPatientDialog(PatientFields& fields) {
  CSaveDocDlg dialog(this);
  dialog.m_editMode = true;
  GetOptionSettings(dialog.m_caption1, dialog.m_caption2);
  dialog.m_name = fields.name;
  dialog.m_age = fields.age;
  dialog.m_gender = fields.gender;
  dialog.m_patientId = fields.patientId;
  dialog.m_clinicNo = fields.clinicNo;
  dialog.m_hospitalNo = fields.hospitalNo;
  dialog.m_item1 = fields.item1;
  dialog.m_item2 = fields.item2;
  dialog.m_birthday = fields.birthday;
  if (dialog.exec() != QDialog::Accepted) return false;
  fields.name = dialog.m_name;
  fields.age = dialog.m_age;
  fields.gender = dialog.m_gender;
  fields.patientId = dialog.m_patientId;
  fields.clinicNo = dialog.m_clinicNo;
  fields.hospitalNo = dialog.m_hospitalNo;
  fields.item1 = dialog.m_item1;
  fields.item2 = dialog.m_item2;
  fields.birthday = dialog.m_birthday;
  return true;
}

// ---- Folders ----

void CDocManageDlg::OnChooseDatabase() {
  const QString filter = QStringLiteral("Tavrin 記録データベース (*.mdb)");
  const QString folder = QString::fromStdString(fs::path(databasePath_.toStdString()).parent_path().string());
  std::optional<fs::path> chosen;
  if (chooseOpenFile) {
    chosen = chooseOpenFile(folder, QStringLiteral("Tavrin.mdb"), filter);
  } else {
    const QString picked = QFileDialog::getOpenFileName(this, QString(), QDir(folder).filePath("Tavrin.mdb"), filter);
    if (!picked.isEmpty()) chosen = fs::path(picked.toStdString());
  }
  if (!chosen) return;
  if (!ChooseRecordDatabase(*chosen)) {
    Tell(LoadString(61485));
    return;
  }
  databasePath_ = QString::fromStdString(chosen->string());
  databaseLabel_->setText(databasePath_);
}

void CDocManageDlg::OnChooseDataFolder() {
  std::optional<fs::path> chosen;
  if (chooseSaveFile) {
    chosen = chooseSaveFile(recordsFolder_, QStringLiteral("dat.tavrin"), LoadString(61510));
  } else {
    const QString picked = QFileDialog::getSaveFileName(this, LoadString(61510),
                                                        QDir(recordsFolder_).filePath(QStringLiteral("dat.tavrin")));
    if (!picked.isEmpty()) chosen = fs::path(picked.toStdString());
  }
  if (!chosen) return;
  recordsFolder_ = ChooseRecordsFolder(*chosen);
  dataFolderLabel_->setText(recordsFolder_);
}

// ---- Input method: Japanese for the name, plain for age and ID ----

bool CDocManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == ageEdit_) OnSetFocusAge();
    if (watched == idEdit_) OnSetFocusId();
    if (watched == nameEdit_) OnSetFocusName();
  }
  return QDialog::eventFilter(watched, event);
}

void CDocManageDlg::OnSetFocusAge() {
  ageEdit_->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferNumbers);
  QGuiApplication::inputMethod()->update(Qt::ImHints);
}
void CDocManageDlg::OnSetFocusId() {
  idEdit_->setInputMethodHints(Qt::ImhLatinOnly);
  QGuiApplication::inputMethod()->update(Qt::ImHints);
}
void CDocManageDlg::OnSetFocusName() {
  nameEdit_->setInputMethodHints(Qt::ImhNone);
  QGuiApplication::inputMethod()->update(Qt::ImHints);
}

// ---- Filled by the transfer work ----
void CDocManageDlg::OnWebRelease() {}
