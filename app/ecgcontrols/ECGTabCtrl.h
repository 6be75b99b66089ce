#pragma once
// CECGTabCtrl: the re-analysis dialog's view of the record's template beats.
// A row of tabs, one per shown lead and "ALL" last, over a millimetre grid on
// which the selected lead's template (or every shown lead's) is drawn at
// 100 mm/s and 20 mm/mV with the five global wave-mark lines.
//
// One template sample is one pixel (500 samples per second, 5 px per mm).
// The control only shows the marks; it moves none of them.

#include "app/storage/ECGInfo.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>

class QTabBar;

class CECGTabCtrl : public QWidget {
  Q_OBJECT
 public:
  // record and pPresent belong to the owner and outlive the control.
  CECGTabCtrl(CECGInfo* record, const bool* pPresent, QWidget* parent = nullptr);

  // One tab per shown lead of CurrentLeadSet in lead order (its name, up to
  // 10 characters), then "ALL", which is selected; lays out the drawing area.
  void InitTabs();
  // Repaints the drawing area.
  void DrawTemplates();
  // The drawing area's picture as DrawTemplates paints it (size of m_drawRect).
  QImage RenderTemplates() const;
  // Re-reads the five mark positions from the record's global marks.
  void LoadWaveMarks();

  QTabBar* Tabs() const { return tabs_; }

  QRect m_drawRect;  // below the tab row, trimmed to whole 5 mm cells
  int32_t m_pixelsPerMm = 5;
  int32_t m_msPerSample = 2;
  QColor m_backColor{255, 255, 255};
  QColor m_wideGridColor{240, 143, 143};
  QColor m_thinGridColor{255, 224, 223};
  CECGInfo* m_record;
  const bool* m_pPresent;
  int32_t m_dragging = 0;
  // P onset, P offset, QRS onset, QRS offset, T end: pixels from m_drawRect's left.
  std::array<int32_t, 5> m_markX{};

  // The trace colour of lead 0 to 11 (I, II, III, aVR, aVL, aVF, V1 to V6).
  static QColor LeadColour(int lead);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();
  // The leads the selected tab shows.
  std::vector<int> SelectedLeads() const;

  QTabBar* tabs_;
  std::vector<int> tabLeads_;  // lead of each tab; -1 for "ALL"
};
