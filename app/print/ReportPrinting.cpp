#include "app/print/ReportPrinting.h"

#include <QPageLayout>

int PrinterPaperCode(const QPrinter& printer) {
  return printer.pageLayout().pageSize().id() == QPageSize::JisB5 ? kPaperB5 : kPaperA4;
}

PageGeometry PrinterPageGeometry(const QPrinter& printer) {
  const QRectF printable = printer.pageRect(QPrinter::Millimeter);
  return CentredPageGeometry(PrinterPaperCode(printer), static_cast<int>(printable.width() * 10),
                             static_cast<int>(printable.height() * 10));
}

bool PrintReportPages(QPrinter& printer, ReportJob job) {
  printer.setDocName(QStringLiteral("Tavrin ECG report"));
  job.paperCode = PrinterPaperCode(printer);
  const PageGeometry page = PrinterPageGeometry(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // One logical unit is 0.1 mm from the printable area's corner.
  const double unit = printer.resolution() / 254.0;
  const int pages = ReportPageCount(job);
  int format = job.format;
  for (int index = 0; index < pages; ++index) {
    if (index > 0) {
      format = TemplateFormatFor(job.format);
      if (job.prepareTemplatePage) job.prepareTemplatePage(format);
      if (!printer.newPage()) break;
    }
    painter.save();
    painter.scale(unit, unit);
    const ReportPageInfo info{false, page.drawingRect, job.source.printTime};
    RenderSourcePage(painter, info, job.source, format, false);
    painter.restore();
  }
  painter.end();
  return true;
}
