#pragma once
// The record manager's side of a batch upload: starting it with the
// checked records, and finishing it when the batch end message arrives.
// The dialog calls these from its upload button and its batch-end handler.

#include <QString>

#include <filesystem>
#include <vector>

class CProgressModual;
class QWidget;

struct CheckedRecord {
  int row = 0;            // the list row
  QString storedPath;     // the row's ecg_file_path: a full path or a bare name
};

// Fills the worker's list with the checked records and starts the batch to
// every enabled target. Returns the text to show the user (empty when the
// batch started or nothing was checked): string 114 when no target is
// enabled, or the worker's result text when it refused.
QString StartRecordUpload(CProgressModual* worker, QWidget* owner, const std::vector<CheckedRecord>& checked);

struct BatchEndReport {
  bool show = false;     // a result text exists
  bool success = false;  // every asked target stored every exported record
  QString text;
};

// The batch end: closes the progress window, re-enables the owner and says
// what to show (the worker has removed its XML files). Success needs the FTP run
// to have succeeded (when asked) and the cloud store to hold every exported
// record (when asked): a failure at any item is a failure.
BatchEndReport FinishRecordUpload(CProgressModual* worker, int ftpResult, int cloudResult);

// Shows the report: success with the information icon and the program's
// title, anything else in a plain box. Nothing when there is nothing to show.
void ShowBatchEndReport(QWidget* parent, const BatchEndReport& report);
