#pragma once
// CProgressDlg: the small modeless progress window of a long transfer, with
// a status line, a bar and a cancel button. Other threads reach it only by
// posting progress messages (WM_USER+17 as a Qt event) and by handing it the
// next status line through SetPendingText (a PendingText, which is locked).

#include "app/transfer/PendingText.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// wParam of the progress message.
enum ProgressOperation : int {
  kProgressSetRange = 0,    // lParam: the upper bound (at most 65535)
  kProgressStep = 1,
  kProgressShowPending = 3,
  kProgressSetPosition = 4,  // lParam: the position
};

class CProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CProgressDlg(QWidget* parent = nullptr);

  // (Re)starts the window over the parent: range 0..range, position 0, an
  // empty status line, the cancel button enabled unless noCancel.
  void Create(QWidget* parent, int range, bool noCancel);

  // Any thread.
  void SetPendingText(const QString& text);
  void PostPosition(int position);
  void PostProgress(int operation, int value);

  // Called when the user presses the cancel button (UI thread).
  std::function<void()> onCancel;

  QString StatusText() const;
  int Position() const;
  int Maximum() const;
  bool CancelEnabled() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void OnProgressMessage(int operation, int value);

  QLabel* status_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  int range_ = 0;
  bool noCancel_ = false;
  PendingText pendingText_;
};
