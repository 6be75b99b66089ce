#pragma once
// The link to the handheld ECG recorder. The recorder's storage is reached as
// a folder: the one named by the environment variable TAVRIN_HANDHELD_DIR
// (where the recorder's storage is mounted, holding its ecg_data2 and
// ecg_print2 folders). Without it, or when it names no folder, there is no
// handheld and Connect fails.
//
// Handheld paths keep the recorder's own form, "\ecg_data2\name.tavrin"; each
// component is used only as a final path component below the storage folder.
// The state is process-wide and belongs to the UI thread: one command
// connects at its start and disconnects at its end.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kHandheldFolderVariable = "TAVRIN_HANDHELD_DIR";

class CRAPI {
 public:
  virtual ~CRAPI() = default;

  // True when connected; true at once when already connected.
  static bool Connect();
  // Ends the connection; nothing when not connected.
  static void Disconnect();
  static bool IsConnected();

  // Copies a handheld file to a local path (created or truncated). False when
  // not connected, when the local file cannot be created, or when the handheld
  // file cannot be opened (the local file then stays, empty).
  static bool CopyFileFromDevice(std::string_view handheldPath, const std::string& localPath);

  // The names of the plain files of a handheld folder matching a pattern such
  // as "\ecg_print2\*.prtecg" (one '*' in the name part), in the order the
  // storage lists them; empty when not connected or the folder is missing.
  static std::vector<std::string> FindFiles(std::string_view pattern);

  // Deletes a handheld file; false when not connected or it cannot be deleted.
  static bool DeleteFile(std::string_view handheldPath);
};
