#include "formats/common/TextEncoding.h"

#include <iconv.h>

namespace {

// Length of the well-formed UTF-8 character at text[at], 0 when there is none.
size_t utf8CharacterLength(const unsigned char* text, size_t length, size_t at) {
    const unsigned char lead = text[at];
    if (lead < 0x80) return 1;
    size_t count = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (length - at < count) return 0;
    if (text[at + 1] < low || text[at + 1] > high) return 0;
    for (size_t i = 2; i < count; ++i)
        if (text[at + i] < 0x80 || text[at + i] > 0xBF) return 0;
    return count;
}

bool convert(const char* text, size_t length, const char* encoding, std::string& result) {
    iconv_t converter = iconv_open("UTF-8", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string output(length * 4 + 4, '\0');
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* out = output.data();
    size_t outLeft = output.size();
    const bool done = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(converter);
    if (!done) return false;
    output.resize(output.size() - outLeft);
    if (!IsValidUtf8(output.data(), output.size())) return false;
    result = output;
    return true;
}

}  // namespace

bool IsValidUtf8(const char* text, size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; at < length;) {
        const size_t count = utf8CharacterLength(bytes, length, at);
        if (count == 0) return false;
        at += count;
    }
    return true;
}

std::string TextToUtf8(const char* text, size_t length, const char* encoding) {
    if (IsValidUtf8(text, length)) return std::string(text, length);
    std::string result;
    if (encoding != nullptr && convert(text, length, encoding, result)) return result;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; at < length;) {
        const size_t count = utf8CharacterLength(bytes, length, at);
        if (count == 0) {
            result += "\xEF\xBF\xBD";
            ++at;
        } else {
            result.append(text + at, count);
            at += count;
        }
    }
    return result;
}
