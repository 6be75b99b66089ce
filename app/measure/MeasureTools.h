#pragma once
// The three measuring tools of a wave display: the measuring rectangle (time,
// amplitude and heart rate between two points), the interval caliper (a
// dragged interval repeated across the wave area) and the magnifier (a
// 100 x 100 px square shown doubled around the mouse).
//
// The tools draw straight onto the host's screen image over a copy of its
// window image and never change the window image, so the screen can always be
// restored from it. Every read-out is drawn whole inside the wave area, off
// the lead names and off the tool's own lines; the caliper leaves a gap's
// texts out where they would run into their neighbours'. UI thread only.

#include "app/measure/MeasureHost.h"
#include "app/measure/ReadOutPlace.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace measure {

enum ToolMode : int32_t { kNoTool = 0, kRectangle = 1, kCaliper = 2, kMagnifier = 3 };

// The menu commands that choose a tool, and the two that set a mode outright.
inline constexpr int kCmdMeasureRectangle = 32845;  // "計測機能"
inline constexpr int kCmdIntervalCaliper = 32844;   // "間隔測定"
inline constexpr int kCmdMagnifier = 32869;         // "拡大"
inline constexpr int kCmdToolsOff = 32840;
inline constexpr int kCmdToolsRectangle = 32841;

inline constexpr int kGridStep = 5;  // pixels per millimetre of paper

// d pixels across at speed (tenths of mm/s), in ms: integer divisions in this
// order, 8 ms per pixel at 25 mm/s.
int32_t PixelsToMs(int32_t d, int32_t speed);
// d pixels up or down at gain (mm/mV), in mV.
double PixelsToMv(int32_t d, int32_t gain);

// One read-out as drawn: its text, the rectangle it was placed in, the Qt
// alignment flags used and the rectangle its letters take.
struct DrawnText {
  QString text;
  QRect box;
  int flags;
  QRect letters;
};

class MeasureTools {
 public:
  explicit MeasureTools(MeasureHost& host) : host_(host) {}

  int32_t ToolMode() const { return toolMode_; }
  bool Dragging() const { return dragging_ != 0; }
  QPoint MeasureStart() const { return measureStart_; }
  QPoint MeasureEnd() const { return measureEnd_; }

  // A tool command: true when it was one of the five tool commands. A mode
  // change draws nothing.
  bool OnCommand(int command);
  void SetToolMode(int32_t mode) { toolMode_ = mode; }

  // Left-button press: with the rectangle or the caliper chosen and no
  // recording, erases earlier marks and starts a drag at the point held
  // inside the wave area. Whether a press outside the wave area counts is the
  // host's choice: the main window passes only presses inside it.
  void Press(QPoint point);
  // Left-button release: ends the drag; the marks stay on the screen.
  void Release();
  // Mouse move: redraws the rectangle or caliper while dragging, or moves the
  // magnifier whatever the buttons.
  void Move(QPoint point);
  // Copies the window image over the screen, erasing every mark.
  void RestoreScreen();

  // The read-outs of the last drawing (tests and screenshots read them).
  const std::vector<DrawnText>& LastTexts() const { return texts_; }

 private:
  QPoint Clamp(QPoint point) const;
  void DrawRectangle(class QPainter& painter, QPoint a, QPoint b);
  void DrawCaliper(class QPainter& painter, QPoint a, QPoint b);
  void DrawLens(QPoint point);
  void Text(class QPainter& painter, const QString& text, const QRect& box, int flags);
  // The box a read-out is drawn in, moved (in the allowed ways) so its
  // letters lie whole inside the wave area and clear of the obstacles.
  std::optional<QRect> Placed(const class QPainter& painter, const QString& text, const QRect& box, int flags,
                              const std::vector<QRect>& obstacles, Moves allowed) const;

  MeasureHost& host_;
  int32_t toolMode_ = kNoTool;
  int32_t dragging_ = 0;
  QPoint measureStart_, measureEnd_;
  QImage lensImage_;
  std::vector<DrawnText> texts_;
};

}  // namespace measure
