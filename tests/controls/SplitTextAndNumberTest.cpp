// The classification text and its code in brackets: one helper for the
// report panel, the printed report and the standard-XML export.
#include "app/controls/TextHelpers.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* name;
  const char* text;
  const char* before;
  int32_t number;  // what the number holds afterwards, starting from 77
};

class SplitText : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitText, GivesTheTextBeforeTheBracketAndTheNumberInIt) {
  int32_t number = 77;
  EXPECT_EQ(SplitTextAndNumber(QString::fromUtf8(GetParam().text), &number), QString::fromUtf8(GetParam().before));
  EXPECT_EQ(number, GetParam().number);
  EXPECT_EQ(SplitTextAndNumber(QString::fromUtf8(GetParam().text), nullptr), QString::fromUtf8(GetParam().before));
}

TESTKIT_PRINT_CASES_BY_NAME(SplitCase)
INSTANTIATE_TEST_SUITE_P(Texts, SplitText,
                         ::testing::Values(SplitCase{"NumberInBrackets", "洞調律(1100)", "洞調律", 1100},
                                           SplitCase{"NoBrackets", "正常", "正常", 77},
                                           SplitCase{"EmptyText", "", "", 77},
                                           SplitCase{"EmptyBrackets", "境界域()", "境界域", 0},
                                           SplitCase{"TextAfterTheBrackets", "異常(9130) 追記", "異常", 9130},
                                           SplitCase{"NegativeNumber", "負(-5)", "負", -5},
                                           SplitCase{"LettersInBrackets", "字(ab)", "字", 0},
                                           SplitCase{"TwoPairsOfBrackets", "二つ(12)(34)", "二つ", 12},
                                           SplitCase{"UnclosedBracket", "閉じない(42", "閉じない", 42}),
                         testkit::CaseNames());

}  // namespace
