// The colour page's preview, checked pixel by pixel.
#include "app/settingsdlg/ColourPreview.h"
#include "app/settingsdlg/PageWidgets.h"
#include "app/settingsdlg/SystemSetDlg.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr PreviewColours kColours{Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70),
                                  Rgb(128, 255, 255)};
const QRgb kOutside = qRgb(255, 0, 255);

QRgb Pixel(ColorRef colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// The trace's row for a column: the middle plus the truncated sine of the column.
int TraceY(int x, int top, int bottom) {
  return (top + bottom) / 2 + static_cast<int>(std::sin(x / 10.0) * (bottom - top) * 0.25);
}

class ColourPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    image = QImage(260, 160, QImage::Format_RGB32);
    image.fill(kOutside);
    QPainter painter(&image);
    DrawColourPreview(painter, area, kColours);
  }
  QImage image;
  const QRect area{10, 20, 200, 100};
  // The drawing rectangle: the area less 2 pixels, right and bottom exclusive.
  const int left = 12, top = 22, right = 208, bottom = 118;
};

TEST_F(ColourPreview, FillsOnlyTheAreaLessTwoPixels) {
  EXPECT_EQ(image.pixel(left - 1, top + 1), kOutside);
  EXPECT_EQ(image.pixel(left + 1, top - 1), kOutside);
  EXPECT_EQ(image.pixel(left + 1, bottom), kOutside) << "the fill ends above the bottom edge";
  EXPECT_EQ(image.pixel(left + 1, top + 1), Pixel(kColours.background));
  EXPECT_EQ(image.pixel(right - 2, bottom - 2), Pixel(kColours.background));
}

TEST_F(ColourPreview, RulesThinEveryFiveAndWideEveryTwentyFivePixels) {
  // A row and a column clear of the trace and the label.
  const int row = top + 1, column = left + 1;
  struct Case {
    int offset;
    ColorRef colour;
  };
  const Case cases[] = {{0, kColours.wideGrid},  {1, kColours.background}, {4, kColours.background},
                        {5, kColours.thinGrid},  {10, kColours.thinGrid},  {24, kColours.background},
                        {25, kColours.wideGrid}, {50, kColours.wideGrid},  {55, kColours.thinGrid}};
  for (const Case& c : cases) {
    EXPECT_EQ(image.pixel(left + c.offset, row), Pixel(c.colour)) << "column +" << c.offset;
    EXPECT_EQ(image.pixel(column, top + c.offset), Pixel(c.colour)) << "row +" << c.offset;
  }
  // Vertical lines run from the top to the row above the bottom edge.
  EXPECT_EQ(image.pixel(left + 5, bottom - 1), Pixel(kColours.thinGrid));
  EXPECT_EQ(image.pixel(left + 5, bottom), kOutside);
  // Lines are drawn while they lie at or before the far edge: 207 is the last thin column.
  EXPECT_EQ(image.pixel(207, row), Pixel(kColours.thinGrid));
}

TEST_F(ColourPreview, TraceFollowsTheSineOfThePaintersColumn) {
  int onTrace = 0;
  for (int x = left; x < right; ++x) {
    const int y = TraceY(x, top, bottom);
    if (image.pixel(x, y) == Pixel(kColours.wave)) ++onTrace;
    else ADD_FAILURE() << "no trace at column " << x << " row " << y;
  }
  EXPECT_EQ(onTrace, right - left);
  // Between the trace's extremes and the label nothing of the trace's colour.
  for (int x = left; x < right; ++x) EXPECT_NE(image.pixel(x, top + 1), Pixel(kColours.wave));
}

TEST_F(ColourPreview, LabelSitsAtTheTopRight) {
  int rightText = 0, leftText = 0;
  for (int y = top; y < top + 20; ++y)
    for (int x = left; x < right; ++x) {
      // Only the label's colour carries red (its glyphs' edges are blended).
      if (qRed(image.pixel(x, y)) == 0) continue;
      (x > right - 130 ? rightText : leftText)++;
    }
  EXPECT_GT(rightText, 20);
  EXPECT_EQ(leftText, 0);
}

TEST(ColourPage, PreviewIsDrawnInThePagesCoordinates) {
  ClearProfile();
  CSystemSetDlg dialog(nullptr, PlatformChoosers{});
  dialog.resize(760, 620);
  dialog.show();
  dialog.ShowPage(5);
  CEcgColorSetDlg& page = dialog.colour;
  const QImage shot = page.grab().toImage();
  const QPoint origin = page.previewArea->mapTo(&page, QPoint(0, 0));
  const QRect area(origin, page.previewArea->size());
  const int top = area.top() + 2, bottom = area.top() + area.height() - 2;
  int onTrace = 0, columns = 0;
  for (int x = area.left() + 2; x < area.left() + area.width() - 2; ++x, ++columns)
    onTrace += shot.pixel(x, TraceY(x, top, bottom)) == Pixel(kColours.wave);
  ASSERT_GT(columns, 100);
  EXPECT_EQ(onTrace, columns);
}

}  // namespace
