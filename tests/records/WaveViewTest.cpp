// The stored-record wave view: loading, the visible window, geometry and
// layouts, and its drawing checked on pixels.
#include "app/records/WaveView.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/PrintSettings.h"
#include "tests/common/LongestPatientTexts.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/records/StoredLibrary.h"
#include "tests/records/WaveViewSupport.h"

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

namespace fs = std::filesystem;

QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

bool Execute(const QString& sql, const QVariantList& values) {
  tavrin::database::CDatabase db;
  return db.Open() && db.ExecuteSQL(sql, values);
}

class WaveView : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEcgColorSettings(0, Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70), Rgb(128, 255, 255));
    SetPrintLeadSetting(1);
    SetPrint3LeadsSettings(1, 6, 10);
    SetQtcMethodSetting(0);
  }
};

TEST_F(WaveView, LoadTakesTheRowTheLeadSetAndTheFilterText) {
  const StoredEntry entry = Library()[6];
  LibraryChanged();
  LeadSetInfo before = CurrentLeadSet;
  before.shown[0] = 0;
  CurrentLeadSet = before;
  CWaveView view(0);
  view.record.m_hospital = QStringLiteral("病院");
  view.LoadRecord(Text(entry.file));
  EXPECT_EQ(view.record.m_fileId, entry.rowId);
  EXPECT_EQ(view.record.m_patientName, entry.record.m_patientName);
  EXPECT_EQ(view.record.m_hr, entry.record.m_hr);
  EXPECT_EQ(view.record.m_examTime, entry.record.m_examTime);
  EXPECT_EQ(view.record.m_hospital, QStringLiteral("病院")) << "not a column";
  EXPECT_EQ(view.sampleRate, 500);
  EXPECT_EQ(view.recordSeconds, 10);
  EXPECT_EQ(view.filterLabel, QStringLiteral("BL:0.32Hz MF:40Hz AC:50Hz"));
  EXPECT_EQ(CurrentLeadSet.shown[0], 1) << "the record's lead set is the program's from now on";

  // The row found under another spelling of the path takes this one.
  const QString upper = Text(entry.file).replace(".tavrin", ".TAVRIN");
  fs::copy_file(entry.file, upper.toStdString());
  ASSERT_TRUE(Execute("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_id = ?", {upper, entry.rowId}));
  CWaveView again(1);
  again.LoadRecord(upper);
  EXPECT_EQ(QueryValue("SELECT ecg_file_path FROM ecg_file WHERE ecg_file_id = ?", {entry.rowId}).toString(), upper);
}

TEST_F(WaveView, StoredPDurationAboveThreeHundredBecomesOneHundredInViewAndRow) {
  const std::vector<StoredEntry> entries = Library();
  LibraryChanged();
  for (const auto& [stored, shown] : {std::pair{301, 100}, std::pair{300, 300}}) {
    const StoredEntry& entry = entries[stored == 301 ? 16 : 17];
    ASSERT_TRUE(Execute("UPDATE ecg_file SET ecg_p_width = ? WHERE ecg_file_id = ?", {stored, entry.rowId}));
    CWaveView view(1);
    view.LoadRecord(Text(entry.file));
    EXPECT_EQ(view.record.m_pDuration, shown);
    EXPECT_EQ(QueryValue("SELECT ecg_p_width FROM ecg_file WHERE ecg_file_id = ?", {entry.rowId}).toInt(), shown);
  }
}

TEST_F(WaveView, FilterCodesOutsideTheMenusReadAsOff) {
  struct Case {
    uint32_t high, low, mains;
    const char* label;
  };
  const Case cases[] = {{14, 3, 1, "BL:0.16Hz MF:20Hz AC:60Hz"}, {18, 5, 0, "BL:0.67Hz MF:30Hz AC:50Hz"},
                        {13, 12, 2, "BL:OFF MF:OFF AC:OFF"},     {15, 7, 0, "BL:OFF MF:40Hz AC:50Hz"},
                        {17, 7, 0, "BL:OFF MF:40Hz AC:50Hz"},    {19, 7, 0, "BL:OFF MF:40Hz AC:50Hz"}};
  for (const Case& c : cases) EXPECT_EQ(StoredFilterLabel(c.high, c.low, c.mains), QString(c.label)) << c.high;
}

TEST_F(WaveView, MissingOrShortFileLeavesAnEmptyView) {
  CWaveView view(1);
  view.LoadRecord(Text(TempProfile::Current().Root() / "no-such.tavrin"));
  EXPECT_EQ(view.sampleRate, 0);
  EXPECT_EQ(view.recordSeconds, 0);
  const fs::path shortFile = TempProfile::Current().Root() / "short144.tavrin";
  std::ofstream(shortFile) << std::string(144, '\x70');
  view.LoadRecord(Text(shortFile));
  EXPECT_EQ(view.recordSeconds, 0);
  SampleWindow leads;
  EXPECT_FALSE(view.ReadWindow(leads, 0, 1000));
  EXPECT_EQ(leads.size(), 12U);
  view.resize(600, 400);
  view.InitLayout();
  EXPECT_EQ(view.ScrollBar()->maximum(), 0);
}

TEST_F(WaveView, WindowReadsWholeFramesOfTheSpanAndStopsAtTheEnd) {
  const fs::path file = WriteSampleRecord("window.tavrin", 10, [](int lead, int instant) {
    return static_cast<int16_t>(lead * 1000 + instant % 1000);
  });
  ASSERT_EQ(fs::file_size(file), uint64_t{1234 + 48 * 500 + 10 * 500 * 24}) << "frames from byte 25234";
  CWaveView view(1);
  view.LoadRecord(Text(file));
  SampleWindow leads;
  ASSERT_TRUE(view.ReadWindow(leads, 0, 6000));
  for (int lead = 0; lead < 12; ++lead) {
    ASSERT_EQ(leads[lead].size(), 3000U);
    EXPECT_EQ(leads[lead][0], lead * 1000);
    EXPECT_EQ(leads[lead][2999], lead * 1000 + 999);
  }
  ASSERT_TRUE(view.ReadWindow(leads, 8000, 6000));
  EXPECT_EQ(leads[3].size(), 1000U) << "cut at the recorded end";
  EXPECT_EQ(leads[3][0], 3000 + 4000 % 1000);
  EXPECT_FALSE(view.ReadWindow(leads, 10000, 1000)) << "nothing after the end";
}

TEST_F(WaveView, GridHoldsWholeBlocksCentredAcross) {
  const fs::path file = WriteSampleRecord("grid.tavrin", 2, [](int, int) { return int16_t{0}; });
  for (const auto& [width, left, right] : {std::tuple{1000, 12, 988}, std::tuple{1001, 0, 1001}}) {
    auto view = ShownView(file, QSize(width, 700));
    EXPECT_EQ(view->gridRect.left(), left) << width;
    EXPECT_EQ(view->gridRect.left() + view->gridRect.width(), right) << width;
    EXPECT_EQ(view->gridRect.width() % 25, 1);
    EXPECT_EQ(view->gridRect.height() % 25, 1);
    const int h = view->lineHeight;
    EXPECT_EQ(view->gridRect.top(), 4 * h + 15 + ((700 - 4 - 4 * h - 40) % 25) / 2);
    // Wide lines on the first and the last column and row of the grid.
    const QImage& image = view->windowImage;
    const QRgb wide = qRgb(0, 100, 100);
    EXPECT_EQ(image.pixel(left, view->gridRect.top() + 3), wide);
    EXPECT_EQ(image.pixel(right - 1, view->gridRect.top() + 3), wide);
    EXPECT_EQ(image.pixel(left + 3, view->gridRect.top() + view->gridRect.height() - 1), wide);
    EXPECT_EQ(image.pixel(left + 5, view->gridRect.top() + 3), qRgb(0, 70, 70)) << "a thin line";
    EXPECT_EQ(image.pixel(left + 7, view->gridRect.top() + 3), qRgb(0, 60, 60)) << "background";
  }
}

TEST_F(WaveView, FiveLayoutsAndTheRhythmStripsOfThePrintSettings) {
  const fs::path file = WriteSampleRecord("layouts.tavrin", 2, [](int, int) { return int16_t{0}; });
  auto view = ShownView(file);
  struct Case {
    int mode;
    size_t boxes, strips;
  };
  for (const Case& c : {Case{0, 12, 0}, Case{1, 12, 0}, Case{2, 13, 1}, Case{3, 13, 1}, Case{4, 15, 3}, Case{9, 12, 0}}) {
    view->SetDisplayMode(c.mode);
    view->Redraw();
    EXPECT_EQ(view->boxes.size(), c.boxes) << c.mode;
    EXPECT_EQ(std::count_if(view->boxes.begin(), view->boxes.end(), [](const LeadBox& b) { return b.inMatrix == 0; }),
              static_cast<long>(c.strips))
        << c.mode;
  }
  // 3x4+3 with only two of the three strip leads shown: each a quarter of the grid.
  LeadSetInfo two{};
  SetLeadSet(two, 0, true);
  two.shown[6] = 0;
  const fs::path partial = WriteSampleRecord("two-strips.tavrin", 2, [](int, int) { return int16_t{0}; }, &two);
  auto strips = ShownView(partial, QSize(1000, 700), 4);
  std::vector<LeadBox> rhythm;
  for (const LeadBox& box : strips->boxes)
    if (box.inMatrix == 0) rhythm.push_back(box);
  ASSERT_EQ(rhythm.size(), 2U);
  const int H = strips->gridRect.height();
  EXPECT_EQ(rhythm[0].lead, 1);
  EXPECT_EQ(rhythm[1].lead, 10);
  EXPECT_EQ(rhythm[0].top, strips->gridRect.top() + (3 * H) / 6);
  EXPECT_EQ(rhythm[0].bottom - rhythm[0].top, ((3 * H) / 6) / 2);
  EXPECT_EQ(rhythm[1].top, rhythm[0].bottom);

  // All leads hidden: grid and panel only.
  LeadSetInfo none{};
  SetLeadSet(none, 0, false);
  for (auto& shown : none.shown) shown = 0;
  const fs::path hidden = WriteSampleRecord("hidden.tavrin", 2, [](int, int) { return int16_t{1000}; }, &none);
  auto empty = ShownView(hidden);
  EXPECT_TRUE(empty->boxes.empty());
}

TEST_F(WaveView, SampleValuesLieAtGainTimesMicrovoltsAboveTheCentre) {
  // Lead I at +1000 µV, lead II at -1000 µV, every other lead at 0.
  const fs::path file = WriteSampleRecord("levels.tavrin", 10, [](int lead, int) {
    return static_cast<int16_t>(lead == 0 ? 1000 : lead == 1 ? -1000 : 0);
  });
  auto view = ShownView(file, QSize(1000, 1400), 0);
  const QImage& image = view->windowImage;
  const QRgb wave = qRgb(0, 255, 0);
  for (const auto& [lead, offset] : {std::pair{0, -50}, std::pair{1, 50}, std::pair{2, 0}}) {
    const LeadBox& box = view->boxes[lead];
    const int centre = (box.top + box.bottom) / 2;
    const int x = box.left + 300;
    EXPECT_EQ(image.pixel(x, centre + offset), wave) << "lead " << lead;
    EXPECT_EQ(image.pixel(x + 1, centre + offset), wave) << "a flat stretch is two pixels of the wave colour";
    EXPECT_NE(image.pixel(x, centre + offset - 1), wave);
    EXPECT_NE(image.pixel(x, centre + offset + 1), wave);
  }
  // Gain 20: twice as far.
  view->gainSpeed.SetGain(20);
  view->Redraw();
  const LeadBox box = view->boxes[1];
  EXPECT_EQ(view->windowImage.pixel(box.left + 300, (box.top + box.bottom) / 2 + 100), wave);
}

TEST_F(WaveView, PacemakerMarkDrawsARedBarAndTheTraceGoesOnAtItsLevel) {
  // Lead III flat at 0 with one marker sample at instant 1000 (column 250 at 25 mm/s).
  const fs::path file = WriteSampleRecord("marker.tavrin", 10, [](int lead, int instant) {
    return static_cast<int16_t>(lead == 2 && instant == 1000 ? 32767 : 0);
  });
  auto view = ShownView(file, QSize(1000, 1400), 0);
  const QImage& image = view->windowImage;
  const LeadBox& box = view->boxes[2];
  const int centre = (box.top + box.bottom) / 2;
  const int x = box.left + 250;  // the marker's column; the bar stands at the column before
  int top = -1, bottom = -1;
  for (int y = box.top; y < box.bottom; ++y)
    if (IsRed(image.pixel(x - 1, y))) {
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_EQ(top, centre - 18);
  EXPECT_EQ(bottom, centre + 17);
  EXPECT_TRUE(IsRed(image.pixel(x, centre - 5))) << "two pixels wide";
  EXPECT_FALSE(IsRed(image.pixel(x + 1, centre - 5)));
  EXPECT_EQ(image.pixel(x + 20, centre), qRgb(0, 255, 0)) << "the trace goes on at its level";
}

TEST_F(WaveView, BoxEndsWhereItsSamplesEnd) {
  // A 2 s record at 25 mm/s: 250 columns of samples.
  const fs::path file = WriteSampleRecord("short.tavrin", 2, [](int lead, int) {
    return static_cast<int16_t>(lead == 0 ? 1000 : 0);
  });
  auto view = ShownView(file, QSize(1000, 1400), 0);
  const LeadBox box = view->boxes[0];
  const int y = (box.top + box.bottom) / 2 - 50;
  EXPECT_EQ(view->windowImage.pixel(box.left + 240, y), qRgb(0, 255, 0));
  for (int x = box.left + 252; x < box.right; ++x) ASSERT_NE(view->windowImage.pixel(x, y), qRgb(0, 255, 0)) << x;
  // Shorter than a screen, it does not scroll: the end keeps its trace.
  view->OnHScroll(QAbstractSlider::SliderToMaximum, 0);
  EXPECT_EQ(view->ScrollBar()->value(), 0);
  EXPECT_EQ(view->windowImage.pixel(box.left + 240, y), qRgb(0, 255, 0));
}

TEST_F(WaveView, RateWithEmptyColumnsDrawsWhatItHasAndReadsNothingBeyond) {
  // 100 samples a second at 25 mm/s: 0.8 samples per column, so some columns hold none.
  const fs::path file = WriteSampleRecord(
      "slow.tavrin", 4, [](int lead, int) { return static_cast<int16_t>(lead == 0 ? 1000 : 0); }, nullptr,
      {16, 7, 0}, 100);
  auto view = ShownView(file, QSize(1000, 1400), 0);
  ASSERT_EQ(view->sampleRate, 100);
  const LeadBox box = view->boxes[0];
  const int y = (box.top + box.bottom) / 2 - 50;
  int green = 0;
  for (int x = box.left; x < box.left + 400; ++x) green += view->windowImage.pixel(x, y) == qRgb(0, 255, 0);
  EXPECT_GT(green, 390) << "the strips cover the empty columns";
  // 4 s of samples fill 4 x 125 = 500 columns, and nothing follows them.
  for (int x = box.left + 502; x < box.right; ++x) ASSERT_NE(view->windowImage.pixel(x, y), qRgb(0, 255, 0)) << x;
}

TEST_F(WaveView, PlainLineSchemeDrawsOnePixelLines) {
  SetEcgColorSettings(3, Rgb(255, 255, 255), Rgb(0, 0, 200), Rgb(200, 0, 0), Rgb(250, 200, 200), Rgb(0, 0, 0));
  const fs::path file = WriteSampleRecord("plain.tavrin", 10, [](int lead, int instant) {
    return static_cast<int16_t>(lead == 0 ? (instant < 1000 ? 0 : 1000) : 0);
  });
  auto view = ShownView(file, QSize(1000, 1400), 0);
  const LeadBox& box = view->boxes[0];
  const int centre = (box.top + box.bottom) / 2;
  const QRgb wave = qRgb(0, 0, 200);
  EXPECT_EQ(view->windowImage.pixel(box.left + 100, centre), wave);
  EXPECT_NE(view->windowImage.pixel(box.left + 100, centre - 1), wave);
  EXPECT_NE(view->windowImage.pixel(box.left + 100, centre + 1), wave);
  // The step up at column 250 is one vertical line of one pixel's width.
  int columns = 0;
  for (int x = box.left + 245; x < box.left + 256; ++x) columns += view->windowImage.pixel(x, centre - 25) == wave;
  EXPECT_EQ(columns, 1);
}

TEST_F(WaveView, HeaderTextsOnlyWithTraces) {
  const fs::path file = WriteSampleRecord("texts.tavrin", 10, [](int, int) { return int16_t{0}; });
  auto view = ShownView(file, QSize(1000, 700), 0);
  const QRect stampArea(view->gridRect.right() - 300, view->gridRect.bottom() - 40, 300, 35);
  auto textPixels = [&](const QImage& image) {
    int count = 0;
    for (int y = stampArea.top(); y <= stampArea.bottom(); ++y)
      for (int x = stampArea.left(); x <= stampArea.right(); ++x) count += qRed(image.pixel(x, y)) > 100;
    return count;
  };
  EXPECT_GT(textPixels(view->windowImage), 50) << "the examination time";
  CWaveView none(1);
  none.resize(1000, 700);
  none.InitLayout();
  EXPECT_EQ(textPixels(none.windowImage), 0) << "no record, no time";
}

TEST_F(WaveView, PanelValues) {
  CWaveView view(1);
  view.resize(1000, 700);
  view.InitLayout();
  auto right = [&view](const QString& tail) {
    for (const CWaveView::PanelText& text : view.PanelTexts())
      if (text.rightAligned && text.text.endsWith(tail)) return text.text;
    return QString();
  };
  auto rightAt = [&view](int line, int x) {
    const int h = view.lineHeight;
    const int y = line == 0 ? 4 : line * h + 4 + 2 * line;
    for (const CWaveView::PanelText& text : view.PanelTexts())
      if (text.rightAligned && text.at == QPoint(x, y)) return text.text;
    return QString("<none>");
  };
  const int u = view.gridRect.width() / 30, left = view.gridRect.left();
  const int column3Value = left + 14 * u + 32 * 5;
  const int column2Value = left + 8 * u + 21 * 5;

  view.record.m_analysed = 1;  // the values of an analysed record
  view.record.m_hr = 0;
  EXPECT_EQ(rightAt(3, column3Value), "0 ms") << "R-R without a rate";
  view.record.m_hr = 75;
  EXPECT_EQ(rightAt(3, column3Value), "800 ms");
  EXPECT_EQ(rightAt(0, column2Value), "75 bpm ");

  // No P wave: the P rows keep their labels and show only a blank and the unit.
  view.record.m_pPresent = 0;
  view.record.m_pAxis = 40;
  view.record.m_pDuration = 100;
  EXPECT_EQ(rightAt(1, column2Value), " deg.");
  EXPECT_EQ(rightAt(0, column3Value), " ms");
  EXPECT_EQ(rightAt(1, column3Value), " ms");
  view.record.m_pPresent = 1;
  EXPECT_EQ(rightAt(1, column2Value), "40 deg.");

  // QTc as the setting chooses.
  view.record.m_qt = 400;
  view.record.m_qtc = 420;
  view.record.m_hr = 60;
  SetQtcMethodSetting(1);
  EXPECT_EQ(right("/400 ms"), "400/400 ms");
  view.record.m_hr = 0;
  EXPECT_EQ(right("/420 ms"), "400/420 ms") << "no rate: the stored QTc";
  SetQtcMethodSetting(0);

  // Cornell product, single precision.
  view.record.m_rv5sv1Valid = 1;
  view.record.m_rAvl = 1.5F;
  view.record.m_sV3 = -1.0F;
  view.record.m_qrs = 100;
  view.record.m_gender = LoadString(61464);
  EXPECT_EQ(CornellProductText(view.record), "2,500");
  view.record.m_gender = QStringLiteral("女性");
  EXPECT_EQ(CornellProductText(view.record), "3,099");
  EXPECT_EQ(right("mm*ms"), "3,099 mm*ms");
  view.record.m_rAvl = view.record.m_sV3 = 0.0F;
  EXPECT_EQ(CornellProductText(view.record), "");
  view.record.m_rv5sv1Valid = 0;
  EXPECT_EQ(right("mm*ms"), "") << "no row without a valid RV5+SV1";

  // The birth date only with an age.
  view.record.m_birthday = QDateTime(QDate(1960, 2, 3), QTime(0, 0));
  view.record.m_age = QStringLiteral("64");
  bool withDate = false, labelOnly = true;
  for (const auto& text : view.PanelTexts()) withDate |= text.text == QStringLiteral("1960/02/03 (64才)");
  EXPECT_TRUE(withDate);
  view.record.m_age.clear();
  for (const auto& text : view.PanelTexts()) labelOnly &= !text.text.startsWith("1960");
  EXPECT_TRUE(labelOnly);
}

// A record stored without analysis (stopped before its first analysis) shows
// its panel's labels and units with blank values, as the window's panel and
// the printed page do; the same record analysed shows its numbers.
TEST_F(WaveView, UnanalysedStoredRecordShowsBlankValues) {
  SetQtcMethodSetting(0);
  CECGInfo record;
  record.Reset();
  record.m_patientName = QStringLiteral("未解析 太郎");
  record.m_examTime = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 0));
  record.m_analysed = 0;
  StoredEntry unanalysed;
  ASSERT_TRUE(SaveThroughProgram(record, RecordingFrames(1), unanalysed));
  record.Reset();
  record.m_patientName = QStringLiteral("解析済 花子");
  record.m_examTime = QDateTime(QDate(2024, 6, 1), QTime(9, 40, 0));
  record.m_analysed = 1;
  record.m_pPresent = 1;
  record.m_hr = 72;
  record.m_pr = 160;
  record.m_qrs = 94;
  record.m_qt = 380;
  record.m_qtc = 416;
  record.m_rv5sv1Valid = 1;
  record.m_rv5sv1 = 2.5F;
  StoredEntry analysed;
  ASSERT_TRUE(SaveThroughProgram(record, RecordingFrames(2), analysed));
  LibraryChanged();

  auto values = [](const StoredEntry& entry) {
    auto view = ShownView(entry.file, QSize(1000, 700), 2);
    QStringList texts;
    for (const CWaveView::PanelText& text : view->PanelTexts())
      if (text.rightAligned && !text.text.endsWith(QStringLiteral(": "))) texts << text.text;
    return texts;
  };
  const QStringList blank = values(unanalysed);
  ASSERT_EQ(blank.size(), 9) << "rate, three axes, four intervals, QT/QTc";
  for (const QString& text : blank) {
    EXPECT_TRUE(text.startsWith(QLatin1Char(' '))) << "a blank value and the unit: " << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << text.toStdString();
  }
  EXPECT_TRUE(blank.contains(QStringLiteral(" bpm ")));

  const QStringList shown = values(analysed);
  EXPECT_TRUE(shown.contains(QStringLiteral("72 bpm ")));
  EXPECT_TRUE(shown.contains(QStringLiteral("380/416 ms")));
  EXPECT_TRUE(shown.contains(QStringLiteral("833 ms"))) << "R-R";
  EXPECT_TRUE(shown.contains(QStringLiteral("2.500 mV")));
}

// A panel of long texts (a 30-character name, three-digit values) in the
// view widths of the comparison on 1280- and 1024-pixel screens and a wide
// one: no text runs into another on its line, and all stay over the grid.
TEST_F(WaveView, PanelTextsKeepApartWithALongNameAndThreeDigitValues) {
  SetQtcMethodSetting(0);
  for (const int width : {1000, 630, 510}) {
    SCOPED_TRACE(testing::Message() << "view width " << width);
    CWaveView view(1);
    view.resize(width, 700);
    view.InitLayout();
    CECGInfo& r = view.record;
    SetLongestPatientTexts(r);
    ASSERT_EQ(r.m_patientName.size(), 30);
    const QFontMetrics metrics(view.valueFont);
    const int gridLeft = view.gridRect.left(), gridEnd = view.gridRect.left() + view.gridRect.width();
    std::map<int, std::vector<std::pair<int, int>>> lines;  // top -> [left, end) of each text
    bool nameShown = false;
    for (const CWaveView::PanelText& text : view.PanelTexts()) {
      const int advance = metrics.horizontalAdvance(text.text);
      const int left = text.rightAligned ? text.at.x() - advance : text.at.x();
      lines[text.at.y()].push_back({left, left + advance});
      EXPECT_GE(left, gridLeft) << text.text.toStdString();
      EXPECT_LE(left + advance, gridEnd) << text.text.toStdString();
      // The name, or its beginning and an ellipsis.
      const QString shown = text.text.endsWith(QChar(0x2026)) ? text.text.chopped(1) : text.text;
      nameShown |= text.at.y() == 4 && !shown.isEmpty() && r.m_patientName.startsWith(shown);
    }
    EXPECT_TRUE(nameShown) << "the name's beginning is shown";
    // The name gives way, and the birth date where it must; the age stays whole.
    const auto texts = view.PanelTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const CWaveView::PanelText& text) {
      if (!text.text.endsWith(QStringLiteral(" (104才)"))) return false;
      const QString date = text.text.chopped(7);
      return QStringLiteral("1920/02/03").startsWith(date.endsWith(QChar(0x2026)) ? date.chopped(1) : date);
    })) << "the age is cut";
    for (auto& [top, spans] : lines) {
      std::sort(spans.begin(), spans.end());
      for (size_t k = 1; k < spans.size(); ++k)
        EXPECT_GE(spans[k].first, spans[k - 1].second + 2)
            << "line at " << top << ": a text from " << spans[k].first << " runs into one ending at "
            << spans[k - 1].second;
    }
  }
}

// The filter, speed and gain labels stay clear of every lead name in every
// layout, at the view widths of the comparison on 1280- and 1024-pixel screens.
TEST_F(WaveView, FilterAndScaleLabelsKeepClearOfTheLeadNames) {
  const fs::path file = WriteSampleRecord("labels.tavrin", 10, [](int, int) { return int16_t{0}; });
  for (const int width : {630, 510})
    for (int layout = 0; layout <= 4; ++layout) {
      SCOPED_TRACE(testing::Message() << "width " << width << " layout " << layout);
      auto view = ShownView(file, QSize(width, 700), layout);
      const QImage shortLabel = view->windowImage.copy();
      view->filterLabel = QStringLiteral("BL:0.32Hz MF:150Hz AC:OFF ");
      view->Redraw();
      QRect label;
      for (int y = 0; y < shortLabel.height(); ++y)
        for (int x = 0; x < shortLabel.width(); ++x)
          if (shortLabel.pixel(x, y) != view->windowImage.pixel(x, y)) label |= QRect(x, y, 1, 1);
      ASSERT_FALSE(label.isEmpty());
      const QFontMetrics names(ScreenFont(QStringLiteral("Times New Roman"), 16));
      for (const LeadBox& box : view->boxes) {
        const QRect name(box.left, box.top + view->gridStep, names.horizontalAdvance(QStringLiteral("aVR")),
                         names.height());
        EXPECT_FALSE(label.intersects(name)) << "the name of the box at " << box.left << "," << box.top;
      }
    }
}

}  // namespace
