#pragma once
// CWaveView: one stored record on ECG paper inside the comparison dialog: a
// millimetre grid, the traces of the shown leads in one of the five layouts,
// the patient and measurement panel above the grid, the examination time and
// the filter, speed and gain labels. A scroll bar moves it in whole seconds,
// up to where the record's last screen is full.
//
// Every redraw paints windowImage, an off-screen picture of the client area,
// and copies it to the screen image, which paintEvent shows; mouse tools draw
// on the screen image and restore it from windowImage. The record file is
// read anew for each redraw, only the visible seconds plus one. UI thread only.

#include "app/controls/GainSpeed.h"
#include "app/review/LeadLayouts.h"
#include "app/review/SampleWindow.h"
#include "app/settings/ColorRef.h"
#include "app/storage/ECGInfo.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QScrollBar;

// What a view passes on of the mouse: the comparison dialog owns the tools.
class WaveViewMouse {
 public:
  virtual ~WaveViewMouse() = default;
  virtual void ViewPressed(class CWaveView& view, QPoint point) = 0;
  virtual void ViewReleased(class CWaveView& view, QPoint point) = 0;
  virtual void ViewMoved(class CWaveView& view, QPoint point) = 0;
  virtual void ViewRightClicked(class CWaveView& view, QPoint point) = 0;
};

class CWaveView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScrollBarHeight = 24;
  static constexpr int kEdge = 2;  // the window edge's thickness

  // viewId: 1 the left view, 0 the right one. Reads the colour settings.
  explicit CWaveView(int viewId, QWidget* parent = nullptr);
  ~CWaveView() override;

  // The record's row and file header; may run before the view is shown.
  // Copies the record's lead set into CurrentLeadSet.
  void LoadRecord(const QString& path);
  // 12 lead sequences of the span; false when nothing was read.
  bool ReadWindow(SampleWindow& leads, int startMs, int lengthMs);
  void SetDisplayMode(int mode) { displayMode = mode; }
  int32_t& DisplayMode() { return displayMode; }
  // Measures the client area, builds the pictures and the scroll bar, redraws.
  void InitLayout();
  void Redraw();
  // Copies windowImage to the screen image without drawing, wiping any marks.
  void BlitToScreen();
  // Sets the scroll range to 0 .. the last position whose screen is full, for
  // the boxes of the layout and speed in force.
  void UpdateScrollRange();
  // A scroll request as the scroll bar sends it (QAbstractSlider actions).
  void OnHScroll(int action, int position);

  // The pieces of the redraw.
  void DrawGrid(QPainter& painter);
  void DrawInfoPanel(QPainter& painter);
  void DrawTraces(QPainter& painter, const SampleWindow& leads);
  void DrawLeadLabels(QPainter& painter);
  // The panel's texts as they are written: each at its point, left-aligned
  // (the point is its top-left) or right-aligned (the point is its top-right).
  struct PanelText {
    QPoint at;
    bool rightAligned;
    QString text;
  };
  std::vector<PanelText> PanelTexts() const;
  void DrawValueRow(std::vector<PanelText>& out, int x1, int x2, int y, int labelId, int unitId,
                    const QString& value) const;
  void DrawValueRow3(std::vector<PanelText>& out, int x1, int x2, int x3, int y, int labelId, int nameId, int unitId,
                     const QString& value) const;

  // The image that stands for the view on screen.
  QImage& ScreenImage() { return screen_; }
  const QImage& Screen() const { return screen_; }
  // Rows of the client area the copies to the screen cover.
  int CopiedRows() const { return clientRect.height() - 2 * kEdge - kScrollBarHeight; }
  QScrollBar* ScrollBar() const { return scrollBar; }

  WaveViewMouse* mouse = nullptr;

  // ---- State ----
  CGainSpeed gainSpeed;
  CECGInfo record;
  QScrollBar* scrollBar = nullptr;
  QString filterLabel;
  int32_t viewId;
  int32_t gridStep = 5;
  std::vector<LeadBox> boxes;
  int32_t colourScheme = 0;
  ColorRef backgroundColour, waveColour, wideGridColour, thinGridColour, textColour;
  QRect gridRect;    // left + width is one past the grid's last column
  QRect clientRect;  // measured when the layout is made
  QImage windowImage;
  QImage lensImage;
  QFont valueFont;
  int32_t lineHeight = 0;
  int16_t sampleRate = 0;
  int16_t recordSeconds = 0;
  QString recordPath;
  int32_t displayMode = 2;
  QPoint measureStart, measureEnd;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage screen_;
};

// The filter text of a record's three filter codes (high-pass, low-pass, mains).
QString StoredFilterLabel(uint32_t highPass, uint32_t lowPass, uint32_t mains);
// The Cornell product of the record (single precision) with its thousands
// grouped; empty when there is none to show.
QString CornellProductText(const CECGInfo& record);
