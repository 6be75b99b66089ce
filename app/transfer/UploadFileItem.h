#pragma once
// One record of a batch upload.

#include <cstdint>
#include <string>

enum UploadItemState : uint8_t {
  kItemNotExported = 0,
  kItemExported = 1,  // path is the exported XML file
  kItemInCloud = 3,   // exported and put into the cloud store
};

struct UploadFileItem {
  std::string path;  // the record file; the XML file once exported
  int32_t row = 0;   // the record manager's list row
  uint8_t state = kItemNotExported;
  std::string record;  // the record file, kept once path names the XML file

  const std::string& RecordPath() const { return state == kItemNotExported ? path : record; }
};
