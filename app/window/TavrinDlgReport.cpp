// The main window's report page: what printing, the preview and the exports
// draw each page with.
#include "app/window/TavrinDlg.h"

#include "app/print/PageData.h"
#include "app/print/ReportRenderer.h"

void CTavrinDlg::RenderReportPage(QPainter& target, const ReportPageInfo& info, int format, bool toImage) {
  std::string filterText;
  sample.GetFilterText(filterText);
  const ReportSource source{&record, &gainSpeed, QString::fromStdString(filterText),
                            IsCurrentFormatRecord(TempRecordFile()), {}};
  DrawReportPage(target, info, source, format, toImage);
}
