#include "formats/common/TextField.h"

#include <cstring>

size_t Utf8PrefixLength(const char* text, size_t length, size_t maxBytes) {
    if (text == nullptr || length <= maxBytes) return text == nullptr ? 0 : length;
    size_t cut = maxBytes;
    // Step back over continuation bytes so the cut never splits a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

size_t BoundedLength(const char* text, size_t width) {
    if (text == nullptr) return 0;
    const void* zero = std::memchr(text, '\0', width);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : width;
}

void CopyTextField(char* dest, size_t width, const char* source, size_t length) {
    if (dest == nullptr || width == 0) return;
    if (source == nullptr) {
        dest[0] = '\0';
        return;
    }
    length = BoundedLength(source, length);
    const size_t count = Utf8PrefixLength(source, length, width - 1);
    std::memmove(dest, source, count);
    dest[count] = '\0';
}

void CopyTextField(char* dest, size_t width, const char* source) {
    CopyTextField(dest, width, source, source != nullptr ? std::strlen(source) : 0);
}
