#include "app/xml/XmlDocument.h"
#include "tests/common/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
  const char* name;
  const char* text;
  bool wellFormed;
  const char* log;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ResultAndLog) {
  const ParseCase& c = GetParam();
  CXmlDocument document;
  EXPECT_EQ(document.SetDocument(c.text), c.wellFormed) << c.text;
  EXPECT_EQ(document.ResultLog(), c.log) << c.text;
}

TESTKIT_PRINT_CASES_BY_NAME(ParseCase)
INSTANTIATE_TEST_SUITE_P(
    LenientTokens, ParseTable,
    ::testing::Values(
        ParseCase{"NestedEmptyElement", "<a><b/></a>", true, ""},
        ParseCase{"PrologCommentDoctypeAndCdata", "<?xml version=\"1.0\"?>\r\n<!-- c --><!DOCTYPE a [<!ENTITY x \"<>\"><!-- y -->]><a><![CDATA[<b>]]></a>", true, ""},
        ParseCase{"EmptyText", "", false, ""},
        ParseCase{"TextWithoutElement", "just text", false, "<no_root_element/>"},
        ParseCase{"UnendedStartTag", "<a><b></a>", false, "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>"},
        ParseCase{"LoneEndTag", "<a></b></a>", false, "<lone_end_tag tagname=\"b\" offset=\"3\"/>"},
        ParseCase{"SecondRootElement", "<a/><b/>", false, "<root_has_sibling/>"},
        ParseCase{"TagStartingWithADigit", "<a><1></a>", false, "<first_tag_syntax offset=\"3\"/>"},
        ParseCase{"UnknownExclamationTag", "<a><!x></a>", false, "<exclamation_tag_syntax offset=\"3\"/>"},
        ParseCase{"CommentWithOneDash", "<a><!-x></a>", false, "<comment_tag_syntax offset=\"3\"/>"},
        ParseCase{"CdataWithWrongKeyword", "<a><![X[y]]></a>", false, "<cdata_section_syntax offset=\"3\"/>"},
        ParseCase{"UnterminatedComment", "<a><!-- never closed", false,
                  "<unterminated_tag_syntax type=\"comment\" offset=\"3\"/>"
                  "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"20\"/>"},
        ParseCase{"UnterminatedStartTag", "<a x=\"1", false,
                  "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>"},
        ParseCase{"UnterminatedEndTag", "<a></a", false, "<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
                                   "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>"},
        ParseCase{"UnterminatedCdata", "<a><![CDATA[x", false, "<unterminated_tag_syntax type=\"cdata_section\" offset=\"3\"/>"
                                          "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"13\"/>"},
        ParseCase{"UnterminatedProcessingInstruction", "<?xml", false, "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"0\"/><no_root_element/>"},
        ParseCase{"UnterminatedDoctype", "<!DOCTYPE a [<!Q>", false,
                  "<doctype_tag_syntax offset=\"0\"/><unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>"},
        ParseCase{"DoctypeWithUnknownDeclaration", "<!DOCTYPE a [<!Q>]><a/>", true, ""},
        ParseCase{"LessThanAtTheEnd", "<a>x<", false, "<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"
                                  "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"5\"/>"},
        ParseCase{"UnquotedValueWithSlashes", "<a href=x/y/>", false, "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"13\"/>"},
        ParseCase{"SingleQuotedValue", "<a x='1'/>", true, ""},
        ParseCase{"GreaterThanInsideAValue", "<a x='>'></a>", true, ""},
        ParseCase{"JapaneseNames", "<名前>値</名前>", true, ""},
        ParseCase{"QuotedAttributeName", "<a \"b\"=\"&lt;\"></a>", true, ""}),
    testkit::CaseNames());

TEST(XmlIndex, UnendedElementLeavesItsChildrenAsFollowingSiblings) {
  CXmlDocument document;
  EXPECT_FALSE(document.SetDocument("<a><b><c/><d/></a>"));
  ASSERT_TRUE(document.FindElement("a"));
  const int a = document.CurrentElement();
  EXPECT_EQ(document.Record(a).length, 18u);  // to the end of </a>
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("b"));
  const ElementRecord& b = document.Record(document.CurrentElement());
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(b.EndTagLength(), 0u);
  EXPECT_NE(b.flags & 0x100000u, 0u);
  EXPECT_EQ(b.firstChild, 0);
  EXPECT_TRUE(document.FindElement("c"));
  EXPECT_TRUE(document.FindElement("d"));
  EXPECT_EQ(document.Record(document.CurrentElement()).parent, a);
  EXPECT_FALSE(document.FindElement());
  EXPECT_NE(document.Record(0).flags & 0x800000u, 0u);
}

TEST(XmlIndex, LoneEndTagFlagsItsParent) {
  CXmlDocument document;
  document.SetDocument("<a></b></a>");
  ASSERT_TRUE(document.FindElement("a"));
  EXPECT_NE(document.Record(document.CurrentElement()).flags & 0x200000u, 0u);
  EXPECT_EQ(document.Record(document.CurrentElement()).length, 11u);
}

TEST(XmlIndex, DeepNestingHasNoFixedLimit) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "<e>";
  for (int i = 0; i < 5000; ++i) text += "</e>";
  CXmlDocument document;
  EXPECT_TRUE(document.SetDocument(text.c_str()));
  EXPECT_EQ(document.RecordCount(), 5001);
}

TEST(XmlIndex, ManyElementsSpanSegmentsAndStayNumbered) {
  std::string text = "<r>";
  for (int i = 0; i < 70000; ++i) text += "<e/>";
  text += "<last/></r>";
  CXmlDocument document;
  ASSERT_TRUE(document.SetDocument(text.c_str()));
  ASSERT_TRUE(document.FindElement("r"));
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("last"));
  EXPECT_EQ(document.CurrentElement(), 70002);
  EXPECT_EQ(document.Record(70002).start, 3u + 70000u * 4u);
}

TEST(XmlNavigation, FindEnterLeave) {
  CXmlDocument document;
  ASSERT_TRUE(document.SetDocument("<r><Patient n='1'/><x/><Patient n='2'><ID>7</ID><Age>40</Age></Patient></r>"));
  EXPECT_FALSE(document.EnterElement());  // nothing current
  EXPECT_FALSE(document.LeaveElement());  // top level
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetTagName(document.CurrentElement()), "r");
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("Patient"));
  EXPECT_EQ(document.GetAttribute("n"), "1");
  ASSERT_TRUE(document.FindElement("Patient[2]"));  // the predicate is not evaluated: the next Patient
  EXPECT_EQ(document.GetAttribute("n"), "2");
  const int second = document.CurrentElement();
  EXPECT_FALSE(document.FindElement("Patient"));
  EXPECT_EQ(document.CurrentElement(), second);  // nothing moved
  EXPECT_TRUE(document.FindChildElement("Age"));
  EXPECT_EQ(document.GetChildText(), "40");
  EXPECT_FALSE(document.FindChildElement("ID"));  // searches after the current child
  ASSERT_TRUE(document.EnterElement());
  EXPECT_EQ(document.GetTagName(document.CurrentElement()), "Age");
  const int age = document.CurrentElement();
  ASSERT_TRUE(document.LeaveElement());
  EXPECT_EQ(document.CurrentElement(), second);
  EXPECT_EQ(document.CurrentChild(), age);  // the element left becomes the current child
  EXPECT_EQ(document.GetTagName(document.CurrentChild()), "Age");
}

TEST(XmlNavigation, NameArguments) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"a", true},        {"a/b", true},          {"a[1]", true},     {"a[@x]", true},  {"a[@x='1']", true},
      {"a[@x=1]", true},  {"a[b]", true},         {"a/@x", true},     {"/a", false},    {"a b", false},
      {"a=1", false},     {"a[0]", false},        {"a[", false},      {"a/", false},    {"ab", false},
      {"", true},         {"A", false},
  };
  for (const Case& c : cases) {
    CXmlDocument document;
    document.SetDocument("<a x='1'><b/></a>");
    EXPECT_EQ(document.FindElement(c.name), c.found) << c.name;
  }
  CXmlDocument empty;
  EXPECT_FALSE(empty.SetDocument(nullptr));
  EXPECT_EQ(empty.Text(), "");
  EXPECT_EQ(empty.ResultLog(), "");
  EXPECT_FALSE(empty.FindElement());
  EXPECT_FALSE(empty.FindElement("a"));
}

TEST(XmlReading, AttributesAndTexts) {
  CXmlDocument document;
  document.SetDocument("<a x='1' y=2 z>");
  ASSERT_TRUE(document.FindElement("a"));
  EXPECT_EQ(document.GetAttribute("x"), "1");
  EXPECT_EQ(document.GetAttribute("y"), "2");
  EXPECT_EQ(document.GetAttribute("z"), "z");
  EXPECT_EQ(document.GetAttribute("w"), "");
  EXPECT_EQ(document.GetAttributeAt(0, "x"), "");

  struct Case {
    const char* text;
    const char* expected;
  };
  const Case texts[] = {
      {"<a>1 &lt; 2 &amp;&#65;&#x42;&nosuch;</a>", "1 < 2 &AB&nosuch;"},
      {"<a>&eacute;&euro;&apos;&quot;&Omega;&#12354;&#x1F600;</a>", "é€'\"Ω" "あ" "\xF0\x9F\x98\x80"},
      {"<a>&abcdefghij;&#xD800;&#0;&#99999999;&;</a>", "&abcdefghij;&#xD800;&#0;&#99999999;&;"},
      {"<a>&Eacute;&EACUTE;</a>", "É&EACUTE;"},
      {"<a> keep  spaces </a>", " keep  spaces "},
      {"<a>text<b/>more</a>", ""},
      {"<a>\r\n <![CDATA[x<y]]> <!-- c --> tail&amp; <?pi?></a>", "x<y tail& "},
      {"<a/>", ""},
      {"<a>", ""},
  };
  for (const Case& c : texts) {
    CXmlDocument reader;
    reader.SetDocument(c.text);
    ASSERT_TRUE(reader.FindElement("a")) << c.text;
    EXPECT_EQ(reader.GetElementText(), c.expected) << c.text;
  }
}

}  // namespace
