#pragma once
// The handheld recorder's print files (*.prtecg): fetched into the records
// folder, listed, printed in the layout the recorder chose, and deleted.

#include "app/imports/files/DeviceRecordFile.h"
#include "app/print/ECGPrint.h"
#include "app/storage/ECGInfo.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

class QPrinter;

struct PrintFileEntry {
  DeviceRecordHeader header;
  std::filesystem::path path;
};

// Stores one fetched print file in the folder under its own name (a file of
// that name is replaced whole): the header unchanged and the samples it
// announces. False for a file without the '@' mark, one shorter than it
// announces, or when it cannot be written.
bool ImportPrintFile(const std::filesystem::path& localFile, const std::filesystem::path& folder, PrintFileEntry& stored);

// Every *.prtecg file of the folder with its header, in the order the folder lists them.
std::vector<PrintFileEntry> ListPrintFiles(const std::filesystem::path& folder);

// The record a print file prints: patient texts, examination time, lead
// names and each shown lead's samples (a hidden lead has none). False when
// the file cannot be read whole.
bool LoadPrintRecord(const std::filesystem::path& file, CECGInfo& record, int& printFormat);

// One page of a print file's record in its print format: 0 portrait 12x1,
// 5 landscape 12x1, 6 landscape one lead ("Print Lead"), 7 landscape 3x4+1
// ("Print Lead"), 8 landscape 3x4+3 (the three "Print 3 Leads for"), 9
// landscape 6x2+1 (lead II); 1-4 the portrait layouts of the same numbers;
// other values leave the page empty.
void DrawPrintFilePage(QPainter& painter, const PageRect& page, CECGInfo& record, int printFormat);

// Prints the files as one document "Tavrin ECG report", one page each; a
// file that cannot be read gets no page. False when the document cannot be started.
bool PrintPrintFiles(QPrinter& printer, const QStringList& files);

