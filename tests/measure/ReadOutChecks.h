#pragma once
// Checks shared by the tests of the hosts of the measuring tools: the
// read-outs leave the labels of the wave area readable.

#include "app/measure/MeasureTools.h"

#include <QImage>
#include <QPoint>
#include <QRect>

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
