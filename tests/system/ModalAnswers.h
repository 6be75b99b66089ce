#pragma once
// Answers the modal windows of a key press as a user would.

#include "app/save/SaveDocDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the modal windows of a key press as a user would: the patient
// dialog (its controls filled, then OK) and message boxes (their text kept, then OK).
class ModalAnswers {
 public:
  explicit ModalAnswers(std::function<void(CSaveDocDlg&)> fill) : fill_(std::move(fill)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
          boxTexts_ << box->text();
          box->accept();
        } else if (auto* dialog = qobject_cast<CSaveDocDlg*>(widget)) {
          ++shown_;
          fill_(*dialog);
          dialog->OnOK();
          if (dialog->isVisible()) dialog->reject();  // refused: shown_ without accepted_
          else ++accepted_;
        }
      }
    });
    timer_.start();
  }
  int Shown() const { return shown_; }
  int Accepted() const { return accepted_; }
  const QStringList& BoxTexts() const { return boxTexts_; }

 private:
  std::function<void(CSaveDocDlg&)> fill_;
  QTimer timer_;
  int shown_ = 0, accepted_ = 0;
  QStringList boxTexts_;
};
