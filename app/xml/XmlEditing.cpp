// Editing of the document text in place: every edit is one splice of the
// text and one pass over the records it moves.

#include "app/xml/XmlAttributes.h"
#include "app/xml/XmlDocument.h"
#include "app/xml/XmlNodeReader.h"
#include "app/xml/XmlReferences.h"

#include <vector>

namespace {

constexpr const char* kLineBreak = "\r\n";

std::string CdataSection(std::string_view value) {
  std::string out = "<![CDATA[";
  size_t at = 0;
  while (true) {
    const size_t found = value.find("]]>", at);
    if (found == std::string_view::npos) break;
    out.append(value.substr(at, found - at));
    out += "]]]]><![CDATA[>";
    at = found + 3;
  }
  out.append(value.substr(at));
  out += "]]>";
  return out;
}

}  // namespace

void CXmlDocument::ReplaceText(size_t offset, size_t removeCount, std::string_view insert) {
  const size_t newLength = text_.size() - removeCount + insert.size();
  if (newLength > text_.capacity()) text_.reserve(newLength + newLength / 2 + 128);
  text_.replace(offset, removeCount, insert);
}

void CXmlDocument::AdjustPositions(size_t offset, size_t removed, size_t inserted, int exclude) {
  const long long shift = static_cast<long long>(inserted) - static_cast<long long>(removed);
  const uint32_t count = index_.NextFree();
  for (uint32_t number = 1; number < count; ++number) {
    if (static_cast<int>(number) == exclude) continue;
    ElementRecord& record = index_[number];
    if ((record.flags & xmlflags::kRemoved) != 0) continue;
    if (record.start >= offset + removed && !(removed == 0 && record.start < offset)) {
      record.start = static_cast<uint32_t>(record.start + shift);
    } else if (record.start < offset && record.End() >= offset + removed && record.End() > offset) {
      record.length = static_cast<uint32_t>(record.length + shift);
    }
  }
  index_[0].length = static_cast<uint32_t>(text_.size());
}

void CXmlDocument::LinkElement(int parent, int reference, int record, bool before) {
  ElementRecord& added = index_[record];
  added.parent = parent;
  if (reference == 0) {
    if (!before || index_[parent].firstChild == 0) return LinkAsLastChild(parent, record);
    reference = index_[parent].firstChild;
  } else if (!before) {
    ElementRecord& after = index_[reference];
    if (after.next == 0) return LinkAsLastChild(parent, record);
    added.next = after.next;
    added.previous = reference;
    index_[after.next].previous = record;
    after.next = record;
    return;
  }
  // Before the reference element.
  ElementRecord& following = index_[reference];
  if ((following.flags & xmlflags::kFirstChild) != 0) {
    added.previous = following.previous;  // the last child
    added.next = reference;
    added.flags |= xmlflags::kFirstChild;
    following.flags &= ~xmlflags::kFirstChild;
    following.previous = record;
    index_[parent].firstChild = record;
  } else {
    const int previous = following.previous;
    added.previous = previous;
    added.next = reference;
    index_[previous].next = record;
    following.previous = record;
  }
}

size_t CXmlDocument::InsertNewText(int parent, int reference, std::string text, unsigned flags,
                                   size_t& elementStart) {
  const bool noBreak = (flags & XML_ADD_NO_LINE_BREAK) != 0;
  const bool before = (flags & XML_ADD_BEFORE) != 0;
  ElementRecord& parentRecord = index_[parent];
  const bool underRoot = parent == 0;
  const bool empty = !underRoot && parentRecord.StartTagLength() == parentRecord.length;
  const bool withoutContent =
      !underRoot && !empty && parentRecord.StartTagLength() + parentRecord.EndTagLength() == parentRecord.length;

  size_t offset;
  if (reference != 0) {
    offset = before ? index_[reference].start : index_[reference].End();
  } else if (underRoot) {
    offset = before ? 0 : text_.size();
  } else {
    offset = before ? parentRecord.start + parentRecord.StartTagLength() : parentRecord.End() - parentRecord.EndTagLength();
  }
  if (!empty && !noBreak) {
    size_t at = offset;
    while (at < text_.size() && IsXmlWhitespace(text_[at])) ++at;
    if (at < text_.size() && text_[at] == '<') offset = at;
  }
  if (!noBreak) text += kLineBreak;

  size_t removeCount = 0;
  std::string splice;
  size_t prefix = 0;
  if (empty) {
    const std::string name = GetTagName(parent);
    const size_t tagEnd = parentRecord.start + parentRecord.StartTagLength();  // after its '>'
    splice = std::string(">") + (noBreak ? "" : kLineBreak);
    prefix = splice.size();
    splice += text + "</" + name;
    if ((parentRecord.flags & xmlflags::kUnended) != 0 && text_[tagEnd - 2] != '/') {
      // An unended <p>: the splice goes before its '>', which then closes the end tag.
      offset = tagEnd - 1;
      parentRecord.flags &= ~xmlflags::kUnended;
    } else {
      // <p/>: the splice replaces the '/'.
      offset = tagEnd - 2;
      removeCount = 1;
      parentRecord.SetStartTagLength(parentRecord.StartTagLength() - 1);
    }
    parentRecord.SetEndTagLength(static_cast<uint32_t>(name.size() + 3));
  } else if (withoutContent) {
    offset = parentRecord.start + parentRecord.StartTagLength();
    splice = std::string(noBreak ? "" : kLineBreak) + text;
    prefix = noBreak ? 0 : 2;
  } else {
    splice = text;
  }
  elementStart = offset + prefix;
  ReplaceText(offset, removeCount, splice);
  if (empty) {
    // The parent grows by the whole splice; only then do the records after it move.
    parentRecord.length = static_cast<uint32_t>(parentRecord.length + splice.size() - removeCount);
    AdjustPositions(offset, removeCount, splice.size(), parent);
  } else {
    AdjustPositions(offset, 0, splice.size(), 0);
  }
  return splice.size() - removeCount;
}

bool CXmlDocument::AddElement(const char* name, const char* value, unsigned flags) {
  const std::string_view elementName = name == nullptr ? std::string_view() : std::string_view(name);
  const std::string_view content = value == nullptr ? std::string_view() : std::string_view(value);
  if (elementName.empty()) return false;
  if ((flags & XML_ADD_NO_END_TAG) != 0 && !content.empty()) return false;
  const bool asChild = (flags & XML_ADD_CHILD) != 0;
  if (asChild && current_ == 0) return false;

  std::string text = "<" + std::string(elementName);
  uint32_t startTag = 0;
  uint32_t endTag = 0;
  if (content.empty()) {
    text += (flags & XML_ADD_NO_END_TAG) != 0 ? ">" : (flags & XML_ADD_SPACE_SLASH) != 0 ? " />" : "/>";
    startTag = static_cast<uint32_t>(text.size());
  } else {
    text += '>';
    startTag = static_cast<uint32_t>(text.size());
    text += (flags & XML_ADD_CDATA) != 0 ? CdataSection(content)
                                         : EscapeText(content, false, (flags & XML_ADD_KEEP_REFERENCES) != 0);
    text += "</" + std::string(elementName) + ">";
    endTag = static_cast<uint32_t>(elementName.size() + 3);
  }
  const uint32_t length = static_cast<uint32_t>(text.size());

  const int reference = asChild ? child_ : current_;
  const int parent = asChild ? current_ : parent_;
  const int record = index_.Take();  // zeroed: the splice below must not move it
  index_[record].flags |= xmlflags::kRemoved;
  size_t elementStart = 0;
  InsertNewText(parent, reference, std::move(text), flags, elementStart);
  ElementRecord& added = index_[record];
  added.flags &= ~xmlflags::kRemoved;
  added.start = static_cast<uint32_t>(elementStart);
  added.length = length;
  added.SetStartTagLength(startTag);
  added.SetEndTagLength(endTag);
  if ((flags & XML_ADD_NO_END_TAG) != 0) added.flags |= xmlflags::kUnended;
  LinkElement(parent, reference, record, (flags & XML_ADD_BEFORE) != 0);

  if (asChild) {
    child_ = record;
  } else {
    current_ = record;
    child_ = 0;
  }
  kind_ = 1;
  return true;
}

bool CXmlDocument::SetAttributeAt(int record, const char* name, const char* value, unsigned flags) {
  if (!IsLive(record) || current_ == 0 || name == nullptr || name[0] == '\0') return false;
  ElementRecord& element = index_[record];
  const std::string escaped =
      EscapeText(value == nullptr ? "" : value, true, (flags & XML_ADD_KEEP_REFERENCES) != 0);
  const AttributeMatch match = FindAttribute(text_, element.start + 1, element.start + element.StartTagLength(), name);
  size_t offset;
  size_t removeCount;
  std::string insert;
  if (match.found && match.hasValue) {
    offset = match.tokenStart;
    removeCount = match.tokenLength;
    insert = '"' + escaped + '"';
  } else if (match.found) {
    // Written as a bare name: it gets its value after it.
    offset = match.tokenStart + match.tokenLength;
    removeCount = 0;
    insert = "=\"" + escaped + '"';
  } else {
    offset = match.insertOffset;
    removeCount = 0;
    insert = std::string(" ") + name + "=\"" + escaped + '"';
  }
  ReplaceText(offset, removeCount, insert);
  const long long difference = static_cast<long long>(insert.size()) - static_cast<long long>(removeCount);
  element.SetStartTagLength(static_cast<uint32_t>(element.StartTagLength() + difference));
  element.length = static_cast<uint32_t>(element.length + difference);
  AdjustPositions(offset, removeCount, insert.size(), record);
  return true;
}

bool CXmlDocument::SetAttributeAt(int record, const char* name, int value, unsigned flags) {
  return SetAttributeAt(record, name, std::to_string(value).c_str(), flags);
}

bool CXmlDocument::RemoveElement() {
  if (current_ == 0) return false;
  const int removed = current_;
  ElementRecord& element = index_[removed];
  const size_t start = element.start;
  size_t end = element.End();
  size_t at = end;
  while (at < text_.size() && IsXmlWhitespace(text_[at])) ++at;
  if (at == text_.size() || text_[at] == '<') end = at;

  // Mark the element and everything below it removed.
  uint32_t marked = 0;
  std::vector<int> pending{removed};
  while (!pending.empty()) {
    const int number = pending.back();
    pending.pop_back();
    index_[number].flags |= xmlflags::kRemoved;
    ++marked;
    for (int child = index_[number].firstChild; child != 0; child = index_[child].next) pending.push_back(child);
  }
  index_.NoteRemoved(marked);

  ReplaceText(start, end - start, {});
  AdjustPositions(start, end - start, 0, 0);

  // Unlink it from its parent's children.
  const int parent = element.parent;
  ElementRecord& parentRecord = index_[parent];
  int previous = 0;
  if ((element.flags & xmlflags::kFirstChild) != 0) {
    const int last = element.previous;
    parentRecord.firstChild = element.next;
    if (element.next != 0) {
      ElementRecord& next = index_[element.next];
      next.flags |= xmlflags::kFirstChild;
      next.previous = last == removed ? element.next : last;
    }
  } else {
    previous = element.previous;
    index_[previous].next = element.next;
    const int first = parentRecord.firstChild;
    if (element.next != 0)
      index_[element.next].previous = previous;
    else
      index_[first].previous = previous;
  }
  current_ = previous;
  child_ = 0;
  kind_ = current_ != 0 ? 1 : 0;
  return true;
}
