#pragma once
// CAndroidAdb: the tablet transport. Runs the Android Debug Bridge ("adb",
// lying in the program folder) with an argument vector and reads what it
// printed. Only the output texts "device", "file pulled" and "file pushed"
// are relied on.
//
// One sync at a time, on the thread that made it; each adb run blocks until
// adb ends, or until it has printed nothing for the silence limit: a hung
// adb is then ended and every later run of this sync is skipped.

#include "app/controls/ExecuteCmd.h"
#include "app/records/android/AndroidFileList.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kTabletRecordFolder = "/sdcard/ECGDATA/XML/";
inline constexpr const char* kTabletListFileName = "XML_FileName_List.txt";

class CAndroidAdb : public CExecuteCmd {
 public:
  explicit CAndroidAdb(std::filesystem::path programFolder = {},
                       std::chrono::milliseconds silenceLimit = std::chrono::seconds(30));
  ~CAndroidAdb() override;

  // False when adb is not in the program folder. Otherwise keeps the folder
  // for pulled files and the "Android Del" flag, starts adb's server (its
  // first "devices"), and returns true.
  bool Init(const std::filesystem::path& localFolder, bool markDeleted);
  // -1 no tablet, 1 one tablet, 2 several, kTabletNotAllowed for a tablet
  // that is connected but has not allowed this computer (USB debugging).
  static constexpr int kTabletNotAllowed = -2;
  int CountDevices();
  // The serial number adb lists for the ready tablet (after CountDevices
  // found one); empty when it lists none.
  const std::string& TabletSerial() const { return m_serial; }
  // Pulls the tablet's list and reads its entries; false when it cannot be pulled.
  bool ReadFileList();
  // Marks each new entry ("0_") whose record `stored` says an earlier sync
  // stored already: it is not pulled, and is written back as stored.
  // Returns how many were marked.
  int SkipStoredEntries(const std::function<bool(const std::string& name)>& stored);
  // Pulls each wanted entry's file into the local folder; returns how many
  // arrived. An entry whose name is unusable, or already stored, is not pulled.
  int PullNewFiles();
  // Writes the list back with the stored records marked and pushes it; the
  // local copy is removed. Only a list that was read is written; true when
  // adb says the list arrived.
  bool WriteFileList(const std::vector<std::string>& storedNames);
  // Pushes one local file into the tablet's record folder; true when adb says so.
  bool PushToTablet(const std::filesystem::path& localFile);

  const std::vector<AndroidListEntry>& Entries() const { return m_entries; }
  // True once a run was ended for printing nothing within the silence limit.
  bool FellSilent() const { return m_fellSilent; }
  // Names of pulled entries whose status asked for the record again.
  std::vector<std::string> ReplaceNames() const;

 private:
  const char* RunAdb(const std::vector<std::string>& arguments);
  bool Pull(const std::string& remote);

  bool m_markDeleted = false;
  std::filesystem::path m_localFolder;
  std::string m_serial;
  std::vector<AndroidListEntry> m_entries;
  bool m_listRead = false;
  bool m_fellSilent = false;
};
