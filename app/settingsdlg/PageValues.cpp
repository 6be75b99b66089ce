#include "app/settingsdlg/PageValues.h"

#include "app/review/StringTable.h"
#include "app/settings/Settings.h"
#include "app/settingsdlg/DialogStrings.h"

#include <QFileInfo>

int32_t ChoiceIndex(int32_t value, int32_t count) { return value >= 0 && value < count ? value : -1; }

int32_t ChoicePosition(int32_t value, const int32_t* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (values[i] == value) return i;
  return -1;
}

bool ParseWholeNumber(const QString& text, int32_t minimum, int32_t maximum, int32_t& value,
                      QString& message) {
  bool ok = false;
  const qlonglong number = text.trimmed().toLongLong(&ok);
  if (!ok || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
    message = LoadString(kStrWholeNumber);
    return false;
  }
  if (number < minimum || number > maximum) {
    message = LoadString(kStrNumberRange).arg(minimum).arg(maximum);
    return false;
  }
  value = static_cast<int32_t>(number);
  return true;
}

namespace {

int32_t ReadIndex(void (*reader)(int32_t&), int32_t count) {
  int32_t value = 0;
  reader(value);
  return ChoiceIndex(value, count);
}

int32_t ReadSwitch(void (*reader)(int32_t&)) {
  int32_t value = 0;
  reader(value);
  return value != 0 ? 1 : 0;
}

int32_t ReadRaw(void (*reader)(int32_t&)) {
  int32_t value = 0;
  reader(value);
  return value;
}

// The folder part of a path chosen in a save-file dialog.
QString FolderOf(const QString& chosenFile) { return QFileInfo(chosenFile).path(); }

}  // namespace

void HospitalValues::Load() {
  GetHospitalSetting(hospital);
  GetOptionSettings(caption1, caption2);
}

void HospitalValues::Write() const {
  SetHospitalSetting(hospital);
  SetOptionSettings(caption1, caption2);
}

void RecordingValues::Load() {
  deviceType = ReadIndex(GetDeviceTypeSetting, 2);
  GetInstrumentNoSetting(instrumentNo);
  comPort = ReadRaw(GetComNumSetting);
  recordMode = ReadIndex(GetRecordModeSetting, 2);
  autoSave = ReadIndex(GetAutoSaveSetting, 2);
  autoPrint = ReadIndex(GetAutoPrintSetting, 2);
  autoExport = ReadIndex(GetAutoExportSetting, 3);
}

void RecordingValues::Write() const {
  SetInstrumentNoSetting(instrumentNo);
  SetDeviceTypeSetting(deviceType);
  SetComNumSetting(comPort);
  SetRecordModeSetting(recordMode);
  SetAutoSaveSetting(autoSave);
  SetAutoPrintSetting(autoPrint);
  SetAutoExportSetting(autoExport);
}

void RhythmLeadValues::Load() {
  int32_t one = 0, first = 0, second = 0, third = 0;
  GetPrintLeadSetting(one);
  GetPrint3LeadsSettings(first, second, third);
  leads = {ChoiceIndex(one, 12), ChoiceIndex(first, 12), ChoiceIndex(second, 12), ChoiceIndex(third, 12)};
}

void RhythmLeadValues::Write() const {
  SetPrintLeadSetting(leads[0]);
  SetPrint3LeadsSettings(leads[1], leads[2], leads[3]);
}

PrintValues::ReportKind PrintValues::KindInForce() const {
  if (colourReport != 0) return kColourReport;
  return gridDot != 0 ? kGreyDotReport : kGreyLineReport;
}

void PrintValues::RestoreDefaultColours() {
  colours[0] = kDefaultColourWide;
  colours[1] = kDefaultColourThin;
}

void PrintValues::Load() {
  dom = ReadSwitch(GetPrintDomSetting);
  grid = ReadSwitch(GetPrintGridSetting);
  format = ReadIndex(GetPrintFormatSetting, 10);
  voltage = ReadSwitch(GetPrintVoltageValueSetting);
  colourReport = ReadSwitch(GetPrintColorReportSetting);
  gridDot = ReadSwitch(GetPrintGridDotSetting);
  jpeg = ReadSwitch(GetPrintJpegSetting);
  pdf = ReadSwitch(GetPrintPdfSetting);
  preview = ReadSwitch(GetPrintPreviewSetting);
  GetPrintGridColorForColorReportSettings(colours[0], colours[1]);
  GetPrintGridColorForGrayDotReportSettings(colours[2], colours[3]);
  GetPrintGridColorForGrayLineReportSettings(colours[4], colours[5]);
}

void PrintValues::Write() const {
  SetPrintDomSetting(dom);
  SetPrintGridSetting(grid);
  SetPrintFormatSetting(format);
  SetPrintVoltageValueSetting(voltage);
  SetPrintColorReportSetting(colourReport);
  SetPrintGridDotSetting(gridDot);
  SetPrintJpegSetting(jpeg);
  SetPrintPdfSetting(pdf);
  SetPrintPreviewSetting(preview);
  SetPrintGridColorForColorReportSettings(colours[0], colours[1]);
  SetPrintGridColorForGrayDotReportSettings(colours[2], colours[3]);
  SetPrintGridColorForGrayLineReportSettings(colours[4], colours[5]);
}

void DisplayValues::Load() {
  mode = ReadRaw(GetDisplayModeSetting);
  gain = ReadRaw(GetDisplayGainSetting);
  speed = ReadRaw(GetDisplaySpeedSetting);
}

void DisplayValues::Write() const {
  SetDisplayModeSetting(mode);
  SetDisplayGainSetting(gain);
  SetDisplaySpeedSetting(speed);
}

void AnalysisValues::Load() {
  autoDiagnosis = ReadSwitch(GetAutoDiagnosisSetting);
  fixedLength = ReadSwitch(GetAnlyFixedLengthSetting);
  classify = ReadSwitch(GetEnableClassifySetting);
  minnesota = ReadSwitch(GetEnableMinnesotaSetting);
  qtcMethod = GetQtcMethodSetting() == 0 ? 0 : 1;
}

void AnalysisValues::Write() const {
  SetAutoDiagnosisSetting(autoDiagnosis);
  SetAnlyFixedLengthSetting(fixedLength);
  SetEnableClassifySetting(classify);
  SetEnableMinnesotaSetting(minnesota);
  SetQtcMethodSetting(qtcMethod);
}

void PaceValues::Load() {
  level = ReadRaw(GetPaceLevelSetting);
  if (level < 0 || level > 3) {
    level = 1;
    SetPaceLevelSetting(level);
  }
}

void PaceValues::Write() const { SetPaceLevelSetting(level); }

void AndroidValues::Load() {
  deleteAfterSync = ReadRaw(GetAndroidDelSetting);
  sendPatients = ReadRaw(GetAndroidTranmitSetting);
}

void AndroidValues::Write() const {
  SetAndroidDelSetting(deleteAfterSync);
  SetAndroidTranmitSetting(sendPatients);
}

void OthersValues::Load() {
  fillFirst = ReadSwitch(GetFillPatientInformationFirstSetting);
  leadsOffWarn = ReadSwitch(GetLeadsOffWarnSetting);
  leadsOffTip = ReadSwitch(GetLeadsOffTipSetting);
  hrBeep = ReadSwitch(GetHrBeepSetting);
  enableHis = ReadSwitch(GetEnableHisSetting);
  dorvex = ReadSwitch(GetEnableDorvexSetting);
  bgrMode = ReadSwitch(GetImageBgrModeSetting);
  recordLength = ReadRaw(GetAutoRecordLengthSetting);
  queryDbById = ReadSwitch(GetEnableQueryDbByIdSetting);
  GetPdfPathSetting(pdfPath);
  GetJpegPathSetting(jpegPath);
}

void OthersValues::Write() const {
  SetFillPatientInformationFirstSetting(fillFirst);
  SetLeadsOffWarnSetting(leadsOffWarn);
  SetLeadsOffTipSetting(leadsOffTip);
  SetHrBeepSetting(hrBeep);
  SetEnableHisSetting(enableHis);
  SetEnableDorvexSetting(dorvex);
  SetImageBgrModeSetting(bgrMode);
  SetAutoRecordLengthSetting(recordLength);
  SetEnableQueryDbByIdSetting(queryDbById);
}

void OthersValues::TakeChosenPdfFile(const QString& chosenFile) {
  pdfPath = FolderOf(chosenFile);
  EnsureDirectory(pdfPath);
  SetPdfPathSetting(pdfPath);
}

void OthersValues::TakeChosenJpegFile(const QString& chosenFile) {
  jpegPath = FolderOf(chosenFile);
  EnsureDirectory(jpegPath);
  SetJpegPathSetting(jpegPath);
}

namespace {

struct Scheme {
  ColorRef background, wave, wideGrid, thinGrid, text;
};
constexpr Scheme kBuiltInSchemes[3] = {
    {Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70), Rgb(128, 255, 255)},
    {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(240, 143, 143), Rgb(255, 224, 223), Rgb(0, 0, 0)},
    {Rgb(0, 0, 0), Rgb(255, 255, 60), Rgb(45, 45, 45), Rgb(27, 27, 27), Rgb(28, 220, 241)},
};

}  // namespace

void ColourValues::ChooseScheme(int32_t index) {
  scheme = index;
  if (index >= 0 && index < 3) {
    const Scheme& chosen = kBuiltInSchemes[index];
    background = chosen.background;
    wave = chosen.wave;
    wideGrid = chosen.wideGrid;
    thinGrid = chosen.thinGrid;
    text = chosen.text;
  } else if (index == 3) {
    GetOptionEcgColorSettings(background, wave, wideGrid, thinGrid, text);
  }
}

void ColourValues::Load() { GetEcgColorSettings(scheme, background, wave, wideGrid, thinGrid, text); }

void ColourValues::Write() const {
  SetEcgColorSettings(scheme, background, wave, wideGrid, thinGrid, text);
  if (scheme == 3) SetOptionEcgColorSettings(background, wave, wideGrid, thinGrid, text);
}

namespace {

int32_t CorrectedCode(void (*reader)(int32_t&), void (*writer)(int32_t), const int32_t* codes, int32_t count,
                      int32_t correction) {
  int32_t code = ReadRaw(reader);
  if (ChoicePosition(code, codes, count) < 0) {
    code = correction;
    writer(code);
  }
  return code;
}

}  // namespace

void FilterValues::Load() {
  highPass = CorrectedCode(GetHpFilterNumSetting, SetHpFilterNumSetting, kHighPassCodes, 4, 18);
  lowPass = CorrectedCode(GetLpFilterNumSetting, SetLpFilterNumSetting, kLowPassCodes, 4, 7);
  mains = CorrectedCode(GetNotchFilterNumSetting, SetNotchFilterNumSetting, kMainsCodes, 3, 2);
}

void FilterValues::Write() const {
  SetHpFilterNumSetting(highPass);
  SetLpFilterNumSetting(lowPass);
  SetNotchFilterNumSetting(mains);
}

void FtpValues::Load() {
  bool on = false, automatic = false;
  GetValidModeSettings(on, automatic, kUploadTargetFtp);
  enabled = on ? 0 : 1;
  uploadMode = automatic ? 0 : 1;
  int32_t storedTransferMode = 0;
  GetLinkmanSettings(kRecord, host, port, user, password, storedTransferMode, ftps, certificatePath, &name);
  transferMode = storedTransferMode == 1 ? 0 : 1;
}

bool FtpValues::Complete() const { return enabled == 1 || (!host.isEmpty() && !user.isEmpty() && port > 0); }

bool FtpValues::Write() const {
  // A page refused for its password writes none of its values.
  if (!CanStorePasswords()) return false;
  const bool stored = SetLinkmanSettings(kRecord, host, port, user, password, transferMode == 0 ? 1 : 0, ftps,
                                         certificatePath, name);
  SetValidModeSettings(enabled == 0, uploadMode == 0, kUploadTargetFtp);
  return stored;
}

void CloudValues::Load() {
  bool on = false, automatic = false;
  GetValidModeSettings(on, automatic, kUploadTargetCloud);
  enabled = on ? 0 : 1;
  uploadMode = automatic ? 0 : 1;
  GetAwsCognitoSettings(user, password, region, clientId, userPoolId, identityPoolId, bucket);
}

bool CloudValues::Complete() const { return enabled == 1 || (!user.isEmpty() && !password.isEmpty()); }

bool CloudValues::Write() const {
  if (!CanStorePasswords()) return false;
  const bool stored = SetAwsCognitoSettings(user, password, region, clientId, userPoolId, identityPoolId, bucket);
  SetValidModeSettings(enabled == 0, uploadMode == 0, kUploadTargetCloud);
  return stored;
}
