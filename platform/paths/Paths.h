#pragma once
// The program's folders on Linux, in one place. Every function reads the
// environment (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME) at the moment it is
// called, so tests can point the whole program at temporary folders.
//
//   C:\tavrin                 -> ~/tavrin            (working folder, mode 0700)
//   C:\TavrinData             -> ~/TavrinData        (saved records)
//   C:\TavrinData\Pdf, \Jpeg  -> ~/TavrinData/Pdf, ~/TavrinData/Jpeg
//   the program folder        -> the folder of the running executable
//   per-user data             -> $XDG_DATA_HOME/vestmoran/Tavrin
//   settings folder           -> $XDG_CONFIG_HOME/vestmoran (QSettings' INI folder)

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin::paths {

std::filesystem::path HomeFolder();
std::filesystem::path WorkingFolder();
std::filesystem::path TemporaryRecordFile();   // ~/tavrin/temp.tavrin
std::filesystem::path DataFolder();
std::filesystem::path PdfFolder();
std::filesystem::path JpegFolder();
std::filesystem::path UserDataFolder();
std::filesystem::path SettingsFolder();
std::filesystem::path ProgramFolder();

// Creates the working folder (mode 0700) when it is missing. False when it
// cannot be created, or when what is there is not a folder of this user.
bool EnsureWorkingFolder();

// A fresh folder of this user alone (0700) inside the working folder, named
// prefix + six random characters, held under a lock while the object lives
// and removed with everything in it when it goes. path() is empty when it
// could not be made.
class PrivateWorkFolder {
 public:
  explicit PrivateWorkFolder(const std::string& prefix);
  ~PrivateWorkFolder();
  PrivateWorkFolder(const PrivateWorkFolder&) = delete;
  PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int lock_ = -1;
};

// Removes the working folder's folders named prefix + six characters that
// are this user's and that no PrivateWorkFolder holds: what a killed run
// left. Returns how many went.
int RemoveAbandonedWorkFolders(const std::string& prefix);

// A default folder as a profile written on Windows holds it ("C:\TavrinData",
// "C:\tavrin" ...) becomes the default folder here; "c:\TavrinData" and "c:\TavrinData\Jpeg" are the
// lower-case spellings older profiles hold. Any other text comes back unchanged.
std::string MapLegacyPath(std::string_view text);

// The final component of a name received from outside (a device, a server,
// a record): anything before the last '/' or '\' is dropped; "." and "..",
// and a name holding a control character, give an empty name.
std::string FinalComponent(std::string_view name);

// True when a name received from outside can name a file as it is: not
// empty, its own final component (no folder part, not "." or ".."), and
// free of control characters (a line feed in a name would end up in a
// record's stored path or in a server command). Callers refuse the others
// by name rather than reduce them.
bool IsPlainFileName(std::string_view name);

}  // namespace tavrin::paths
