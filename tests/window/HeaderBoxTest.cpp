// The header strip's heart-rate and record-time boxes.
#include "app/window/TavrinDlg.h"

#include "app/review/ScreenStyle.h"
#include "app/settings/DeviceSettings.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class HeaderBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    ASSERT_TRUE(window.OnInitDialog());
  }
  QImage Strip() {
    QImage image(1000, window.m_statusRect.height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    window.DrawHeartRateBox(painter, 0, 0);
    window.DrawRecordTimeBox(painter, 0, 0);
    return image;
  }
  CTavrinDlg window;
};

struct Extent {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Extent ExtentOf(const QImage& image, const QRect& area, QRgb colour) {
  Extent extent;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) {
        extent.left = std::min(extent.left, x);
        extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y);
        extent.bottom = std::max(extent.bottom, y);
      }
  return extent;
}

TEST_F(HeaderBoxes, RateAboveZeroShowsDigitsEndingAtSeventyElseDashes) {
  const QRect digits(680, 0, 70, 65);  // the rate's characters end at x = 70 of the box
  CurrentHeartRate.store(123);
  const Extent rate = ExtentOf(Strip(), digits, qRgb(0, 255, 0));
  ASSERT_GE(rate.right, 0);
  EXPECT_LT(rate.right, 680 + 70);
  EXPECT_GE(rate.right, 680 + 60);
  EXPECT_LT(rate.left, 680 + 30) << "three characters, 20 pixels apart";
  EXPECT_GT(rate.bottom - rate.top, 25) << "digits are tall";
  CurrentHeartRate.store(0);
  const Extent dashes = ExtentOf(Strip(), digits, qRgb(0, 255, 0));
  ASSERT_GE(dashes.right, 0);
  EXPECT_LT(dashes.bottom - dashes.top, 12) << "dashes are flat";
  CurrentHeartRate.store(-1);
  const Extent none = ExtentOf(Strip(), digits, qRgb(0, 255, 0));
  EXPECT_EQ(none.bottom - none.top, dashes.bottom - dashes.top);
}

// The runs of columns that hold any ink of the rate, left to right.
int InkRuns(const QImage& image, const QRect& area, QRgb background) {
  int runs = 0;
  bool inRun = false;
  for (int x = area.left(); x <= area.right(); ++x) {
    bool ink = false;
    for (int y = area.top(); y <= area.bottom() && !ink; ++y) ink = image.pixel(x, y) != background;
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

TEST_F(HeaderBoxes, EveryPairOfRateDigitsKeepsAVisibleGap) {
  const QRect digits(680, 0, 70, window.m_statusRect.height());
  const QRgb background = ToQColor(window.m_backColor).rgb();
  // 10 to 109 put every digit beside every other digit, both ways round.
  for (int rate = 10; rate <= 109; ++rate) {
    CurrentHeartRate.store(rate);
    const int characters = rate >= 100 ? 3 : 2;
    EXPECT_EQ(InkRuns(Strip(), digits, background), characters) << "digits touch in " << rate;
  }
}

TEST_F(HeaderBoxes, RecordTimeShowsFourDigitsBelowNineThousandNineHundredNinetyNine) {
  const QRect digits(820 + 80, 0, 52, 65);
  const QRgb glyph = qRgb(128, 255, 255);
  window.reviewSeconds = 42;
  const Extent shown = ExtentOf(Strip(), digits, glyph);
  EXPECT_GE(shown.left, 820 + 80);
  EXPECT_LE(shown.right, 820 + 131);
  EXPECT_GT(shown.right - shown.left, 30) << "four glyphs";
  window.reviewSeconds = 9999;
  EXPECT_EQ(ExtentOf(Strip(), digits, glyph).right, -1) << "the caption without digits";
}

}  // namespace

namespace {

// The columns where two pictures differ, as [first, last]; {-1, -1} when none.
std::pair<int, int> ChangedColumns(const QImage& a, const QImage& b) {
  int first = -1, last = -1;
  for (int x = 0; x < a.width(); ++x)
    for (int y = 0; y < a.height(); ++y)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

class PatientBox : public HeaderBoxes {
 protected:
  QImage Box() {
    QImage image(700, window.m_statusRect.height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    window.DrawPatientInfoBox(painter, 0, 0);
    return image;
  }
};

// A 30-character name, ID and gender text stay in their own column, left of
// the age and gender labels at x 180, and a three-digit age left of the speed
// and gain labels at x 300: a text too long for its place ends in an ellipsis.
TEST_F(PatientBox, LongTextsStayInTheirOwnColumns) {
  const QString longName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う");
  ASSERT_EQ(longName.size(), 30);
  struct Field {
    const char* name;
    QString CECGInfo::*member;
    QString longText;
    int columnEnd;
  };
  const Field fields[] = {
      {"name", &CECGInfo::m_patientName, longName, 180},
      {"ID", &CECGInfo::m_patientId, QStringLiteral("ID-1234567890123456789012345678"), 180},
      {"age", &CECGInfo::m_age, QStringLiteral("103才以上の高齢の患者"), 300},
      {"gender", &CECGInfo::m_gender, QStringLiteral("男性女性男性女性男性女性"), 300},
  };
  for (const Field& field : fields) {
    window.record.*field.member = QString();
    const QImage without = Box();
    window.record.*field.member = field.longText;
    const QImage with = Box();
    window.record.*field.member = QString();
    const auto [first, last] = ChangedColumns(without, with);
    ASSERT_GE(first, 0) << field.name << " is written";
    EXPECT_LT(last, field.columnEnd - 2) << field.name << " runs into the next column";
  }
}

}  // namespace
