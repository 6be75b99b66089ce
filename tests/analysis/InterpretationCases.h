#pragma once
// Tables of hand-made records and the exact statement output each must produce. Every table is
// run by its own parameterised test; the coverage test runs them all to check that every code the
// library lists is produced by at least one record.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "InterpretationRecordBuilder.h"

namespace interpretation_test {

struct StatementCase {
    std::string name;
    std::function<void(RecordBuilder&)> build;
    std::vector<int32_t> expected;  // the whole diagResult: judgement, then the statements
};

inline void PrintTo(const StatementCase& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<StatementCase> rhythmCases();
std::vector<StatementCase> conductionCases();
std::vector<StatementCase> axisAndMiscellaneousCases();
std::vector<StatementCase> hypertrophyCases();
std::vector<StatementCase> infarctionCases();
std::vector<StatementCase> sttCases();
std::vector<StatementCase> atrialCases();

// Runs one case on a fresh normal record under the workstation's settings.
std::vector<int32_t> runCase(const StatementCase& testCase);

// The fixture of a statement table: each case runs under the workstation's settings, and the
// library's defaults are put back afterwards. Every table names its own suite after it.
class StatementTable : public ::testing::TestWithParam<StatementCase> {
protected:
    void SetUp() override { useWorkstationSettings(); }
    void TearDown() override { restoreLibraryDefaults(); }
};

struct CaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const { return info.param.name; }
};

}  // namespace interpretation_test
