// The statement table of the seed database, its finders and its lookup.

#include "analysis/interpretation/StatementCodes.h"
#include "app/database/DataSource.h"
#include "app/database/EcgResultRecordset.h"
#include "app/database/SchemaUpgrade.h"
#include "app/database/StatementLookup.h"
#include "tests/database/DatabaseTestSupport.h"

#include <map>
#include <set>

using namespace tavrin::database;
using brennix::interpretation::kStatementCodes;
using brennix::interpretation::StatementList;

namespace {

class StatementTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterDataSource()); }
};

}  // namespace

TEST_F(StatementTable, EveryCodeTheAnalysisCanProduceHasOneTextInAGroup) {
  CEcgResultRecordset statements;
  ASSERT_TRUE(statements.Open());
  std::set<int> groups;
  for (const auto& entry : kStatementCodes) {
    SCOPED_TRACE(entry.code);
    ASSERT_TRUE(statements.FindByCode(entry.code));
    EXPECT_EQ(statements.GetRecordCount(), 1);
    EXPECT_FALSE(statements.m_name.Value().isEmpty());
    const int parent = statements.m_ParentID;
    if (entry.list == StatementList::Judgement) {
      EXPECT_EQ(parent, 72);
      EXPECT_GE(statements.m_ID.Value(), 73);
      EXPECT_LE(statements.m_ID.Value(), 76);
      // A classification is cut at its "(", and the part after it is the code.
      EXPECT_TRUE(statements.m_name.Value().endsWith(QString("(%1)").arg(entry.code)));
    } else {
      groups.insert(parent);
      EXPECT_FALSE(statements.m_name.Value().contains('('));
    }
  }
  // Every group is a row under the tree's root.
  for (int group : groups) {
    SCOPED_TRACE(group);
    ASSERT_TRUE(statements.FindById(group));
    EXPECT_EQ(statements.m_ParentID.Value(), 1);
  }
}

TEST_F(StatementTable, TheTreeFromTheRootReachesEveryStatementRowOnce) {
  // The re-analysis dialog's walk: find a row by ID, then its children by ParentID.
  CEcgResultRecordset statements;
  ASSERT_TRUE(statements.Open());
  std::map<int, int> visits;
  std::vector<int> pending = {1};
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    ASSERT_TRUE(statements.FindById(id)) << id;
    ++visits[id];
    ASSERT_LT(visits.size(), 1000u);
    if (statements.FindByParentId(id))
      for (statements.MoveFirst(); !statements.IsEOF(); statements.MoveNext()) pending.push_back(statements.m_ID);
  }
  for (const auto& [id, count] : visits) EXPECT_EQ(count, 1) << id;
  // Everything but the judgement rows and their heading hangs in the tree.
  EXPECT_EQ(static_cast<int>(visits.size()), QueryValue("SELECT count(*) FROM ecg_result_japanese").toInt() - 5);
}

TEST_F(StatementTable, TheSeedHoldsTheNineteenTextsAsTheUpgradeWritesThem) {
  CEcgResultRecordset statements;
  ASSERT_TRUE(statements.Open());
  for (const StatementText& entry : kRefreshedStatements) {
    ASSERT_TRUE(statements.FindByCode(entry.code));
    EXPECT_EQ(statements.m_name.Value(), QString::fromUtf8(entry.text));
  }
  for (const AddedStatement& entry : kAddedStatements) {
    ASSERT_TRUE(statements.FindByCode(entry.code));
    EXPECT_EQ(statements.m_name.Value(), QString::fromUtf8(entry.text));
    EXPECT_EQ(statements.m_ID.Value(), entry.id);
    EXPECT_EQ(statements.m_ParentID.Value(), kAddedStatementParentId);
  }
}

TEST_F(StatementTable, FindersSelectByTheirColumnAndTheIdSortStaysInForce) {
  {
    CDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_result_japanese VALUES (500, 'first', 99999, 10)"));
    ASSERT_TRUE(db.ExecuteSQL("INSERT INTO ecg_result_japanese VALUES (501, 'second', 99999, 10)"));
  }
  CEcgResultRecordset statements;
  ASSERT_TRUE(statements.FindByCode(99999));  // opens when not yet open
  EXPECT_EQ(statements.GetRecordCount(), 2);

  ASSERT_TRUE(statements.FindById(500));
  EXPECT_EQ(statements.m_name.Value(), QString("first"));
  ASSERT_TRUE(statements.FindByCode(99999));
  EXPECT_EQ(statements.m_ID.Value(), 501);  // highest ID first

  ASSERT_TRUE(statements.FindByName("second"));
  EXPECT_EQ(statements.m_code.Value(), 99999);
  ASSERT_TRUE(statements.FindByParentId(10));
  EXPECT_GE(statements.GetRecordCount(), 2);

  EXPECT_FALSE(statements.FindByCode(424242));
  EXPECT_TRUE(statements.IsEOF());
  EXPECT_TRUE(statements.LastError().isEmpty());
  EXPECT_FALSE(statements.FindByName("名前のない所見' OR '1'='1"));
}

TEST_F(StatementTable, TheLookupGivesTheWordsOfKnownCodesAndNothingForOthers) {
  std::vector<std::optional<QString>> texts;
  ASSERT_TRUE(LookUpStatementTexts({9130, 1100, 424242, 8304}, texts));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], QString("境界域(9130)"));
  EXPECT_EQ(texts[1], QString("洞調律"));
  EXPECT_FALSE(texts[2].has_value());
  EXPECT_EQ(texts[3], QString("ＱＴ延長"));
}
