#pragma once
// The product version a shared library carries, read back from its file.
//
// The analysis library embeds its four version numbers in an ELF note (section
// ".note.tavrin.version", owner "Tavrin", type kVersionNoteType, four 32-bit numbers in the file's
// byte order: major, minor, build, revision). The reader trusts nothing in the file: every offset
// and size is checked against the file, and anything missing or malformed reads as version 0.
#include <cstdint>
#include <filesystem>

namespace tavrin::version {

inline constexpr char kVersionNoteSection[] = ".note.tavrin.version";
inline constexpr char kVersionNoteOwner[] = "Tavrin";
inline constexpr uint32_t kVersionNoteType = 0x56455231;  // "VER1"

struct ProductVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t revision = 0;

  // major*1000 + minor*100 + build*10 + revision (0.3.2.7 -> 327).
  uint64_t value() const {
    return uint64_t{major} * 1000 + uint64_t{minor} * 100 + uint64_t{build} * 10 + revision;
  }
  friend bool operator==(const ProductVersion&, const ProductVersion&) = default;
};

// The version embedded in the ELF shared object at `path`; {0,0,0,0} when the file is missing,
// unreadable, not ELF, truncated, or has no version note.
ProductVersion readProductVersion(const std::filesystem::path& path);

// Whether the file's version value is at least `minimum` (a file without one gives 0).
bool fileVersionAtLeast(const std::filesystem::path& path, uint64_t minimum);

// The file of the loaded shared object that holds `address` (e.g. a function of the analysis
// library), so the start-up check reads the very library the program runs with; empty when the
// address belongs to no loaded object.
std::filesystem::path sharedObjectContaining(const void* address);

}  // namespace tavrin::version
