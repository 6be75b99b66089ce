#pragma once
// What each page of the settings dialog edits, apart from its widgets: the
// fields a page holds, how they are loaded from the settings store, the
// checks a page makes when it is read, and what OK writes. A choice field
// holds the index of the chosen button or list item, -1 for nothing chosen,
// and OK writes that index (a later read turns -1 into the default).

#include "app/settings/ColorRef.h"

#include <QString>

#include <array>
#include <cstdint>
#include <limits>

// The index of a stored value among the choices 0 .. count-1; -1 for any other value.
int32_t ChoiceIndex(int32_t value, int32_t count);
// The position of value in a list of choice values; -1 when it is not among them.
int32_t ChoicePosition(int32_t value, const int32_t* values, int32_t count);

// A whole number typed into a field, within [minimum, maximum]. False with the
// field's message (not a number, or outside the range).
bool ParseWholeNumber(const QString& text, int32_t minimum, int32_t maximum, int32_t& value,
                      QString& message);
inline bool ParseWholeNumber(const QString& text, int32_t& value, QString& message) {
  return ParseWholeNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                          value, message);
}

// Facility page: "Hospital", "Option1", "Option2".
struct HospitalValues {
  QString hospital, caption1, caption2;
  void Load();
  void Write() const;
};

// Recording page.
struct RecordingValues {
  int32_t deviceType = -1;  // 0 USB, 1 Bluetooth
  QString instrumentNo;
  int32_t recordMode = -1, autoPrint = -1, autoSave = -1, autoExport = -1;
  int32_t comPort = 0;  // "COM Num", 0 to 255
  static constexpr int32_t kComMinimum = 0, kComMaximum = 255;
  bool ComFieldEnabled() const { return deviceType == 1; }
  void Load();
  void Write() const;
};

// Rhythm-lead page: "Print Lead" and the three "Print 3 Leads for" leads, 0-11.
struct RhythmLeadValues {
  std::array<int32_t, 4> leads{-1, -1, -1, -1};
  void Load();
  void Write() const;
};

// Print page. The swatches show the grid colours of the report kind in force.
struct PrintValues {
  enum ReportKind { kColourReport, kGreyDotReport, kGreyLineReport };
  int32_t format = -1;
  int32_t grid = 0, voltage = 0, jpeg = 0, pdf = 0, colourReport = 0, gridDot = 0, preview = 0, dom = 0;
  // wide and thin colour of each report kind, in ReportKind order
  std::array<ColorRef, 6> colours{};
  static constexpr ColorRef kDefaultColourWide = Rgb(252, 173, 191);
  static constexpr ColorRef kDefaultColourThin = Rgb(252, 214, 222);

  ReportKind KindInForce() const;
  ColorRef Wide() const { return colours[2 * KindInForce()]; }
  ColorRef Thin() const { return colours[2 * KindInForce() + 1]; }
  void SetWide(ColorRef colour) { colours[2 * KindInForce()] = colour; }
  void SetThin(ColorRef colour) { colours[2 * KindInForce() + 1] = colour; }
  bool ColourButtonsEnabled() const { return colourReport != 0; }
  // "デフォルト色": the colour report's pair back to its defaults.
  void RestoreDefaultColours();
  void Load();
  void Write() const;
};

// Display page: its buttons set the values, so whatever they hold is written.
struct DisplayValues {
  int32_t mode = 0, gain = 0, speed = 0;
  static constexpr int32_t kGains[3] = {5, 10, 20};
  static constexpr int32_t kSpeeds[3] = {125, 250, 500};
  int32_t ModeButton() const { return ChoiceIndex(mode, 5); }
  int32_t GainButton() const { return ChoicePosition(gain, kGains, 3); }
  int32_t SpeedButton() const { return ChoicePosition(speed, kSpeeds, 3); }
  void Load();
  void Write() const;
};

// Analysis page; the QTc method is 0 (Bazett) or 1 (Fridericia for any other stored value).
struct AnalysisValues {
  int32_t fixedLength = 0, autoDiagnosis = 0, classify = 0, minnesota = 0, qtcMethod = 0;
  void Load();
  void Write() const;
};

// Pacemaker page: a stored level outside 0 to 3 is corrected to 1 and stored at once.
struct PaceValues {
  int32_t level = 1;
  void Load();
  void Write() const;
};

// Android page: a non-zero value shows "する"; the stored value is written back as it is.
struct AndroidValues {
  int32_t deleteAfterSync = 0, sendPatients = 0;
  void Load();
  void Write() const;
};

// Others page. The folders are stored when they are chosen, not by OK.
struct OthersValues {
  int32_t enableHis = 0, fillFirst = 0, hrBeep = 0, leadsOffWarn = 0, leadsOffTip = 0;
  int32_t recordLength = 0;  // "Auto Record Length", 5 to 100 when read on OK
  int32_t queryDbById = 0;
  QString jpegPath, pdfPath;
  int32_t dorvex = 0, bgrMode = 0;
  static constexpr int32_t kLengthMinimum = 5, kLengthMaximum = 100;
  void Load();
  void Write() const;
  // The folder of a file chosen in the folder chooser: the path without its
  // last component. The folder is created and stored at once.
  void TakeChosenPdfFile(const QString& chosenFile);
  void TakeChosenJpegFile(const QString& chosenFile);
};

// Colour page: the scheme (list index 0-3) and the five colours in force.
struct ColourValues {
  int32_t scheme = -1;
  ColorRef background = 0, wave = 0, wideGrid = 0, thinGrid = 0, text = 0;
  bool ChooseButtonsEnabled() const { return scheme >= 3; }
  int32_t ListIndex() const { return ChoiceIndex(scheme, 4); }
  // A scheme chosen in the list: 0-2 take the built-in colours, 3 the
  // user-defined ones from the profile, -1 leaves the colours.
  void ChooseScheme(int32_t index);
  void Load();
  void Write() const;
};

// Filter page: the codes of the three acquisition filters. A stored code
// its group does not offer is corrected and stored at once under its own name.
struct FilterValues {
  int32_t highPass = 0, lowPass = 0, mains = 0;
  static constexpr int32_t kHighPassCodes[4] = {14, 16, 18, 19};
  static constexpr int32_t kLowPassCodes[4] = {3, 5, 7, 12};
  static constexpr int32_t kMainsCodes[3] = {0, 1, 2};
  void Load();
  void Write() const;
};

// FTP upload destination (record 1) with its switches.
struct FtpValues {
  QString name = QStringLiteral("FTP Upload");
  QString password;
  int32_t port = 0;
  int32_t uploadMode = 1;    // 0 "自動", 1 "手動"
  int32_t enabled = 0;       // 0 "有効", 1 "無効"
  int32_t transferMode = 0;  // 0 "アクティブ", 1 "パッシブ"
  bool ftps = false;
  QString user, host, certificatePath;
  static constexpr int32_t kRecord = 1;
  void Load();
  // Disabled, or host and user given and the port above 0.
  bool Complete() const;
  // False, with nothing written, when the password could not be protected.
  bool Write() const;
};

// Cloud upload account with its switches.
struct CloudValues {
  int32_t uploadMode = 0, enabled = 0;
  QString user, password, region, clientId, userPoolId, identityPoolId, bucket;
  void Load();
  // Disabled, or user and password given.
  bool Complete() const;
  // False, with nothing written, when the password could not be protected.
  bool Write() const;
};
