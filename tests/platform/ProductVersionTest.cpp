#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>
#include <vector>

#include "platform/version/ProductVersion.h"

namespace tavrin::version {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TemporaryFile {
 public:
  TemporaryFile() {
    char pattern[] = "/tmp/version-test-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& write(const Bytes& bytes) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
    return path_;
  }

 private:
  std::filesystem::path path_;
};

// Writes numbers in a chosen byte order into a growing file image.
class ElfWriter {
 public:
  ElfWriter(bool is64, bool bigEndian) : is64_(is64), bigEndian_(bigEndian) {}
  void put(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
      bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
  }
  void word(uint64_t value) { put(value, is64_ ? 8 : 4); }
  Bytes bytes;

 private:
  bool is64_, bigEndian_;
};

// A minimal ELF shared object: header, one PT_NOTE program header, then the note.
Bytes minimalElf(bool is64, bool bigEndian, uint32_t noteType, const Bytes& numbersOverride = {}) {
  ElfWriter w(is64, bigEndian);
  const uint64_t headerSize = is64 ? 64 : 52, segmentSize = is64 ? 56 : 32;
  const uint64_t noteAt = headerSize + segmentSize, noteSize = 12 + 8 + 16;
  w.bytes = {0x7f, 'E', 'L', 'F', static_cast<uint8_t>(is64 ? 2 : 1), static_cast<uint8_t>(bigEndian ? 2 : 1), 1};
  w.bytes.resize(16, 0);
  w.put(3, 2);                        // ET_DYN
  w.put(is64 ? 62 : 3, 2);            // machine
  w.put(1, 4);                        // version
  w.word(0);                          // entry
  w.word(headerSize);                 // program headers
  w.word(0);                          // no section headers
  w.put(0, 4);                        // flags
  w.put(headerSize, 2);
  w.put(segmentSize, 2);
  w.put(1, 2);
  w.put(is64 ? 64 : 40, 2);
  w.put(0, 2);
  w.put(0, 2);
  if (is64) {
    w.put(4, 4); w.put(4, 4);         // PT_NOTE, flags
    w.word(noteAt); w.word(noteAt); w.word(noteAt);
    w.word(noteSize); w.word(noteSize); w.word(4);
  } else {
    w.put(4, 4);
    w.word(noteAt); w.word(noteAt); w.word(noteAt);
    w.word(noteSize); w.word(noteSize); w.put(4, 4); w.word(4);
  }
  w.put(7, 4);
  w.put(16, 4);
  w.put(noteType, 4);
  for (char c : std::string("Tavrin\0\0", 8)) w.bytes.push_back(static_cast<uint8_t>(c));
  for (uint32_t number : {0u, 3u, 2u, 7u}) w.put(number, 4);
  if (!numbersOverride.empty()) std::copy(numbersOverride.begin(), numbersOverride.end(), w.bytes.end() - 16);
  return w.bytes;
}

TEST(ProductVersion, AnalysisLibraryCarriesVersion0327) {
  const ProductVersion version = readProductVersion(BRENNIX_LIBRARY_FILE);
  EXPECT_EQ(version, (ProductVersion{0, 3, 2, 7}));
  EXPECT_EQ(version.value(), 327u);
  EXPECT_TRUE(fileVersionAtLeast(BRENNIX_LIBRARY_FILE, 316));
  EXPECT_FALSE(fileVersionAtLeast(BRENNIX_LIBRARY_FILE, 328));
}

TEST(ProductVersion, LibraryWithoutTheNoteReadsAsZero) {
  EXPECT_EQ(readProductVersion(PLAIN_LIBRARY_FILE).value(), 0u);
  EXPECT_FALSE(fileVersionAtLeast(PLAIN_LIBRARY_FILE, 316));
}

TEST(ProductVersion, MissingOrNonElfFilesReadAsZero) {
  EXPECT_EQ(readProductVersion("/nonexistent/libbrennix.so").value(), 0u);
  EXPECT_EQ(readProductVersion("/tmp").value(), 0u);  // a folder
  TemporaryFile file;
  EXPECT_EQ(readProductVersion(file.write({})).value(), 0u);
  EXPECT_EQ(readProductVersion(file.write({0x7f, 'E', 'L', 'F'})).value(), 0u);
  EXPECT_EQ(readProductVersion(file.write(Bytes(4096, 'x'))).value(), 0u);
}

TEST(ProductVersion, EveryElfClassAndByteOrderIsRead) {
  TemporaryFile file;
  for (bool is64 : {false, true})
    for (bool bigEndian : {false, true})
      EXPECT_EQ(readProductVersion(file.write(minimalElf(is64, bigEndian, kVersionNoteType))).value(), 327u)
          << "64-bit " << is64 << " big-endian " << bigEndian;
}

TEST(ProductVersion, NoteOfAnotherTypeOrOwnerIsIgnored) {
  TemporaryFile file;
  EXPECT_EQ(readProductVersion(file.write(minimalElf(true, false, kVersionNoteType + 1))).value(), 0u);
  Bytes otherOwner = minimalElf(true, false, kVersionNoteType);
  otherOwner[64 + 56 + 12] = 'X';
  EXPECT_EQ(readProductVersion(file.write(otherOwner)).value(), 0u);
}

TEST(ProductVersion, EveryTruncationOfTheLibraryReadsSafely) {
  const Bytes library = readAll(BRENNIX_LIBRARY_FILE);
  ASSERT_GT(library.size(), 1000u);
  TemporaryFile file;
  // Truncated anywhere (every byte through the headers and the note, then in steps), the file
  // gives either no version or the right one, never garbage.
  const size_t step = std::max<size_t>(1, library.size() / 64);
  for (size_t length = 0; length < library.size(); length += (length < 2048 ? 1 : step)) {
    const Bytes part(library.begin(), library.begin() + static_cast<std::ptrdiff_t>(length));
    const uint64_t value = readProductVersion(file.write(part)).value();
    ASSERT_TRUE(value == 0 || value == 327) << "length " << length << " gave " << value;
  }
  const Bytes small = minimalElf(true, false, kVersionNoteType);
  for (size_t length = 0; length < small.size(); ++length)
    EXPECT_EQ(readProductVersion(file.write(Bytes(small.begin(), small.begin() + length))).value(), 0u) << length;
}

TEST(ProductVersion, HostileHeadersReadAsZero) {
  TemporaryFile file;
  struct Corruption {
    const char* what;
    size_t offset;
    Bytes bytes;
  };
  const size_t note = 64 + 56;
  const Corruption cases[] = {
      {"program header offset past the end", 32, {0xf0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"program header offset wrapping around", 32, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"program header entry too small", 54, {8, 0}},
      {"note segment past the end", 64 + 8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
      {"note segment size huge", 64 + 32, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}},
      {"owner size huge", note, {0xff, 0xff, 0xff, 0xff}},
      {"description size huge", note + 4, {0xf0, 0xff, 0xff, 0xff}},
      {"description too short for four numbers", note + 4, {8, 0, 0, 0}},
      {"unknown class", 4, {9}},
  };
  for (const Corruption& c : cases) {
    Bytes elf = minimalElf(true, false, kVersionNoteType);
    std::copy(c.bytes.begin(), c.bytes.end(), elf.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_EQ(readProductVersion(file.write(elf)).value(), 0u) << c.what;
  }

  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    Bytes elf = minimalElf(round % 2 == 0, round % 3 == 0, kVersionNoteType);
    for (int flips = 0; flips < 6; ++flips) elf[16 + random() % (elf.size() - 16)] = static_cast<uint8_t>(random());
    const uint64_t value = readProductVersion(file.write(elf)).value();
    (void)value;  // any answer is fine; the point is no crash or overrun (checked under sanitizers)
  }
}

TEST(ProductVersion, FindsTheFileOfALoadedLibrary) {
  void* handle = dlopen(PLAIN_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const void* function = dlsym(handle, "plainLibraryAnswer");
  ASSERT_NE(function, nullptr);
  EXPECT_TRUE(std::filesystem::equivalent(sharedObjectContaining(function), PLAIN_LIBRARY_FILE));
  EXPECT_TRUE(sharedObjectContaining(nullptr).empty());
  dlclose(handle);
}

TEST(ProductVersion, ValueWeighsTheFourNumbers) {
  EXPECT_EQ((ProductVersion{3, 1, 6, 0}.value()), 3160u);
  EXPECT_EQ((ProductVersion{0, 3, 1, 6}.value()), 316u);
  EXPECT_EQ((ProductVersion{}.value()), 0u);
}

}  // namespace
}  // namespace tavrin::version
