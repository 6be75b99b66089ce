#include "app/print/ReportRenderer.h"

#include "app/settings/PrintSettings.h"

#include <QPageSize>
#include <QPrinterInfo>
#include <QTransform>

bool IsPortraitFormat(int format) { return (format >= 0 && format <= 4) || format == 11; }
int TemplateFormatFor(int format) { return IsPortraitFormat(format) ? 11 : 12; }
bool IsDrawnFormat(int format) { return (format >= 0 && format <= 9) || format == 11 || format == 12; }

PageGeometry CentredPageGeometry(int paperCode, int width, int height) {
  const bool b5 = paperCode == kPaperB5;
  const int contentWidth = b5 ? 1650 : 1900;
  const int contentHeight = b5 ? 2400 : 2800;
  PageGeometry page;
  page.width = width;
  page.height = height;
  const int left = (width - contentWidth) / 2;
  const int top = (height - contentHeight) / 2;
  page.drawingRect = PageRect{left, top, width - left, height - top};
  return page;
}

PageGeometry ImagePageGeometry(int paperCode) {
  if (paperCode == kPaperB5) return CentredPageGeometry(kPaperB5, 1820, 2570);
  return CentredPageGeometry(kPaperA4, 2100, 2970);
}

bool HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

int DefaultPaperCode() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) return kPaperA4;
  return printer.defaultPageSize().id() == QPageSize::JisB5 ? kPaperB5 : kPaperA4;
}

void DrawReportLayout(CECGPrint& print, int format, std::optional<int16_t> sixByTwoLead) {
  int32_t lead = 1, first = 1, second = 6, third = 10;
  GetPrintLeadSetting(lead);
  GetPrint3LeadsSettings(first, second, third);
  const auto l = [](int32_t value) { return static_cast<int16_t>(value); };
  switch (format) {
    case 0: print.PrintPortrait12x1(); break;
    case 1: print.PrintPortraitRhythm(l(lead)); break;
    case 2: print.PrintPortrait3x4Plus1(l(lead)); break;
    case 3: print.PrintPortrait3x4Plus3(l(first), l(second), l(third)); break;
    case 4: print.PrintPortrait6x2Plus1(l(lead)); break;
    case 5: print.PrintLandscape12x1(); break;
    case 6: print.PrintLandscapeRhythm(l(lead)); break;
    case 7: print.PrintLandscape3x4Plus1(l(lead)); break;
    case 8: print.PrintLandscape3x4Plus3(l(first), l(second), l(third)); break;
    case 9: print.PrintLandscape6x2Plus1(sixByTwoLead.value_or(l(lead))); break;
    case 11: print.PrintPortraitTemplates(); break;
    case 12: print.PrintLandscapeTemplates(); break;
    default: break;
  }
}

void DrawReportPage(QPainter& painter, const ReportPageInfo& info, const ReportSource& source, int format,
                    bool toImage) {
  if (!IsDrawnFormat(format)) return;
  CECGPrint print(&painter, &info, source.record, source.gainSpeed, source.filterCaption, toImage ? 1 : 0);
  DrawReportLayout(print, format);
}

void RenderSourcePage(QPainter& painter, const ReportPageInfo& info, const ReportSource& source, int format,
                      bool toImage) {
  if (source.renderPage)
    source.renderPage(painter, info, format, toImage);
  else
    DrawReportPage(painter, info, source, format, toImage);
}

QImage RenderReportImage(const ReportSource& source, int format, int paperCode, bool preview, bool toImage) {
  const PageGeometry page = ImagePageGeometry(paperCode);
  QImage image(page.width, page.height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const ReportPageInfo info{preview, page.drawingRect, source.printTime};
  RenderSourcePage(painter, info, source, format, toImage);
  painter.end();
  return image;
}

QImage TurnLandscapeImage(const QImage& page) { return page.transformed(QTransform().rotate(-90)); }
