#pragma once
// The tokenizer of the XML document: one node from a given offset. A
// character-by-character state machine that never stops on bad input: a
// syntax problem turns the node into an error node and is noted for the log.

#include <cstddef>
#include <string>
#include <string_view>

enum XmlNodeKind : int {
  kNodeEndTag = 0,
  kNodeStartTag = 1,
  kNodeText = 2,
  kNodeWhitespace = 4,
  kNodeCdata = 8,
  kNodeProcessingInstruction = 16,
  kNodeComment = 32,
  kNodeDoctype = 64,
  kNodeError = -1,
  kNodeEndOfText = -2,
};

struct XmlNode {
  int kind = kNodeEndOfText;
  size_t start = 0;
  size_t length = 0;
  size_t nameStart = 0;   // tags: the name's offset and length
  size_t nameLength = 0;
  bool emptyElement = false;  // a start tag of the <x/> form
  std::string notes;          // log entries, reported when the node is an error node
};

bool IsXmlWhitespace(char c);
// Bytes of the character that begins at offset (a multi-byte character is stepped over whole).
size_t CharacterLength(std::string_view text, size_t offset);

XmlNode ReadNode(std::string_view text, size_t offset);
