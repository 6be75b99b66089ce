#include "app/reanalysis/LoadTempDlg.h"

#include "app/database/TermRS.h"
#include "app/ecgcontrols/ListCtrlEx.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using tavrin::database::CTermRS;

QString TemplateListText(const QString& text) {
  QString line = text;
  return line.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
}

QString TemplateChosenText(const QString& listText) {
  QString text = listText;
  return text.replace(QStringLiteral("  "), QStringLiteral("\r\n"));
}

CLoadTempDlg::CLoadTempDlg(QWidget* parent) : QDialog(parent), list_(new CListCtrlEx(this)), chosen_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("テンプレート読込中"));
  resize(480, 360);
  list_->setObjectName(QStringLiteral("list1030"));
  chosen_->setObjectName(QStringLiteral("static1031"));
  chosen_->setWordWrap(true);
  chosen_->setMinimumHeight(60);
  chosen_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("テンプレート内容"), QStringLiteral("ID")});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setIconSize(QSize(16, 16));
  list_->SetLockedColumn(0);

  auto* ok = new QPushButton(QStringLiteral("保存"), this);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  auto* remove = new QPushButton(QStringLiteral("削除"), this);
  ok->setObjectName(QStringLiteral("ok"));
  remove->setObjectName(QStringLiteral("delete"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(remove, &QPushButton::clicked, this, &CLoadTempDlg::OnDelete);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { OnRowClicked(item); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { accept(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(chosen_);
  layout->addLayout(buttons);

  LoadTemplates();
  SizeColumns();
  m_chosenText.clear();
  ShowChosen();
}

// The text column fills the list; the id column is there but never shown.
void CLoadTempDlg::SizeColumns() {
  list_->setColumnWidth(0, std::max(0, list_->viewport()->width() - 5));
  list_->setColumnWidth(1, 0);
}

void CLoadTempDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SizeColumns();
}

void CLoadTempDlg::LoadTemplates() {
  CTermRS templates;
  templates.SetSort(QStringLiteral("term_id"));
  if (!templates.Open()) return;  // no table: an empty list
  const QIcon icon(QStringLiteral(":/images/bullet.png"));
  for (; !templates.IsEOF(); templates.MoveNext()) {
    auto* row = new QTreeWidgetItem(list_);
    row->setIcon(0, icon);
    row->setText(0, TemplateListText(templates.m_term_string.Value()));
    row->setText(1, QString::number(static_cast<int32_t>(templates.m_term_id)));
  }
  templates.Close();
}

void CLoadTempDlg::ShowChosen() { chosen_->setText(m_chosenText); }

void CLoadTempDlg::OnRowClicked(QTreeWidgetItem* item) {
  if (list_->topLevelItemCount() == 0 || !item) return;
  m_chosenText = TemplateChosenText(item->text(0));
  ShowChosen();
}

void CLoadTempDlg::OnDelete() {
  QTreeWidgetItem* row = list_->currentItem();
  if (!row || !row->isSelected()) return;
  const int termId = row->text(1).toInt();
  delete row;
  CTermRS templates;
  templates.SetFilter(QStringLiteral("term_id = ?"), {termId});
  if (templates.Open()) {
    if (!templates.IsEOF()) templates.Delete();
    templates.Close();
  }
  m_chosenText.clear();
  ShowChosen();
}
