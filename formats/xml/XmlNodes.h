#pragma once
// Small helpers over Mini-XML shared by the resting_ecg writer, reader and
// patchers. Internal to Velquor.
#include <mxml.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace xmlnodes {

// An owned document tree, deleted with its object.
class Document {
public:
    Document() = default;
    explicit Document(mxml_node_t* tree) : tree_(tree) {}
    Document(Document&& other) noexcept : tree_(std::exchange(other.tree_, nullptr)) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() { if (tree_ != nullptr) mxmlDelete(tree_); }
    mxml_node_t* get() const { return tree_; }

private:
    mxml_node_t* tree_ = nullptr;
};

// Loads a whole document with every text content as one opaque string, below
// a holder node that owns it; null when the text does not parse. Parse errors
// are not printed.
mxml_node_t* LoadOpaque(std::FILE* file);
// LoadOpaque of the file at path; nullopt when it cannot be opened, an empty
// document when it does not parse.
std::optional<Document> LoadOpaqueFile(const char* path);
// Saves a built tree to an open file; false when the write failed.
bool Save(mxml_node_t* tree, std::FILE* file);
// Saves what LoadOpaque loaded (the holder's children).
bool SaveLoaded(mxml_node_t* holder, std::FILE* file);

// Texts from outside the library are made fit for XML: an invalid UTF-8
// sequence becomes U+FFFD and control characters other than tab, line feed
// and carriage return are left out.
std::string XmlSafeText(const char* text, size_t length);

// First element of that name below node (descending), or null.
mxml_node_t* Find(mxml_node_t* node, const char* name);
// First element of that name after `after`, still below top, or null.
mxml_node_t* FindNext(mxml_node_t* after, mxml_node_t* top, const char* name);

// The element's text (its first child when that is text), or null.
const char* TextOf(mxml_node_t* element);
// Replaces the element's text, adding a text child when it has none.
void SetText(mxml_node_t* element, const std::string& text);

// Writer helpers. A null parent gives null (an allocation failed before).
mxml_node_t* AddElement(mxml_node_t* parent, const char* name);
mxml_node_t* AddText(mxml_node_t* parent, const char* name, const std::string& text);
mxml_node_t* AddValue(mxml_node_t* parent, const char* name, int64_t value, const char* unit);
void SetValue(mxml_node_t* element, int64_t value);

}  // namespace xmlnodes
