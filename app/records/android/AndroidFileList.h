#pragma once
// The tablet's list of records, XML_FileName_List.txt: a two-character
// header, then entries each followed by '&'. An entry is a two-character
// status and the record's file name:
//   "0_" not yet transferred, "1_" transferred and kept, "3_" transferred and
//   to be deleted on the tablet; any other status asks for the record again
//   (it then replaces the record an earlier sync made of that same entry).
// The list is kept byte for byte: only the statuses of stored records change.

#include <string>
#include <string_view>
#include <vector>

struct AndroidListEntry {
  std::string status;   // the entry's first two characters
  std::string rawName;  // the rest, as the tablet wrote it
  std::string name;     // its final path component; empty when that is no usable .xml file name
  bool wanted = false;    // to be pulled ("0_" or a status asking again)
  bool replaces = false;  // a status asking again
  bool pulled = false;
  // A new entry whose record an earlier sync stored (its list was not
  // written back then): not pulled again, written back as stored.
  bool alreadyStored = false;
};

// The entries of a list file's content: every piece between '&' (empty ones
// skipped), the header taken off the first. A piece whose name is no usable
// record file name (no ".xml" at its end, a control character, "." or "..")
// is an entry with an empty name: never pulled, written back unchanged.
std::vector<AndroidListEntry> ParseAndroidFileList(std::string_view content);

// The list to write back: header "1@", then every entry with its status,
// a stored entry's status turned into "1_" (or "3_" with markDeleted).
// storedNames holds the names of the entries whose records this sync stored;
// an entry already stored earlier counts as stored.
std::string RewriteAndroidFileList(const std::vector<AndroidListEntry>& entries,
                                   const std::vector<std::string>& storedNames, bool markDeleted);
