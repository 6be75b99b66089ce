#include "app/xml/XmlDocument.h"

#include "app/xml/XmlAttributes.h"
#include "app/xml/XmlLog.h"
#include "app/xml/XmlNodeReader.h"
#include "app/xml/XmlReferences.h"

#include <vector>

namespace {

struct OpenElement {
  int record;
  std::string name;
};

}  // namespace

CXmlDocument::CXmlDocument() { SetDocument(nullptr); }

CXmlDocument::CXmlDocument(const char* text) { SetDocument(text); }

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::ClearPositions() {
  parent_ = current_ = child_ = 0;
  kind_ = 0;
  nodeOffset_ = nodeLength_ = 0;
}

bool CXmlDocument::SetDocument(const char* text) {
  if (text == nullptr) {
    text_.clear();
    text_.shrink_to_fit();
    index_.Release();
  } else {
    text_ = text;
  }
  log_.clear();
  return ParseDocument();
}

bool CXmlDocument::ParseDocument() {
  ClearPositions();
  index_.Reset(static_cast<uint32_t>(text_.size() / 64 + 8));
  int first = 0;
  if (!text_.empty()) {
    first = ParseElements(0, 0);
    if (first == 0)
      AppendLog(log_, XmlLogEntry("no_root_element"));
    else if (index_[first].next != 0)
      AppendLog(log_, XmlLogEntry("root_has_sibling"));
  }
  index_[0].length = static_cast<uint32_t>(text_.size());
  ClearPositions();
  const ElementRecord& root = index_[0];
  return (root.flags & xmlflags::kErrorBelow) == 0 && root.firstChild != 0 && index_[root.firstChild].next == 0;
}

void CXmlDocument::LinkAsLastChild(int parent, int record) {
  ElementRecord& parentRecord = index_[parent];
  ElementRecord& added = index_[record];
  added.parent = parent;
  added.next = 0;
  if (parentRecord.firstChild == 0) {
    parentRecord.firstChild = record;
    added.flags |= xmlflags::kFirstChild;
    added.previous = record;
  } else {
    ElementRecord& first = index_[parentRecord.firstChild];
    const int last = first.previous;
    index_[last].next = record;
    added.previous = last;
    first.previous = record;
  }
}

void CXmlDocument::CloseUnended(int element, const std::string& name, int givenParent, size_t offset2) {
  index_[givenParent].flags |= xmlflags::kErrorBelow;
  ElementRecord& closed = index_[element];
  closed.flags |= xmlflags::kUnended;
  closed.SetEndTagLength(0);
  closed.length = closed.StartTagLength();
  // Its children become its following siblings.
  const int parent = closed.parent;
  const int firstChild = closed.firstChild;
  if (firstChild != 0) {
    ElementRecord& first = index_[firstChild];
    const int lastChild = first.previous;
    for (int child = firstChild; child != 0; child = index_[child].next) index_[child].parent = parent;
    first.flags &= ~xmlflags::kFirstChild;
    first.previous = element;
    closed.next = firstChild;
    closed.firstChild = 0;
    index_[index_[parent].firstChild].previous = lastChild;
  }
  if ((closed.flags & xmlflags::kErrorInside) != 0) {
    closed.flags &= ~xmlflags::kErrorInside;
    index_[parent].flags |= xmlflags::kErrorInside;
  }
  AppendLog(log_, XmlLogEntry("unended_start_tag")
                      .Text("tagname", name)
                      .Number("offset", closed.start)
                      .Number("offset2", static_cast<long long>(offset2)));
}

int CXmlDocument::ParseElements(int givenParent, size_t from) {
  std::vector<OpenElement> open;
  open.reserve(7);
  int first = 0;
  size_t offset = from;
  const std::string_view text(text_);
  while (true) {
    XmlNode node = ReadNode(text, offset);
    const int currentParent = open.empty() ? givenParent : open.back().record;
    if (node.kind == kNodeEndOfText) break;
    if (node.kind == kNodeStartTag) {
      const int record = index_.Take();
      if (first == 0) first = record;
      ElementRecord& added = index_[record];
      added.start = static_cast<uint32_t>(node.start);
      if (node.length > ElementRecord::kMaxStartTag) {
        // A start tag too long for its field: marked as an error, kept as an empty element.
        added.flags |= xmlflags::kErrorInside;
        index_[givenParent].flags |= xmlflags::kErrorBelow;
        AppendLog(log_, XmlLogEntry("first_tag_syntax").Number("offset", static_cast<long long>(node.start)));
        node.emptyElement = true;
      }
      added.SetStartTagLength(static_cast<uint32_t>(node.length));
      added.length = static_cast<uint32_t>(node.length);
      LinkAsLastChild(currentParent, record);
      if (!node.emptyElement) open.push_back({record, std::string(text.substr(node.nameStart, node.nameLength))});
    } else if (node.kind == kNodeEndTag) {
      const std::string_view name = text.substr(node.nameStart, node.nameLength);
      size_t depth = open.size();
      while (depth > 0 && open[depth - 1].name != name) --depth;
      if (depth == 0 || node.length > ElementRecord::kMaxEndTag) {
        AppendLog(log_, XmlLogEntry("lone_end_tag").Text("tagname", name).Number("offset", static_cast<long long>(node.start)));
        index_[givenParent].flags |= xmlflags::kErrorBelow;
        index_[currentParent].flags |= xmlflags::kErrorInside;
      } else {
        while (open.size() > depth) {
          CloseUnended(open.back().record, open.back().name, givenParent, node.start + 1);
          open.pop_back();
        }
        ElementRecord& matched = index_[open.back().record];
        matched.length = static_cast<uint32_t>(node.start + node.length - matched.start);
        matched.SetEndTagLength(static_cast<uint32_t>(node.length));
        open.pop_back();
      }
    } else if (node.kind == kNodeError) {
      index_[givenParent].flags |= xmlflags::kErrorBelow;
      index_[currentParent].flags |= xmlflags::kErrorInside;
      AppendLogText(log_, node.notes);
    }
    offset = node.start + node.length;
  }
  while (!open.empty()) {
    CloseUnended(open.back().record, open.back().name, givenParent, text_.size());
    open.pop_back();
  }
  return first;
}

// A record that names a live element of the current text.
bool CXmlDocument::IsLive(int record) const {
  return record > 0 && static_cast<uint32_t>(record) < index_.NextFree() &&
         (index_[record].flags & xmlflags::kRemoved) == 0;
}

bool CXmlDocument::Matches(int record, std::string_view name) const {
  if (name.empty()) return true;
  const ElementRecord& element = index_[record];
  const std::string_view text(text_);
  size_t end = element.start + 1;
  while (end < text.size() && !IsXmlWhitespace(text[end]) && text[end] != '/' && text[end] != '>') ++end;
  return NameMatches(text.substr(element.start + 1, end - element.start - 1), name);
}

bool CXmlDocument::FindElement(const char* name) {
  const std::string_view wanted = name == nullptr ? std::string_view() : std::string_view(name);
  if (!IsValidPathArgument(wanted) || index_.Capacity() == 0) return false;
  int candidate = current_ != 0 ? index_[current_].next : index_[parent_].firstChild;
  for (; candidate != 0; candidate = index_[candidate].next) {
    if (Matches(candidate, wanted)) {
      current_ = candidate;
      child_ = 0;
      kind_ = 1;
      return true;
    }
  }
  return false;
}

bool CXmlDocument::FindChildElement(const char* name) {
  if (current_ == 0 && !FindElement(nullptr)) return false;
  const std::string_view wanted = name == nullptr ? std::string_view() : std::string_view(name);
  if (!IsValidPathArgument(wanted)) return false;
  int candidate = child_ != 0 ? index_[child_].next : index_[current_].firstChild;
  for (; candidate != 0; candidate = index_[candidate].next) {
    if (Matches(candidate, wanted)) {
      child_ = candidate;
      return true;
    }
  }
  return false;
}

bool CXmlDocument::EnterElement() {
  if (current_ == 0) return false;
  parent_ = current_;
  current_ = child_;
  child_ = 0;
  kind_ = current_ != 0 ? 1 : 0;
  return true;
}

bool CXmlDocument::LeaveElement() {
  if (parent_ == 0) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = index_[parent_].parent;
  kind_ = 1;
  return true;
}

std::string CXmlDocument::GetAttributeAt(int record, const char* name) const {
  if (!IsLive(record) || kind_ == 0 || name == nullptr) return {};
  const ElementRecord& element = index_[record];
  const AttributeMatch match =
      FindAttribute(text_, element.start + 1, element.start + element.StartTagLength(), name);
  if (!match.found) return {};
  return DecodeText(std::string_view(text_).substr(match.valueStart, match.valueLength));
}

std::string CXmlDocument::GetTextAt(int record) const {
  if (!IsLive(record)) return {};
  const ElementRecord& element = index_[record];
  if (element.StartTagLength() == element.length || element.firstChild != 0) return {};
  const size_t contentStart = element.start + element.StartTagLength();
  const size_t contentLength = element.length - element.StartTagLength() - element.EndTagLength();
  const std::string_view content = std::string_view(text_).substr(contentStart, contentLength);
  if (content.find('<') == std::string_view::npos) return DecodeText(content);
  std::string out;
  size_t at = 0;
  while (true) {
    const XmlNode node = ReadNode(content, at);
    if (node.kind == kNodeEndOfText) break;
    if (node.kind == kNodeText) {
      out += DecodeText(content.substr(node.start, node.length));
    } else if (node.kind == kNodeCdata) {
      // Only the 'C' of the opening is checked, so the opening may be short.
      const std::string_view section = content.substr(node.start, node.length);
      const size_t opening = section.starts_with("<![CDATA[") ? 9 : 3;
      if (section.size() >= opening + 3) out.append(section.substr(opening, section.size() - opening - 3));
    }
    at = node.start + node.length;
  }
  return out;
}

std::string CXmlDocument::GetTagName(int record) const {
  if (!IsLive(record)) return {};
  const ElementRecord& element = index_[record];
  size_t end = element.start + 1;
  while (end < text_.size() && !IsXmlWhitespace(text_[end]) && text_[end] != '/' && text_[end] != '>') ++end;
  return text_.substr(element.start + 1, end - element.start - 1);
}
