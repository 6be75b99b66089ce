/*
 * Loads and saves XML files in several encodings and checks the bytes, the text in memory and the
 * result log. The fixture writes a test's input bytes into a folder of its own, LoadFile turns
 * them into UTF-8 text, and SaveFile writes that text in the encoding given by the byte order mark
 * or the declaration. The log is compared as a whole string, so the order of its entries and their
 * lengths count as well. The last two tests call the encoding name functions directly, without
 * files.
 */
#include "app/controls/TextConversions.h"
#include "app/xml/XmlDocument.h"
#include "app/xml/XmlEncodings.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder bears the name of the running test, so files of different tests in this fixture
    // do not meet.
    folder_ = TempProfile::Current().Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  std::string Write(const std::string& bytes) {
    // The counter gives each call a new file, so a later input does not overwrite an earlier one.
    const fs::path path = folder_ / ("in" + std::to_string(count_++) + ".xml");
    // Binary mode keeps line breaks and zero bytes as given. The temporary stream is closed at the
    // end of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // One path for all saves of a test: a later save replaces the earlier file, so it must be read
  // before the next save.
  std::string Out() { return (folder_ / "out.xml").string(); }

  fs::path folder_;
  int count_ = 0;
};

const std::string kJapanese = "山田太郎";  // UTF-8 in this source

// Writes out the UTF-16 units byte by byte, without a mark, whatever the byte order of the
// machine. For "<", 0x3C, this gives 3C 00, or 00 3C when big-endian.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  const std::u16string wide = *Utf8ToUtf16(utf8);
  std::string bytes;
  for (char16_t unit : wide) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct LoadCase {
  // The label also decides which checks below apply, so renaming a case can change what is tested.
  const char* label;
  std::string bytes;
  const char* log;  // the file events before the parse entries
  uint32_t flags;
};

TEST_F(XmlFileTest, EncodingsByMarkDeclarationAndDetection) {
  // In UTF-8 this is 19 bytes: 7 for the tags and 4 characters of 3 bytes. In Shift_JIS it is 15
  // bytes, and in UTF-16 11 units; for UTF-16 the log's read length counts units, not bytes.
  const std::string body = "<a>" + kJapanese + "</a>";
  const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body;
  // A mark goes before a declaration. With neither, text starting with "<" is taken as UTF-8 at
  // once, while a leading blank or line break leads to detection. The case with zero bytes gives
  // its length, 11, because the string would otherwise end at the first zero; two bytes are
  // dropped, leaving 9.
  const LoadCase cases[] = {
      {"declared UTF-8", declared,
       "<read encoding=\"UTF-8\" length=\"57\"/><converted_to encoding=\"\" length=\"57\"/>", 0},
      {"undeclared, begins with <", body, "<read encoding=\"UTF-8\" length=\"19\"/><converted_to encoding=\"\" length=\"19\"/>", 0},
      {"blank line first, detected", "\r\n" + body,
       "<read encoding=\"UTF-8\" length=\"21\"/><utf8_detection/><converted_to encoding=\"\" length=\"21\"/>", 0},
      {"plain ASCII, detected", " <a>x</a>", "<read encoding=\"UTF-8\" length=\"9\"/><utf8_detection/>", 0},
      {"undeclared Shift_JIS", " <a>" + *Utf8ToCp932(kJapanese) + "</a>",
       "<read encoding=\"\" length=\"16\"/><utf8_detection/><converted_to encoding=\"\" length=\"20\"/>", 0},
      {"declared Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + *Utf8ToCp932(kJapanese) + "</a>",
       "<read encoding=\"Shift_JIS\" length=\"57\"/><converted_to encoding=\"\" length=\"61\"/>", 0},
      {"html meta charset", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"/></head><a>" +
                                *Utf8ToCp932(kJapanese) + "</a></html>",
       "<read encoding=\"shift_jis\" length=\"113\"/><converted_to encoding=\"\" length=\"117\"/>", 0},
      {"UTF-8 mark", "\xEF\xBB\xBF" + body,
       "<bom/><read encoding=\"UTF-8\" length=\"19\"/><converted_to encoding=\"\" length=\"19\"/>", XML_BOM_UTF8},
      {"UTF-16LE mark", "\xFF\xFE" + Utf16(body, false),
       "<bom/><read encoding=\"UTF-16LE\" length=\"11\"/><converted_to encoding=\"\" length=\"19\"/>", XML_BOM_UTF16LE},
      {"UTF-16BE mark", "\xFE\xFF" + Utf16(body, true),
       "<bom/><read encoding=\"UTF-16BE\" length=\"11\"/><endian_swap/><converted_to encoding=\"\" length=\"19\"/>",
       XML_BOM_UTF16BE},
      {"scattered zero bytes", std::string("<a>x\0y\0</a>", 11),
       "<read encoding=\"UTF-8\" length=\"11\"/><nulls_removed count=\"2\"/><converted_to encoding=\"\" length=\"9\"/>", 0},
      {"unknown declared name", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a>\xFF</a>",
       "<read encoding=\"x-nothing\" length=\"50\"/>", 0},
  };
  for (const LoadCase& c : cases) {
    CXmlDocument document;
    const bool loaded = document.LoadFile(Write(c.bytes).c_str());
    EXPECT_TRUE(loaded) << c.label << ": " << document.ResultLog();
    EXPECT_EQ(document.ResultLog(), c.log) << c.label;
    EXPECT_EQ(document.Flags(), c.flags) << c.label;
    // The root here is html, so the search for "a" at the top level does not apply.
    if (std::string(c.label).starts_with("html")) continue;
    ASSERT_TRUE(document.FindElement("a")) << c.label;
    // These three cases hold other text than the Japanese name, so finding the element is enough.
    if (std::string(c.label).find("ASCII") == std::string::npos && std::string(c.label).find("zero") == std::string::npos &&
        std::string(c.label).find("unknown") == std::string::npos) {
      EXPECT_EQ(document.GetElementText(), kJapanese) << c.label;
    }
  }
}

TEST_F(XmlFileTest, EmptyFileKeepsTheFlags) {
  CXmlDocument document;
  // Loads a marked file first, so that there is a flag which the empty file could lose.
  ASSERT_TRUE(document.LoadFile(Write("\xFF\xFE" + Utf16("<a/>", false)).c_str()));
  EXPECT_EQ(document.Flags(), XML_BOM_UTF16LE);
  EXPECT_FALSE(document.LoadFile(Write("").c_str()));
  EXPECT_EQ(document.Flags(), XML_BOM_UTF16LE);
  EXPECT_EQ(document.Text(), "");
}

TEST_F(XmlFileTest, MissingFileLeavesTheDocumentEmpty) {
  CXmlDocument document;
  // The document starts with content, which shows that the failed load empties it and does not
  // just leave it as it was.
  ASSERT_TRUE(document.SetDocument("<a/>"));
  EXPECT_FALSE(document.LoadFile((folder_ / "missing.xml").c_str()));
  EXPECT_EQ(document.Text(), "");
  EXPECT_FALSE(document.FindElement());
  EXPECT_EQ(document.ResultLog(), "<file_error msg=\"No such file or directory\" n=\"2\"/>");
}

TEST_F(XmlFileTest, SavingWritesTheDeclaredEncoding) {
  struct SaveCase {
    const char* label;
    std::string text;
    std::string bytes;
    const char* log;
  };
  // The log gives the UTF-8 length before conversion and the written length after it. With the
  // Shift_JIS declaration of 42 bytes that is 42 + 19 = 61, then 42 + 15 = 57. In the loss case
  // each of the four characters becomes one "?", so 43 + 19 = 62 shrinks to 43 + 11 = 54.
  const std::string body = "<a>" + kJapanese + "</a>";
  const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
  const std::string unknown = "<?xml version=\"1.0\" encoding=\"x-nothing\"?>";
  const std::string latin = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
  const SaveCase cases[] = {
      {"no declaration: UTF-8", body, body, "<write encoding=\"UTF-8\" length=\"19\"/>"},
      {"Shift_JIS", sjis + body, sjis + "<a>" + *Utf8ToCp932(kJapanese) + "</a>",
       "<converted_from encoding=\"\" length=\"61\"/><write encoding=\"Shift_JIS\" length=\"57\"/>"},
      {"unknown name: byte for byte", unknown + body, unknown + body, "<write encoding=\"x-nothing\" length=\"61\"/>"},
      {"loss", latin + body, latin + "<a>" + std::string(4, '?') + "</a>",
       "<converted_from encoding=\"\" length=\"62\"/><conversion_loss/><write encoding=\"iso-8859-1\" length=\"54\"/>"},
      {"empty", "", "", "<write encoding=\"\" length=\"0\"/>"},
  };
  for (const SaveCase& c : cases) {
    CXmlDocument document;
    document.SetDocument(c.text.c_str());
    ASSERT_TRUE(document.SaveFile(Out().c_str())) << c.label;
    EXPECT_EQ(Read(Out()), c.bytes) << c.label;
    EXPECT_EQ(document.ResultLog(), c.log) << c.label;
    // Conversion works on what is written; the text in memory stays UTF-8, even after a loss.
    EXPECT_EQ(document.Text(), c.text) << c.label;
  }
}

TEST_F(XmlFileTest, Utf16DocumentIsSavedWithItsMark) {
  // The declaration says UTF-8 on purpose: the mark found on loading must win over it when saving.
  // The declaration has 38 characters, so 57 bytes of UTF-8 become 38 + 11 = 49 units.
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + kJapanese + "</a>";
  for (bool bigEndian : {false, true}) {
    const std::string bytes = (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16(body, bigEndian);
    CXmlDocument document;
    // Loading has to come first, since it sets the flag that makes SaveFile write the mark again.
    ASSERT_TRUE(document.LoadFile(Write(bytes).c_str()));
    ASSERT_TRUE(document.SaveFile(Out().c_str()));
    EXPECT_EQ(Read(Out()), bytes);
    EXPECT_EQ(document.ResultLog(), bigEndian ? "<bom/><converted_from encoding=\"\" length=\"57\"/><endian_swap/><write encoding=\"UTF-16BE\" length=\"49\"/>"
                                              : "<bom/><converted_from encoding=\"\" length=\"57\"/><write encoding=\"UTF-16LE\" length=\"49\"/>");
  }
}

TEST_F(XmlFileTest, FailedSaveKeepsTheDocument) {
  CXmlDocument document;
  document.SetDocument("<a/>");
  // The parent folders do not exist, so the file cannot be opened. The document must keep both its
  // text and its index, which the search at the end uses.
  EXPECT_FALSE(document.SaveFile((folder_ / "no" / "such" / "folder.xml").c_str()));
  EXPECT_EQ(document.ResultLog(), "<file_error msg=\"No such file or directory\" n=\"2\"/>");
  EXPECT_EQ(document.Text(), "<a/>");
  EXPECT_TRUE(document.FindElement("a"));
}

TEST(XmlEncodingNames, Table) {
  struct Case {
    const char* name;
    int codePage;
  };
  // Case can matter: "UTF-32" and "utf-32" give different code pages. One trailing space is
  // accepted in "cp1256 ", but two are not.
  const Case cases[] = {
      {"", 0},           {"UTF-8", 65001},     {"utf8", 65001},        {"Shift_JIS", 932}, {"SJIS", 932},
      {"windows-31j", 932}, {"EUC-JP", 20932}, {"UTF-32", 65005},       {"UTF-32BE", 65005}, {"utf-32", 12000},
      {"cp1256 ", 1256}, {"cp1256  ", -1},     {"x-nothing", -1},      {"ISO-8859-1", 28591}, {"utf-16", 1200},
      {"x-mac-thai", 10021},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodingToCodePage(c.name), c.codePage) << c.name;
  // An overlong name is simply unknown, like any other name missing from the table.
  EXPECT_EQ(EncodingToCodePage(std::string(100, 'a')), -1);
  // An empty name stands for the UTF-8 text in memory, so it differs from Shift_JIS but not from
  // UTF-8. An unknown name on either side counts as no difference, which leaves the bytes
  // unconverted.
  EXPECT_TRUE(EncodingsDiffer("Shift_JIS", ""));
  EXPECT_FALSE(EncodingsDiffer("UTF-8", ""));
  EXPECT_FALSE(EncodingsDiffer("x-nothing", "Shift_JIS"));
  EXPECT_FALSE(EncodingsDiffer("x-mac-thai", ""));  // no converter here: its bytes pass unchanged
}

TEST(XmlEncodingNames, DeclaredEncoding) {
  struct Case {
    const char* text;
    const char* encoding;
  };
  // An XML declaration counts only at the very first byte and with exactly the name "xml". In HTML
  // the charset is taken from a Content-Type meta, but not from a Refresh one, nor from one behind
  // a closed head.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>", "EUC-JP"},
      {"<?xml version=\"1.0\"?><a/>", ""},
      {" <?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>", ""},
      {"<?xmlx encoding=\"EUC-JP\"?><a/>", ""},
      {"<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></html>", "EUC-JP"},
      {"<html><head></head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></html>", ""},
      {"<html><meta http-equiv=\"Refresh\" content=\"charset=EUC-JP\"></html>", ""},
      {"<a/><?xml version=\"1.0\" encoding=\"EUC-JP\"?>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDeclaredEncoding(c.text), c.encoding) << c.text;
}

}  // namespace
