#pragma once
// Settings of the printed report.

#include "app/settings/ColorRef.h"

#include <cstdint>

void GetPrintFormatSetting(int32_t& value);   // "Print Format": report layout 0-9 (9)
void SetPrintFormatSetting(int32_t value);
void GetPrintLeadSetting(int32_t& value);     // "Print Lead": one-lead rhythm strip, 0-11 (1)
void SetPrintLeadSetting(int32_t value);
// "Print 3 Leads for 1", "... for 2", "... for 3" (1, 6, 10).
void GetPrint3LeadsSettings(int32_t& first, int32_t& second, int32_t& third);
void SetPrint3LeadsSettings(int32_t first, int32_t second, int32_t third);
void GetPrintGridSetting(int32_t& value);         // "Print Grid" (1)
void SetPrintGridSetting(int32_t value);
void GetPrintColorReportSetting(int32_t& value);  // "Print Color Report" (1)
void SetPrintColorReportSetting(int32_t value);
void GetPrintGridDotSetting(int32_t& value);      // "Print Grid Dot" (0)
void SetPrintGridDotSetting(int32_t value);
// The wide and thin grid colours of each report kind.
void GetPrintGridColorForColorReportSettings(ColorRef& wide, ColorRef& thin);
void SetPrintGridColorForColorReportSettings(ColorRef wide, ColorRef thin);
void GetPrintGridColorForGrayDotReportSettings(ColorRef& wide, ColorRef& thin);
void SetPrintGridColorForGrayDotReportSettings(ColorRef wide, ColorRef thin);
void GetPrintGridColorForGrayLineReportSettings(ColorRef& wide, ColorRef& thin);
void SetPrintGridColorForGrayLineReportSettings(ColorRef wide, ColorRef thin);
void GetPrintVoltageValueSetting(int32_t& value);  // "Print Voltage Value" (1)
void SetPrintVoltageValueSetting(int32_t value);
void GetPrintDomSetting(int32_t& value);           // "Print Dom": add the template-beat page (0)
void SetPrintDomSetting(int32_t value);
void GetPrintPreviewSetting(int32_t& value);       // "Print Preview" (0)
void SetPrintPreviewSetting(int32_t value);
void GetPrintPdfSetting(int32_t& value);           // "Print Pdf": shown and stored only (0)
void SetPrintPdfSetting(int32_t value);
void GetPrintJpegSetting(int32_t& value);          // "Print Jpeg": shown and stored only (0)
void SetPrintJpegSetting(int32_t value);
