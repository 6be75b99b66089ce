#pragma once
// Attribute scanning of a start tag (or of a processing instruction's
// pseudo-attributes) and the name rules shared by the searches.

#include <cstddef>
#include <string_view>

struct AttributeMatch {
  bool found = false;
  size_t valueStart = 0;   // the value's bytes, inside the quotes when quoted
  size_t valueLength = 0;
  size_t tokenStart = 0;   // the value token with its quotes (the name token when it has no value)
  size_t tokenLength = 0;
  bool hasValue = false;   // written with '=' and a value
  size_t insertOffset = 0; // after the last token: where a new attribute goes
};

// Scans from 'from' (just after '<' or '<?') up to 'end'.
AttributeMatch FindAttribute(std::string_view text, size_t from, size_t end, std::string_view name);

// True when tagName equals the argument's first name and the argument ends
// there or goes on with ' ', '=', '/', '[' or ']'.
bool NameMatches(std::string_view tagName, std::string_view argument);

// A relative path of names with at most one predicate each, optionally ending
// in "/@attribute"; an argument starting with '/' or breaking this grammar is refused.
bool IsValidPathArgument(std::string_view argument);
