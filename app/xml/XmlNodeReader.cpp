#include "app/xml/XmlNodeReader.h"

#include "app/xml/XmlLog.h"

namespace {

bool BeginsStartTag(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c > 0x60;
}

bool EndsName(char c) { return IsXmlWhitespace(c) || c == '/' || c == '>'; }

void Note(XmlNode& node, const char* event) {
  XmlLogEntry entry(event);
  entry.Number("offset", static_cast<long long>(node.start));
  node.notes += entry.Format();
}

// The text ended inside the node: it becomes an error node to the end.
void Unterminated(XmlNode& node, std::string_view text, const char* type) {
  XmlLogEntry entry("unterminated_tag_syntax");
  entry.Text("type", type).Number("offset", static_cast<long long>(node.start));
  node.notes += entry.Format();
  node.kind = kNodeError;
  node.length = text.size() - node.start;
}

// An error node ends at the next '>' (included) or before the next '<',
// quoted attribute values respected.
void FinishErrorNode(XmlNode& node, std::string_view text, size_t at) {
  node.kind = kNodeError;
  bool afterEquals = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') {
      node.length = at + 1 - node.start;
      return;
    }
    if (c == '<') {
      node.length = at - node.start;
      return;
    }
    if ((c == '"' || c == '\'') && afterEquals) {
      const size_t close = text.find(c, at + 1);
      if (close == std::string_view::npos) break;
      at = close + 1;
      afterEquals = false;
      continue;
    }
    if (!IsXmlWhitespace(c)) afterEquals = c == '=';
    at += CharacterLength(text, at);
  }
  Unterminated(node, text, "tag");
}

// Finds the first '>' that the rest of the terminator directly precedes,
// searching from 'from'. Returns the offset after the '>', or npos.
size_t FindTerminator(std::string_view text, size_t from, std::string_view terminator) {
  const size_t found = text.find(terminator, from);
  return found == std::string_view::npos ? found : found + terminator.size();
}

void ReadStartTag(XmlNode& node, std::string_view text) {
  size_t at = node.start + 1;
  node.nameStart = at;
  while (at < text.size() && !EndsName(text[at])) at += CharacterLength(text, at);
  node.nameLength = at - node.nameStart;
  const size_t nameEnd = at;
  char lastSignificant = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') {
      node.length = at + 1 - node.start;
      if (at > nameEnd && text[at - 1] == '/') {
        const size_t slash = at - 1;
        const char before = text[slash - 1];
        node.emptyElement = slash == nameEnd || IsXmlWhitespace(before) || before == '"' || before == '\'';
      }
      return;
    }
    if ((c == '"' || c == '\'') && lastSignificant == '=') {
      const size_t close = text.find(c, at + 1);
      if (close == std::string_view::npos) break;
      at = close + 1;
      lastSignificant = c;
      continue;
    }
    if (!IsXmlWhitespace(c)) lastSignificant = c;
    at += CharacterLength(text, at);
  }
  Unterminated(node, text, "start_tag");
}

void ReadEndTag(XmlNode& node, std::string_view text) {
  size_t at = node.start + 2;
  node.nameStart = at;
  while (at < text.size() && !EndsName(text[at])) at += CharacterLength(text, at);
  node.nameLength = at - node.nameStart;
  const size_t close = text.find('>', at);
  if (close == std::string_view::npos) return Unterminated(node, text, "end_tag");
  node.length = close + 1 - node.start;
}

// A markup declaration inside a document type declaration: to '>', quotes respected.
size_t SkipMarkupDeclaration(std::string_view text, size_t at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') return at + 1;
    if (c == '"' || c == '\'') {
      const size_t close = text.find(c, at + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      at = close + 1;
      continue;
    }
    at += CharacterLength(text, at);
  }
  return std::string_view::npos;
}

void ReadDoctype(XmlNode& node, std::string_view text) {
  node.kind = kNodeDoctype;
  size_t at = node.start + 2;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') {
      node.length = at + 1 - node.start;
      return;
    }
    if (c != '<') {
      at += CharacterLength(text, at);
      continue;
    }
    // A nested item.
    size_t end = std::string_view::npos;
    const char next = at + 1 < text.size() ? text[at + 1] : 0;
    const char third = at + 2 < text.size() ? text[at + 2] : 0;
    if (next == '?') {
      end = FindTerminator(text, at + 2, "?>");
    } else if (next == '!' && third == '-') {
      end = FindTerminator(text, at + 4, "-->");
    } else if (next == '!' && (third == 'E' || third == 'A' || third == 'N')) {
      end = SkipMarkupDeclaration(text, at + 2);
    } else if (next == '!') {
      XmlLogEntry entry("doctype_tag_syntax");
      entry.Number("offset", static_cast<long long>(node.start));
      node.notes += entry.Format();
      end = SkipMarkupDeclaration(text, at + 2);
    } else {
      const size_t close = text.find('>', at + 1);
      end = close == std::string_view::npos ? close : close + 1;
    }
    if (end == std::string_view::npos) break;
    at = end;
  }
  Unterminated(node, text, "document_type");
}

void ReadDelimited(XmlNode& node, std::string_view text, int kind, size_t contentStart,
                   std::string_view terminator, const char* type) {
  node.kind = kind;
  const size_t end = FindTerminator(text, contentStart, terminator);
  if (end == std::string_view::npos) return Unterminated(node, text, type);
  node.length = end - node.start;
}

}  // namespace

bool IsXmlWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t CharacterLength(std::string_view text, size_t offset) {
  const unsigned char lead = static_cast<unsigned char>(text[offset]);
  size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // Only true continuation bytes are taken with the lead byte, so a broken
  // sequence never hides a delimiter.
  size_t taken = 1;
  while (taken < length && offset + taken < text.size() &&
         (static_cast<unsigned char>(text[offset + taken]) & 0xC0) == 0x80)
    ++taken;
  return taken;
}

XmlNode ReadNode(std::string_view text, size_t offset) {
  XmlNode node;
  node.start = offset;
  if (offset >= text.size()) {
    node.kind = kNodeEndOfText;
    return node;
  }
  if (text[offset] != '<') {
    bool whitespace = true;
    size_t at = offset;
    while (at < text.size() && text[at] != '<') {
      if (!IsXmlWhitespace(text[at])) whitespace = false;
      at += CharacterLength(text, at);
    }
    node.kind = whitespace ? kNodeWhitespace : kNodeText;
    node.length = at - offset;
    return node;
  }
  if (offset + 1 >= text.size()) {
    Unterminated(node, text, "tag");
    return node;
  }
  const unsigned char first = static_cast<unsigned char>(text[offset + 1]);
  const char second = offset + 2 < text.size() ? text[offset + 2] : 0;
  const char third = offset + 3 < text.size() ? text[offset + 3] : 0;
  if (BeginsStartTag(first)) {
    node.kind = kNodeStartTag;
    ReadStartTag(node, text);
  } else if (first == '/') {
    node.kind = kNodeEndTag;
    ReadEndTag(node, text);
  } else if (first == '?') {
    ReadDelimited(node, text, kNodeProcessingInstruction, offset + 2, "?>", "processing_instruction");
  } else if (first == '!' && second == '-') {
    if (third != '-') {
      Note(node, "comment_tag_syntax");
      FinishErrorNode(node, text, offset + 3);
    } else {
      ReadDelimited(node, text, kNodeComment, offset + 4, "-->", "comment");
    }
  } else if (first == '!' && second == '[') {
    if (third != 'C') {
      Note(node, "cdata_section_syntax");
      FinishErrorNode(node, text, offset + 3);
    } else {
      ReadDelimited(node, text, kNodeCdata, offset + 3, "]]>", "cdata_section");
    }
  } else if (first == '!' && second == 'D') {
    ReadDoctype(node, text);
  } else if (first == '!') {
    Note(node, "exclamation_tag_syntax");
    FinishErrorNode(node, text, offset + 2);
  } else {
    Note(node, "first_tag_syntax");
    FinishErrorNode(node, text, offset + 1);
  }
  if (node.kind != kNodeError) node.notes.clear();  // noted only when the node is an error node
  return node;
}
