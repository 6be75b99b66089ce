#pragma once
// Records and page probes shared by the report tests.

#include "app/print/ReportRenderer.h"
#include "app/settings/PrintSettings.h"

#include <QColor>
#include <QImage>

#include <vector>

// Every lead shown, lead k flat at 100 x k microvolts over `samples` samples,
// so each trace is a straight line whose height names its lead.
inline CECGInfo FlatRecord(int samples = 5000) {
  CECGInfo record;
  record.m_patientName = QStringLiteral("山田 太郎");
  record.m_patientId = QStringLiteral("12345");
  record.m_gender = QStringLiteral("男性");
  record.m_age = QStringLiteral("40");
  for (int lead = 0; lead < kLeadCount; ++lead) {
    record.m_windows[lead].assign(samples, static_cast<int16_t>(100 * lead));
    record.m_templates[lead].assign(600, static_cast<int16_t>(100 * lead));
    record.m_leadSpan[lead] = 0;
  }
  return record;
}

// Plain grey report settings whose colours the tests know.
inline void UseGreyReport() {
  SetPrintColorReportSetting(0);
  SetPrintGridSetting(1);
  SetPrintGridDotSetting(0);
  SetPrintVoltageValueSetting(1);
}

inline bool IsDark(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
  return qGray(image.pixel(x, y)) < 90;
}

// A pen of width 2 covers the pixel on either side of its line.
inline bool DarkNear(const QImage& image, int x, int y, int reach = 1) {
  for (int d = -reach; d <= reach; ++d)
    if (IsDark(image, x, y + d) || IsDark(image, x + d, y)) return true;
  return false;
}

inline QColor PixelColour(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

inline int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
  return count;
}
