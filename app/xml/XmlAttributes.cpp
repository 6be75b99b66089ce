#include "app/xml/XmlAttributes.h"

#include "app/xml/XmlNodeReader.h"

#include <algorithm>

namespace {

bool EndsUnquotedName(char c) { return IsXmlWhitespace(c) || c == '=' || c == '>' || c == '/' || c == '?'; }
bool EndsUnquotedValue(char c) { return IsXmlWhitespace(c) || c == '>'; }

struct Token {
  size_t start = 0, length = 0;       // the bytes (inside quotes when quoted)
  size_t outerStart = 0, outerEnd = 0;  // with the quotes
  bool quoted = false;
  char single = 0;  // a one-character token '=', '>', '/', '?'
};

bool NextToken(std::string_view text, size_t& at, size_t end, bool valueToken, Token& token) {
  while (at < end && IsXmlWhitespace(text[at])) ++at;
  if (at >= end) return false;
  token = Token{};
  token.outerStart = at;
  const char c = text[at];
  if (c == '"' || c == '\'') {
    size_t close = text.find(c, at + 1);
    if (close == std::string_view::npos || close >= end) close = end;
    token.quoted = true;
    token.start = at + 1;
    token.length = close - at - 1;
    at = close < end ? close + 1 : end;
  } else if (c == '=' || c == '>' || c == '/' || c == '?') {
    token.single = c;
    token.start = at;
    token.length = 1;
    ++at;
  } else {
    token.start = at;
    while (at < end && !(valueToken ? EndsUnquotedValue(text[at]) : EndsUnquotedName(text[at])))
      at += CharacterLength(text, at);
    token.length = at - token.start;
  }
  token.outerEnd = at;
  return true;
}

bool IsNameChar(char c) {
  return !IsXmlWhitespace(c) && c != '/' && c != '[' && c != ']' && c != '@' && c != '=' && c != '"' &&
         c != '\'' && c != '\0';
}

size_t ReadName(std::string_view text, size_t at) {
  while (at < text.size() && IsNameChar(text[at])) ++at;
  return at;
}

// One predicate's inside, from just after '[' to its ']'; npos when broken.
size_t ReadPredicate(std::string_view text, size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  if (text[at] >= '1' && text[at] <= '9') {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  } else if (text[at] == '@') {
    const size_t nameEnd = ReadName(text, at + 1);
    if (nameEnd == at + 1) return std::string_view::npos;
    at = nameEnd;
    if (at < text.size() && text[at] == '=') {
      ++at;
      if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const size_t close = text.find(text[at], at + 1);
        if (close == std::string_view::npos) return std::string_view::npos;
        at = close + 1;
      } else {
        while (at < text.size() && text[at] != ']') ++at;
      }
    }
  } else {
    // An element name; a number must begin with 1 to 9.
    const size_t nameEnd = ReadName(text, at);
    if (nameEnd == at || (text[at] >= '0' && text[at] <= '9')) return std::string_view::npos;
    at = nameEnd;
  }
  return at < text.size() && text[at] == ']' ? at + 1 : std::string_view::npos;
}

}  // namespace

AttributeMatch FindAttribute(std::string_view text, size_t from, size_t end, std::string_view name) {
  AttributeMatch match;
  end = std::min(end, text.size());
  size_t at = from;
  Token token;
  // The tag's own name.
  if (!NextToken(text, at, end, false, token) || token.single != 0) {
    match.insertOffset = token.single != 0 ? token.outerStart : at;
    return match;
  }
  match.insertOffset = token.outerEnd;
  while (true) {
    Token attribute;
    if (!NextToken(text, at, end, false, attribute)) break;
    if (attribute.single != 0) break;
    match.insertOffset = attribute.outerEnd;
    // Optional '=' and value.
    size_t after = at;
    Token equals;
    Token value;
    bool hasValue = false;
    if (NextToken(text, after, end, false, equals) && equals.single == '=') {
      size_t valueAt = after;
      if (NextToken(text, valueAt, end, true, value) && (value.quoted || value.single == 0)) {
        hasValue = true;
        at = valueAt;
        match.insertOffset = value.outerEnd;
      } else {
        at = after;
        match.insertOffset = equals.outerEnd;
      }
    }
    const std::string_view attributeName = text.substr(attribute.start, attribute.length);
    if (NameMatches(attributeName, name)) {
      match.found = true;
      match.hasValue = hasValue;
      if (hasValue) {
        match.valueStart = value.start;
        match.valueLength = value.length;
        match.tokenStart = value.outerStart;
        match.tokenLength = value.outerEnd - value.outerStart;
      } else {
        match.valueStart = attribute.start;
        match.valueLength = attribute.length;
        match.tokenStart = attribute.outerStart;
        match.tokenLength = attribute.outerEnd - attribute.outerStart;
      }
      return match;
    }
  }
  return match;
}

bool NameMatches(std::string_view tagName, std::string_view argument) {
  if (argument.size() < tagName.size() || argument.substr(0, tagName.size()) != tagName) return false;
  if (argument.size() == tagName.size()) return !tagName.empty();
  const char next = argument[tagName.size()];
  return !tagName.empty() && (next == ' ' || next == '=' || next == '/' || next == '[' || next == ']');
}

bool IsValidPathArgument(std::string_view text) {
  if (text.empty()) return true;
  size_t at = 0;
  while (true) {
    if (at < text.size() && text[at] == '@') {
      // Only a last step may name an attribute, and only after a '/'.
      if (at == 0) return false;
      const size_t nameEnd = ReadName(text, at + 1);
      return nameEnd > at + 1 && nameEnd == text.size();
    }
    const size_t nameEnd = ReadName(text, at);
    if (nameEnd == at) return false;
    at = nameEnd;
    if (at < text.size() && text[at] == '[') {
      at = ReadPredicate(text, at + 1);
      if (at == std::string_view::npos) return false;
    }
    if (at == text.size()) return true;
    if (text[at] != '/') return false;
    ++at;
    if (at == text.size()) return false;
  }
}
