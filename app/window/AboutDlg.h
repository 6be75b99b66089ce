#pragma once
// CAboutDlg: the About box, opened from the main window's pop-up menu (Linux
// window managers offer no system-menu entry a program can add to).

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
