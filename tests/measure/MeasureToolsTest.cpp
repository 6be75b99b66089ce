#include "app/measure/MeasureTools.h"
#include "tests/measure/ReadOutChecks.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <string>

namespace {

// A host with a 800 x 500 screen; the window image covers (0, 20)-(800, 500)
// and the wave area is (10, 30)-(710, 430) in screen coordinates.
class TestHost : public MeasureHost {
 public:
  TestHost() : screen(800, 500, QImage::Format_RGB32), window(800, 480, QImage::Format_RGB32) {
    screen.fill(Qt::gray);
    // A pattern where every pixel tells its place, so the lens can be checked.
    for (int y = 0; y < window.height(); ++y)
      for (int x = 0; x < window.width(); ++x) window.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64));
  }
  QRect WaveArea() const override { return QRect(10, 30, 700, 400); }
  QRect DrawingRect() const override { return QRect(0, 20, 800, 480); }
  QImage& ScreenImage() override { return screen; }
  const QImage& WindowImage() const override { return window; }
  int32_t Gain() const override { return gain; }
  int32_t Speed() const override { return speed; }
  bool Recording() const override { return recording; }
  QColor BackgroundColor() const override { return QColor(0, 60, 60); }
  std::vector<QRect> LabelBoxes() const override { return labels; }
  void ScreenChanged(const QRect&) override { ++changes; }

  QRgb WindowPixel(int x, int y) const { return window.pixel(x, y - 20); }

  QImage screen, window;
  int32_t gain = 10, speed = 250;
  bool recording = false;
  int changes = 0;
  std::vector<QRect> labels;
};

const QRgb kMark = qRgb(255, 195, 195);  // complement of the background

std::vector<std::string> Texts(const measure::MeasureTools& tools) {
  std::vector<std::string> out;
  for (const auto& text : tools.LastTexts()) out.push_back(text.text.toStdString());
  return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void Drag(measure::MeasureTools& tools, QPoint from, QPoint to) {
  tools.Press(from);
  tools.Move(to);
  tools.Release();
}

bool ScreenShowsWindowImage(const TestHost& host) {
  return host.screen.copy(host.DrawingRect()) == host.window;
}

TEST(MeasuringRectangle, ReadsTimeAmplitudeAndRateOfTheDrag) {
  struct Case {
    int speed, gain, dx, dy;
    const char *ms, *mv, *bpm;
  };
  const Case cases[] = {
      {250, 10, 100, -50, "800 ms", "1.000 mv", "75 bpm"},
      {125, 10, 100, 0, "1600 ms", "0.000 mv", "37 bpm"},
      {500, 5, 100, 50, "400 ms", "2.000 mv", "150 bpm"},
      {250, 20, -25, 25, "200 ms", "0.250 mv", "300 bpm"},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.speed = c.speed;
    host.gain = c.gain;
    measure::MeasureTools tools(host);
    tools.OnCommand(measure::kCmdMeasureRectangle);
    Drag(tools, QPoint(300, 250), QPoint(300 + c.dx, 250 + c.dy));
    const auto texts = Texts(tools);
    EXPECT_TRUE(Has(texts, c.ms)) << c.speed << " " << c.dx;
    EXPECT_TRUE(Has(texts, c.mv)) << c.gain << " " << c.dy;
    EXPECT_TRUE(Has(texts, c.bpm)) << c.speed << " " << c.dx;
  }
}

TEST(MeasuringRectangle, VerticalDragReadsZeroMsAndNoRate) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMeasureRectangle);
  Drag(tools, QPoint(300, 250), QPoint(300, 150));
  const auto texts = Texts(tools);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(Has(texts, "0 ms"));
  EXPECT_TRUE(Has(texts, "2.000 mv"));
}

TEST(MeasuringRectangle, DrawsItsFourSidesInTheComplementColour) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMeasureRectangle);
  Drag(tools, QPoint(100, 100), QPoint(200, 150));
  for (int x = 100; x <= 200; x += 10) {
    EXPECT_EQ(host.screen.pixel(x, 100), kMark) << x;
    EXPECT_EQ(host.screen.pixel(x, 150), kMark) << x;
  }
  for (int y = 100; y <= 150; y += 10) {
    EXPECT_EQ(host.screen.pixel(100, y), kMark) << y;
    EXPECT_EQ(host.screen.pixel(200, y), kMark) << y;
  }
  EXPECT_EQ(host.screen.pixel(150, 125), host.WindowPixel(150, 125));
}

const measure::DrawnText& ReadOut(const measure::MeasureTools& tools, const char* unit) {
  const auto& texts = tools.LastTexts();
  const auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.text.endsWith(unit); });
  EXPECT_NE(found, texts.end()) << unit;
  return found == texts.end() ? texts.front() : *found;
}

TEST(MeasuringRectangle, ReadOutsMoveInsideNearTheEdges) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMeasureRectangle);
  // Near the bottom right: the ms text goes above the end point, the mv text
  // to its left. Near the top: the bpm text goes below the start point.
  Drag(tools, QPoint(600, 40), QPoint(700, 420));
  ASSERT_EQ(tools.LastTexts().size(), 3u);
  const measure::DrawnText& ms = ReadOut(tools, " ms");
  EXPECT_TRUE(ms.flags & Qt::AlignBottom);
  EXPECT_LE(ms.letters.top() + ms.letters.height(), 420);
  EXPECT_NEAR(ms.letters.center().x(), 650, 1) << "centred on the span";
  const measure::DrawnText& mv = ReadOut(tools, " mv");
  EXPECT_TRUE(mv.flags & Qt::AlignRight);
  EXPECT_LT(mv.letters.left() + mv.letters.width(), 700);
  const measure::DrawnText& bpm = ReadOut(tools, " bpm");
  EXPECT_TRUE(bpm.flags & Qt::AlignTop);
  EXPECT_GT(bpm.letters.top(), 40);
  EXPECT_NEAR(bpm.letters.center().x(), 650, 1);
}

// Rectangles started or ended at each edge and corner of the wave area, some
// narrower than their read-outs: every read-out says the whole number, lies
// whole inside the wave area and shows every letter on the screen.
TEST(MeasuringRectangle, ReadOutsAreWholeAtEveryEdge) {
  struct Case {
    const char* name;
    QPoint from, to;
  };
  const Case cases[] = {
      {"left edge, 208 ms", QPoint(10, 200), QPoint(36, 260)},
      {"left edge leftwards", QPoint(36, 260), QPoint(10, 200)},
      {"right edge", QPoint(683, 200), QPoint(709, 300)},
      {"right edge leftwards", QPoint(709, 300), QPoint(690, 250)},
      {"top edge", QPoint(300, 30), QPoint(340, 31)},
      {"bottom edge", QPoint(300, 429), QPoint(302, 428)},
      {"top left corner", QPoint(10, 30), QPoint(12, 35)},
      {"top right corner", QPoint(709, 30), QPoint(700, 32)},
      {"bottom left corner", QPoint(11, 429), QPoint(10, 420)},
      {"bottom right corner", QPoint(705, 429), QPoint(709, 429)},
      {"whole area", QPoint(10, 30), QPoint(709, 429)},
      {"flat along the top", QPoint(20, 30), QPoint(690, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    measure::MeasureTools tools(host);
    tools.OnCommand(measure::kCmdMeasureRectangle);
    Drag(tools, c.from, c.to);
    std::vector<std::string> texts = Texts(tools);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, ExpectedReadOuts(c.from, c.to, host.speed, host.gain));
    EXPECT_EQ(ReadOutsOutside(tools.LastTexts(), host.WaveArea()), std::vector<std::string>{});
    for (const auto& text : tools.LastTexts()) {
      EXPECT_EQ(MissingInk(host.screen, text, kMark), 0) << text.text.toStdString();
      for (const auto& other : tools.LastTexts())
        if (&other != &text) {
          EXPECT_FALSE(other.letters.intersects(text.letters)) << text.text.toStdString();
        }
    }
  }
}

// Names where the read-outs would fall (above, below, beside the rectangle
// and at the wave area's left edge, as a row's lead name is): each read-out
// moves off them and stays whole.
TEST(MeasuringRectangle, ReadOutsKeepOffTheLabels) {
  struct Case {
    const char* name;
    QPoint from, to;
    QRect label;
  };
  const Case cases[] = {
      {"name under the rate", QPoint(12, 250), QPoint(40, 300), QRect(10, 225, 30, 18)},
      {"name under the time", QPoint(12, 250), QPoint(40, 300), QRect(10, 300, 30, 18)},
      {"name beside the amplitude", QPoint(300, 250), QPoint(400, 300), QRect(400, 268, 40, 18)},
      {"name over the whole span", QPoint(300, 250), QPoint(400, 300), QRect(250, 230, 200, 18)},
      {"names stacked above", QPoint(300, 250), QPoint(340, 300), QRect(290, 180, 60, 68)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    host.labels = {c.label};
    measure::MeasureTools tools(host);
    tools.OnCommand(measure::kCmdMeasureRectangle);
    Drag(tools, c.from, c.to);
    std::vector<std::string> texts = Texts(tools);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, ExpectedReadOuts(c.from, c.to, host.speed, host.gain));
    EXPECT_EQ(ReadOutsOverLabels(tools.LastTexts(), host.labels), std::vector<std::string>{});
    EXPECT_EQ(ReadOutsOutside(tools.LastTexts(), host.WaveArea()), std::vector<std::string>{});
    for (const auto& text : tools.LastTexts()) EXPECT_EQ(MissingInk(host.screen, text, kMark), 0) << text.text.toStdString();
  }
}

TEST(MeasuringTools, PointsDraggedOutsideAreHeldAtTheEdge) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMeasureRectangle);
  tools.Press(QPoint(-40, 5));
  EXPECT_EQ(tools.MeasureStart(), QPoint(10, 30));
  tools.Move(QPoint(900, 480));
  EXPECT_EQ(tools.MeasureEnd(), QPoint(709, 429));
  EXPECT_EQ(host.screen.pixel(709, 200), kMark);
  EXPECT_EQ(host.screen.pixel(710, 200), host.WindowPixel(710, 200));
}

TEST(IntervalCaliper, RepeatsTheIntervalAcrossTheWaveArea) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdIntervalCaliper);
  Drag(tools, QPoint(300, 200), QPoint(400, 260));
  for (int x : {100, 200, 300, 400, 500, 600, 700}) {
    EXPECT_EQ(host.screen.pixel(x, 30), kMark) << x;
    EXPECT_EQ(host.screen.pixel(x, 429), kMark) << x;
  }
  EXPECT_EQ(host.screen.pixel(350, 100), host.WindowPixel(350, 100));
  // Complete gaps only: 100-200 ... 600-700 (the gap 0-100 runs past the
  // left edge and 700-800 past the right).
  const auto& texts = tools.LastTexts();
  ASSERT_EQ(texts.size(), 12u);
  for (const auto& text : texts) {
    EXPECT_TRUE(text.text == "800 ms" || text.text == "75 bpm") << text.text.toStdString();
    EXPECT_GE(text.box.left(), 100);
    EXPECT_LE(text.box.left() + text.box.width(), 700);
  }
  // Above and below the middle, kept 8 px (at 25 mm/s) off it.
  const auto ms = std::find_if(texts.begin(), texts.end(), [](auto& t) { return t.text == "800 ms"; });
  EXPECT_EQ(ms->box.top() + ms->box.height(), 30 + 200 - 8);
}

// Labels where a row of a layout starts at the middle line (its name just
// below it) and where a name stands just above the line: the read-outs over
// them move away from the line past them, the others stay by the line.
TEST(IntervalCaliper, ReadOutsMoveOffTheLabelsNearTheMiddleLine) {
  TestHost host;
  const QRect below(300, 235, 40, 18), above(500, 207, 60, 18), underBelow(330, 255, 40, 18);
  host.labels = {below, above, underBelow};
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdIntervalCaliper);
  Drag(tools, QPoint(300, 200), QPoint(400, 260));
  const auto& texts = tools.LastTexts();
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(ReadOutsOverLabels(texts, host.labels), std::vector<std::string>{});
  for (const auto& text : texts) {
    const int gapLeft = text.box.left();
    if (text.text == "75 bpm" && gapLeft == 300) {
      EXPECT_GE(text.letters.top(), underBelow.top() + underBelow.height()) << "below both names it met";
    } else if (text.text == "800 ms" && gapLeft == 500) {
      EXPECT_LE(text.letters.top() + text.letters.height(), above.top());
    } else if (text.text == "800 ms") {
      EXPECT_EQ(text.box.top() + text.box.height(), 30 + 200 - 8) << "gap at " << gapLeft;
    } else {
      EXPECT_EQ(text.box.top(), 30 + 200 + 8) << "gap at " << gapLeft;
    }
  }
  const auto lineColumn = [](int x) { return x % 100 == 0; };
  EXPECT_EQ(ChangedLabelPixels(host.screen, host.window, QPoint(0, 20), host.labels, lineColumn), 0);
}

// With labels down to the wave area's foot there is no clear place in that
// gap: its rate is left out there rather than drawn over the names or off the
// wave area, and the other gaps still show it.
TEST(IntervalCaliper, ReadOutWithNoClearPlaceIsLeftOutOfItsGap) {
  TestHost host;
  for (int top = 235; top < 430; top += 20) host.labels.push_back(QRect(300, top, 100, 20));
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdIntervalCaliper);
  Drag(tools, QPoint(300, 200), QPoint(400, 260));
  int rates = 0;
  for (const auto& text : tools.LastTexts())
    if (text.text == "75 bpm") {
      ++rates;
      EXPECT_NE(text.box.left(), 300);
      EXPECT_EQ(text.box.top(), 30 + 200 + 8);
    }
  EXPECT_EQ(rates, 5);
  EXPECT_EQ(ReadOutsOverLabels(tools.LastTexts(), host.labels), std::vector<std::string>{});
}

// Intervals down to a few pixels, narrower than their texts: the texts of
// neighbouring gaps never run together, no line cuts through a text, every
// text lies whole in the wave area, and the dragged gap keeps its read-outs.
TEST(IntervalCaliper, NarrowIntervalsKeepTheirTextsApartAndUncut) {
  for (int d : {2, 7, 20, 38, 45, 50, 55, 64, 75}) {
    SCOPED_TRACE(testing::Message() << "interval " << d << " px");
    TestHost host;
    measure::MeasureTools tools(host);
    tools.OnCommand(measure::kCmdIntervalCaliper);
    Drag(tools, QPoint(300, 200), QPoint(300 + d, 260));
    const auto& texts = tools.LastTexts();
    const int dt = measure::PixelsToMs(d, host.speed);
    const std::string ms = std::to_string(dt) + " ms", bpm = std::to_string(60000 / dt) + " bpm";
    ASSERT_FALSE(texts.empty());
    bool draggedMs = false, draggedBpm = false;
    for (const auto& text : texts) {
      EXPECT_TRUE(text.text.toStdString() == ms || text.text.toStdString() == bpm) << text.text.toStdString();
      EXPECT_EQ(MissingInk(host.screen, text, kMark), 0) << text.text.toStdString();
      if (text.box.left() == 300) (text.text.endsWith("ms") ? draggedMs : draggedBpm) = true;
      // A visible space (4 px) between any two texts.
      for (const auto& other : texts)
        if (&other != &text) {
          EXPECT_FALSE(other.letters.adjusted(-4, 0, 4, 0).intersects(text.letters))
              << text.text.toStdString() << " at " << text.letters.left() << " and " << other.text.toStdString()
              << " at " << other.letters.left();
        }
      // No line pixel inside the letters: in each line column the letters'
      // rows show the picture, or the text's own ink.
      QImage alone(host.screen.size(), host.screen.format());
      alone.fill(Qt::black);
      QPainter painter(&alone);
      painter.setPen(Qt::white);
      painter.drawText(text.box, text.flags | Qt::TextSingleLine | Qt::TextDontClip, text.text);
      painter.end();
      int crossed = 0;
      for (int x = 300 - ((300 - 11) / d) * d; x < 710; x += d)
        if (x >= text.letters.left() && x < text.letters.left() + text.letters.width())
          for (int y = text.letters.top(); y < text.letters.top() + text.letters.height(); ++y)
            crossed += host.screen.pixel(x, y) == kMark && qGreen(alone.pixel(x, y)) == 0;
      EXPECT_EQ(crossed, 0) << "lines cross " << text.text.toStdString() << " at " << text.letters.left();
    }
    EXPECT_EQ(ReadOutsOutside(texts, host.WaveArea()), std::vector<std::string>{});
    EXPECT_TRUE(draggedMs && draggedBpm) << "the dragged gap shows its read-outs";
    // Away from the texts the lines still run the height of the wave area.
    EXPECT_EQ(host.screen.pixel(300 + d, 40), kMark);
    EXPECT_EQ(host.screen.pixel(300 + d, 420), kMark);
  }
}

TEST(IntervalCaliper, DragOfLessThanTwoPixelsDrawsNothing) {
  for (int dx : {0, 1}) {
    TestHost host;
    measure::MeasureTools tools(host);
    tools.OnCommand(measure::kCmdIntervalCaliper);
    Drag(tools, QPoint(300, 200), QPoint(300 + dx, 300));
    EXPECT_TRUE(ScreenShowsWindowImage(host)) << dx;
    EXPECT_TRUE(tools.LastTexts().empty());
  }
}

TEST(Magnifier, DoublesTheSquareAroundThePointInsideTheWaveArea) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMagnifier);
  const QPoint p(300, 200);
  tools.Move(p);  // no button needed
  // A pixel 40 px from the centre on the screen shows the picture 20 px away.
  for (QPoint offset : {QPoint(40, 0), QPoint(-40, 0), QPoint(0, 60), QPoint(-80, -80)}) {
    const QRgb shown = host.screen.pixel(p + offset);
    const QRgb source = host.WindowPixel(p.x() + offset.x() / 2, p.y() + offset.y() / 2);
    EXPECT_LE(std::abs(qRed(shown) - qRed(source)), 2) << offset.x() << "," << offset.y();
    EXPECT_LE(std::abs(qGreen(shown) - qGreen(source)), 2) << offset.x() << "," << offset.y();
  }
  // Beyond the 200 px lens the picture is unchanged.
  EXPECT_EQ(host.screen.pixel(p.x() + 120, p.y()), host.WindowPixel(p.x() + 120, p.y()));
}

TEST(Magnifier, LensIsClippedToTheWaveAreaAndGoesWhenThePointLeavesIt) {
  TestHost host;
  measure::MeasureTools tools(host);
  tools.OnCommand(measure::kCmdMagnifier);
  tools.Move(QPoint(700, 420));
  EXPECT_NE(host.screen.pixel(690, 410), host.WindowPixel(690, 410));
  // Outside the wave area the screen keeps what it showed before (grey here).
  for (QPoint outside : {QPoint(750, 420), QPoint(700, 460), QPoint(5, 100)})
    EXPECT_EQ(host.screen.pixel(outside), QColor(Qt::gray).rgb()) << outside.x() << "," << outside.y();
  tools.Move(QPoint(760, 420));
  EXPECT_TRUE(ScreenShowsWindowImage(host));
}

TEST(MeasuringTools, DoNothingWhileRecording) {
  TestHost host;
  host.recording = true;
  measure::MeasureTools tools(host);
  for (int command : {measure::kCmdMeasureRectangle, measure::kCmdMagnifier}) {
    tools.SetToolMode(measure::kNoTool);
    tools.OnCommand(command);
    tools.Press(QPoint(300, 200));
    tools.Move(QPoint(400, 300));
    EXPECT_FALSE(tools.Dragging());
    EXPECT_EQ(host.changes, 0);
  }
}

TEST(MeasuringTools, NeverChangeTheWindowImage) {
  TestHost host;
  const QImage before = host.window.copy();
  measure::MeasureTools tools(host);
  for (int command : {measure::kCmdMeasureRectangle, measure::kCmdIntervalCaliper, measure::kCmdMagnifier}) {
    tools.SetToolMode(measure::kNoTool);
    tools.OnCommand(command);
    Drag(tools, QPoint(300, 200), QPoint(420, 300));
  }
  EXPECT_EQ(host.window, before);
}

TEST(MeasuringTools, CommandsChooseAndToggleTheMode) {
  struct Case {
    int before, command, after;
  };
  const Case cases[] = {
      {0, measure::kCmdMeasureRectangle, 1}, {1, measure::kCmdMeasureRectangle, 0},
      {3, measure::kCmdMeasureRectangle, 1}, {0, measure::kCmdIntervalCaliper, 2},
      {2, measure::kCmdIntervalCaliper, 0},  {1, measure::kCmdIntervalCaliper, 2},
      {0, measure::kCmdMagnifier, 3},        {3, measure::kCmdMagnifier, 0},
      {2, measure::kCmdToolsOff, 0},         {3, measure::kCmdToolsRectangle, 1},
      {1, measure::kCmdToolsRectangle, 1},
  };
  TestHost host;
  measure::MeasureTools tools(host);
  for (const Case& c : cases) {
    tools.SetToolMode(c.before);
    EXPECT_TRUE(tools.OnCommand(c.command));
    EXPECT_EQ(tools.ToolMode(), c.after) << c.before << " " << c.command;
    EXPECT_EQ(host.changes, 0);  // a mode change draws nothing
  }
  EXPECT_FALSE(tools.OnCommand(32797));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
