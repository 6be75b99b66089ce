#pragma once
// The main window's report commands: the print command and the PRINT menu
// (optional preview, then the default printer), the PDF and JPEG exports of
// the IMPORT menu (with a save dialog) and the automatic print and export
// after a stop ("Auto Print", "Auto Export"). The window hands over what it
// holds in a ReportContext; nothing here keeps state between commands.

#include "app/print/PageData.h"
#include "app/print/ReportExport.h"

#include <QString>

#include <filesystem>
#include <functional>

class QPrinter;
class QWidget;

struct ReportContext {
  CECGInfo* record = nullptr;
  CGainSpeed* gainSpeed = nullptr;
  QString filterCaption;            // the sample object's filter texts
  bool currentFormat = false;       // the sample object's current-format flag
  bool idle = true;                 // no recording runs
  ReviewScroll scroll;              // the review scroll bar, in seconds
  std::filesystem::path recordFile; // the temporary record file
  const LeadSetInfo* leadSet = nullptr;  // the program's current lead set
  QWidget* parent = nullptr;
  ReportPageRenderer renderPage;    // every page of every command is drawn through it
};

// Ways the commands reach the user and the system, replaceable in tests.
struct ReportServices {
  std::function<void(const QString&)> showMessage;
  // A save dialog: (kind "jpg" or "pdf", initial folder, preset name) -> chosen path, empty on cancel.
  std::function<QString(const QString&, const QString&, const QString&)> chooseFile;
  // The preview: (job) -> true when the user chose to print.
  std::function<bool(const ReportJob&)> preview;
  // The default printer, or none.
  std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
};
// The services of the running program: message boxes, file dialogs, the
// preview dialog and the system's default printer.
ReportServices DefaultReportServices(QWidget* parent);

// The record's export file name without extension; the patient ID as one
// safe file-name component. With "Enable Dorvex" and not plainOnly:
// ID~<Instrument No>-yyyymmddhhmmss~yyyy_mm_dd~心電図(QUORAN)~Dorvex; otherwise
// ID_yyyymmdd_hhmmss_<time of day now as hhmmss>.
QString BuildExportFileName(const CECGInfo& record, bool plainOnly, const QDateTime& now);

// The format of a PRINT, PDF or JPEG menu command; -1 for other commands.
int PrintMenuFormat(int commandId);
int PdfMenuFormat(int commandId);
int JpegMenuFormat(int commandId);

class ReportCommands {
 public:
  explicit ReportCommands(ReportContext context, ReportServices services);

  // The print command: "Print Format" 0-9 runs that PRINT menu entry; 10
  // returns false for the caller to open the handheld print-file manager;
  // other values do nothing. Only while no recording runs.
  bool Print();
  // A PRINT menu entry: page data, then the preview when "Print Preview" is
  // 1, then the default printer. True when pages went to the printer.
  bool PrintFormat(int format);
  // IMPORT menu entries (formats 0-9) and the silent exports into "Jpeg
  // Path" / "Pdf Path" (also the template formats 11 and 12).
  ExportResult ExportJpeg(int format, bool silent);
  ExportResult ExportPdf(int format, bool silent);
  // After a stop: print when "Auto Print" is 0, then export when "Auto Export"
  // is 0 (PDF) or 1 (JPEG). False when the print asked for the handheld
  // print-file manager (as Print does), for the caller to open it.
  bool ReportAfterStop();

  // The job of a format as the commands build it (used by the preview).
  // askedAt: when the report was asked for, shown on every page.
  ReportJob MakeJob(int format, int paperCode, const QDateTime& askedAt);

 private:
  bool PreparePage(int format);
  void Show(const QStringList& failures);

  ReportContext context_;
  ReportServices services_;
};
