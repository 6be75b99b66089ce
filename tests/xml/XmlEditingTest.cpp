/*
 * Edits XML held in memory and compares the resulting text byte for byte, line breaks included.
 * The tests move a cursor: FindElement makes an element current, EnterElement goes down among its
 * children, LeaveElement comes back up, and adding, removing or setting an attribute works from
 * that position. Because an edit shifts the text behind it, ExpectIndexMatchesText then compares
 * the stored record offsets with the text and with a fresh parse of it.
 */
#include "app/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Every live record's offsets describe the text: its start is a '<' that
// begins its own name, and it ends where its end tag (or start tag) ends.
void ExpectIndexMatchesText(const CXmlDocument& document) {
  const std::string& text = document.Text();
  // Record 0 stands for the whole document, so its length has to follow each change in the size of
  // the text.
  EXPECT_EQ(document.Record(0).length, text.size());
  for (int number = 1; number < document.RecordCount(); ++number) {
    const ElementRecord& record = document.Record(number);
    // Records with this flag are not live: they keep their number, but their offsets no longer
    // describe the text.
    if (record.flags & 0x20000u) continue;
    // This one must stop the check, since the lines below index the text with the same offset.
    ASSERT_LT(record.start, text.size()) << number;
    EXPECT_EQ(text[record.start], '<') << number;
    EXPECT_EQ(text[record.start + record.StartTagLength() - 1], '>') << number;
    EXPECT_EQ(text[record.End() - 1], '>') << number;
    const std::string name = document.GetTagName(number);
    // An element such as <n/>, or one left open, has no end tag to compare.
    if (record.EndTagLength() > 0) {
      EXPECT_EQ(text.substr(record.End() - record.EndTagLength(), record.EndTagLength()), "</" + name + ">") << number;
    }
  }
  // The same text parsed afresh gives the same offsets.
  CXmlDocument fresh;
  fresh.SetDocument(text.c_str());
  for (int number = 1; number < fresh.RecordCount(); ++number) {
    bool seen = false;
    // Records are matched by offsets and not by number, because an element inserted before others
    // gets an earlier number in a fresh parse than in the edited document.
    for (int old = 1; old < document.RecordCount() && !seen; ++old) {
      const ElementRecord& record = document.Record(old);
      seen = !(record.flags & 0x20000u) && record.start == fresh.Record(number).start &&
             record.length == fresh.Record(number).length && record.tagLengths == fresh.Record(number).tagLengths;
    }
    EXPECT_TRUE(seen) << "record at " << fresh.Record(number).start;
  }
}

TEST(XmlEditing, PatientListLayout) {
  CXmlDocument document;
  // A declaration alone is reported as a failure, but its text stays and the root can still be
  // added behind it.
  EXPECT_FALSE(document.SetDocument(kDeclaration));
  EXPECT_EQ(document.ResultLog(), "<no_root_element/>");
  ASSERT_TRUE(document.AddElement("PatInfo"));
  EXPECT_EQ(document.Text(), std::string(kDeclaration) + "<PatInfo/>\r\n");
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.AddElement("Patient"));
  // The first child turns <PatInfo/> into a start and an end tag, with a line break after each
  // tag.
  EXPECT_EQ(document.Text(), std::string(kDeclaration) + "<PatInfo>\r\n<Patient/>\r\n</PatInfo>\r\n");
  ExpectIndexMatchesText(document);
  for (const char* id : {"7", "8"}) {
    // The first Patient was added above. For the second, LeaveElement has made that Patient
    // current again, so the new one lands behind it.
    if (std::string(id) == "8") {
      ASSERT_TRUE(document.AddElement("Patient"));
    }
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.AddElement("ID", id));
    ASSERT_TRUE(document.AddElement("Age", "40"));
    ASSERT_TRUE(document.AddElement("Name", "山田 <太郎>"));
    ASSERT_TRUE(document.AddElement("Gender", "0"));
    ASSERT_TRUE(document.AddElement("Birthday"));
    // AddElement made Birthday current, so the three attributes go to it, in the order of the
    // calls.
    ASSERT_TRUE(document.SetAttribute("Year", 1990));
    ASSERT_TRUE(document.SetAttribute("Month", 1));
    ASSERT_TRUE(document.SetAttribute("Day", 2));
    ASSERT_TRUE(document.LeaveElement());
  }
  ASSERT_TRUE(document.LeaveElement());
  const std::string patient = [](const char* id) {
    return std::string("<Patient>\r\n<ID>") + id +
           "</ID>\r\n<Age>40</Age>\r\n<Name>山田 &lt;太郎&gt;</Name>\r\n<Gender>0</Gender>\r\n"
           "<Birthday Year=\"1990\" Month=\"1\" Day=\"2\"/>\r\n</Patient>\r\n";
  }("7");
  // The second patient differs in its ID alone, and ">7<" occurs just once in the first one's
  // text.
  EXPECT_EQ(document.Text(), std::string(kDeclaration) + "<PatInfo>\r\n" + patient +
                                 [&] { std::string p = patient; p.replace(p.find(">7<"), 3, ">8<"); return p; }() +
                                 "</PatInfo>\r\n");
  ExpectIndexMatchesText(document);
}

// Special text to note in the table: a CDATA value holding "]]>" is split over two sections, so
// "x]]>y" becomes "x]]" and ">y". When references are kept, "&amp;" and "&x;" pass unchanged and
// just the bare "&" is escaped.
TEST(XmlEditing, EveryAddFlag) {
  struct Case {
    const char* start;
    const char* name;
    const char* value;
    unsigned flags;
    const char* result;
  };
  // Each case: FindElement("r"), EnterElement, FindElement("c") when present, then AddElement.
  const Case cases[] = {
      {"<r>\r\n<c/>\r\n</r>", "n", "a<b&c", 0, "<r>\r\n<c/>\r\n<n>a&lt;b&amp;c</n>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", "x]]>y", XML_ADD_CDATA, "<r>\r\n<c/>\r\n<n><![CDATA[x]]]]><![CDATA[>y]]></n>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", nullptr, XML_ADD_NO_LINE_BREAK, "<r>\r\n<c/><n/>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", "", XML_ADD_SPACE_SLASH, "<r>\r\n<c/>\r\n<n />\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", "&amp;&x;& y", XML_ADD_KEEP_REFERENCES, "<r>\r\n<c/>\r\n<n>&amp;&x;&amp; y</n>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", nullptr, XML_ADD_NO_END_TAG, "<r>\r\n<c/>\r\n<n>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", nullptr, XML_ADD_BEFORE, "<r>\r\n<n/>\r\n<c/>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", nullptr, XML_ADD_CHILD, "<r>\r\n<c>\r\n<n/>\r\n</c>\r\n</r>"},
      {"<r>\r\n<c></c>\r\n</r>", "n", nullptr, XML_ADD_CHILD, "<r>\r\n<c>\r\n<n/>\r\n</c>\r\n</r>"},
      {"<r>\r\n<c></c>\r\n</r>", "n", nullptr, XML_ADD_CHILD | XML_ADD_NO_LINE_BREAK, "<r>\r\n<c><n/></c>\r\n</r>"},
      {"<r>\r\n<c/>\r\n</r>", "n", nullptr, XML_ADD_CHILD | XML_ADD_NO_LINE_BREAK, "<r>\r\n<c><n/></c>\r\n</r>"},
      {"<r></r>", "n", nullptr, 0, "<r>\r\n<n/>\r\n</r>"},
      {"<r>\r\n<x/>\r\n</r>", "n", nullptr, XML_ADD_BEFORE, "<r>\r\n<n/>\r\n<x/>\r\n</r>"},
      {"<r>\r\n<x/>\r\n</r>", "n", nullptr, 0, "<r>\r\n<x/>\r\n<n/>\r\n</r>"},
  };
  for (const Case& c : cases) {
    CXmlDocument document;
    document.SetDocument(c.start);
    ASSERT_TRUE(document.FindElement("r"));
    ASSERT_TRUE(document.EnterElement());
    // The result is ignored on purpose: where there is no "c", nothing is current, and the new
    // element goes last, or first with XML_ADD_BEFORE.
    document.FindElement("c");
    ASSERT_TRUE(document.AddElement(c.name, c.value, c.flags)) << c.result;
    EXPECT_EQ(document.Text(), c.result);
    ExpectIndexMatchesText(document);
    // Adding a child leaves the parent current and makes the new element the current child; the
    // other adds make the new element current.
    if (c.flags & XML_ADD_CHILD)
      EXPECT_EQ(document.GetTagName(document.CurrentChild()), "n");
    else
      EXPECT_EQ(document.GetTagName(document.CurrentElement()), "n");
  }
}

TEST(XmlEditing, RefusedAdds) {
  CXmlDocument document;
  document.SetDocument("<r/>");
  EXPECT_FALSE(document.AddElement("n", nullptr, XML_ADD_CHILD));  // nothing current
  ASSERT_TRUE(document.FindElement("r"));
  // A value needs an end tag to close it, so this pair is refused before the text is touched.
  EXPECT_FALSE(document.AddElement("n", "v", XML_ADD_NO_END_TAG));
  EXPECT_EQ(document.Text(), "<r/>");
}

TEST(XmlEditing, AddUnderUnendedParentClosesIt) {
  CXmlDocument document;
  document.SetDocument("<r><p></r>");
  ASSERT_TRUE(document.FindElement("r"));
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("p"));
  // The open <p> gets its end tag behind the new child; otherwise <n/> would not be enclosed by
  // it.
  ASSERT_TRUE(document.AddElement("n", nullptr, XML_ADD_CHILD));
  EXPECT_EQ(document.Text(), "<r><p>\r\n<n/>\r\n</p></r>");
  ExpectIndexMatchesText(document);
}

TEST(XmlEditing, SetAttributeInsertsAndReplacesInPlace) {
  CXmlDocument document;
  document.SetDocument("<r><Birthday/><b /><c x='a'>t</c><d/></r>");
  ASSERT_TRUE(document.FindElement("r"));
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("Birthday"));
  ASSERT_TRUE(document.SetAttribute("Year", 1990));
  EXPECT_EQ(document.Text(), "<r><Birthday Year=\"1990\"/><b /><c x='a'>t</c><d/></r>");
  // Records are numbered in document order from 1: r, Birthday, b, c, d. Replacing 1990 by 20000
  // adds one byte, so d must start one byte later.
  const uint32_t dBefore = document.Record(5).start;
  ASSERT_TRUE(document.SetAttribute("Year", 20000));
  EXPECT_EQ(document.Record(5).start, dBefore + 1);
  ASSERT_TRUE(document.FindElement("b"));
  // The attribute goes in before the space of " />", which is kept.
  ASSERT_TRUE(document.SetAttribute("Year", "1990"));
  ASSERT_TRUE(document.FindElement("c"));
  // The single quotes around the old value become double quotes, and both kinds of quote inside
  // the new value are escaped. Reading it back below must undo this.
  ASSERT_TRUE(document.SetAttribute("x", "\"q\" & 'a'"));
  EXPECT_EQ(document.Text(),
            "<r><Birthday Year=\"20000\"/><b Year=\"1990\" /><c x=\"&quot;q&quot; &amp; &apos;a&apos;\">t</c><d/></r>");
  EXPECT_EQ(document.GetAttribute("x"), "\"q\" & 'a'");
  // The start tag has grown, so this read depends on the stored tag length having been updated.
  EXPECT_EQ(document.GetElementText(), "t");
  ExpectIndexMatchesText(document);
  // Record 0 is the document itself and has no tag to hold an attribute.
  EXPECT_FALSE(document.SetAttributeAt(0, "x", "1"));
}

TEST(XmlEditing, RemoveElementTakesItsLineBreak) {
  CXmlDocument document;
  document.SetDocument("<r>\r\n<a/>\r\n<b><x/></b>\r\n<c/>\r\n</r>");
  ASSERT_TRUE(document.FindElement("r"));
  ASSERT_TRUE(document.EnterElement());
  ASSERT_TRUE(document.FindElement("b"));
  const uint32_t cBefore = document.Record(5).start;
  ASSERT_TRUE(document.RemoveElement());
  EXPECT_EQ(document.Text(), "<r>\r\n<a/>\r\n<c/>\r\n</r>");
  // After a removal the preceding sibling becomes current, so a following FindElement() goes on
  // with the element behind the gap.
  EXPECT_EQ(document.GetTagName(document.CurrentElement()), "a");
  // The removed text is <b><x/></b> with 11 bytes plus its line break with 2. Record 5 keeps its
  // number although records 3 and 4 are gone.
  EXPECT_EQ(document.Record(5).start, cBefore - 13);
  EXPECT_EQ(document.GetTagName(3), "");  // a removed record reads nothing
  EXPECT_FALSE(document.SetAttributeAt(3, "x", "1"));
  ExpectIndexMatchesText(document);
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetTagName(document.CurrentElement()), "c");
  // The last and then the first child.
  ASSERT_TRUE(document.RemoveElement());
  // Removing c made a current. With a gone too, no sibling is left and the current element becomes
  // 0, so a third removal is refused.
  ASSERT_TRUE(document.RemoveElement());
  EXPECT_EQ(document.CurrentElement(), 0);
  EXPECT_EQ(document.Text(), "<r>\r\n</r>");
  EXPECT_FALSE(document.RemoveElement());
  ExpectIndexMatchesText(document);
  // The line break left behind <r> is used again; the new element adds just its own.
  ASSERT_TRUE(document.AddElement("n"));
  EXPECT_EQ(document.Text(), "<r>\r\n<n/>\r\n</r>");
  ExpectIndexMatchesText(document);
}

}  // namespace
