#pragma once
// What the measuring tools need of the window they work on. The main window
// and the comparison dialog's wave views both implement it, so the same tools
// run on either.
//
// Coordinates are the host's client coordinates, which are also the screen
// image's pixel coordinates. Rectangles are half-open: right() and bottom()
// of a QRect are not used, the first column past the area is left + width.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class MeasureHost {
 public:
  virtual ~MeasureHost() = default;
  // The area the tools measure in; points are held inside it.
  virtual QRect WaveArea() const = 0;
  // Where the window image lies on the screen image.
  virtual QRect DrawingRect() const = 0;
  // The image that stands for the screen; the tools draw their marks on it.
  virtual QImage& ScreenImage() = 0;
  // The picture of the last full redraw of the drawing rectangle: the tools
  // never change it, the screen is restored from it.
  virtual const QImage& WindowImage() const = 0;
  virtual int32_t Gain() const = 0;   // mm/mV
  virtual int32_t Speed() const = 0;  // tenths of mm/s
  // While a recording runs every tool is inert.
  virtual bool Recording() const = 0;
  // The screen's background colour; the marks take its complement.
  virtual QColor BackgroundColor() const = 0;
  // The rectangles of the labels written on the wave area (the lead names
  // of the layout in force); the read-outs are placed clear of them.
  virtual std::vector<QRect> LabelBoxes() const = 0;
  // The tools changed this part of the screen image.
  virtual void ScreenChanged(const QRect& area) = 0;
};
