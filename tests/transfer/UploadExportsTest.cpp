// The XML files exported for uploads: noted before they are written, held
// while they are sent, and the noted ones that a program ended mid-upload
// left are removed at the next start. Whatever else the list names stays.
#include "app/database/ECGFileRS.h"
#include "app/transfer/StandardXmlExport.h"
#include "app/transfer/UploadExports.h"
#include "tests/transfer/TransferTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace transfertest;

class UploadExports : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveLeftUploadExports();  // what earlier tests of this process noted
    records = FreshRecordsFolder("upload-exports-" + std::to_string(++serial));
  }
  static std::string ListText() {
    std::ifstream in(UploadExportListFile(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bool Listed(const fs::path& entry) { return ListText().find(entry.string() + '\0') != std::string::npos; }

  static inline int serial = 0;
  fs::path records;
};

TEST_F(UploadExports, TheStartRemovesTheNotedExportsThatAProgramLeft) {
  const fs::path left = records / "001-20240305091530.xml";
  const fs::path removedEarlier = records / "002-20240305091530.xml";
  const fs::path usersOwn = records / "notes.xml";
  const fs::path oddName = records / "line\nfeed.xml";
  for (const fs::path& file : {left, removedEarlier, oddName}) {
    ASSERT_TRUE(NoteUploadExport(file));
    std::ofstream(file) << "<x/>";
  }
  std::ofstream(usersOwn) << "<mine/>";
  RemoveUploadExport(removedEarlier);
  EXPECT_FALSE(fs::exists(removedEarlier));

  const LeftUploadExports cleaned = RemoveLeftUploadExports();
  EXPECT_EQ(cleaned.removed, 2);
  EXPECT_TRUE(cleaned.left.empty());
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists(oddName));
  EXPECT_TRUE(fs::exists(usersOwn)) << "a file never noted stays";
  EXPECT_FALSE(fs::exists(UploadExportListFile()));
  EXPECT_EQ(RemoveLeftUploadExports().removed, 0);
}

// A list that names what no export wrote, and an export another program
// (a second workstation on this home) holds while it sends it: one start
// removes none of them, logs each entry not its own with why, and keeps the
// held one on the list until its holder has ended.
struct HostileEntry {
  const char* what;
  fs::path entry;
  std::function<void()> make;
  const char* why;  // empty: held, not logged
};

TEST_F(UploadExports, AHostileListRemovesNothingThatIsNotAnUnheldExportOfTheRecordsFolder) {
  const fs::path outside = TempProfile::Current().Root() / ("outside-" + std::to_string(serial));
  fs::create_directories(outside);
  const fs::path saved = StoreRecord(records, "001-20240305091530.tavrin");
  const fs::path outsideXml = outside / "report.xml";
  const fs::path held = records / "002-20240305091530.xml";
  const std::vector<HostileEntry> entries = {
      {"a saved record", saved, [] {}, "not the name of an XML export"},
      {"a file outside every records folder", outsideXml, [&] { std::ofstream(outsideXml) << "<mine/>"; },
       "not in the records folder"},
      {"a relative name", "report.xml", [] {}, "not the name of an XML export"},
      {"a link", records / "link.xml", [&] { fs::create_symlink(outsideXml, records / "link.xml"); }, "a link"},
      {"a folder", records / "folder.xml", [&] { fs::create_directories(records / "folder.xml"); },
       "not a regular file"},
      {"another program's export while it is sent", held, [&] { std::ofstream(held) << "<sent/>"; }, ""},
  };
  for (const HostileEntry& entry : entries) {
    entry.make();
    ASSERT_TRUE(NoteUploadExport(entry.entry)) << entry.what;
  }
  // The other program: a process of its own holding the export's flock.
  QProcess sender;
  sender.start("flock", {"--exclusive", QString::fromStdString(held.string()), "sh", "-c", "echo held; cat"});
  ASSERT_TRUE(sender.waitForStarted());
  ASSERT_TRUE(sender.waitForReadyRead()) << "the sender holds it once it says so";

  const LeftUploadExports cleaned = RemoveLeftUploadExports();
  EXPECT_EQ(cleaned.removed, 0);
  EXPECT_EQ(cleaned.held, 1);
  for (const HostileEntry& entry : entries) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(entry.entry)) || entry.entry.is_relative()) << entry.what;
    const std::string logged = entry.entry.string() + ": " + entry.why;
    const bool isLogged = std::find(cleaned.left.begin(), cleaned.left.end(), logged) != cleaned.left.end();
    EXPECT_EQ(isLogged, *entry.why != '\0') << entry.what;
    EXPECT_EQ(Listed(entry.entry), *entry.why == '\0') << entry.what << ": only the held export stays listed";
  }
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_TRUE(fs::exists(outsideXml));
  EXPECT_TRUE(fs::is_directory(records / "folder.xml"));
  EXPECT_EQ(ReadFileText(held), "<sent/>");

  sender.closeWriteChannel();  // the sender ends, and its hold with it
  ASSERT_TRUE(sender.waitForFinished());
  const LeftUploadExports later = RemoveLeftUploadExports();
  EXPECT_EQ(later.removed, 1);
  EXPECT_TRUE(later.left.empty());
  EXPECT_FALSE(fs::exists(held));
  EXPECT_FALSE(fs::exists(UploadExportListFile()));
}

// This program's own export is held from its write until it is removed: a
// start of a second program meanwhile leaves it.
TEST_F(UploadExports, AnExportIsHeldUntilItsSenderRemovesIt) {
  RowValues values;
  const fs::path record = StoreRecord(records, "003-20240305091530.tavrin", values);
  tavrin::database::CECGFileRS row;
  row.SetFilter(QStringLiteral("ecg_file_path = ?"), {QString::fromStdString(record.string())});
  ASSERT_TRUE(row.Open());
  ASSERT_FALSE(row.IsEOF());
  const fs::path xml = XmlPathForRecord(record);
  ASSERT_TRUE(ExportRecordToStandardXml(row, record, xml).ok);
  ASSERT_TRUE(Listed(xml));

  const LeftUploadExports whileSent = RemoveLeftUploadExports();
  EXPECT_EQ(whileSent.removed, 0);
  EXPECT_EQ(whileSent.held, 1);
  EXPECT_TRUE(fs::exists(xml));
  EXPECT_TRUE(Listed(xml));

  RemoveUploadExport(xml);
  EXPECT_FALSE(fs::exists(xml));
  EXPECT_FALSE(fs::exists(UploadExportListFile()));
  EXPECT_TRUE(fs::exists(record));
}

}  // namespace
