#pragma once
// A display layout and sweep speed as a case of a parameterised test, named
// "Mode<display mode>Speed<speed>".

#include "tests/common/CaseNames.h"

#include <string>

namespace testkit {

struct DisplayLayoutCase {
  int displayMode;
  int speed;  // tenths of mm/s
};

inline std::string CaseName(const DisplayLayoutCase& layout) {
  return "Mode" + std::to_string(layout.displayMode) + "Speed" + std::to_string(layout.speed);
}
TESTKIT_PRINT_CASES_BY_NAME(DisplayLayoutCase)

}  // namespace testkit
