/*
 * Wraps Mini-XML for building, loading, searching and saving trees. Builders pass each returned
 * element on as the next parent, and a null travels through the Add helpers unharmed, so callers
 * need not test every step. Loaded documents hang below an extra holder element, which is why they
 * are saved with SaveLoaded and built ones with Save.
 */
#include "formats/xml/XmlNodes.h"

#include <cinttypes>
#include <cstdio>

namespace xmlnodes {

namespace {
// Takes the place of Mini-XML's default handler, which prints to stderr. It stays installed after
// the load.
void quietErrors(const char*) {}
}  // namespace

// The caller owns the returned holder and still has to close the file.
mxml_node_t* LoadOpaque(std::FILE* file) {
    mxmlSetErrorCallback(quietErrors);
    // Loading below a holder of our own: Mini-XML attaches every node it makes
    // to it, so a document that fails half way is freed whole with the holder.
    mxml_node_t* holder = mxmlNewElement(MXML_NO_PARENT, "loaded");
    if (holder == nullptr) return nullptr;
    if (mxmlLoadFile(holder, file, MXML_OPAQUE_CALLBACK) == nullptr) {
        mxmlDelete(holder);
        return nullptr;
    }
    return holder;
}

std::optional<Document> LoadOpaqueFile(const char* path) {
    if (path == nullptr) return std::nullopt;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return std::nullopt;
    // A failed parse gives a Document around null, so callers have to test get() as well as the
    // optional.
    Document document(LoadOpaque(file));
    std::fclose(file);
    return document;
}

bool Save(mxml_node_t* tree, std::FILE* file) {
    if (mxmlSaveFile(tree, file, MXML_NO_CALLBACK) != 0) return false;
    // Flushing first brings errors of still buffered data to light here.
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

bool SaveLoaded(mxml_node_t* holder, std::FILE* file) {
    // Saving only the children keeps the "loaded" element out of the file.
    for (mxml_node_t* node = mxmlGetFirstChild(holder); node != nullptr; node = mxmlGetNextSibling(node)) {
        if (mxmlSaveFile(node, file, MXML_NO_CALLBACK) != 0) return false;
    }
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

// Stops at length or at a zero byte, whichever comes first. A character cut off by the limit
// counts as invalid.
std::string XmlSafeText(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length && bytes[i] != 0) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') out += static_cast<char>(lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        // The first byte gives the number of following bytes and the top bits of the code. Bytes
        // that match no range leave extra at 0 and are invalid.
        if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; code = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; code = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; code = lead & 0x07; }
        bool valid = extra > 0;
        // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        for (size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= length || (bytes[i + k] & 0xC0) != 0x80) valid = false;
            else code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates, values past U+10FFFF and the two
        // non-characters XML forbids are not text.
        if (valid) {
            // Smallest code for each sequence length, indexed by extra. E0 80 80 decodes to 0,
            // below 0x800, and is refused.
            const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
            if (code < least[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
                code == 0xFFFE || code == 0xFFFF)
                valid = false;
        }
        if (valid) {
            out.append(text + i, extra + 1);
            i += extra + 1;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so valid text right after a broken sequence survives: E2
            // 82 41 gives two U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}

mxml_node_t* Find(mxml_node_t* node, const char* name) {
    if (node == nullptr) return nullptr;
    return mxmlFindElement(node, node, name, nullptr, nullptr, MXML_DESCEND);
}

// The search starts behind `after`, so passing in the last hit steps through all matches.
mxml_node_t* FindNext(mxml_node_t* after, mxml_node_t* top, const char* name) {
    if (after == nullptr || top == nullptr) return nullptr;
    return mxmlFindElement(after, top, name, nullptr, nullptr, MXML_DESCEND);
}

// The text belongs to the tree; copy it before changing or deleting the element.
const char* TextOf(mxml_node_t* element) {
    if (element == nullptr) return nullptr;
    mxml_node_t* child = mxmlGetFirstChild(element);
    if (child == nullptr) return nullptr;
    if (mxmlGetType(child) == MXML_OPAQUE) return mxmlGetOpaque(child);
    if (mxmlGetType(child) == MXML_TEXT) return mxmlGetText(child, nullptr);
    return nullptr;
}

void SetText(mxml_node_t* element, const std::string& text) {
    if (element == nullptr) return;
    mxml_node_t* child = mxmlGetFirstChild(element);
    if (child != nullptr && mxmlGetType(child) == MXML_OPAQUE) {
        mxmlSetOpaque(child, text.c_str());
    } else if (child != nullptr && mxmlGetType(child) == MXML_TEXT) {
        mxmlSetText(child, 0, text.c_str());
    } else {
        mxmlNewOpaque(element, text.c_str());
    }
}

mxml_node_t* AddElement(mxml_node_t* parent, const char* name) {
    if (parent == nullptr) return nullptr;
    return mxmlNewElement(parent, name);
}

mxml_node_t* AddText(mxml_node_t* parent, const char* name, const std::string& text) {
    mxml_node_t* element = AddElement(parent, name);
    if (element != nullptr && !text.empty()) mxmlNewOpaque(element, text.c_str());
    return element;
}

// Replaces an existing "value", so it serves new and loaded elements alike. The longest int64_t
// takes 20 characters, and Mini-XML copies the string, so the local buffer is enough.
void SetValue(mxml_node_t* element, int64_t value) {
    if (element == nullptr) return;
    char number[32];
    std::snprintf(number, sizeof number, "%" PRId64, value);
    mxmlElementSetAttr(element, "value", number);
}

mxml_node_t* AddValue(mxml_node_t* parent, const char* name, int64_t value, const char* unit) {
    mxml_node_t* element = AddElement(parent, name);
    if (element == nullptr) return nullptr;
    SetValue(element, value);
    mxmlElementSetAttr(element, "unit", unit);
    return element;
}

}  // namespace xmlnodes
