// The print preview on the test program's two screens (1280x1024 and
// 1024x768, see main.cpp), each under a frame of the platform: it opens inside
// the screen's available area with the whole page in sight, a zoomed page
// scrolls both ways, and zooming out comes back to the whole page.
#include "app/print/PrintView.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// One colour in each corner of the page, so that a cut page misses one.
const QRgb kCorners[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
const char* kCornerNames[4] = {"red", "green", "blue", "black"};

// Draws the page across the portrait area, as the report renderer does for
// both orientations (a landscape page is turned afterwards).
void CornerPage(QImage& image, int) {
  image.fill(Qt::white);
  QPainter painter(&image);
  constexpr int side = 200;
  painter.fillRect(0, 0, side, side, QColor(kCorners[0]));
  painter.fillRect(2100 - side, 0, side, side, QColor(kCorners[1]));
  painter.fillRect(0, 2970 - side, side, side, QColor(kCorners[2]));
  painter.fillRect(2100 - side, 2970 - side, side, side, QColor(kCorners[3]));
}

bool Shows(const QImage& shot, QRgb colour) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb pixel = shot.pixel(x, y);
      if (std::abs(qRed(pixel) - qRed(colour)) < 20 && std::abs(qGreen(pixel) - qGreen(colour)) < 20 &&
          std::abs(qBlue(pixel) - qBlue(colour)) < 20)
        return true;
    }
  return false;
}

// The corners of the page the view shows, by name.
std::string CornersShown(CPaperView& paper) {
  const QImage shot = paper.viewport()->grab().toImage();
  std::string shown;
  for (int i = 0; i < 4; ++i)
    if (Shows(shot, kCorners[i])) shown += std::string(shown.empty() ? "" : " ") + kCornerNames[i];
  return shown;
}

QScreen* ScreenNamed(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == name) return screen;
  return nullptr;
}

class PrintPreviewOnScreen : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(PrintPreviewOnScreen, OpensInsideTheAvailableAreaWithTheWholePageAndZoomsBothWays) {
  const auto [screenName, portrait] = GetParam();
  QScreen* screen = ScreenNamed(QString::fromLatin1(screenName));
  ASSERT_NE(screen, nullptr) << "the test program's screen " << screenName;
  const QRect available = screen->availableGeometry();
  // The program's window on that screen owns the preview.
  QWidget owner;
  owner.setGeometry(available.adjusted(100, 100, -100, -100));
  owner.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(owner.screen(), screen);

  CPrintView view(false, portrait, portrait ? 2 : 7, 0, CornerPage, &owner);
  view.show();
  QCoreApplication::processEvents();
  const QRect frame = view.frameGeometry();
  EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << " off the available area";
  EXPECT_GE(frame.width(), available.width() * 9 / 10) << "the preview takes the screen";
  EXPECT_GE(frame.height(), available.height() * 9 / 10);

  CPaperView& paper = *view.PaperView();
  EXPECT_EQ(CornersShown(paper), "red green blue black") << "the whole page at the opening scale";
  EXPECT_TRUE(view.Button(1098)->isEnabled());
  EXPECT_FALSE(view.Button(1099)->isEnabled()) << "nothing is smaller than the whole page";

  // Zoomed in twice, the page is larger than the view both ways and scrolls
  // to its far corner.
  view.Button(1098)->click();
  view.Button(1098)->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.Button(1099)->isEnabled());
  QScrollBar* across = paper.horizontalScrollBar();
  QScrollBar* down = paper.verticalScrollBar();
  EXPECT_GT(across->maximum(), 0);
  EXPECT_GT(down->maximum(), 0);
  EXPECT_TRUE(across->isVisible());
  EXPECT_TRUE(down->isVisible());
  // A landscape page is drawn across the portrait area and turned a quarter
  // counter-clockwise: its top left is the drawing's top right.
  EXPECT_EQ(CornersShown(paper), portrait ? "red" : "green") << "the page's top left corner";
  across->setValue(across->maximum());
  down->setValue(down->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(CornersShown(paper), portrait ? "black" : "blue") << "the page's bottom right corner";

  // Zoomed out again, down to the opening scale.
  view.Button(1099)->click();
  view.Button(1099)->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.Button(1099)->isEnabled());
  EXPECT_EQ(CornersShown(paper), "red green blue black");
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndPages, PrintPreviewOnScreen,
    ::testing::Combine(::testing::Values("large", "small"), ::testing::Bool()),
    [](const ::testing::TestParamInfo<PrintPreviewOnScreen::ParamType>& info) {
      return std::string(std::get<0>(info.param) == std::string("large") ? "Screen1280x1024" : "Screen1024x768") +
             (std::get<1>(info.param) ? "Portrait" : "Landscape");
    });

}  // namespace
