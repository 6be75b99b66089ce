// The print-file readers on arbitrary files: the header of any file (the
// list shows every print file) and a whole print file for printing.

#include "app/imports/files/DeviceRecordFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "fuzz-print-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    return std::filesystem::path(folder) / "file.prtecg";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(ScratchFile(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DeviceRecordHeader header;
  if (!ReadDeviceHeader(ScratchFile(), header)) __builtin_trap();  // any file that opens lists
  std::vector<int16_t> samples;
  if (ReadDeviceRecordFile(ScratchFile(), header, samples) == DeviceFileError::None &&
      samples.size() * 2 + kDeviceHeaderSize > size)
    __builtin_trap();
  return 0;
}
