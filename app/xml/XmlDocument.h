#pragma once
// CXmlDocument: a small, lenient XML document kept as one text with an index
// of its elements beside it. No object tree: every element is a record of
// byte offsets into the text, and navigation moves three positions (parent,
// current element, current child) over the records. Reading cuts new strings
// from the text; editing splices the text in place and shifts the records the
// splice moves, so the index always describes the text.
//
// The text is the program's own encoding (UTF-8). Files are converted at the
// boundary: loading finds the encoding from a byte-order mark, the declaration
// or the bytes themselves; saving writes the declared encoding (UTF-8 when none).
//
// Malformed input never stops a parse: each problem is noted in the result
// log (a sequence of empty XML elements) and the records built stay usable.
// Well-formedness is reported only as the result of SetDocument and LoadFile.
// No operation throws; each returns a bool or a new string.
//
// One thread at a time per document.

#include "app/xml/XmlElementIndex.h"

#include <cstdint>
#include <string>
#include <string_view>

// Byte-order flags: set by LoadFile from the mark it found, written back by SaveFile.
inline constexpr uint32_t XML_BOM_UTF16LE = 0x1;
inline constexpr uint32_t XML_BOM_UTF8 = 0x4;
inline constexpr uint32_t XML_BOM_UTF16BE = 0x80;

// AddElement flags (combinable); SetAttributeAt honours only XML_ADD_KEEP_REFERENCES.
inline constexpr unsigned XML_ADD_CDATA = 0x1;            // the value as a CDATA section
inline constexpr unsigned XML_ADD_NO_LINE_BREAK = 0x2;    // no CR LF around the new element
inline constexpr unsigned XML_ADD_SPACE_SLASH = 0x4;      // an empty element ends in " />"
inline constexpr unsigned XML_ADD_KEEP_REFERENCES = 0x8;  // references in the value are copied as written
inline constexpr unsigned XML_ADD_NO_END_TAG = 0x10;      // the start tag alone (needs an empty value)
inline constexpr unsigned XML_ADD_BEFORE = 0x2000;        // before the reference element, not after it
inline constexpr unsigned XML_ADD_CHILD = 0x4000;         // under the current element, beside the current child

class CXmlDocument {
 public:
  CXmlDocument();
  // Parses the text at once (null: an empty document).
  explicit CXmlDocument(const char* text);
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;
  ~CXmlDocument();

  // Replaces the text (null: empty, index memory released), clears the log
  // and parses. True only for a well-formed document with one top element.
  bool SetDocument(const char* text);
  // Reads and converts the file, then parses. False on a file error (the
  // document is then empty); otherwise the well-formedness result.
  bool LoadFile(const char* path);
  // Writes the text in the document's encoding. False on a file error; the
  // document is unchanged either way.
  bool SaveFile(const char* path);

  // Navigation. A name is null or "" (any element) or a relative path whose
  // first name is compared; an argument breaking the path grammar finds nothing.
  bool FindElement(const char* name = nullptr);
  bool FindChildElement(const char* name = nullptr);
  bool EnterElement();
  bool LeaveElement();

  // Reading; "" where there is nothing to read.
  std::string GetAttributeAt(int record, const char* name) const;
  std::string GetAttribute(const char* name) const { return GetAttributeAt(current_, name); }
  std::string GetChildAttribute(const char* name) const { return GetAttributeAt(child_, name); }
  std::string GetTextAt(int record) const;
  std::string GetElementText() const { return GetTextAt(current_); }
  std::string GetChildText() const { return GetTextAt(child_); }
  std::string GetTagName(int record) const;

  // Editing.
  bool AddElement(const char* name, const char* value = nullptr, unsigned flags = 0);
  bool AddChildElement(const char* name, const char* value = nullptr) {
    return AddElement(name, value, XML_ADD_CHILD);
  }
  bool SetAttributeAt(int record, const char* name, const char* value, unsigned flags = 0);
  bool SetAttributeAt(int record, const char* name, int value, unsigned flags = 0);
  bool SetAttribute(const char* name, const char* value) { return SetAttributeAt(current_, name, value); }
  bool SetAttribute(const char* name, int value) { return SetAttributeAt(current_, name, value); }
  bool RemoveElement();

  // State, for callers and tests.
  const std::string& Text() const { return text_; }
  const std::string& ResultLog() const { return log_; }
  uint32_t Flags() const { return flags_; }
  int ParentElement() const { return parent_; }
  int CurrentElement() const { return current_; }
  int CurrentChild() const { return child_; }
  const ElementRecord& Record(int number) const { return index_[number]; }
  int RecordCount() const { return static_cast<int>(index_.NextFree()); }

 private:
  bool ParseDocument();
  int ParseElements(int givenParent, size_t from);
  void CloseUnended(int element, const std::string& name, int givenParent, size_t offset2);
  void LinkAsLastChild(int parent, int record);
  void LinkElement(int parent, int reference, int record, bool before);
  size_t InsertNewText(int parent, int reference, std::string text, unsigned flags, size_t& elementStart);
  void ReplaceText(size_t offset, size_t removeCount, std::string_view insert);
  void AdjustPositions(size_t offset, size_t removed, size_t inserted, int exclude);
  void ClearPositions();
  bool Matches(int record, std::string_view name) const;
  bool IsLive(int record) const;

  std::string text_;
  std::string log_;
  uint32_t flags_ = 0;
  ElementIndex index_;
  int parent_ = 0;
  int current_ = 0;
  int child_ = 0;
  int kind_ = 0;        // 1 while an element is current
  int nodeOffset_ = 0;  // a selected non-element node: never selected here
  int nodeLength_ = 0;
};
