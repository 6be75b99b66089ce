#pragma once
// The report as JPEG files or one PDF file. Each page is drawn into an image
// of one pixel per 0.1 mm and written as the working folder's temp.jpg; the
// JPEG export copies that file to its destination, the PDF export places it
// as the only content of a PDF page. A landscape page is turned upright in
// the JPEG file. The temporary files are removed when their job ends.

#include "app/print/ReportRenderer.h"

#include <QString>
#include <QStringList>

#include <functional>

// One report: its first page's format and, when the record carries
// template beats and "Print Dom" is set, a template-beat page after it.
struct ReportJob {
  ReportSource source;
  int format = 0;
  int paperCode = kPaperA4;
  int printDom = 0;
  // Loads the template beats into the record before the second page.
  std::function<void(int templateFormat)> prepareTemplatePage;
};

// 2 with a template-beat page, else 1.
int ReportPageCount(const ReportJob& job);

struct ExportResult {
  QStringList files;     // what was written, in page order
  QStringList failures;  // messages for the user, one per failed page or step
  bool Succeeded() const { return failures.isEmpty() && !files.isEmpty(); }
};

// The image as a JPEG file (quality as given); a landscape format's page is
// turned a quarter turn counter-clockwise first. False when it cannot be written.
bool WriteJpegFile(const QString& path, const QImage& image, int format, int quality);

// Page one to path, the template page to path less its last four characters
// plus "_2.jpg".
ExportResult ExportJpegReport(ReportJob job, const QString& path);
// All pages into one PDF file: 595 x 842 points for a portrait format,
// 842 x 595 for a landscape one; each page image placed at the lower-left
// corner at the scale of an A4 image's width.
ExportResult ExportPdfReport(ReportJob job, const QString& path);

inline const QString kJpegFailedMessage = QStringLiteral("Failed to print ECG to jpeg file!");
inline const QString kPdfFailedMessage = QStringLiteral("Failed to print ECG to pdf file!");
