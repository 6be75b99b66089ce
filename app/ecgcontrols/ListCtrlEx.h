#pragma once
// CListCtrlEx: a report-style list whose one chosen column cannot be resized
// by dragging its header divider.

#include <QTreeWidget>

class CListCtrlEx : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);
  // The column whose divider cannot be dragged; -1: every divider can.
  void SetLockedColumn(int column);
  int LockedColumn() const { return lockedColumn_; }

 private:
  void ApplyLock();
  int lockedColumn_ = -1;
};
