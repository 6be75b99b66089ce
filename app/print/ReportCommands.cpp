/*
 * Turns menu entries, the print command and the end of a recording into printed pages, PDF files
 * or JPEG files. Each route first runs PreparePage, which loads the page's data into the shared
 * record, and then MakeJob, whose job goes to the preview, the printer or an exporter. As the
 * routes all write to that one record, its data must be prepared again once another page may have
 * been loaded. The callbacks in ReportServices may be empty and are tested before use.
 */
#include "app/print/ReportCommands.h"

#include "app/print/PrintView.h"
#include "app/print/ReportPrinting.h"
#include "app/print/ReportText.h"
#include "app/save/SafeFileName.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PrintSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

ReportServices DefaultReportServices(QWidget* parent) {
  ReportServices services;
  services.showMessage = [parent](const QString& text) { QMessageBox::warning(parent, QString(), text); };
  services.chooseFile = [parent](const QString& kind, const QString& folder, const QString& name) {
    const bool jpeg = kind == QLatin1String("jpg");
    QFileDialog dialog(parent, QString(), folder, jpeg ? QStringLiteral("jpeg file (*.jpg)") : QStringLiteral("PDF file (*.PDF)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(jpeg ? QStringLiteral("jpg") : QStringLiteral("PDF"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  services.preview = [parent](const ReportJob& job) {
    int32_t printDom = 0;
    GetPrintDomSetting(printDom);
    CPrintView view(job.source.currentFormat, IsPortraitFormat(job.format), job.format, printDom,
                    [job](QImage& image, int format) {
                      ReportJob page = job;
                      // Only a switch to another format loads data here, since PrintFormat has
                      // prepared job.format before the preview opens.
                      if (format != job.format && page.prepareTemplatePage) page.prepareTemplatePage(format);
                      const QImage drawn = RenderReportImage(page.source, format, page.paperCode, true, false);
                      image.fill(Qt::white);
                      QPainter painter(&image);
                      painter.drawImage(0, 0, drawn);
                    },
                    parent);
    return view.exec() == QDialog::Accepted;
  };
  services.defaultPrinter = []() -> std::unique_ptr<QPrinter> {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer the null pointer makes PrintFormat show its message instead of
    // printing.
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  };
  return services;
}

QString BuildExportFileName(const CECGInfo& record, bool plainOnly, const QDateTime& now) {
  int32_t dorvex = 0;
  GetEnableDorvexSetting(dorvex);
  const QDateTime& exam = record.m_examTime;
  QString name;
  if (dorvex == 1 && !plainOnly) {
    QString instrumentNo;
    GetInstrumentNoSetting(instrumentNo);
    name = record.m_patientId + QLatin1Char('~') + instrumentNo + QLatin1Char('-') +
           exam.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('~') +
           exam.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral("~心電図(QUORAN)~Dorvex");
  } else {
    // A record examined at 10:20:30 and exported at 11:05:00 gets a name ending in _102030_110500,
    // so exports of one record a few seconds apart do not share a name.
    name = record.m_patientId + exam.toString(QStringLiteral("_yyyyMMdd_HHmmss")) +
           now.toString(QStringLiteral("_HHmmss"));
  }
  return SafeFileNameComponent(name);
}

namespace {
// The position in the table is the format. Taking the array by reference to exactly ten entries
// makes a table of another length fail to compile.
int IndexOf(const int (&ids)[10], int commandId) {
  for (int format = 0; format < 10; ++format)
    if (ids[format] == commandId) return format;
  return -1;
}
}  // namespace

int PrintMenuFormat(int commandId) {
  static const int ids[10] = {32789, 32808, 32803, 32806, 32805, 32790, 32791, 32792, 32793, 32794};
  return IndexOf(ids, commandId);
}
int PdfMenuFormat(int commandId) {
  static const int ids[10] = {32820, 32821, 32822, 32823, 32824, 32825, 32826, 32827, 32828, 32829};
  return IndexOf(ids, commandId);
}
int JpegMenuFormat(int commandId) {
  // The ids do not run in format order: 32835 is format 0 but 32830 is format 5, so subtracting a
  // base id would not work.
  static const int ids[10] = {32835, 32836, 32837, 32838, 32839, 32830, 32831, 32832, 32833, 32834};
  return IndexOf(ids, commandId);
}

ReportCommands::ReportCommands(ReportContext context, ReportServices services)
    : context_(std::move(context)), services_(std::move(services)) {}

void ReportCommands::Show(const QStringList& failures) {
  if (!services_.showMessage) return;
  QStringList shown;
  // Repeated texts are shown once, in order of first appearance: A, B, A brings up two boxes, not
  // three.
  for (const QString& failure : failures)
    if (!shown.contains(failure)) shown << failure;
  for (const QString& text : shown) services_.showMessage(text);
}

ReportJob ReportCommands::MakeJob(int format, int paperCode, const QDateTime& askedAt) {
  ReportJob job;
  job.source = ReportSource{context_.record, context_.gainSpeed, context_.filterCaption, context_.currentFormat,
                            context_.renderPage, askedAt};
  job.format = format;
  job.paperCode = paperCode;
  int32_t printDom = 0;
  GetPrintDomSetting(printDom);
  job.printDom = printDom;
  // The lambda holds its own copy of the context, so the job does not depend on this object
  // staying alive. The record and gainSpeed behind the copied pointers must still exist and not be
  // null when it runs. The speed is read at that moment, not when the job is made.
  const ReportContext context = context_;
  job.prepareTemplatePage = [context](int templateFormat) {
    PreparePageData(context.recordFile, context.scroll, templateFormat, context.gainSpeed->GetSpeed(), *context.record);
  };
  return job;
}

bool ReportCommands::PreparePage(int format) {
  if (context_.record == nullptr || context_.gainSpeed == nullptr || !IsDrawnFormat(format)) return false;
  if (format == 11 || format == 12) {
    // PreparePageData returns nothing, so the case of no loaded record has to be caught here.
    if (context_.scroll.maximum == 0) return false;
    PreparePageData(context_.recordFile, context_.scroll, format, context_.gainSpeed->GetSpeed(), *context_.record);
  } else if (!PreparePageWindow(context_.recordFile, context_.scroll, format, context_.gainSpeed->GetSpeed(),
                                *context_.record)) {
    return false;
  }
  // With a lead set in which no lead is shown this gives false, and the print or export stops
  // before any output.
  if (context_.leadSet != nullptr) return PreparePageLeads(*context_.record, *context_.leadSet);
  return true;
}

bool ReportCommands::Print() {
  // The result only tells the caller whether to open the print-file manager. A running recording
  // therefore gives true although nothing is printed, and the result of PrintFormat is dropped
  // below for the same reason.
  if (!context_.idle) return true;
  int32_t format = 9;
  GetPrintFormatSetting(format);
  if (format >= 0 && format <= 9) {
    PrintFormat(format);
    return true;
  }
  return format != 10;
}

bool ReportCommands::PrintFormat(int format) {
  if (format < 0 || format > 9 || !PreparePage(format)) return false;
  std::unique_ptr<QPrinter> printer = services_.defaultPrinter ? services_.defaultPrinter() : nullptr;
  int32_t preview = 0;
  GetPrintPreviewSetting(preview);
  if (preview == 1 && services_.preview) {
    // A missing printer does not prevent the preview, which then assumes A4. The message about it
    // comes only after the user has chosen to print.
    const int paper = printer ? PrinterPaperCode(*printer) : kPaperA4;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ReportJob job = MakeJob(format, paper, QDateTime::currentDateTime());
    QGuiApplication::restoreOverrideCursor();
    if (!services_.preview(job)) return false;
    // The preview may have loaded the template page: the first page's data again.
    PreparePage(format);
  }
  if (!printer) {
    Show({report_text::kNoPrinter});
    return false;
  }
  // The job is built afresh, so the printed pages carry the time of printing, not the time the
  // preview was opened.
  return PrintReportPages(*printer, MakeJob(format, PrinterPaperCode(*printer), QDateTime::currentDateTime()));
}

ExportResult ReportCommands::ExportJpeg(int format, bool silent) {
  ExportResult result;
  if (!PreparePage(format)) return result;
  QString folder;
  GetJpegPathSetting(folder);
  // The name and the pages carry one time, however long the file dialog stays open.
  const QDateTime askedAt = QDateTime::currentDateTime();
  const QString name = BuildExportFileName(*context_.record, false, askedAt) + QStringLiteral(".jpg");
  QString path = QDir(folder).filePath(name);
  // A silent export keeps the path built from the settings folder and the generated name.
  // Otherwise these are only suggestions for the dialog, and an empty answer ends the command
  // without a message.
  if (!silent) {
    path = services_.chooseFile ? services_.chooseFile(QStringLiteral("jpg"), folder, name) : QString();
    if (path.isEmpty()) return result;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  result = ExportJpegReport(MakeJob(format, HasDefaultPrinter() ? DefaultPaperCode() : kPaperA4, askedAt), path);
  QGuiApplication::restoreOverrideCursor();
  Show(result.failures);
  return result;
}

ExportResult ReportCommands::ExportPdf(int format, bool silent) {
  ExportResult result;
  if (!PreparePage(format)) return result;
  QString folder;
  GetPdfPathSetting(folder);
  // The name and the pages carry one time, however long the file dialog stays open.
  const QDateTime askedAt = QDateTime::currentDateTime();
  // PDF names take the plain form whatever the setting says, while JPEG names follow it.
  const QString name = BuildExportFileName(*context_.record, true, askedAt) + QStringLiteral(".pdf");
  QString path = QDir(folder).filePath(name);
  if (!silent) {
    path = services_.chooseFile ? services_.chooseFile(QStringLiteral("pdf"), folder, name) : QString();
    if (path.isEmpty()) return result;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  result = ExportPdfReport(MakeJob(format, HasDefaultPrinter() ? DefaultPaperCode() : kPaperA4, askedAt), path);
  QGuiApplication::restoreOverrideCursor();
  // Failures are shown for silent exports too, so an automatic export can still bring up a
  // message.
  Show(result.failures);
  return result;
}

bool ReportCommands::ReportAfterStop() {
  int32_t autoPrint = 1, autoExport = 2;
  GetAutoPrintSetting(autoPrint);
  GetAutoExportSetting(autoExport);
  // Only 0 turns automatic printing on. With another value Print is not called and the result is
  // true, so the caller opens nothing. The starting values 1 and 2 stand for no print and no
  // export.
  const bool printed = autoPrint != 0 || Print();
  int32_t format = 9;
  GetPrintFormatSetting(format);
  if (!IsDrawnFormat(format)) return printed;
  // The export runs whatever the print returned, and its own result is not passed on: the caller
  // learns only what Print reported.
  if (autoExport == 0) ExportPdf(format, true);
  else if (autoExport == 1) ExportJpeg(format, true);
  return printed;
}
