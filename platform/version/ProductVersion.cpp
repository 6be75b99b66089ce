#include "platform/version/ProductVersion.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace tavrin::version {
namespace {

// Sizes far beyond any real library: a header claiming more is treated as malformed.
constexpr uint64_t kMaxNoteRegion = 1u << 20;
constexpr uint32_t kMaxHeaders = 4096;

constexpr uint32_t kSectionTypeNote = 7;  // SHT_NOTE
constexpr uint32_t kSegmentTypeNote = 4;  // PT_NOTE

// Reads byte ranges of one file, refusing any range outside it.
class BoundedFile {
 public:
  explicit BoundedFile(const std::filesystem::path& path) : stream_(path, std::ios::binary) {
    std::error_code error;
    size_ = std::filesystem::file_size(path, error);
    if (error) {
      size_ = 0;
      stream_.close();
    }
  }
  bool isOpen() const { return stream_.is_open(); }

  bool read(uint64_t offset, uint64_t length, void* destination) {
    if (!stream_.is_open() || offset > size_ || length > size_ - offset) return false;
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(destination), static_cast<std::streamsize>(length));
    return stream_.good() && static_cast<uint64_t>(stream_.gcount()) == length;
  }

 private:
  std::ifstream stream_;
  uint64_t size_ = 0;
};

// Numbers in the file's byte order, whatever the host's.
class Decoder {
 public:
  explicit Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  uint64_t get(const uint8_t* bytes, int width) const {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
      const int index = bigEndian_ ? i : width - 1 - i;
      value = (value << 8) | bytes[index];
    }
    return value;
  }

 private:
  bool bigEndian_;
};

struct Region {
  uint64_t offset;
  uint64_t size;
  uint64_t alignment;
};

struct ElfLayout {
  bool is64 = false;
  Decoder decoder{false};
  uint64_t programHeaderOffset = 0;
  uint64_t sectionHeaderOffset = 0;
  uint32_t programHeaderSize = 0;
  uint32_t programHeaderCount = 0;
  uint32_t sectionHeaderSize = 0;
  uint32_t sectionHeaderCount = 0;
};

std::optional<ElfLayout> readLayout(BoundedFile& file) {
  std::array<uint8_t, 64> header{};
  if (!file.read(0, 16, header.data())) return std::nullopt;
  if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return std::nullopt;
  if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2)) return std::nullopt;
  ElfLayout layout;
  layout.is64 = header[4] == 2;
  layout.decoder = Decoder(header[5] == 2);
  const uint64_t headerSize = layout.is64 ? 64 : 52;
  if (!file.read(0, headerSize, header.data())) return std::nullopt;
  const Decoder& d = layout.decoder;
  if (layout.is64) {
    layout.programHeaderOffset = d.get(&header[32], 8);
    layout.sectionHeaderOffset = d.get(&header[40], 8);
    layout.programHeaderSize = static_cast<uint32_t>(d.get(&header[54], 2));
    layout.programHeaderCount = static_cast<uint32_t>(d.get(&header[56], 2));
    layout.sectionHeaderSize = static_cast<uint32_t>(d.get(&header[58], 2));
    layout.sectionHeaderCount = static_cast<uint32_t>(d.get(&header[60], 2));
  } else {
    layout.programHeaderOffset = d.get(&header[28], 4);
    layout.sectionHeaderOffset = d.get(&header[32], 4);
    layout.programHeaderSize = static_cast<uint32_t>(d.get(&header[42], 2));
    layout.programHeaderCount = static_cast<uint32_t>(d.get(&header[44], 2));
    layout.sectionHeaderSize = static_cast<uint32_t>(d.get(&header[46], 2));
    layout.sectionHeaderCount = static_cast<uint32_t>(d.get(&header[48], 2));
  }
  return layout;
}

// Note regions from both the section headers (SHT_NOTE) and the program headers (PT_NOTE), so a
// library stripped of either still answers.
std::vector<Region> noteRegions(BoundedFile& file, const ElfLayout& layout) {
  std::vector<Region> regions;
  const Decoder& d = layout.decoder;
  const uint32_t minSection = layout.is64 ? 64 : 40;
  const uint32_t minSegment = layout.is64 ? 56 : 32;
  std::array<uint8_t, 64> entry{};

  if (layout.sectionHeaderOffset != 0 && layout.sectionHeaderSize >= minSection) {
    const uint32_t count = std::min(layout.sectionHeaderCount, kMaxHeaders);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = layout.sectionHeaderOffset + uint64_t{i} * layout.sectionHeaderSize;
      if (at < layout.sectionHeaderOffset || !file.read(at, minSection, entry.data())) break;
      if (d.get(&entry[4], 4) != kSectionTypeNote) continue;
      if (layout.is64)
        regions.push_back({d.get(&entry[24], 8), d.get(&entry[32], 8), d.get(&entry[48], 8)});
      else
        regions.push_back({d.get(&entry[16], 4), d.get(&entry[20], 4), d.get(&entry[32], 4)});
    }
  }
  if (layout.programHeaderOffset != 0 && layout.programHeaderSize >= minSegment) {
    const uint32_t count = std::min(layout.programHeaderCount, kMaxHeaders);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = layout.programHeaderOffset + uint64_t{i} * layout.programHeaderSize;
      if (at < layout.programHeaderOffset || !file.read(at, minSegment, entry.data())) break;
      if (d.get(&entry[0], 4) != kSegmentTypeNote) continue;
      if (layout.is64)
        regions.push_back({d.get(&entry[8], 8), d.get(&entry[32], 8), d.get(&entry[48], 8)});
      else
        regions.push_back({d.get(&entry[4], 4), d.get(&entry[16], 4), d.get(&entry[28], 4)});
    }
  }
  return regions;
}

uint64_t alignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

std::optional<ProductVersion> findVersionNote(BoundedFile& file, const Region& region, const Decoder& d) {
  if (region.size < 12 || region.size > kMaxNoteRegion) return std::nullopt;
  std::vector<uint8_t> bytes(region.size);
  if (!file.read(region.offset, region.size, bytes.data())) return std::nullopt;
  const uint64_t alignment = region.alignment == 8 ? 8 : 4;
  const uint64_t ownerSize = sizeof(kVersionNoteOwner);

  uint64_t at = 0;
  while (bytes.size() - at >= 12) {
    const uint64_t nameSize = d.get(&bytes[at], 4);
    const uint64_t descriptionSize = d.get(&bytes[at + 4], 4);
    const uint64_t type = d.get(&bytes[at + 8], 4);
    const uint64_t nameAt = at + 12;
    const uint64_t descriptionAt = nameAt + alignUp(nameSize, alignment);
    const uint64_t next = descriptionAt + alignUp(descriptionSize, alignment);
    if (next > bytes.size()) return std::nullopt;
    if (type == kVersionNoteType && nameSize == ownerSize && descriptionSize >= 16 &&
        std::memcmp(&bytes[nameAt], kVersionNoteOwner, ownerSize) == 0) {
      const uint8_t* numbers = &bytes[descriptionAt];
      return ProductVersion{static_cast<uint32_t>(d.get(numbers, 4)), static_cast<uint32_t>(d.get(numbers + 4, 4)),
                            static_cast<uint32_t>(d.get(numbers + 8, 4)), static_cast<uint32_t>(d.get(numbers + 12, 4))};
    }
    if (next == at) break;  // unreachable with the 12-byte header, kept as a loop guard
    at = next;
  }
  return std::nullopt;
}

}  // namespace

ProductVersion readProductVersion(const std::filesystem::path& path) {
  BoundedFile file(path);
  if (!file.isOpen()) return {};
  const auto layout = readLayout(file);
  if (!layout) return {};
  for (const Region& region : noteRegions(file, *layout)) {
    if (auto version = findVersionNote(file, region, layout->decoder)) return *version;
  }
  return {};
}

bool fileVersionAtLeast(const std::filesystem::path& path, uint64_t minimum) {
  return readProductVersion(path).value() >= minimum;
}

std::filesystem::path sharedObjectContaining(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace tavrin::version
