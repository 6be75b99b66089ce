#pragma once
// Readable, stable names for the cases of a parameterised test table.
//
// A case names itself through CaseName(const Case&): a `name` member is used
// as it is; any other case type gets a CaseName function beside it (found by
// argument-dependent lookup). The instantiation takes testkit::CaseNames() as
// its name generator, and TESTKIT_PRINT_CASES_BY_NAME(Case), written in the
// case type's namespace, makes test listings print that name instead of the
// case's bytes (which differ from build to build).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace testkit {

template <class Case>
concept HasNameMember = requires(const Case& c) { std::string(c.name); };

template <HasNameMember Case>
std::string CaseName(const Case& c) {
  return std::string(c.name);
}

// A label in words ("new and kept") as a test name ("NewAndKept"): each word
// starts with a capital, and whatever is not a letter or digit goes.
inline std::string Identifier(std::string_view label) {
  std::string name;
  bool wordStart = true;
  for (const char c : label) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      wordStart = true;
      continue;
    }
    name += (wordStart && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return name;
}

struct CaseNames {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    using testkit::CaseName;
    return CaseName(info.param);
  }
};

}  // namespace testkit

#define TESTKIT_PRINT_CASES_BY_NAME(Case)                              \
  [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { \
    using testkit::CaseName;                                             \
    *os << CaseName(c);                                                  \
  }
