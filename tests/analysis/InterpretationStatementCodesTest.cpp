// The library's list of statement codes against what the statement stage produces: every listed
// code comes out of some hand-made record, and nothing comes out that the list lacks.
#include <gtest/gtest.h>

#include <set>

#include "InterpretationCases.h"
#include "analysis/interpretation/InterpretationStage.h"
#include "analysis/interpretation/StatementCodes.h"

using namespace interpretation_test;
namespace codes = brennix::interpretation;

namespace {

class StatementCodeList : public ::testing::Test {
protected:
    void SetUp() override { useWorkstationSettings(); }
    void TearDown() override { restoreLibraryDefaults(); }

    static std::set<int32_t> producedByAllTables()
    {
        std::set<int32_t> produced;
        for (auto table : {rhythmCases, conductionCases, axisAndMiscellaneousCases, hypertrophyCases,
                           infarctionCases, sttCases, atrialCases})
            for (const StatementCase& testCase : table())
                for (int32_t code : runCase(testCase))
                    produced.insert(code);
        for (_PACE_TYPE type : {PACE_ATRIAL, PACE_VENTRICULAR, PACE_AV_SEQUENTIAL, PACE_UNCLASSIFIED}) {
            RecordBuilder paced;
            brennix::interpretation::appendPacedCodes(paced.record(), type);
            produced.insert(paced.record().diagResult.begin(), paced.record().diagResult.end());
        }
        return produced;
    }
};

TEST_F(StatementCodeList, HoldsEachCodeOnce)
{
    std::set<int32_t> seen;
    for (const codes::StatementCode& entry : codes::kStatementCodes)
        EXPECT_TRUE(seen.insert(entry.code).second) << entry.code;
    EXPECT_EQ(seen.size(), codes::kStatementCodeCount);
}

TEST_F(StatementCodeList, EveryListedCodeIsProducedByARecord)
{
    const std::set<int32_t> produced = producedByAllTables();
    for (const codes::StatementCode& entry : codes::kStatementCodes)
        EXPECT_TRUE(produced.count(entry.code)) << entry.code << " is listed but no record produces it";
}

TEST_F(StatementCodeList, EveryProducedCodeIsListed)
{
    for (int32_t code : producedByAllTables())
        EXPECT_TRUE(codes::isKnownStatementCode(code)) << code << " is produced but not listed";
}

TEST_F(StatementCodeList, JudgementsAreExactlyTheFourLevels)
{
    std::vector<int32_t> judgements;
    for (const codes::StatementCode& entry : codes::kStatementCodes)
        if (entry.list == codes::StatementList::Judgement)
            judgements.push_back(entry.code);
    EXPECT_EQ(codesText(judgements), "[9110, 9120, 9130, 9140]");
}

}  // namespace
