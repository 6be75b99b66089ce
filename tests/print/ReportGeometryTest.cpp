// The rendered page carries the grid, strips, pulses, header and table where
// the report's geometry puts them.
#include "tests/print/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr PageRect kA4{100, 85, 2000, 2885};
constexpr PageRect kB5{85, 85, 1735, 2485};

class ReportGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    UseGreyReport();
    SetPrintLeadSetting(1);
    SetPrint3LeadsSettings(1, 6, 10);
    record = FlatRecord();
  }
  QImage Render(int format, int paper = kPaperA4) {
    const ReportSource source{&record, &gainSpeed, QStringLiteral("AC:50Hz"), true};
    return RenderReportImage(source, format, paper, false);
  }
  CECGInfo record;
  CGainSpeed gainSpeed;
};

// Baseline of portrait row r of n between T + 250 and the bottom of the rows.
int PortraitBaseline(const PageRect& p, int bottom, int n, int r) {
  const int height = (bottom - (p.top + 250)) / n;
  return p.top + 250 + height / 2 + r * height;
}
int LandscapeBaseline(const PageRect& p, int left, int n, int r) {
  const int width = (p.right - 250 - left) / n;
  return p.right - 250 - width / 2 - r * width;
}

}  // namespace

TEST_F(ReportGeometry, EveryFormatDrawsOnItsPaperAndOthersDrawNothing) {
  struct Paper {
    int code, width, height;
  };
  for (const Paper paper : {Paper{kPaperA4, 2100, 2970}, Paper{kPaperB5, 1820, 2570}}) {
    for (int format = 0; format <= 13; ++format) {
      SCOPED_TRACE(testing::Message() << "paper " << paper.code << " format " << format);
      const QImage page = Render(format, paper.code);
      EXPECT_EQ(page.width(), paper.width);
      EXPECT_EQ(page.height(), paper.height);
      if (format == 10 || format == 13) EXPECT_EQ(NonWhitePixels(page), 0);
      else EXPECT_GT(NonWhitePixels(page), 20000);
    }
  }
}

TEST_F(ReportGeometry, TwelveRowsCarryPulseAndTraceOfEachLead) {
  for (const auto& [paper, p] : {std::pair{kPaperA4, kA4}, std::pair{kPaperB5, kB5}}) {
    const QImage page = Render(0, paper);
    for (int lead = 0; lead < kLeadCount; ++lead) {
      SCOPED_TRACE(testing::Message() << "paper " << paper << " lead " << lead);
      const int b = PortraitBaseline(p, p.bottom - 650, 12, lead);
      EXPECT_TRUE(DarkNear(page, p.left + 5, b + 60)) << "pulse foot 6 mm below the baseline";
      EXPECT_TRUE(DarkNear(page, p.left + 20, b - 40)) << "pulse top 1 mV above its foot";
      EXPECT_TRUE(DarkNear(page, p.left + 10, b)) << "pulse rises 1 mm after its start";
      EXPECT_TRUE(DarkNear(page, p.left + 30, b)) << "and falls 2 mm later";
      EXPECT_FALSE(IsDark(page, p.left + 20, b)) << "nothing inside the pulse";
      EXPECT_TRUE(DarkNear(page, p.left + 1000, b - 10 * lead)) << "trace at 10 mm/mV";
      EXPECT_FALSE(IsDark(page, p.left + 1000, b - 10 * lead - 6));
      EXPECT_TRUE(DarkNear(page, p.right - 3, b - 10 * lead)) << "trace runs to the right edge";
    }
  }
}

TEST_F(ReportGeometry, HiddenLeadsGetNoRow) {
  for (int lead = 6; lead < kLeadCount; ++lead) record.m_windows[lead].clear();
  const QImage page = Render(0);
  for (int row = 0; row < 6; ++row) {
    const int b = PortraitBaseline(kA4, kA4.bottom - 650, 6, row);
    EXPECT_TRUE(DarkNear(page, 1000, b - 10 * row)) << "row " << row;
  }
}

TEST_F(ReportGeometry, NoShownLeadDrawsNothingButTemplatePagesStillDraw) {
  for (auto& window : record.m_windows) window.clear();
  EXPECT_EQ(NonWhitePixels(Render(0)), 0);
  EXPECT_EQ(NonWhitePixels(Render(7)), 0);
  EXPECT_GT(NonWhitePixels(Render(11)), 20000);
  EXPECT_GT(NonWhitePixels(Render(12)), 20000);
}

TEST_F(ReportGeometry, GreyImageGridHasWideAndThinLines) {
  const QImage page = Render(0);
  // Grid area (L, T + 250, R, B - 650): a wide line every 5 mm, thin lines between.
  const int y = 950;
  EXPECT_EQ(PixelColour(page, 1150, y), QColor(150, 150, 150));
  EXPECT_EQ(PixelColour(page, 1160, y), QColor(200, 200, 200));
  EXPECT_EQ(PixelColour(page, 1155, y), QColor(255, 255, 255));
  EXPECT_EQ(PixelColour(page, 1153, kA4.top + 250 + 50), QColor(150, 150, 150));
  // Nothing of the grid outside its area.
  EXPECT_EQ(PixelColour(page, 1150, kA4.top + 240 - 1), QColor(255, 255, 255));
}

TEST_F(ReportGeometry, ColourAndDotGridsFollowTheSettings) {
  SetPrintColorReportSetting(1);
  SetPrintGridColorForColorReportSettings(Rgb(252, 173, 191), Rgb(252, 214, 222));
  QImage page = Render(0);
  EXPECT_TRUE(PixelColour(page, 1150, 950) == QColor(252, 173, 191) ||
              PixelColour(page, 1149, 950) == QColor(252, 173, 191));
  EXPECT_EQ(PixelColour(page, 1160, 950), QColor(252, 214, 222));

  SetPrintColorReportSetting(0);
  SetPrintGridDotSetting(1);
  page = Render(0);
  // Dots at the 1 mm crossings only; never on a 5 mm line, which lies on top.
  const int gx = 1160, gy = kA4.top + 250 + 620;
  EXPECT_EQ(PixelColour(page, gx, gy), QColor(0, 0, 0));
  EXPECT_EQ(PixelColour(page, gx, gy + 5), QColor(255, 255, 255));
  EXPECT_EQ(PixelColour(page, 1150, gy + 5), QColor(150, 150, 150));

  SetPrintGridSetting(0);
  page = Render(0);
  EXPECT_EQ(PixelColour(page, 1150, 950), QColor(255, 255, 255));
}

TEST_F(ReportGeometry, GainSetsPulseHeight) {
  for (const int gain : {5, 10, 20}) {
    gainSpeed.SetGain(gain);
    const QImage page = Render(0);
    const int h = 1000 / (gain == 5 ? 20 : gain == 10 ? 10 : 5);
    const int b = PortraitBaseline(kA4, kA4.bottom - 650, 12, 2);
    EXPECT_TRUE(DarkNear(page, kA4.left + 20, b + 60 - h)) << gain;
    EXPECT_FALSE(IsDark(page, kA4.left + 20, b + 60 - h - 6)) << gain;
  }
}

TEST_F(ReportGeometry, OverrunningChestLeadHalvesAllChestLeadsOnly) {
  const int rowUv = (1900 * 100 / 10) / 12;
  record.m_leadSpan[8] = static_cast<int16_t>(rowUv * 5 / 4 + 1);
  for (const int voltageValue : {1, 0}) {
    SetPrintVoltageValueSetting(voltageValue);
    const QImage page = Render(0);
    for (int lead = 0; lead < kLeadCount; ++lead) {
      const int b = PortraitBaseline(kA4, kA4.bottom - 650, 12, lead);
      const int h = (voltageValue == 1 && lead >= 6) ? 50 : 100;
      EXPECT_TRUE(DarkNear(page, kA4.left + 20, b + 60 - h)) << voltageValue << " lead " << lead;
      EXPECT_FALSE(IsDark(page, kA4.left + 20, b + 60 - h - 6)) << voltageValue << " lead " << lead;
    }
  }
}

TEST_F(ReportGeometry, PacemakerMarkerDrawsRedTickAndTraceContinuesFromPreviousValue) {
  record.m_windows[1][1000] = 32767;
  const QImage page = Render(0);
  const int b = PortraitBaseline(kA4, kA4.bottom - 650, 12, 1);
  const int x = kA4.left + 40 + 1000 / 2;  // 25 mm/s: two samples per unit
  bool red = false;
  for (int dx = -1; dx <= 1; ++dx) {
    const QColor c = PixelColour(page, x + dx, b - 10 - 30);
    red = red || (c.red() > 200 && c.green() < 100);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(DarkNear(page, x + 5, b - 10));
}

TEST_F(ReportGeometry, RhythmLeadContinuesRowToRowUntilItsSamplesEnd) {
  const QImage page = Render(1);
  const int b0 = PortraitBaseline(kA4, kA4.bottom - 650, 6, 0);
  const int b1 = PortraitBaseline(kA4, kA4.bottom - 650, 6, 1);
  const int b2 = PortraitBaseline(kA4, kA4.bottom - 650, 6, 2);
  EXPECT_TRUE(DarkNear(page, kA4.left + 20, b0 + 40 - 100)) << "pulse on the first row";
  EXPECT_TRUE(DarkNear(page, kA4.right - 3, b0 - 10));
  // 5000 samples: 3720 on the first row (1860 units), the rest on the second from L.
  EXPECT_TRUE(DarkNear(page, kA4.left + 3, b1 - 10));
  EXPECT_FALSE(IsDark(page, kA4.left + 20, b1 + 40 - 100)) << "no pulse on a continued row";
  EXPECT_TRUE(DarkNear(page, kA4.left + 600, b1 - 10));
  EXPECT_FALSE(IsDark(page, kA4.left + 700, b1 - 10));
  EXPECT_FALSE(IsDark(page, kA4.left + 100, b2 - 10));
}

TEST_F(ReportGeometry, PortraitThreeRhythmLeadsRunAtHalfSpeedLandscapeAtDisplaySpeed) {
  QImage page = Render(3);
  const int b3 = PortraitBaseline(kA4, kA4.bottom - 650, 6, 3);
  // 5000 samples at four per unit end 1250 units after the pulse.
  EXPECT_TRUE(DarkNear(page, kA4.left + 1200, b3 - 10));
  EXPECT_FALSE(IsDark(page, kA4.left + 1400, b3 - 10));

  page = Render(8);
  const int x3 = LandscapeBaseline(kA4, kA4.left + 50, 6, 3);
  EXPECT_TRUE(DarkNear(page, x3 + 10, kA4.top + 2000));
  EXPECT_FALSE(IsDark(page, x3 + 10, kA4.top + 2600));
}

TEST_F(ReportGeometry, MatrixCellsStartAtPulsesAndHoldTheirLeads) {
  const QImage page = Render(2);
  const int width = kA4.right - kA4.left;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const int lead = r + 3 * c;
      const int b = PortraitBaseline(kA4, kA4.bottom - 650, 6, r);
      const int start = kA4.left + c * width / 4;
      EXPECT_TRUE(DarkNear(page, start + 20, b + 40 - 100)) << lead;
      EXPECT_TRUE(DarkNear(page, start + 200, b - 10 * lead)) << lead;
    }
  }
}

TEST_F(ReportGeometry, SixByTwoPutsLimbLeadsLeftAndChestLeadsRight) {
  for (const int format : {4, 9}) {
    const QImage page = Render(format);
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 2; ++c) {
        const int lead = r + 6 * c;
        if (format == 4) {
          const int b = PortraitBaseline(kA4, kA4.bottom - 650, 7, r);
          EXPECT_TRUE(DarkNear(page, kA4.left + c * 950 + 300, b - 10 * lead)) << lead;
        } else {
          const int b = LandscapeBaseline(kA4, kA4.left + 50, 7, r);
          EXPECT_TRUE(DarkNear(page, b + 10 * lead, kA4.top + c * 1400 + 300)) << lead;
        }
      }
    }
  }
}

TEST_F(ReportGeometry, LandscapeRowsRunDownThePageWithPulsesAtTheTop) {
  for (const auto& [paper, p] : {std::pair{kPaperA4, kA4}, std::pair{kPaperB5, kB5}}) {
    const QImage page = Render(5, paper);
    for (int lead = 0; lead < kLeadCount; ++lead) {
      SCOPED_TRACE(testing::Message() << "paper " << paper << " lead " << lead);
      const int b = LandscapeBaseline(p, p.left + 50, 12, lead);
      EXPECT_TRUE(DarkNear(page, b - 60 + 100, p.top + 20)) << "pulse top";
      EXPECT_TRUE(DarkNear(page, b + 10 * lead, p.top + 1000)) << "trace";
      EXPECT_FALSE(IsDark(page, b + 10 * lead + 6, p.top + 1000));
    }
  }
}

TEST_F(ReportGeometry, PortraitHeaderBoxAndFooterLines) {
  const QImage page = Render(0);
  EXPECT_TRUE(DarkNear(page, 1050, kA4.bottom - 640));
  EXPECT_TRUE(DarkNear(page, 1050, kA4.bottom - 40));
  EXPECT_TRUE(DarkNear(page, kA4.left, kA4.bottom - 300));
  EXPECT_TRUE(DarkNear(page, kA4.right, kA4.bottom - 300));
  EXPECT_TRUE(DarkNear(page, 1050, kA4.bottom - 30));
  // The title is centred at the top of the drawing rectangle.
  bool title = false;
  for (int y = kA4.top; y < kA4.top + 45 && !title; ++y)
    for (int x = 1000; x < 1100 && !title; ++x) title = IsDark(page, x, y);
  EXPECT_TRUE(title);
}

TEST_F(ReportGeometry, LandscapeSeparatorLineAndHeaderBand) {
  const QImage page = Render(5);
  EXPECT_TRUE(DarkNear(page, kA4.left + 40, 1500));
  // The header band to the right of the grid carries text.
  int dark = 0;
  for (int x = kA4.right - 250; x < kA4.right; ++x)
    for (int y = kA4.top; y < kA4.bottom; y += 2) dark += IsDark(page, x, y) ? 1 : 0;
  EXPECT_GT(dark, 500);
}

TEST_F(ReportGeometry, PortraitTemplatePageHasBeatsWithMarksAndTable) {
  record.m_analysed = 1;
  record.m_leadMarks[0] = WaveMarks{{20, 50, 80, 130, 180}};
  const QImage page = Render(11);
  const PageRect grid{kA4.left, kA4.top + 250, kA4.right, kA4.bottom - 1550};
  const int b0 = PortraitBaseline(kA4, grid.bottom, 3, 0);
  EXPECT_TRUE(DarkNear(page, kA4.left + 300, b0)) << "lead I template beat";
  // QRS onset at sample 80 of the beat, drawn at 50 mm/s: a 250 uV tick.
  EXPECT_TRUE(DarkNear(page, kA4.left + 40 + 80, b0 - 20));
  // P onset is ticked only when a P wave is present.
  EXPECT_FALSE(IsDark(page, kA4.left + 40 + 20, b0 - 20));
  // Lead V6 (row 2, column 3).
  const int b2 = PortraitBaseline(kA4, grid.bottom, 3, 2);
  EXPECT_TRUE(DarkNear(page, kA4.left + 3 * 1900 / 4 + 300, b2 - 110));

  // Table: 25 rows of 36 units below the grid; even rows filled.
  const int y0 = grid.bottom + 10;
  const int c = 1900 / 14;
  EXPECT_EQ(PixelColour(page, kA4.left + 5, y0 + 10), QColor(232, 232, 232));
  EXPECT_EQ(PixelColour(page, kA4.left + c + 3, y0 + 36 + 18), QColor(255, 255, 255));
  EXPECT_EQ(PixelColour(page, kA4.left + c + 3, y0 + 72 + 18), QColor(240, 240, 240));
  for (int r = 0; r <= 25; ++r) EXPECT_TRUE(DarkNear(page, kA4.left + c + 3, y0 + 36 * r)) << "row line " << r;
  for (int k = 0; k <= 13; ++k) EXPECT_TRUE(DarkNear(page, kA4.left + k * c, y0 + 36 * 3 + 30)) << "column " << k;
  EXPECT_TRUE(DarkNear(page, kA4.right, y0 + 36 * 3 + 30));
}

TEST_F(ReportGeometry, PortraitTemplatePageWithPWaveTicksPOnset) {
  record.m_analysed = 1;
  record.m_pPresent = 1;
  record.m_leadMarks[0] = WaveMarks{{20, 50, 80, 130, 180}};
  const QImage page = Render(11);
  const int b0 = PortraitBaseline(kA4, kA4.bottom - 1550, 3, 0);
  EXPECT_TRUE(DarkNear(page, kA4.left + 40 + 20, b0 - 20));
}

TEST_F(ReportGeometry, LandscapeTemplatePageHasTwoRowsOfSixAndTransposedTable) {
  record.m_analysed = 1;
  const QImage page = Render(12);
  const PageRect grid{kA4.left + 950, kA4.top, kA4.right - 250, kA4.bottom};
  const int sixth = (kA4.bottom - kA4.top) / 6;
  for (int r = 0; r < 2; ++r) {
    const int b = LandscapeBaseline(kA4, grid.left, 2, r);
    for (int c = 0; c < 6; ++c) {
      const int lead = 6 * r + c;
      EXPECT_TRUE(DarkNear(page, b + 10 * lead, kA4.top + c * sixth + 200)) << lead;
    }
  }
  const int x0 = grid.left - 900;
  const int band = (grid.left - 10 - x0) / 14;
  EXPECT_EQ(PixelColour(page, x0 + 13 * band + 20, kA4.top + 5), QColor(232, 232, 232));
  EXPECT_EQ(PixelColour(page, x0 + 11 * band + 5, kA4.top + 5), QColor(240, 240, 240));
  EXPECT_EQ(PixelColour(page, x0 + 12 * band + 5, kA4.top + 5), QColor(255, 255, 255));
  // The last column absorbs the remainder: a line lies on the grid's bottom.
  EXPECT_TRUE(DarkNear(page, x0 + 12 * band + 5, kA4.bottom));
}

namespace {

// The smallest rectangle holding every pixel that differs between two pages.
QRect DifferenceBox(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST_F(ReportGeometry, FilterAndScaleCaptionIsWrittenOffTheGridInEveryLayout) {
  // Where two variants of a page differ. The page carries its print time to
  // the second: the pair counts only when the first variant drawn again after
  // the second still matches, so that the clock did not turn in between.
  const auto changedBy = [](const std::function<QImage()>& first, const std::function<QImage()>& second) {
    for (;;) {
      const QImage before = first();
      const QImage other = second();
      if (first() == before) return DifferenceBox(before, other);
    }
  };
  for (const int paper : {kPaperA4, kPaperB5})
    for (const int format : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
      SCOPED_TRACE(testing::Message() << "paper " << paper << " format " << format);
      const auto page = [&] { return Render(format, paper); };
      // Where the caption is: a longer filter text changes it and nothing else.
      const QRect caption = changedBy(page, [&] {
        const ReportSource longer{&record, &gainSpeed, QStringLiteral("BL:0.32Hz MF:40Hz AC:50Hz"), true, {}};
        return RenderReportImage(longer, format, paper, false);
      });
      ASSERT_FALSE(caption.isEmpty());
      // Where the grid is, and with it every trace: what the grid setting removes.
      const QRect grid = changedBy(page, [&] {
        SetPrintGridSetting(0);
        const QImage withoutGrid = Render(format, paper);
        SetPrintGridSetting(1);
        return withoutGrid;
      });
      ASSERT_FALSE(grid.isEmpty());
      EXPECT_FALSE(caption.intersects(grid))
          << "caption " << caption.x() << "," << caption.y() << " " << caption.width() << "x" << caption.height()
          << " grid " << grid.x() << "," << grid.y() << " " << grid.width() << "x" << grid.height();
    }
}
