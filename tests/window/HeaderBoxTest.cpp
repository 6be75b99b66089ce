// The header strip's heart-rate and record-time boxes.
#include "app/window/TavrinDlg.h"

#include "app/review/ScreenStyle.h"
#include "app/settings/DeviceSettings.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

namespace {

// A screen size the window is maximised on (the window's own size, below the
// window manager's title bar).
struct ScreenSize {
  const char* name;
  int width, height;
};
void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.name; }

// The window at a screen size, reviewing a record with the panel beside the
// waves (the narrowest header), its patient's texts as long as they come.
class HeaderAtScreenSize : public HeaderBoxes, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    HeaderBoxes::SetUp();
    window.resize(GetParam().width, GetParam().height);
    QResizeEvent resized(window.size(), QSize());
    QCoreApplication::sendEvent(&window, &resized);
    window.panelHidden = 0;
    window.record.m_patientName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末食う");
    window.record.m_patientId = QStringLiteral("ID-1234567890123456789012345678");
    window.record.m_age = QStringLiteral("103");
    window.record.m_gender = QStringLiteral("女性");
    window.reviewSeconds = 1234;
    CurrentHeartRate.store(178);
    window.Redraw();
  }
  void TearDown() override { CurrentHeartRate.store(0); }

  // One box drawn alone on the client picture: the pixels it inks (neither
  // its background nor the empty picture's colour), in client coordinates.
  using BoxPainter = void (CTavrinDlg::*)(QPainter&, int, int);
  std::vector<QPoint> InkOf(BoxPainter draw, QImage* alone = nullptr) {
    const QRgb empty = qRgb(1, 2, 3), background = ToQColor(window.m_backColor).rgb();
    QImage image(window.m_clientRect.size(), QImage::Format_RGB32);
    image.fill(empty);
    QPainter painter(&image);
    painter.translate(-window.m_clientRect.topLeft());
    (window.*draw)(painter, window.m_statusRect.left(), window.m_statusRect.top());
    painter.end();
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != empty && image.pixel(x, y) != background)
          ink.push_back(QPoint(x, y) + window.m_clientRect.topLeft());
    if (alone) *alone = image;
    return ink;
  }
  QRgb Shown(QPoint client) const { return window.windowImage.pixel(client - window.m_clientRect.topLeft()); }
};

// Every field of the header is drawn inside the strip and shows on the window
// exactly as drawn: no box, panel or other field covers any of its pixels.
// The record time keeps its caption, four digits and unit; the heart rate its
// digits and unit; the patient's name is shortened before the age column.
TEST_P(HeaderAtScreenSize, EveryFieldStaysWholeAndVisible) {
  const QRect strip = window.m_statusRect;
  const struct {
    const char* name;
    BoxPainter draw;
  } boxes[] = {{"patient and filters", &CTavrinDlg::DrawPatientInfoBox},
               {"heart rate", &CTavrinDlg::DrawHeartRateBox},
               {"record time", &CTavrinDlg::DrawRecordTimeBox}};
  for (const auto& box : boxes) {
    QImage alone;
    const std::vector<QPoint> ink = InkOf(box.draw, &alone);
    ASSERT_FALSE(ink.empty()) << box.name;
    int outside = 0, covered = 0;
    for (const QPoint& point : ink) {
      outside += !strip.contains(point);
      covered += Shown(point) != alone.pixel(point - window.m_clientRect.topLeft());
    }
    EXPECT_EQ(outside, 0) << box.name << " drawn outside the strip " << strip.width() << " px wide";
    EXPECT_EQ(covered, 0) << box.name << " covered on the window";
  }

  // The record time: caption left of the digits, unit right of them, all
  // before the strip's end.
  const std::vector<QPoint> time = InkOf(&CTavrinDlg::DrawRecordTimeBox);
  int firstDigit = 1 << 30, lastDigit = -1, captionLeft = 1 << 30, unitRight = -1;
  for (const QPoint& point : time)
    if (Shown(point) == qRgb(128, 255, 255)) {
      firstDigit = std::min(firstDigit, point.x());
      lastDigit = std::max(lastDigit, point.x());
    }
  ASSERT_GE(lastDigit, 0) << "the digits are shown";
  EXPECT_GT(lastDigit - firstDigit, 30) << "four digits";
  for (const QPoint& point : time) {
    if (point.x() < firstDigit) captionLeft = std::min(captionLeft, point.x());
    if (point.x() > lastDigit) unitRight = std::max(unitRight, point.x());
  }
  EXPECT_LT(captionLeft, firstDigit - 40) << "記録時間 before the digits";
  EXPECT_GT(unitRight, lastDigit + 4) << "the unit after the digits";
  EXPECT_LT(unitRight, strip.left() + strip.width() - 1);

  // The heart rate's three digits and its unit.
  const std::vector<QPoint> rate = InkOf(&CTavrinDlg::DrawHeartRateBox);
  int green = 0;
  for (const QPoint& point : rate) green += Shown(point) == qRgb(0, 255, 0);
  EXPECT_GT(green, 300);

  // The shortened name ends before the age column, with room between.
  const QString name = window.record.m_patientName;
  window.record.m_patientName.clear();
  const std::vector<QPoint> without = InkOf(&CTavrinDlg::DrawPatientInfoBox);
  window.record.m_patientName = name;
  const std::vector<QPoint> with = InkOf(&CTavrinDlg::DrawPatientInfoBox);
  int nameRight = -1;
  for (const QPoint& point : with)
    if (std::find(without.begin(), without.end(), point) == without.end()) nameRight = std::max(nameRight, point.x());
  ASSERT_GE(nameRight, 0) << "the name is written";
  int ageCaptionLeft = 1 << 30;
  for (const QPoint& point : without)
    if (point.x() > strip.left() + 90 && point.y() > strip.top() + strip.height() / 2)
      ageCaptionLeft = std::min(ageCaptionLeft, point.x());
  EXPECT_LT(nameRight, ageCaptionLeft - 2) << "the name runs into the gender caption";
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, HeaderAtScreenSize,
                         ::testing::Values(ScreenSize{"Xga1024x768", 1024, 740},
                                           ScreenSize{"Sxga1280x1024", 1280, 996}),
                         [](const testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

}  // namespace
