#include "app/imports/PdaPrintDlg.h"

#include "app/imports/NoticeLabel.h"
#include "app/print/ReportRenderer.h"
#include "app/review/StringTable.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PatientSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <system_error>

namespace {

constexpr int kColumnCount = 10;
constexpr int kPathColumn = 9;
constexpr int kConfirmDeleteText = 61483;
constexpr int kConfirmPrintText = 61484;
constexpr int kNoPrinterText = 61457;

QString Utf8(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CPdaPrintDlg::CPdaPrintDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("PDA印刷ファイル管理"));
  resize(896, 424);  // 448 x 212 dialog units
  QString caption1, caption2;
  GetOptionSettings(caption1, caption2);
  GetDataPathSetting(dataFolder_);

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(kColumnCount);
  list_->setHeaderLabels({LoadString(61456), LoadString(104), LoadString(105), LoadString(106), LoadString(61459),
                          LoadString(61449), LoadString(61450), ShownOptionCaption(1, caption1),
                          ShownOptionCaption(2, caption2), LoadString(61460)});
  const int widths[kColumnCount] = {200, 70, 70, 70, 70, 70, 70, 70, 70, 200};
  for (int c = 0; c < kColumnCount; ++c) list_->setColumnWidth(c, widths[c]);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAlternatingRowColors(false);

  auto button = [this](const QString& text, void (CPdaPrintDlg::*command)()) {
    auto* b = new QPushButton(text, this);
    connect(b, &QPushButton::clicked, this, command);
    return b;
  };
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button(QStringLiteral("PDA印刷ファイルをインポート"), &CPdaPrintDlg::OnImportFromHandheld));
  buttons->addWidget(button(QStringLiteral("PDA印刷ファイルを削除"), &CPdaPrintDlg::OnDeleteOnHandheld));
  buttons->addWidget(button(QStringLiteral("選択したファイルを印刷します"), &CPdaPrintDlg::OnPrintChecked));
  buttons->addWidget(button(QStringLiteral("選択したファイルを削除します"), &CPdaPrintDlg::OnDeleteChecked));
  buttons->addWidget(button(QStringLiteral("全部印刷ファイルを表示します"), &CPdaPrintDlg::OnListAll));
  auto* close = new QPushButton(QStringLiteral("終了"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);

  notice = MakeNoticeLabel(this);
  askYesNo = [this](const QString& text) {
    return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  showMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  defaultPrinter = []() -> std::unique_ptr<QPrinter> {
    if (QPrinterInfo::defaultPrinter().isNull()) return nullptr;
    return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  };
}

CPdaPrintDlg::~CPdaPrintDlg() = default;

void CPdaPrintDlg::AddListRow(const DeviceRecordHeader& header, const QString& path) {
  auto* item = new QTreeWidgetItem(list_);
  const auto& t = header.examTime;
  item->setText(0, QString::asprintf("%.4d/%.2d/%.2d %.2d:%.2d:%.2d", t[0], t[1], t[3], t[4], t[5], t[6]));
  for (int i = 0; i < kDeviceTextCount; ++i) item->setText(1 + i, Utf8(header.texts[i]));
  item->setText(kPathColumn, path);
  item->setCheckState(0, Qt::Unchecked);
}

int CPdaPrintDlg::RowCount() const { return list_->topLevelItemCount(); }
QString CPdaPrintDlg::RowPath(int row) const { return list_->topLevelItem(row)->text(kPathColumn); }
QString CPdaPrintDlg::RowText(int row, int column) const { return list_->topLevelItem(row)->text(column); }
void CPdaPrintDlg::SetRowChecked(int row, bool checked) {
  list_->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CPdaPrintDlg::ClearList() {
  list_->clear();
  list_->repaint();
}

QStringList CPdaPrintDlg::CheckedPaths(std::vector<int>* rows) const {
  QStringList paths;
  for (int row = 0; row < RowCount(); ++row) {
    if (list_->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
    paths << RowPath(row);
    if (rows) rows->push_back(row);
  }
  return paths;
}

void CPdaPrintDlg::OnImportFromHandheld() {
  // Every fetched file goes into the list as it is stored; the handheld keeps its files.
  bool cleared = false;
  const NoticeSink show = [this, &cleared](const QString& text) {
    if (notice) notice(text);
    if (!cleared) {
      ClearList();
      cleared = true;
    }
  };
  const HandheldTransfer result = FetchHandheldPrintFiles(dataFolder_.toStdString(), show, [this](const PrintFileEntry& entry) {
    AddListRow(entry.header, QString::fromStdString(entry.path.string()));
  });
  if (!result.connected) {
    showMessage(LoadString(kHandheldNotConnectedText));
    return;
  }
  if (!result.notStored.isEmpty())
    showMessage(QStringLiteral("次の印刷ファイルは保存できませんでした：\n") + result.notStored.join(QLatin1Char('\n')));
}

void CPdaPrintDlg::OnDeleteOnHandheld() {
  const HandheldTransfer result = DeleteHandheldPrintFiles(notice);
  if (!result.connected) {
    showMessage(LoadString(kHandheldNotConnectedText));
    return;
  }
  if (!result.notStored.isEmpty())
    showMessage(QStringLiteral("次のPDA印刷ファイルは削除しませんでした：\n") + result.notStored.join(QLatin1Char('\n')));
}

void CPdaPrintDlg::OnPrintChecked() {
  const QStringList paths = CheckedPaths();
  if (paths.isEmpty() || !askYesNo(LoadString(kConfirmPrintText))) return;
  std::unique_ptr<QPrinter> printer = defaultPrinter ? defaultPrinter() : nullptr;
  if (!printer) {
    showMessage(LoadString(kNoPrinterText));
    return;
  }
  PrintPrintFiles(*printer, paths);
}

void CPdaPrintDlg::OnDeleteChecked() {
  std::vector<int> rows;
  const QStringList paths = CheckedPaths(&rows);
  if (paths.isEmpty() || !askYesNo(LoadString(kConfirmDeleteText))) return;
  QStringList notDeleted;
  for (const QString& path : paths) {
    std::error_code error;
    if (!std::filesystem::remove(path.toStdString(), error) || error) notDeleted << path;
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) delete list_->takeTopLevelItem(*row);
  if (!notDeleted.isEmpty())
    showMessage(QStringLiteral("次の印刷ファイルは削除できませんでした：\n") + notDeleted.join(QLatin1Char('\n')));
}

void CPdaPrintDlg::OnListAll() {
  ClearList();
  for (const PrintFileEntry& entry : ListPrintFiles(dataFolder_.toStdString()))
    AddListRow(entry.header, QString::fromStdString(entry.path.string()));
}
