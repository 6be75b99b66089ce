#include "formats/dicom/DicomUid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

bool randomBytes(void* out, size_t size) {
    auto* bytes = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (got == size) return true;
    std::FILE* device = std::fopen("/dev/urandom", "rb");
    if (device == nullptr) return false;
    const bool read = std::fread(bytes + got, 1, size - got, device) == size - got;
    std::fclose(device);
    return read;
}

// A uniform number in [low, high] without modulo bias.
bool randomBetween(uint64_t low, uint64_t high, uint64_t& value) {
    const uint64_t span = high - low + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t raw = 0;
    do {
        if (!randomBytes(&raw, sizeof raw)) return false;
    } while (raw >= limit);
    value = low + raw % span;
    return true;
}

bool makeUid(const char* infix, std::string& uid) {
    uint64_t first = 0, second = 0, third = 0;
    if (!randomBetween(100000000ull, 999999999ull, first) ||
        !randomBetween(1000000000ull, 9999999999ull, second) || !randomBetween(100000ull, 999999ull, third)) {
        return false;
    }
    char text[80];
    std::snprintf(text, sizeof text, "1.2.826.0.1.%llu%s%llu.1148071.%llu", static_cast<unsigned long long>(first),
                  infix, static_cast<unsigned long long>(second), static_cast<unsigned long long>(third));
    uid = text;
    return true;
}

}  // namespace

bool MakeDicomUids(DicomUids& uids) {
    return makeUid(".8.804.1.100.483.", uids.study) && makeUid(".8.804.1.200.483.", uids.series) &&
           makeUid(".8.804.1.300.483.", uids.sopInstance) && makeUid(".8.804.1.400.483.", uids.instanceCreator);
}
