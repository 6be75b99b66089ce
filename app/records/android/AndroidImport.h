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
  QString failure;     // the store's own words on why it failed (Failed only; may be empty)
};

// The record_source of a record made of a tablet entry: the tablet's serial
// number as adb lists it and the entry's file name. The name has no '/', so
// the text names one entry of one tablet.
QString TabletRecordSource(const std::string& tabletSerial, const std::string& entryName);

// True when an earlier sync stored a record of this tablet entry; false also
// when the table cannot be read (the entry is then imported as usual).
bool TabletEntryStored(const std::string& tabletSerial, const std::string& entryName,
                       tavrin::database::CDatabase* database = nullptr);

// One XML file of the folder, pulled from the tablet of that serial; the
// row keeps where it came from. With replace (the tablet asks for the entry
// again), the record replaces the record that an earlier sync made of this
// same entry, in place, wherever its file lies: the new row is stored, the
// new file takes that file's name, and only then does the old row go. Any
// other record (never imported before, or its file also held by another
// record's row) is a new record: its file takes the first free name ("-2",
// "-3" ... before ".tavrin"). A record saved here or imported from anywhere
// else is never replaced, whatever its name.
AndroidImportOutcome ImportAndroidXmlRecord(const std::filesystem::path& folder, const std::string& name,
                                            bool replace, const std::string& tabletSerial,
                                            tavrin::database::CDatabase* database = nullptr);

// Every *.xml file of the folder, in name order; posts positions from
// startPosition to 100 while it goes.
std::vector<AndroidImportOutcome> ImportAndroidFolder(const std::vector<std::string>& replaceNames,
                                                      const std::filesystem::path& folder,
                                                      const std::string& tabletSerial, int startPosition,
                                                      AndroidSyncProgress* progress,
                                                      tavrin::database::CDatabase* database = nullptr);
