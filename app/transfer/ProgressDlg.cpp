#include "app/transfer/ProgressDlg.h"

#include "app/acquisition/qt/QtAcquisitionOwner.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr uint32_t kProgressMessage = 0x0400 + 17;
}

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      status_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("キャンセル"), this)) {
  status_->setObjectName(QStringLiteral("status1112"));
  bar_->setObjectName(QStringLiteral("progress1113"));
  bar_->setTextVisible(false);
  cancel_->setObjectName(QStringLiteral("cancel2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  setModal(false);
  resize(330, 60);
  connect(cancel_, &QPushButton::clicked, this, &CProgressDlg::reject);
}

void CProgressDlg::Create(QWidget* parent, int range, bool noCancel) {
  range_ = range;
  noCancel_ = noCancel;
  hide();
  setParent(parent, windowFlags());
  bar_->setRange(0, std::min(range, 65535));
  bar_->setValue(0);
  cancel_->setEnabled(!noCancel);
  status_->clear();
}

void CProgressDlg::SetPendingText(const QString& text) {
  pendingText_.Set(text);
}

void CProgressDlg::PostProgress(int operation, int value) {
  acquisition::AcquisitionEvent::Post(this, kProgressMessage, operation, value);
}

void CProgressDlg::PostPosition(int position) { PostProgress(kProgressSetPosition, position); }

bool CProgressDlg::event(QEvent* event) {
  if (const auto* message = acquisition::AcquisitionEvent::From(event, kProgressMessage)) {
    OnProgressMessage(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
    return true;
  }
  return QDialog::event(event);
}

void CProgressDlg::OnProgressMessage(int operation, int value) {
  switch (operation) {
    case kProgressSetRange:
      range_ = value;
      bar_->setRange(0, std::clamp(value, 0, 65535));
      break;
    case kProgressStep:
      bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
      break;
    case kProgressShowPending:
      status_->setText(pendingText_.Get());
      break;
    case kProgressSetPosition:
      bar_->setValue(value);
      break;
    default:
      break;
  }
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

void CProgressDlg::reject() {
  if (!cancel_->isEnabled()) return;
  if (onCancel) onCancel();
  QDialog::reject();
}

QString CProgressDlg::StatusText() const { return status_->text(); }
int CProgressDlg::Position() const { return bar_->value(); }
int CProgressDlg::Maximum() const { return bar_->maximum(); }
bool CProgressDlg::CancelEnabled() const { return cancel_->isEnabled(); }
