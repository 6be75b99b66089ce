#pragma once
// The record manager's and the print-file manager's commands on the handheld
// recorder: fetch its device records or print files, delete its print files.
// Each connects at its start and disconnects at its end; a fetched file is
// copied into a fresh private folder, acted on and deleted again there.

#include "app/imports/ImportRows.h"
#include "app/imports/PrintFiles.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

inline constexpr const char* kHandheldRecordPattern = "\\ecg_data2\\*.tavrin";
inline constexpr const char* kHandheldPrintPattern = "\\ecg_print2\\*.prtecg";
inline constexpr int kHandheldNotConnectedText = 61476;

// Shows a notice text; an empty text closes the notice.
using NoticeSink = std::function<void(const QString&)>;

struct HandheldTransfer {
  bool connected = false;
  int copied = 0;           // files fetched from the handheld (or deleted on it)
  QStringList notStored;    // one NotImportedEntry (name and why) per file not stored (or left on it)
};

// Imports every device record of the handheld (ImportDeviceRecord each); a
// record whose name a record of the records folder already has is not
// imported, and is named with that reason.
HandheldTransfer ImportHandheldRecords(const NoticeSink& notice, const ListRowSink& addRow);

// Fetches every print file of the handheld into the folder; each one stored
// is handed to `stored`. The files stay on the handheld.
HandheldTransfer FetchHandheldPrintFiles(const std::filesystem::path& folder, const NoticeSink& notice,
                                         const std::function<void(const PrintFileEntry&)>& stored);

// Deletes every print file on the handheld, without asking. A file whose
// name is not a plain file name (a control character, a '\') is left, and
// named with why, as is one that cannot be deleted.
HandheldTransfer DeleteHandheldPrintFiles(const NoticeSink& notice);
