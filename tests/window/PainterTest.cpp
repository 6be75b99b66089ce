// The trace painters' pixel rules and the header boxes.
#include "app/window/TavrinDlg.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class Painters : public ::testing::Test {
 protected:
  Painters() : image(40, 400, QImage::Format_RGB32) {
    image.fill(Qt::black);
    window.m_waveRect = QRect(0, 0, 40, 100);
    window.m_colorScheme = 0;
    window.m_waveColor = Rgb(0, 255, 0);
  }
  // The pixels that are not black.
  int Painted() const {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != qRgb(0, 0, 0);
    return count;
  }
  void Segment(QPoint from, QPoint to) {
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 255, 0), 1));
    window.DrawTraceSegment(painter, from, to);
  }
  CTavrinDlg window;
  QImage image;
};

TEST_F(Painters, FlatStepIsTwoPixelsOfTheWaveColour) {
  Segment({5, 50}, {6, 50});
  EXPECT_EQ(Painted(), 2);
  EXPECT_EQ(image.pixel(5, 50), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(6, 50), qRgb(0, 255, 0));
}

TEST_F(Painters, DownwardStepShadesBothColumnsFromTheUpperPoint) {
  Segment({5, 10}, {6, 20});  // n = 11, k = 15
  EXPECT_EQ(Painted(), 22);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(image.pixel(5, 10 + i), qRgb(0, 255 - 15 * i, 0)) << i;
    EXPECT_EQ(image.pixel(6, 10 + i), qRgb(0, 105 + 15 * i, 0)) << i;
  }
}

TEST_F(Painters, UpwardStepMirrorsTheShades) {
  Segment({5, 20}, {6, 10});
  EXPECT_EQ(image.pixel(5, 10), qRgb(0, 105, 0));
  EXPECT_EQ(image.pixel(6, 10), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(5, 20), qRgb(0, 255, 0));
}

TEST_F(Painters, GreyAndYellowSchemes) {
  window.m_colorScheme = 1;
  Segment({5, 10}, {6, 12});  // n = 3, k = 100
  EXPECT_EQ(image.pixel(5, 11), qRgb(100, 100, 100));
  EXPECT_EQ(image.pixel(6, 10), qRgb(200, 200, 200));
  window.m_colorScheme = 2;
  Segment({20, 10}, {21, 12});  // k = 75
  EXPECT_EQ(image.pixel(20, 11), qRgb(180, 180, 60));
  EXPECT_EQ(image.pixel(21, 11), qRgb(180, 180, 60));
  EXPECT_EQ(image.pixel(21, 12), qRgb(255, 255, 60));
}

TEST_F(Painters, StepTallerThanTheWaveAreaIsCutToItsHeight) {
  Segment({5, 0}, {6, 300});
  EXPECT_EQ(Painted(), 2 * 100);
}

TEST_F(Painters, SchemeThreeDrawsPlainLinesAndANegativeSchemeNothing) {
  window.m_colorScheme = 3;
  Segment({5, 10}, {5, 20});
  EXPECT_EQ(Painted(), 11);
  image.fill(Qt::black);
  window.m_colorScheme = -1;
  Segment({5, 10}, {6, 20});
  EXPECT_EQ(Painted(), 0);
}

TEST_F(Painters, MarkerBarIsARedRampWhateverTheScheme) {
  window.m_colorScheme = 1;
  QPainter painter(&image);
  window.DrawMarkerBar(painter, {5, 10}, {6, 14});  // n = 5, k = 25
  painter.end();
  EXPECT_EQ(image.pixel(5, 10), qRgb(255, 60, 60));
  EXPECT_EQ(image.pixel(6, 10), qRgb(155, 60, 60));
  EXPECT_EQ(image.pixel(5, 14), qRgb(155, 60, 60));
  EXPECT_EQ(image.pixel(6, 14), qRgb(255, 60, 60));
  EXPECT_EQ(Painted(), 10);
}

TEST_F(Painters, FlatMarkerIsRedThenWaveColour) {
  QPainter painter(&image);
  window.DrawMarkerBar(painter, {5, 30}, {6, 30});
  painter.end();
  EXPECT_EQ(image.pixel(5, 30), qRgb(255, 60, 60));
  EXPECT_EQ(image.pixel(6, 30), qRgb(0, 255, 0));
}

}  // namespace
