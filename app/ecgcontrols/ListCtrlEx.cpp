#include "app/ecgcontrols/ListCtrlEx.h"

#include <QHeaderView>

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  header()->setStretchLastSection(false);
  // Columns added later follow the lock too.
  connect(header(), &QHeaderView::sectionCountChanged, this, [this](int, int) { ApplyLock(); });
}

void CListCtrlEx::SetLockedColumn(int column) {
  lockedColumn_ = column;
  ApplyLock();
}

void CListCtrlEx::ApplyLock() {
  for (int i = 0; i < header()->count(); ++i)
    header()->setSectionResizeMode(i, i == lockedColumn_ ? QHeaderView::Fixed : QHeaderView::Interactive);
}
