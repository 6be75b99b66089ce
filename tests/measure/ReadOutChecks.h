#pragma once
// Checks shared by the tests of the hosts of the measuring tools: the
// read-outs are drawn whole inside the wave area and leave the labels of the
// wave area readable.

#include "app/measure/MeasureTools.h"

#include <QImage>
#include <QString>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Each read-out whose letters cover a label, as "text at x,y over the label at x,y".
inline std::vector<std::string> ReadOutsOverLabels(const std::vector<measure::DrawnText>& texts,
                                                   const std::vector<QRect>& labels) {
  std::vector<std::string> over;
  for (const measure::DrawnText& text : texts)
    for (const QRect& label : labels)
      if (text.letters.intersects(label))
        over.push_back(text.text.toStdString() + " at " + std::to_string(text.letters.left()) + "," +
                       std::to_string(text.letters.top()) + " over the label at " + std::to_string(label.left()) +
                       "," + std::to_string(label.top()));
  return over;
}

// How many pixels inside the labels the screen shows other than the picture
// (which lies at pictureAt on the screen), outside the columns of the marks'
// vertical lines.
inline int ChangedLabelPixels(const QImage& screen, const QImage& picture, QPoint pictureAt,
                              const std::vector<QRect>& labels, const std::function<bool(int)>& lineColumn) {
  int changed = 0;
  for (const QRect& label : labels)
    for (int y = label.top(); y < label.top() + label.height(); ++y)
      for (int x = label.left(); x < label.left() + label.width(); ++x)
        if (!lineColumn(x) && screen.pixel(x, y) != picture.pixel(x - pictureAt.x(), y - pictureAt.y())) ++changed;
  return changed;
}

// Each read-out whose letters do not lie whole inside the area, as "text at x,y".
inline std::vector<std::string> ReadOutsOutside(const std::vector<measure::DrawnText>& texts, const QRect& area) {
  std::vector<std::string> outside;
  for (const measure::DrawnText& text : texts)
    if (!area.contains(text.letters))
      outside.push_back(text.text.toStdString() + " at " + std::to_string(text.letters.left()) + "," +
                        std::to_string(text.letters.top()));
  return outside;
}

// How many well inked pixels of a read-out the screen does not show in (nearly)
// the mark colour: the text is drawn again alone at its place and each of its
// pixels looked up on the screen, so a character cut off at the wave area's
// edge, or drawn over, counts. -1 when the text has no such pixel.
inline int MissingInk(const QImage& screen, const measure::DrawnText& text, QRgb mark) {
  // Drawn as the screen is (same format, so the same blending), white on black.
  QImage alone(screen.size(), screen.format());
  alone.fill(Qt::black);
  QPainter painter(&alone);
  painter.setPen(Qt::white);
  painter.drawText(text.box, text.flags | Qt::TextSingleLine | Qt::TextDontClip, text.text);
  painter.end();
  int missing = 0, inked = 0;
  for (int y = 0; y < alone.height(); ++y)
    for (int x = 0; x < alone.width(); ++x)
      if (qGreen(alone.pixel(x, y)) >= 240) {
        ++inked;
        const QRgb shown = screen.pixel(x, y);
        const int off = std::abs(qRed(shown) - qRed(mark)) + std::abs(qGreen(shown) - qGreen(mark)) +
                        std::abs(qBlue(shown) - qBlue(mark));
        if (off > 60) ++missing;
      }
  return inked == 0 ? -1 : missing;
}

// The read-outs a rectangle between two (held) points shows, as the tools
// word them, sorted: time, amplitude and, for a span above 0 ms, the rate.
inline std::vector<std::string> ExpectedReadOuts(QPoint from, QPoint to, int speed, int gain) {
  const int dt = measure::PixelsToMs(std::abs(to.x() - from.x()), speed);
  std::vector<std::string> texts{
      std::to_string(dt) + " ms",
      QString::asprintf("%.3f mv", measure::PixelsToMv(std::abs(to.y() - from.y()), gain)).toStdString()};
  if (dt != 0) texts.push_back(std::to_string(60000 / dt) + " bpm");
  std::sort(texts.begin(), texts.end());
  return texts;
}
