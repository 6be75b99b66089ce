// The pages' load and OK mapping against the settings store, without widgets.
#include "app/settings/Settings.h"
#include "app/settingsdlg/PageValues.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using PageValues = SettingsTest;

// A stored value and the choice index a page shows for it.
struct ChoiceCase {
  const char* name;
  int stored;
  int shown;
};

int32_t ShownIndex(const char* name) {
  RecordingValues recording;
  recording.Load();
  RhythmLeadValues rhythm;
  rhythm.Load();
  PrintValues print;
  print.Load();
  const std::string key = name;
  if (key == "Device Type") return recording.deviceType;
  if (key == "Record Mode") return recording.recordMode;
  if (key == "Auto Save") return recording.autoSave;
  if (key == "Auto Print") return recording.autoPrint;
  if (key == "Auto Export") return recording.autoExport;
  if (key == "Print Lead") return rhythm.leads[0];
  if (key == "Print 3 Leads for 3") return rhythm.leads[3];
  if (key == "Print Format") return print.format;
  return -2;
}

TEST_F(PageValues, StoredValuesShowTheirChoiceOrNothing) {
  const ChoiceCase cases[] = {
      {"Device Type", 1, 1},        {"Device Type", 2, -1},       {"Record Mode", 1, 1},
      {"Record Mode", 5, -1},       {"Auto Save", 0, 0},          {"Auto Print", 3, -1},
      {"Auto Export", 2, 2},        {"Auto Export", 3, -1},       {"Print Lead", 11, 11},
      {"Print Lead", 12, -1},       {"Print 3 Leads for 3", 0, 0}, {"Print Format", 9, 9},
      {"Print Format", 10, -1},
  };
  for (const ChoiceCase& c : cases) {
    ClearProfile();
    SetRaw(c.name, c.stored);
    EXPECT_EQ(ShownIndex(c.name), c.shown) << c.name << " stored as " << c.stored;
  }
}

TEST_F(PageValues, NothingChosenIsWrittenAsMinusOneAndReadBackAsTheDefault) {
  SetRaw("Device Type", 2);
  SetRaw("Print Format", 10);
  RecordingValues recording;
  recording.Load();
  recording.Write();
  PrintValues print;
  print.Load();
  print.Write();
  EXPECT_EQ(RawValue("Device Type").toInt(), -1);
  EXPECT_EQ(RawValue("Print Format").toInt(), -1);
  int32_t device = 7, format = 7;
  GetDeviceTypeSetting(device);
  GetPrintFormatSetting(format);
  EXPECT_EQ(device, 0);
  EXPECT_EQ(format, 9);
  EXPECT_EQ(RawValue("Device Type").toInt(), 0) << "the default is stored by the read";
}

TEST_F(PageValues, RecordingWritesEveryValueItShows) {
  RecordingValues values;
  values.deviceType = 1;
  values.instrumentNo = QStringLiteral("A-17");
  values.comPort = 255;
  values.recordMode = 1;
  values.autoSave = 1;
  values.autoPrint = 0;
  values.autoExport = 1;
  values.Write();
  RecordingValues read;
  read.Load();
  EXPECT_EQ(read.deviceType, 1);
  EXPECT_TRUE(read.ComFieldEnabled());
  EXPECT_EQ(read.instrumentNo, QStringLiteral("A-17"));
  EXPECT_EQ(read.comPort, 255);
  EXPECT_EQ(read.recordMode, 1);
  EXPECT_EQ(read.autoSave, 1);
  EXPECT_EQ(read.autoPrint, 0);
  EXPECT_EQ(read.autoExport, 1);
}

TEST_F(PageValues, ButtonPagesWriteBackWhatTheyHold) {
  SetRaw("Display Mode", 7);
  SetRaw("Display Gain", 15);
  SetRaw("Android Del", 5);
  DisplayValues display;
  display.Load();
  EXPECT_EQ(display.ModeButton(), -1);
  EXPECT_EQ(display.GainButton(), -1);
  EXPECT_EQ(display.SpeedButton(), 1) << "the default 25 mm/s";
  display.Write();
  EXPECT_EQ(RawValue("Display Mode").toInt(), 7);
  EXPECT_EQ(RawValue("Display Gain").toInt(), 15);
  AndroidValues android;
  android.Load();
  android.Write();
  EXPECT_EQ(RawValue("Android Del").toInt(), 5);
}

TEST_F(PageValues, QtcMethodOtherThanZeroIsFridericia) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {5, 1}, {-7, 1}};
  for (const auto& [stored, shown] : cases) {
    SetRaw("QTc Method", stored);
    AnalysisValues values;
    values.Load();
    EXPECT_EQ(values.qtcMethod, shown) << stored;
    values.Write();
    EXPECT_EQ(RawValue("QTc Method").toInt(), shown) << stored;
  }
}

TEST_F(PageValues, PaceLevelOutsideItsChoicesIsCorrectedAndStoredAtOnce) {
  const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {7, 1}, {-5, 1}};
  for (const auto& [stored, loaded] : cases) {
    SetRaw("Pace Level", stored);
    PaceValues values;
    values.Load();
    EXPECT_EQ(values.level, loaded) << stored;
    EXPECT_EQ(RawValue("Pace Level").toInt(), loaded) << stored;
  }
}

TEST_F(PageValues, FilterCodesAreCorrectedUnderTheirOwnNames) {
  struct Case {
    const char* name;
    int stored;
    int corrected;
  };
  const Case cases[] = {
      {"LP Filter Num", 9, 7}, {"LP Filter Num", 12, 12}, {"HP Filter Num", 15, 18},
      {"HP Filter Num", 19, 19}, {"NOTCH Filter Num", 5, 2}, {"NOTCH Filter Num", 1, 1},
  };
  // Valid codes in every group first, so that only the case's own value is corrected.
  const std::pair<const char*, int> valid[] = {{"HP Filter Num", 16}, {"LP Filter Num", 5}, {"NOTCH Filter Num", 0}};
  for (const Case& c : cases) {
    ClearProfile();
    for (const auto& [name, code] : valid) SetRaw(name, code);
    SetRaw(c.name, c.stored);
    FilterValues values;
    values.Load();
    EXPECT_EQ(RawValue(c.name).toInt(), c.corrected) << c.name << " " << c.stored;
    for (const auto& [name, code] : valid) {
      if (std::string(name) == c.name) continue;
      EXPECT_EQ(RawValue(name).toInt(), code) << name << " untouched while " << c.name << " is corrected";
    }
  }
}

TEST_F(PageValues, PrintSwatchesFollowTheReportKindInForce) {
  PrintValues values;
  values.Load();  // defaults
  values.colourReport = 0;
  values.gridDot = 1;
  EXPECT_EQ(values.KindInForce(), PrintValues::kGreyDotReport);
  EXPECT_EQ(values.Wide(), Rgb(20, 20, 20));
  EXPECT_EQ(values.Thin(), Rgb(0, 0, 0));
  EXPECT_FALSE(values.ColourButtonsEnabled());
  values.gridDot = 0;
  EXPECT_EQ(values.KindInForce(), PrintValues::kGreyLineReport);
  values.colourReport = 1;
  values.SetWide(Rgb(1, 2, 3));
  values.SetThin(Rgb(4, 5, 6));
  EXPECT_EQ(values.colours[0], Rgb(1, 2, 3));
  EXPECT_EQ(values.colours[1], Rgb(4, 5, 6));
  values.RestoreDefaultColours();
  EXPECT_EQ(values.Wide(), Rgb(252, 173, 191));
  EXPECT_EQ(values.Thin(), Rgb(252, 214, 222));
  values.Write();
  ColorRef wide = 0, thin = 0;
  GetPrintGridColorForColorReportSettings(wide, thin);
  EXPECT_EQ(wide, Rgb(252, 173, 191));
  EXPECT_EQ(thin, Rgb(252, 214, 222));
}

TEST_F(PageValues, SchemeOneThenThreeBringsBackTheUsersColours) {
  SetOptionEcgColorSettings(Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4), Rgb(5, 5, 5));
  ColourValues values;
  values.Load();
  values.ChooseScheme(1);
  EXPECT_EQ(values.background, Rgb(255, 255, 255));
  EXPECT_EQ(values.wideGrid, Rgb(240, 143, 143));
  EXPECT_FALSE(values.ChooseButtonsEnabled());
  values.ChooseScheme(3);
  EXPECT_EQ(values.background, Rgb(1, 1, 1));
  EXPECT_EQ(values.text, Rgb(5, 5, 5));
  EXPECT_TRUE(values.ChooseButtonsEnabled());
  values.ChooseScheme(-1);
  EXPECT_EQ(values.background, Rgb(1, 1, 1)) << "no scheme chosen leaves the colours";
}

TEST_F(PageValues, SchemeThreeWritesTheColoursTwiceSchemeOneOnce) {
  SetOptionEcgColorSettings(Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4), Rgb(5, 5, 5));
  ColourValues values;
  values.ChooseScheme(1);
  values.Write();
  ColorRef background = 0, wave = 0, wide = 0, thin = 0, text = 0;
  GetOptionEcgColorSettings(background, wave, wide, thin, text);
  EXPECT_EQ(background, Rgb(1, 1, 1)) << "scheme 1 leaves the user's scheme";
  values.ChooseScheme(3);
  values.wave = Rgb(9, 8, 7);
  values.Write();
  int32_t scheme = 0;
  GetEcgColorSettings(scheme, background, wave, wide, thin, text);
  EXPECT_EQ(scheme, 3);
  EXPECT_EQ(wave, Rgb(9, 8, 7));
  GetOptionEcgColorSettings(background, wave, wide, thin, text);
  EXPECT_EQ(wave, Rgb(9, 8, 7));
}

TEST_F(PageValues, StoredSchemeOutsideTheListShowsNothingButEnablesTheButtons) {
  SetRaw("ECG Color Configure Num", 5);
  ColourValues values;
  values.Load();
  EXPECT_EQ(values.ListIndex(), -1);
  EXPECT_TRUE(values.ChooseButtonsEnabled());
}

TEST_F(PageValues, WholeNumbersAndTheirRanges) {
  struct Case {
    const char* text;
    int minimum, maximum;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", 0, 255, true, 0},     {"255", 0, 255, true, 255}, {"300", 0, 255, false, 0},
      {"-1", 0, 255, false, 0},   {"12a", 0, 255, false, 0},  {"", 0, 255, false, 0},
      {" 42 ", 5, 100, true, 42}, {"101", 5, 100, false, 0},  {"4", 5, 100, false, 0},
      {"99999999999", -2147483647 - 1, 2147483647, false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    QString message;
    EXPECT_EQ(ParseWholeNumber(QString::fromLatin1(c.text), c.minimum, c.maximum, value, message), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    else EXPECT_FALSE(message.isEmpty()) << c.text;
  }
}

TEST_F(PageValues, UploadChecksAcceptWhatTheDestinationNeeds) {
  struct Case {
    int enabled;
    const char* host;
    const char* user;
    int port;
    bool complete;
  };
  const Case ftpCases[] = {
      {1, "", "", 0, true},          {0, "h", "u", 21, true}, {0, "h", "u", 0, false},
      {0, "h", "u", -21, false},     {0, "", "u", 21, false}, {0, "h", "", 21, false},
  };
  for (const Case& c : ftpCases) {
    FtpValues values;
    values.ftps = true;  // a missing certificate is the upload's concern, not the page's
    values.enabled = c.enabled;
    values.host = QString::fromLatin1(c.host);
    values.user = QString::fromLatin1(c.user);
    values.port = c.port;
    EXPECT_EQ(values.Complete(), c.complete) << c.enabled << " '" << c.host << "' '" << c.user << "' " << c.port;
  }
  const Case cloudCases[] = {{1, "", "", 0, true}, {0, "user", "secret", 0, true}, {0, "user", "", 0, false},
                             {0, "", "secret", 0, false}};
  for (const Case& c : cloudCases) {
    CloudValues values;
    values.enabled = c.enabled;
    values.user = QString::fromLatin1(c.host);
    values.password = QString::fromLatin1(c.user);
    EXPECT_EQ(values.Complete(), c.complete) << c.host << " / " << c.user;
  }
}

TEST_F(PageValues, FtpDestinationRoundTripsWithItsPasswordProtected) {
  FtpValues values;
  values.enabled = 0;
  values.uploadMode = 0;
  values.transferMode = 0;  // active
  values.host = QStringLiteral("127.0.0.1");
  values.port = 2121;
  values.user = QStringLiteral("ecg");
  values.password = QStringLiteral("s3cret-Ω");
  values.ftps = true;
  values.certificatePath = QStringLiteral("/etc/ca.cer");
  values.name = QStringLiteral("Ward 3");
  ASSERT_TRUE(values.Write());
  EXPECT_FALSE(RawFileBytes().contains("s3cret")) << "the password never lies in the profile in clear";
  FtpValues read;
  read.Load();
  EXPECT_EQ(read.enabled, 0);
  EXPECT_EQ(read.uploadMode, 0);
  EXPECT_EQ(read.transferMode, 0);
  EXPECT_EQ(read.password, values.password);
  EXPECT_EQ(read.port, 2121);
  EXPECT_TRUE(read.ftps);
  EXPECT_EQ(read.certificatePath, values.certificatePath);
  EXPECT_EQ(read.name, values.name);
}

TEST_F(PageValues, CloudAccountStoresAnEmptyRegionAsItsDefault) {
  CloudValues values;
  values.user = QStringLiteral("nurse");
  values.password = QStringLiteral("pw-cloud-77");
  ASSERT_TRUE(values.Write());
  EXPECT_FALSE(RawFileBytes().contains("pw-cloud-77"));
  CloudValues read;
  read.Load();
  EXPECT_EQ(read.region, QStringLiteral("ap-northeast-1"));
  EXPECT_EQ(read.password, values.password);
  EXPECT_EQ(read.enabled, 0);
}

TEST_F(PageValues, ChosenReportFileStoresItsFolderAtOnce) {
  QTemporaryDir base;
  const QString folder = QDir(base.path()).filePath(QStringLiteral("Reports"));
  OthersValues values;
  values.Load();
  values.TakeChosenPdfFile(QDir(folder).filePath(QStringLiteral("dat.pdf")));
  EXPECT_EQ(values.pdfPath, folder);
  EXPECT_TRUE(QFileInfo(folder).isDir()) << "the chosen folder is created";
  QString stored;
  GetPdfPathSetting(stored);
  EXPECT_EQ(stored, folder);
  values.TakeChosenJpegFile(QDir(folder).filePath(QStringLiteral("dat.jpeg")));
  GetJpegPathSetting(stored);
  EXPECT_EQ(stored, folder);
}

}  // namespace
