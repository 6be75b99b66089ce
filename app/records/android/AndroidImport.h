#pragma once
// Import of the tablet's XML records pulled into a local folder: each becomes
// a record file (version 0x60, the tablet's own measurements and statements,
// not analysed again) in the records folder plus an ecg_file row.

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::database {
class CDatabase;
}

class AndroidSyncProgress;

enum class AndroidImportResult {
  Stored,      // record file and row written; the XML file deleted
  Discarded,   // holds no record: deleted, nothing stored
  Unreadable,  // the XML file cannot be read or is not well formed: left in place
  Failed,      // the table cannot be opened or the record file not written: left in place
  TooLong,     // its RecordSecond does not fit a record file: left in place
  ShortOfSamples,  // its samples do not cover its RecordSecond: left in place
};

struct AndroidImportOutcome {
  std::string name;  // the XML file's name
  AndroidImportResult result = AndroidImportResult::Failed;
  QString recordPath;  // the stored record file (Stored only)
};

// One XML file of the folder. With replace, the record replaces the stored
// record whose rows hold exactly the file of its name: the new row is stored,
// the new file takes that name, and only then do those rows go. Any other
// record (no such row, or not asked for again) is a new record: its file
// takes the first free name ("-2", "-3" ... before ".tavrin"), never
// another record's file.
AndroidImportOutcome ImportAndroidXmlRecord(const std::filesystem::path& folder, const std::string& name,
                                            bool replace, tavrin::database::CDatabase* database = nullptr);

// Every *.xml file of the folder, in name order; posts positions from
// startPosition to 100 while it goes.
std::vector<AndroidImportOutcome> ImportAndroidFolder(const std::vector<std::string>& replaceNames,
                                                      const std::filesystem::path& folder, int startPosition,
                                                      AndroidSyncProgress* progress,
                                                      tavrin::database::CDatabase* database = nullptr);
