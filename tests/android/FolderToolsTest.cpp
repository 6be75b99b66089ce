#include "app/records/android/FolderTools.h"
#include "tests/paths/TempProfile.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
  const fs::path folder = TempProfile::Current().Root() / "folders" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(FolderTools, DeleteXmlAndTxtFilesTouchesNothingElse) {
  const fs::path folder = Scratch("delete");
  for (const char* name : {"a.xml", "b.txt", "c.tavrin", "d.xml.bak", ".xml", "e.TXT"})
    std::ofstream(folder / name) << "x";
  fs::create_directories(folder / "sub.xml");
  std::ofstream(folder / "sub.xml" / "inner.xml") << "x";
  DeleteXmlAndTxtFiles(folder);
  EXPECT_FALSE(fs::exists(folder / "a.xml"));
  EXPECT_FALSE(fs::exists(folder / "b.txt"));
  EXPECT_FALSE(fs::exists(folder / ".xml"));
  for (const char* kept : {"c.tavrin", "d.xml.bak", "e.TXT", "sub.xml/inner.xml"}) EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  DeleteXmlAndTxtFiles(folder / "missing");  // failures are ignored
}

// Acts on the folder dialog once it is shown.
void WhenDialogShows(std::function<void(QFileDialog&)> action) {
  QTimer::singleShot(0, [action] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please select path:"));
    action(*dialog);
  });
}

TEST(FolderTools, SelectFolderGivesTheChosenFolder) {
  const fs::path folder = Scratch("chosen");
  QString out = QStringLiteral("stale");
  WhenDialogShows([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(folder.parent_path().string()));
    dialog.selectFile(QString::fromStdString(folder.string()));
    static_cast<QDialog&>(dialog).accept();
  });
  EXPECT_TRUE(SelectFolder(out, nullptr));
  EXPECT_EQ(fs::path(out.toStdString()), folder);
}

TEST(FolderTools, CancellingSelectsNothingAndSaysNothing) {
  QString out = QStringLiteral("stale");
  WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(SelectFolder(out, nullptr));
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
