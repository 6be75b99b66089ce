#include "app/settings/PrintSettings.h"

#include "app/settings/SettingsStore.h"

using namespace tavrin::settings;

namespace {
void ReadGridPair(const char* wideName, ColorRef wideDefault, const char* thinName,
                  ColorRef thinDefault, ColorRef& wide, ColorRef& thin) {
  wide = static_cast<ColorRef>(ReadInt(wideName, static_cast<int32_t>(wideDefault)));
  thin = static_cast<ColorRef>(ReadInt(thinName, static_cast<int32_t>(thinDefault)));
}
void WriteGridPair(const char* wideName, const char* thinName, ColorRef wide, ColorRef thin) {
  WriteInt(wideName, static_cast<int32_t>(wide));
  WriteInt(thinName, static_cast<int32_t>(thin));
}
}  // namespace

void GetPrintFormatSetting(int32_t& value) { value = ReadInt("Print Format", 9); }
void SetPrintFormatSetting(int32_t value) { WriteInt("Print Format", value); }
void GetPrintLeadSetting(int32_t& value) { value = ReadInt("Print Lead", 1); }
void SetPrintLeadSetting(int32_t value) { WriteInt("Print Lead", value); }

void GetPrint3LeadsSettings(int32_t& first, int32_t& second, int32_t& third) {
  first = ReadInt("Print 3 Leads for 1", 1);
  second = ReadInt("Print 3 Leads for 2", 6);
  third = ReadInt("Print 3 Leads for 3", 10);
}
void SetPrint3LeadsSettings(int32_t first, int32_t second, int32_t third) {
  WriteInt("Print 3 Leads for 1", first);
  WriteInt("Print 3 Leads for 2", second);
  WriteInt("Print 3 Leads for 3", third);
}

void GetPrintGridSetting(int32_t& value) { value = ReadInt("Print Grid", 1); }
void SetPrintGridSetting(int32_t value) { WriteInt("Print Grid", value); }
void GetPrintColorReportSetting(int32_t& value) { value = ReadInt("Print Color Report", 1); }
void SetPrintColorReportSetting(int32_t value) { WriteInt("Print Color Report", value); }
void GetPrintGridDotSetting(int32_t& value) { value = ReadInt("Print Grid Dot", 0); }
void SetPrintGridDotSetting(int32_t value) { WriteInt("Print Grid Dot", value); }

void GetPrintGridColorForColorReportSettings(ColorRef& wide, ColorRef& thin) {
  ReadGridPair("Print Wide Grid Color For Color Report", Rgb(252, 173, 191),
               "Print Thin Grid Color For Color Report", Rgb(252, 214, 222), wide, thin);
}
void SetPrintGridColorForColorReportSettings(ColorRef wide, ColorRef thin) {
  WriteGridPair("Print Wide Grid Color For Color Report", "Print Thin Grid Color For Color Report",
                wide, thin);
}
void GetPrintGridColorForGrayDotReportSettings(ColorRef& wide, ColorRef& thin) {
  ReadGridPair("Print Wide Grid Color For Gray Dot Report", Rgb(20, 20, 20),
               "Print Thin Grid Color For Gray Dot Report", Rgb(0, 0, 0), wide, thin);
}
void SetPrintGridColorForGrayDotReportSettings(ColorRef wide, ColorRef thin) {
  WriteGridPair("Print Wide Grid Color For Gray Dot Report",
                "Print Thin Grid Color For Gray Dot Report", wide, thin);
}
void GetPrintGridColorForGrayLineReportSettings(ColorRef& wide, ColorRef& thin) {
  ReadGridPair("Print Wide Grid Color For Gray Line Report", Rgb(60, 60, 60),
               "Print Thin Grid Color For Gray Line Report", Rgb(210, 210, 210), wide, thin);
}
void SetPrintGridColorForGrayLineReportSettings(ColorRef wide, ColorRef thin) {
  WriteGridPair("Print Wide Grid Color For Gray Line Report",
                "Print Thin Grid Color For Gray Line Report", wide, thin);
}

void GetPrintVoltageValueSetting(int32_t& value) { value = ReadInt("Print Voltage Value", 1); }
void SetPrintVoltageValueSetting(int32_t value) { WriteInt("Print Voltage Value", value); }
void GetPrintDomSetting(int32_t& value) { value = ReadInt("Print Dom", 0); }
void SetPrintDomSetting(int32_t value) { WriteInt("Print Dom", value); }
void GetPrintPreviewSetting(int32_t& value) { value = ReadInt("Print Preview", 0); }
void SetPrintPreviewSetting(int32_t value) { WriteInt("Print Preview", value); }
void GetPrintPdfSetting(int32_t& value) { value = ReadInt("Print Pdf", 0); }
void SetPrintPdfSetting(int32_t value) { WriteInt("Print Pdf", value); }
void GetPrintJpegSetting(int32_t& value) { value = ReadInt("Print Jpeg", 0); }
void SetPrintJpegSetting(int32_t value) { WriteInt("Print Jpeg", value); }
