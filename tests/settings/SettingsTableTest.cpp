// Every value of the store: its name, kind, default, whether a read stores
// the default, and the rules of its kind.

#include "app/settings/Settings.h"
#include "platform/paths/Paths.h"
#include "tests/settings/SettingsTestSupport.h"

#include <functional>

namespace {

enum class Kind { Int, Text, TextNotStored, SwitchOne, Port, TransferMode, CloudText, Password };

struct SettingCase {
  const char* name;
  Kind kind;
  QString defaultValue;  // ints as decimal text, switches "0"/"1"
  std::function<QString()> read;
  std::function<void(const QString&)> write;
};

QString Num(int64_t value) { return QString::number(value); }

// Readers of one value out of a group reader.
#define INT_ROW(NAME, DEFAULT, GETTER, SETTER)                                   \
  SettingCase{NAME, Kind::Int, Num(DEFAULT),                                     \
              [] { int32_t v = 0; GETTER(v); return Num(v); },                   \
              [](const QString& s) { SETTER(s.toInt()); }}

std::vector<SettingCase> AllSettings() {
  auto colour = [](int index) {
    return [index] {
      int32_t scheme = 0;
      ColorRef c[5];
      GetEcgColorSettings(scheme, c[0], c[1], c[2], c[3], c[4]);
      return index < 0 ? Num(scheme) : Num(c[index]);
    };
  };
  auto setColour = [](int index) {
    return [index](const QString& s) {
      int32_t scheme = 0;
      ColorRef c[5];
      GetEcgColorSettings(scheme, c[0], c[1], c[2], c[3], c[4]);
      if (index < 0) scheme = s.toInt(); else c[index] = s.toUInt();
      SetEcgColorSettings(scheme, c[0], c[1], c[2], c[3], c[4]);
    };
  };
  auto optionColour = [](int index) {
    return [index] {
      ColorRef c[5];
      GetOptionEcgColorSettings(c[0], c[1], c[2], c[3], c[4]);
      return Num(c[index]);
    };
  };
  auto setOptionColour = [](int index) {
    return [index](const QString& s) {
      ColorRef c[5];
      GetOptionEcgColorSettings(c[0], c[1], c[2], c[3], c[4]);
      c[index] = s.toUInt();
      SetOptionEcgColorSettings(c[0], c[1], c[2], c[3], c[4]);
    };
  };
  using GridGetter = void (*)(ColorRef&, ColorRef&);
  using GridSetter = void (*)(ColorRef, ColorRef);
  auto grid = [](GridGetter get, bool wide) {
    return [get, wide] { ColorRef w = 0, t = 0; get(w, t); return Num(wide ? w : t); };
  };
  auto setGrid = [](GridGetter get, GridSetter set, bool wide) {
    return [get, set, wide](const QString& s) {
      ColorRef w = 0, t = 0;
      get(w, t);
      (wide ? w : t) = s.toUInt();
      set(w, t);
    };
  };
  auto print3 = [](int index) {
    return [index] { int32_t v[3]; GetPrint3LeadsSettings(v[0], v[1], v[2]); return Num(v[index]); };
  };
  auto setPrint3 = [](int index) {
    return [index](const QString& s) {
      int32_t v[3];
      GetPrint3LeadsSettings(v[0], v[1], v[2]);
      v[index] = s.toInt();
      SetPrint3LeadsSettings(v[0], v[1], v[2]);
    };
  };
  auto text = [](const char* name, const QString& def, void (*get)(QString&), void (*set)(QString),
                 Kind kind = Kind::Text) {
    return SettingCase{name, kind, def, [get] { QString v; get(v); return v; },
                       [set](const QString& s) { set(s); }};
  };
  auto validMode = [](int32_t target, bool automatic) {
    return [target, automatic] {
      bool enabled = false, isAutomatic = false;
      GetValidModeSettings(enabled, isAutomatic, target);
      return Num(automatic ? isAutomatic : enabled);
    };
  };
  auto setValidMode = [](int32_t target, bool automatic) {
    return [target, automatic](const QString& s) {
      bool enabled = false, isAutomatic = false;
      GetValidModeSettings(enabled, isAutomatic, target);
      (automatic ? isAutomatic : enabled) = s.toInt() != 0;
      SetValidModeSettings(enabled, isAutomatic, target);
    };
  };
  struct Linkman {
    QString ip, user, password, certificate, name;
    int32_t port = 0, mode = 0;
    bool ssl = false;
  };
  auto linkman = [](std::function<QString(const Linkman&)> pick) {
    return [pick] {
      Linkman l;
      GetLinkmanSettings(1, l.ip, l.port, l.user, l.password, l.mode, l.ssl, l.certificate, &l.name);
      return pick(l);
    };
  };
  auto setLinkman = [](std::function<void(Linkman&, const QString&)> change) {
    return [change](const QString& s) {
      Linkman l;
      GetLinkmanSettings(1, l.ip, l.port, l.user, l.password, l.mode, l.ssl, l.certificate, &l.name);
      change(l, s);
      SetLinkmanSettings(1, l.ip, l.port, l.user, l.password, l.mode, l.ssl, l.certificate, l.name);
    };
  };
  struct Download {
    QString ip, user, password;
    int32_t port = 0;
  };
  auto download = [](std::function<QString(const Download&)> pick) {
    return [pick] {
      Download d;
      GetFtpDownloadSettings("FTP Download", d.ip, d.port, d.user, d.password);
      return pick(d);
    };
  };
  auto setDownload = [](std::function<void(Download&, const QString&)> change) {
    return [change](const QString& s) {
      Download d;
      GetFtpDownloadSettings("FTP Download", d.ip, d.port, d.user, d.password);
      change(d, s);
      SetFtpDownloadSettings("FTP Download", d.ip, d.port, d.user, d.password);
    };
  };
  auto aws = [](int index) {
    return [index] {
      QString v[7];
      GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      return v[index];
    };
  };
  auto setAws = [](int index) {
    return [index](const QString& s) {
      QString v[7];
      GetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      v[index] = s;
      SetAwsCognitoSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    };
  };
  const QString dataFolder = QString::fromStdString(tavrin::paths::DataFolder().string());
  const QString pdfFolder = QString::fromStdString(tavrin::paths::PdfFolder().string());
  const QString jpegFolder = QString::fromStdString(tavrin::paths::JpegFolder().string());

  return {
      // Recording, device and alarms
      INT_ROW("Device Type", 0, GetDeviceTypeSetting, SetDeviceTypeSetting),
      INT_ROW("COM Num", 9, GetComNumSetting, SetComNumSetting),
      INT_ROW("USB COM Num", 8, GetUsbComNumSetting, SetUsbComNumSetting),
      text("Instrument No", "001", GetInstrumentNoSetting, SetInstrumentNoSetting),
      INT_ROW("Record Mode", 0, GetRecordModeSetting, SetRecordModeSetting),
      INT_ROW("Auto Record Length", 10, GetAutoRecordLengthSetting, SetAutoRecordLengthSetting),
      INT_ROW("Auto Save", 0, GetAutoSaveSetting, SetAutoSaveSetting),
      INT_ROW("Auto Print", 1, GetAutoPrintSetting, SetAutoPrintSetting),
      INT_ROW("Auto Export", 2, GetAutoExportSetting, SetAutoExportSetting),
      INT_ROW("Pace Level", 1, GetPaceLevelSetting, SetPaceLevelSetting),
      INT_ROW("HP Filter Num", 14, GetHpFilterNumSetting, SetHpFilterNumSetting),
      INT_ROW("LP Filter Num", 12, GetLpFilterNumSetting, SetLpFilterNumSetting),
      INT_ROW("NOTCH Filter Num", 2, GetNotchFilterNumSetting, SetNotchFilterNumSetting),
      INT_ROW("HR Beep", 1, GetHrBeepSetting, SetHrBeepSetting),
      INT_ROW("Leads Off Warn", 1, GetLeadsOffWarnSetting, SetLeadsOffWarnSetting),
      INT_ROW("Leads Off Tip", 1, GetLeadsOffTipSetting, SetLeadsOffTipSetting),
      INT_ROW("Fill Patient Information first", 1, GetFillPatientInformationFirstSetting,
              SetFillPatientInformationFirstSetting),
      // Display
      INT_ROW("Display Mode", 1, GetDisplayModeSetting, SetDisplayModeSetting),
      INT_ROW("Display Gain", 10, GetDisplayGainSetting, SetDisplayGainSetting),
      INT_ROW("Display Speed", 250, GetDisplaySpeedSetting, SetDisplaySpeedSetting),
      {"ECG Color Configure Num", Kind::Int, Num(0), colour(-1), setColour(-1)},
      {"ECG Background Color", Kind::Int, Num(Rgb(0, 60, 60)), colour(0), setColour(0)},
      {"ECG Wave Color", Kind::Int, Num(Rgb(0, 255, 0)), colour(1), setColour(1)},
      {"ECG Wide Grid Color", Kind::Int, Num(Rgb(0, 100, 100)), colour(2), setColour(2)},
      {"ECG Thin Grid Color", Kind::Int, Num(Rgb(0, 70, 70)), colour(3), setColour(3)},
      {"Text Color", Kind::Int, Num(Rgb(128, 255, 255)), colour(4), setColour(4)},
      {"Option ECG Background Color", Kind::Int, Num(Rgb(255, 255, 255)), optionColour(0), setOptionColour(0)},
      {"Option ECG Wave Color", Kind::Int, Num(Rgb(0, 0, 0)), optionColour(1), setOptionColour(1)},
      {"Option ECG Wide Grid Color", Kind::Int, Num(Rgb(62, 158, 255)), optionColour(2), setOptionColour(2)},
      {"Option ECG Thin Grid Color", Kind::Int, Num(Rgb(206, 206, 255)), optionColour(3), setOptionColour(3)},
      {"Option Text Color", Kind::Int, Num(Rgb(0, 0, 0)), optionColour(4), setOptionColour(4)},
      // Analysis
      INT_ROW("Auto Diagnosis", 1, GetAutoDiagnosisSetting, SetAutoDiagnosisSetting),
      INT_ROW("Enable Classify", 1, GetEnableClassifySetting, SetEnableClassifySetting),
      INT_ROW("Enable Minnesota", 1, GetEnableMinnesotaSetting, SetEnableMinnesotaSetting),
      {"QTc Method", Kind::Int, Num(0), [] { return Num(GetQtcMethodSetting()); },
       [](const QString& s) { SetQtcMethodSetting(s.toInt()); }},
      INT_ROW("Anly Fixed Length", 0, GetAnlyFixedLengthSetting, SetAnlyFixedLengthSetting),
      // Printing
      INT_ROW("Print Format", 9, GetPrintFormatSetting, SetPrintFormatSetting),
      INT_ROW("Print Lead", 1, GetPrintLeadSetting, SetPrintLeadSetting),
      {"Print 3 Leads for 1", Kind::Int, Num(1), print3(0), setPrint3(0)},
      {"Print 3 Leads for 2", Kind::Int, Num(6), print3(1), setPrint3(1)},
      {"Print 3 Leads for 3", Kind::Int, Num(10), print3(2), setPrint3(2)},
      INT_ROW("Print Grid", 1, GetPrintGridSetting, SetPrintGridSetting),
      INT_ROW("Print Color Report", 1, GetPrintColorReportSetting, SetPrintColorReportSetting),
      INT_ROW("Print Grid Dot", 0, GetPrintGridDotSetting, SetPrintGridDotSetting),
      {"Print Wide Grid Color For Color Report", Kind::Int, Num(Rgb(252, 173, 191)),
       grid(GetPrintGridColorForColorReportSettings, true),
       setGrid(GetPrintGridColorForColorReportSettings, SetPrintGridColorForColorReportSettings, true)},
      {"Print Thin Grid Color For Color Report", Kind::Int, Num(Rgb(252, 214, 222)),
       grid(GetPrintGridColorForColorReportSettings, false),
       setGrid(GetPrintGridColorForColorReportSettings, SetPrintGridColorForColorReportSettings, false)},
      {"Print Wide Grid Color For Gray Dot Report", Kind::Int, Num(Rgb(20, 20, 20)),
       grid(GetPrintGridColorForGrayDotReportSettings, true),
       setGrid(GetPrintGridColorForGrayDotReportSettings, SetPrintGridColorForGrayDotReportSettings, true)},
      {"Print Thin Grid Color For Gray Dot Report", Kind::Int, Num(Rgb(0, 0, 0)),
       grid(GetPrintGridColorForGrayDotReportSettings, false),
       setGrid(GetPrintGridColorForGrayDotReportSettings, SetPrintGridColorForGrayDotReportSettings, false)},
      {"Print Wide Grid Color For Gray Line Report", Kind::Int, Num(Rgb(60, 60, 60)),
       grid(GetPrintGridColorForGrayLineReportSettings, true),
       setGrid(GetPrintGridColorForGrayLineReportSettings, SetPrintGridColorForGrayLineReportSettings, true)},
      {"Print Thin Grid Color For Gray Line Report", Kind::Int, Num(Rgb(210, 210, 210)),
       grid(GetPrintGridColorForGrayLineReportSettings, false),
       setGrid(GetPrintGridColorForGrayLineReportSettings, SetPrintGridColorForGrayLineReportSettings, false)},
      INT_ROW("Print Voltage Value", 1, GetPrintVoltageValueSetting, SetPrintVoltageValueSetting),
      INT_ROW("Print Dom", 0, GetPrintDomSetting, SetPrintDomSetting),
      INT_ROW("Print Preview", 0, GetPrintPreviewSetting, SetPrintPreviewSetting),
      INT_ROW("Print Pdf", 0, GetPrintPdfSetting, SetPrintPdfSetting),
      INT_ROW("Print Jpeg", 0, GetPrintJpegSetting, SetPrintJpegSetting),
      // Folders and files
      text("Data Path", dataFolder, GetDataPathSetting, SetDataPathSetting),
      text("Pdf Path", pdfFolder, GetPdfPathSetting, SetPdfPathSetting),
      text("Jpeg Path", jpegFolder, GetJpegPathSetting, SetJpegPathSetting),
      text("Net DSN path", "", GetNetDsnPathSetting, SetNetDsnPathSetting, Kind::TextNotStored),
      {"Net DSN Password", Kind::Password, "31827",
       [] { QString v; GetNetDsnPasswordSetting(v); return v; },
       [](const QString& s) { SetNetDsnPasswordSetting(s); }},
      INT_ROW("Enable Dorvex", 0, GetEnableDorvexSetting, SetEnableDorvexSetting),
      INT_ROW("Image BGR Mode", 0, GetImageBgrModeSetting, SetImageBgrModeSetting),
      // Patient data
      text("Hospital", "", GetHospitalSetting, SetHospitalSetting),
      {"Option1", Kind::Text, "Option1", [] { QString a, b; GetOptionSettings(a, b); return a; },
       [](const QString& s) { QString a, b; GetOptionSettings(a, b); SetOptionSettings(s, b); }},
      {"Option2", Kind::Text, "Option2", [] { QString a, b; GetOptionSettings(a, b); return b; },
       [](const QString& s) { QString a, b; GetOptionSettings(a, b); SetOptionSettings(a, s); }},
      {"OPTION1_ITEM19_VALUE", Kind::TextNotStored, "",
       [] { QString v; GetOptionItemValueSetting(1, 19, v); return v; },
       [](const QString& s) { SetOptionItemValueSetting(1, 19, s); }},
      {"Default Gender", Kind::Text, "",
       [] { QString g; int32_t i = 0; GetDefaultGenderSettings(g, i); return g; },
       [](const QString& s) { QString g; int32_t i = 0; GetDefaultGenderSettings(g, i); SetDefaultGenderSettings(s, i); }},
      {"Default Gender Index", Kind::Int, Num(0),
       [] { QString g; int32_t i = 0; GetDefaultGenderSettings(g, i); return Num(i); },
       [](const QString& s) { QString g; int32_t i = 0; GetDefaultGenderSettings(g, i); SetDefaultGenderSettings(g, s.toInt()); }},
      INT_ROW("Enable His", 1, GetEnableHisSetting, SetEnableHisSetting),
      INT_ROW("Enable Query DB by ID", 0, GetEnableQueryDbByIdSetting, SetEnableQueryDbByIdSetting),
      // Transfer switches
      INT_ROW("Android Del", 0, GetAndroidDelSetting, SetAndroidDelSetting),
      INT_ROW("Android Tranmit", 0, GetAndroidTranmitSetting, SetAndroidTranmitSetting),
      {"FTP Valid", Kind::SwitchOne, "0", validMode(0, false), setValidMode(0, false)},
      {"FTP Mode", Kind::SwitchOne, "0", validMode(0, true), setValidMode(0, true)},
      {"AWS Valid", Kind::SwitchOne, "0", validMode(1, false), setValidMode(1, false)},
      {"AWS Mode", Kind::SwitchOne, "0", validMode(1, true), setValidMode(1, true)},
      INT_ROW("If Query Net File", 0, GetIfQueryNetFileSetting, SetIfQueryNetFileSetting),
      INT_ROW("If upload file when saved", 0, GetIfUploadFileWhenSavedSetting, SetIfUploadFileWhenSavedSetting),
      // FTP upload destination 1
      {"Linkman01 Name", Kind::TextNotStored, "FTP Upload", linkman([](const Linkman& l) { return l.name; }),
       setLinkman([](Linkman& l, const QString& s) { l.name = s; })},
      {"Linkman01 IP", Kind::TextNotStored, "", linkman([](const Linkman& l) { return l.ip; }),
       setLinkman([](Linkman& l, const QString& s) { l.ip = s; })},
      {"Linkman01 User", Kind::TextNotStored, "", linkman([](const Linkman& l) { return l.user; }),
       setLinkman([](Linkman& l, const QString& s) { l.user = s; })},
      {"Linkman01 Password", Kind::Password, "", linkman([](const Linkman& l) { return l.password; }),
       setLinkman([](Linkman& l, const QString& s) { l.password = s; })},
      {"Linkman01 Port", Kind::Port, "21", linkman([](const Linkman& l) { return Num(l.port); }),
       setLinkman([](Linkman& l, const QString& s) { l.port = s.toInt(); })},
      {"Linkman01Transfer Mode", Kind::TransferMode, "0", linkman([](const Linkman& l) { return Num(l.mode); }),
       setLinkman([](Linkman& l, const QString& s) { l.mode = s.toInt(); })},
      {"Linkman01Enable SSL", Kind::SwitchOne, "0", linkman([](const Linkman& l) { return Num(l.ssl); }),
       setLinkman([](Linkman& l, const QString& s) { l.ssl = s.toInt() != 0; })},
      {"Linkman01SSL Certificate Path", Kind::TextNotStored, "",
       linkman([](const Linkman& l) { return l.certificate; }),
       setLinkman([](Linkman& l, const QString& s) { l.certificate = s; })},
      // FTP download server
      {"FTP Download IP", Kind::Text, "", download([](const Download& d) { return d.ip; }),
       setDownload([](Download& d, const QString& s) { d.ip = s; })},
      {"FTP Download User", Kind::Text, "zqv", download([](const Download& d) { return d.user; }),
       setDownload([](Download& d, const QString& s) { d.user = s; })},
      {"FTP Download Password", Kind::Password, "zqv", download([](const Download& d) { return d.password; }),
       setDownload([](Download& d, const QString& s) { d.password = s; })},
      {"FTP Download Port", Kind::Port, "21", download([](const Download& d) { return Num(d.port); }),
       setDownload([](Download& d, const QString& s) { d.port = s.toInt(); })},
      // Cloud store
      {"AWS Cognito UserID", Kind::CloudText, "", aws(0), setAws(0)},
      {"AWS Cognito Password", Kind::Password, "", aws(1), setAws(1)},
      {"AWS Cognito Region", Kind::CloudText, "ap-northeast-1", aws(2), setAws(2)},
      {"AWS Cognito ClientID", Kind::CloudText, "k3n7q2w9x4z8r1m5t6y0p2b7d3", aws(3), setAws(3)},
      {"AWS Cognito UserPoolID", Kind::CloudText, "ho-mcxiwurvo-2_Bc6KqFm5J", aws(4), setAws(4)},
      {"AWS Cognito IDPoolID", Kind::CloudText, "ka-ivnvrkmkn-7:3q3r35h1-8v1z-1m32-4o1j-7z9o9n9d6x74", aws(5), setAws(5)},
      {"AWS Bucket Name", Kind::CloudText, "tavrin-records", aws(6), setAws(6)},
  };
}

// Whether a read of a missing value leaves the default in the profile.
bool StoresDefault(const SettingCase& c) {
  switch (c.kind) {
    case Kind::Int: case Kind::Text: case Kind::SwitchOne: case Kind::Port: case Kind::TransferMode:
      return true;
    case Kind::Password:
      return QString(c.name) == "FTP Download Password";
    default:
      return false;
  }
}

// What the profile holds after a read stored the default.
QVariant StoredDefault(const SettingCase& c) {
  switch (c.kind) {
    case Kind::Int: case Kind::Port: return c.defaultValue.toLongLong();
    case Kind::SwitchOne: return 0;
    case Kind::TransferMode: return 1;  // passive
    default: return c.defaultValue;
  }
}

}  // namespace

TEST_F(SettingsTest, EveryMissingValueReadsItsDefaultAndIsStoredOnlyWhereTheStoreSaysSo) {
  for (const SettingCase& c : AllSettings()) {
    ClearProfile();
    EXPECT_EQ(c.read(), c.defaultValue) << c.name;
    EXPECT_EQ(RawContains(c.name), StoresDefault(c)) << c.name;
    if (StoresDefault(c) && c.kind != Kind::Password) {
      EXPECT_EQ(RawValue(c.name).toString(), StoredDefault(c).toString()) << c.name;
    }
    EXPECT_EQ(c.read(), c.defaultValue) << c.name << " (second read)";
  }
}

TEST_F(SettingsTest, EveryValueWrittenIsReadBack) {
  for (const SettingCase& c : AllSettings()) {
    ClearProfile();
    QString value;
    switch (c.kind) {
      case Kind::Int: value = "7"; break;
      case Kind::Port: value = "2121"; break;
      case Kind::SwitchOne: case Kind::TransferMode: value = "1"; break;
      case Kind::Password: value = "pässwörd,1"; break;
      default: value = "/srv/テスト, value"; break;
    }
    c.write(value);
    EXPECT_EQ(c.read(), value) << c.name;
  }
}

TEST_F(SettingsTest, EveryIntStoredAsAllOnesReadsAsMissing) {
  for (const SettingCase& c : AllSettings()) {
    if (c.kind != Kind::Int) continue;
    ClearProfile();
    SetRaw(c.name, QString("4294967295"));
    EXPECT_EQ(c.read(), c.defaultValue) << c.name;
    EXPECT_EQ(RawValue(c.name).toString(), c.defaultValue) << c.name;
  }
}

TEST_F(SettingsTest, EveryStoredTextValueReadsItsDefaultWhenStoredEmpty) {
  for (const SettingCase& c : AllSettings()) {
    ClearProfile();
    SetRaw(c.name, QString());
    if (c.kind == Kind::Text) {
      EXPECT_EQ(c.read(), c.defaultValue) << c.name;
      EXPECT_EQ(RawValue(c.name).toString(), c.defaultValue) << c.name;
    } else if (c.kind == Kind::TextNotStored) {
      EXPECT_EQ(c.read(), c.defaultValue) << c.name;
      EXPECT_EQ(RawValue(c.name).toString(), QString()) << c.name;
    } else if (c.kind == Kind::CloudText) {
      EXPECT_EQ(c.read(), QString()) << c.name;  // stored empty stays empty
    }
  }
}

TEST_F(SettingsTest, EverySwitchIsOnOnlyForExactlyOne) {
  for (const SettingCase& c : AllSettings()) {
    if (c.kind != Kind::SwitchOne) continue;
    for (const auto& [stored, expected] : {std::pair{0, "0"}, {1, "1"}, {2, "0"}, {-2, "0"}}) {
      SetRaw(c.name, stored);
      EXPECT_EQ(c.read(), expected) << c.name << " stored " << stored;
    }
  }
}

TEST_F(SettingsTest, EveryPortStoredAsZeroReadsTwentyOneAndStoresIt) {
  for (const SettingCase& c : AllSettings()) {
    if (c.kind != Kind::Port) continue;
    SetRaw(c.name, 0);
    EXPECT_EQ(c.read(), "21") << c.name;
    EXPECT_EQ(RawValue(c.name).toInt(), 21) << c.name;
  }
}
