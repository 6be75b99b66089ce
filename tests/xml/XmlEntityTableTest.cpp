// Every entity name the reader knows, checked against the HTML 4.01 sets
// (and "apos") as declared in the standard, held in a fixture file.
#include "app/xml/XmlReferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Declared {
  std::string name;
  unsigned codePoint;
};

std::vector<Declared> DeclaredEntities() {
  std::ifstream in(XML_TEST_DIR "/fixtures/html401-entities.ent");
  const std::regex declaration(R"(<!ENTITY (\S+)\s+CDATA "&#([0-9]+);" -- U\+([0-9A-F]{4}) -->)");
  std::vector<Declared> entities;
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, declaration)) continue;
    const unsigned decimal = std::stoul(match[2]);
    // The declaration's two spellings of the character must agree, or the fixture itself is wrong.
    EXPECT_EQ(decimal, std::stoul(match[3], nullptr, 16)) << line;
    entities.push_back({match[1], decimal});
  }
  return entities;
}

std::string Utf8(unsigned codePoint) {
  std::string text;
  AppendUtf8(text, codePoint);
  return text;
}

}  // namespace

TEST(XmlEntityTable, EveryNameOfTheStandardSetsDecodesToItsCharacter) {
  const std::vector<Declared> entities = DeclaredEntities();
  std::set<std::string> names;
  for (const Declared& entity : entities) names.insert(entity.name);
  ASSERT_EQ(entities.size(), 253u);
  ASSERT_EQ(names.size(), 253u);
  for (const Declared& entity : entities) {
    EXPECT_EQ(LookUpEntity(entity.name), entity.codePoint) << "&" << entity.name << ";";
    EXPECT_EQ(DecodeText("&" + entity.name + ";"), Utf8(entity.codePoint)) << "&" << entity.name << ";";
  }
}

TEST(XmlEntityTable, NamesAreExactInCaseAndNothingElseIsKnown) {
  EXPECT_EQ(LookUpEntity("Micro"), 0u);
  EXPECT_EQ(LookUpEntity("NBSP"), 0u);
  EXPECT_EQ(LookUpEntity("hellip;"), 0u);
  for (const char* other : {"nbs", "ldots", "epsiv", "apos2", "", "sigmav"}) EXPECT_EQ(LookUpEntity(other), 0u) << other;
  EXPECT_EQ(DecodeText("&Micro;"), "&Micro;");
}
