#include "app/print/ReportExport.h"

#include "platform/paths/Paths.h"
#include "platform/paths/PrivateFiles.h"

#include <QFile>
#include <QImageWriter>
#include <QPageLayout>
#include <QPdfWriter>

#include <filesystem>

namespace {

constexpr int kJpegQuality = 75;

QString WorkingFile(const char* name) {
  return QString::fromStdString((tavrin::paths::WorkingFolder() / name).string());
}

// Draws the page and writes it as a fresh temp.jpg. Whatever an earlier run
// left under that name is removed first, so a failed page never brings back
// an old image.
bool RenderPageToTempJpeg(const ReportJob& job, int format, const QString& tempJpeg) {
  QFile::remove(tempJpeg);
  if (!tavrin::paths::EnsureWorkingFolder()) return false;
  if (!IsDrawnFormat(format)) return false;
  const QImage page = RenderReportImage(job.source, format, job.paperCode, false, true);
  return WriteJpegFile(tempJpeg, page, format, kJpegQuality);
}

// Replaces the destination with the source file's bytes, written beside it
// and renamed into place, so the final name never holds half a report.
bool CopyOver(const QString& from, const QString& to) {
  int error = 0;
  return tavrin::paths::CopyFileBeside(from.toStdString(), to.toStdString(), tavrin::paths::Placement::ReplaceExisting,
                                       error);
}

void NextPage(ReportJob& job, int& format) {
  format = TemplateFormatFor(job.format);
  if (job.prepareTemplatePage) job.prepareTemplatePage(format);
}

}  // namespace

int ReportPageCount(const ReportJob& job) { return (job.source.currentFormat && job.printDom != 0) ? 2 : 1; }

bool WriteJpegFile(const QString& path, const QImage& image, int format, int quality) {
  const QImage upright = IsPortraitFormat(format) ? image : TurnLandscapeImage(image);
  QFile file(path);
  // Only ever a temporary file in the private working folder, created afresh
  // (never through a file someone else placed there); the report's own file
  // is then placed by the private-file writer (CopyOver).
  QFile::remove(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  QImageWriter writer(&file, "jpeg");
  writer.setQuality(quality);
  const bool written = writer.write(upright);
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    QFile::remove(path);
    return false;
  }
  return true;
}

ExportResult ExportJpegReport(ReportJob job, const QString& path) {
  ExportResult result;
  const QString tempJpeg = WorkingFile("temp.jpg");
  const int pages = ReportPageCount(job);
  QString pagePath = path;
  int format = job.format;
  for (int page = 0; page < pages; ++page) {
    if (RenderPageToTempJpeg(job, format, tempJpeg) && CopyOver(tempJpeg, pagePath)) result.files << pagePath;
    else result.failures << kJpegFailedMessage;
    QFile::remove(tempJpeg);
    if (page == 0 && pages > 1) {
      pagePath = path.left(path.size() - 4) + QStringLiteral("_2.jpg");
      NextPage(job, format);
    }
  }
  return result;
}

ExportResult ExportPdfReport(ReportJob job, const QString& path) {
  ExportResult result;
  if (!tavrin::paths::EnsureWorkingFolder()) {
    result.failures << kPdfFailedMessage;
    return result;
  }
  const QString tempJpeg = WorkingFile("temp.jpg");
  const QString tempPdf = WorkingFile("temp.pdf");
  // The PDF writer needs an open device: a temporary file in the private
  // working folder, created afresh; the report's file is placed from it by
  // the private-file writer.
  QFile::remove(tempPdf);
  QFile pdfFile(tempPdf);
  if (!pdfFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    result.failures << kPdfFailedMessage;
    return result;
  }
  const bool portrait = IsPortraitFormat(job.format);
  const double width = portrait ? 595 : 842;
  const double height = portrait ? 842 : 595;
  const double scale = portrait ? 595.0 / 2100.0 : 842.0 / 2970.0;
  bool pagesFailed = false;
  {
    QPdfWriter writer(&pdfFile);
    writer.setResolution(72);  // one unit is one point
    writer.setCreator(QStringLiteral("Tavrin"));
    writer.setTitle(QStringLiteral("Tavrin ECG report"));
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    const int pages = ReportPageCount(job);
    int format = job.format;
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      if (page == 0 && !painter.begin(&writer)) {
        pagesFailed = true;
        break;
      }
      if (RenderPageToTempJpeg(job, format, tempJpeg)) {
        const QImage image(tempJpeg);
        if (!image.isNull()) {
          const QSizeF placed(image.width() * scale, image.height() * scale);
          painter.drawImage(QRectF(QPointF(0, height - placed.height()), placed), image);
        } else {
          result.failures << kPdfFailedMessage;
        }
      } else {
        result.failures << kPdfFailedMessage;
      }
      QFile::remove(tempJpeg);
      if (page == 0 && pages > 1) NextPage(job, format);
    }
    if (painter.isActive()) painter.end();
  }
  pdfFile.close();
  if (pagesFailed || pdfFile.error() != QFileDevice::NoError || !CopyOver(tempPdf, path)) {
    result.failures << kPdfFailedMessage;
  } else {
    result.files << path;
  }
  QFile::remove(tempPdf);
  return result;
}
