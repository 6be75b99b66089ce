// The setup routine that turns Access-style data-source attributes into
// the SQLite driver's, called by the ODBC installer or directly.

#include "platform/odbcsetup/OdbcSetup.h"
#include "tests/database/DatabaseTestSupport.h"

#include <odbcinst.h>

#include <string>
#include <vector>

using namespace tavrin::odbcsetup;

namespace {

std::string EntryValue(const DataSourceEntries& entries, const std::string& keyword) {
  for (const Attribute& entry : entries.entries)
    if (entry.keyword == keyword) return entry.value;
  return "<none>";
}

}  // namespace

TEST(SetupLibrary, AttributeListsRoundTripThroughTheirNulSeparatedForm) {
  const std::vector<Attribute> attributes = {{"DSN", "Tavrin"}, {"DBQ", "a=b.mdb"}, {"FIL", "Ms Access"}, {"EMPTY", ""}};
  const std::string list = BuildAttributeList(attributes);
  EXPECT_EQ(list, std::string("DSN=Tavrin\0DBQ=a=b.mdb\0FIL=Ms Access\0EMPTY=\0\0", 45));
  const std::vector<Attribute> parsed = ParseAttributeList(list.c_str());
  ASSERT_EQ(parsed.size(), attributes.size());
  for (size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_EQ(parsed[i].keyword, attributes[i].keyword);
    EXPECT_EQ(parsed[i].value, attributes[i].value);
  }
  EXPECT_TRUE(ParseAttributeList(nullptr).empty());
}

TEST(SetupLibrary, TranslatesTheAccessAttributesIntoTheSqliteDriversOwn) {
  struct Case {
    const char* name;
    std::vector<Attribute> attributes;
    std::string database;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"folder and file name",
       {{"DSN", "Tavrin"}, {"DESCRIPTION", "Tavrin"}, {"DBQ", "Tavrin.mdb"}, {"DEFAULTDIR", "/data/t"},
        {"DRIVERID", "25"}, {"FIL", "Ms Access"}},
       "/data/t/Tavrin.mdb"},
      {"keywords in any case", {{"dsn", "Tavrin"}, {"dbq", "x.mdb"}, {"DefaultDir", "/d"}}, "/d/x.mdb"},
      {"full path in DBQ wins over the folder", {{"DSN", "Tavrin"}, {"DBQ", "/e/y.mdb"}, {"DEFAULTDIR", "/d"}}, "/e/y.mdb"},
      {"the driver's own keyword", {{"DSN", "Tavrin"}, {"Database", "/f/z.db"}}, "/f/z.db"},
      {"folder with blanks and a semicolon", {{"DSN", "T"}, {"DBQ", "a.mdb"}, {"DEFAULTDIR", "/my data;x"}}, "/my data;x/a.mdb"},
      {"no database at all", {{"DSN", "Tavrin"}}, ""},
      {"empty DBQ", {{"DSN", "Tavrin"}, {"DBQ", ""}, {"DEFAULTDIR", "/d"}}, ""},
      {"relative file without a folder", {{"DSN", "Tavrin"}, {"DBQ", "Tavrin.mdb"}}, ""},
      {"relative folder", {{"DSN", "Tavrin"}, {"DBQ", "Tavrin.mdb"}, {"DEFAULTDIR", "data"}}, ""},
      {"line break in the folder", {{"DSN", "Tavrin"}, {"DBQ", "a.mdb"}, {"DEFAULTDIR", "/d\nLoadExt=/tmp/x.so"}}, ""},
      {"no name", {{"DBQ", "/d/a.mdb"}}, ""},
      {"bracket in the name", {{"DSN", "Tav]rin"}, {"DBQ", "/d/a.mdb"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataSourceEntries entries = TranslateAttributes(c.attributes);
    if (c.database.empty()) {
      EXPECT_FALSE(entries.error.empty());
      continue;
    }
    EXPECT_TRUE(entries.error.empty()) << entries.error;
    EXPECT_EQ(EntryValue(entries, "Database"), c.database);
    EXPECT_EQ(EntryValue(entries, "NoCreat"), "1");
    // Nothing of the Access driver's, and no password, reaches the data-source file.
    for (const Attribute& entry : entries.entries)
      for (const char* dropped : {"DBQ", "DEFAULTDIR", "DRIVERID", "FIL", "PWD", "UID"})
        EXPECT_NE(entry.keyword, dropped);
  }
}

TEST(SetupLibrary, TheInstallerCallsTheModulesSetupRoutineToAddAndRemoveADataSource) {
  const std::string list = BuildAttributeList(
      {{"DSN", "Check"}, {"DESCRIPTION", "check"}, {"DBQ", "c.mdb"}, {"DEFAULTDIR", "/somewhere"}, {"PWD", "31827"}});
  ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_ADD_DSN, "SQLite3", list.c_str())) << LastInstallerError();

  std::string ini = ReadFileText(UserOdbcIni());
  EXPECT_NE(ini.find("[Check]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Database=/somewhere/c.mdb"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("31827"), std::string::npos) << ini;

  const std::string removal = BuildAttributeList({{"DSN", "Check"}});
  ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_REMOVE_DSN, "SQLite3", removal.c_str())) << LastInstallerError();
  ini = ReadFileText(UserOdbcIni());
  EXPECT_EQ(ini.find("[Check]"), std::string::npos) << ini;
}

TEST(SetupLibrary, AddingADataSourceAgainReplacesItsEntriesWhole) {
  ASSERT_TRUE(AddUserDataSource("SQLite3", {{"DSN", "Again"}, {"DESCRIPTION", "old"}, {"DBQ", "/a/old.mdb"}}));
  ASSERT_TRUE(AddUserDataSource("SQLite3", {{"DSN", "Again"}, {"DBQ", "/b/new.mdb"}}));
  const std::string ini = ReadFileText(UserOdbcIni());
  EXPECT_NE(ini.find("Database=/b/new.mdb"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("old"), std::string::npos) << ini;
}

TEST(SetupLibrary, RefusesAnUnknownDriverAndBadAttributesWithAnInstallerError) {
  EXPECT_FALSE(AddUserDataSource("No Such Driver", {{"DSN", "X"}, {"DBQ", "/a/x.mdb"}}));
  EXPECT_FALSE(LastInstallerError().empty());
  EXPECT_FALSE(AddUserDataSource("SQLite3", {{"DSN", "X"}, {"DBQ", "x.mdb"}}));
  EXPECT_FALSE(LastInstallerError().empty());
  EXPECT_EQ(ReadFileText(UserOdbcIni()).find("[X]"), std::string::npos);
}
