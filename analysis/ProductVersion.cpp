// The library's product version, embedded as an ELF note so that the program can read it from
// the file before loading it (see platform/version).
#include <cstdint>

#include "platform/version/ProductVersion.h"

namespace {

struct VersionNote {
  uint32_t ownerSize;
  uint32_t descriptionSize;
  uint32_t type;
  char owner[8];  // "Tavrin" and its terminator, padded to 4 bytes
  uint32_t numbers[4];
};
static_assert(sizeof(VersionNote) == 12 + 8 + 16, "a note has no padding beyond its own");

// `used` keeps the compiler from dropping it, `retain` keeps the linker from collecting it. Clang's
// AddressSanitizer would pad it with a red zone and break the note layout; GCC leaves globals in
// named sections alone.
#if defined(__clang__)
#define TAVRIN_NOTE_UNINSTRUMENTED __attribute__((no_sanitize("address")))
#else
#define TAVRIN_NOTE_UNINSTRUMENTED
#endif

[[gnu::used, gnu::retain, gnu::section(".note.tavrin.version"), gnu::aligned(4)]] TAVRIN_NOTE_UNINSTRUMENTED
const VersionNote kProductVersionNote = {
    sizeof(tavrin::version::kVersionNoteOwner),
    sizeof(uint32_t) * 4,
    tavrin::version::kVersionNoteType,
    "Tavrin",
    {0, 3, 2, 7},
};

}  // namespace
