// F6 with "Print Format" 10 and command 32850 open the handheld print-file
// manager over the main window; its list works on the records folder.
#include "tests/system/RoadSupport.h"

#include "app/imports/PdaPrintDlg.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/Settings.h"
#include "app/window/CommandIds.h"
#include "tests/imports/ImportFilesSupport.h"

#include <gtest/gtest.h>

namespace {

class HandheldPrintRoad : public StartedApplicationTest {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    StartApplication();
  }
};

TEST_F(HandheldPrintRoad, F6WithPrintFormatTenOpensTheManagerAndTheCommandDoesToo) {
  SetPrintFormatSetting(10);
  // A print file the recorder sent earlier, in the records folder.
  QString records;
  GetDataPathSetting(records);
  const std::filesystem::path printFile = std::filesystem::path(records.toStdString()) / "earlier.prtecg";
  std::filesystem::create_directories(printFile.parent_path());
  {
    DeviceFileContent content;
    content.name = u"山田 花子";
    const std::vector<uint8_t> bytes = DeviceFileBytes(content);
    std::ofstream(printFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  int opened = 0;
  {
    AnswerModal<CPdaPrintDlg> close([&opened, &printFile](CPdaPrintDlg& dialog) {
      ++opened;
      EXPECT_EQ(dialog.RowCount(), 0) << "the list starts empty";
      dialog.OnListAll();
      EXPECT_EQ(dialog.RowCount(), 1);
      EXPECT_EQ(dialog.RowPath(0).toStdString(), printFile.string());
      dialog.accept();
    });
    PressKey(window, Qt::Key_F6);
    EXPECT_TRUE(close.Answered());
  }
  {
    AnswerModal<CPdaPrintDlg> close([&opened](CPdaPrintDlg& dialog) {
      ++opened;
      dialog.accept();
    });
    window.OnCommand(kCmdHandheldPrint);
    EXPECT_TRUE(close.Answered());
  }
  EXPECT_EQ(opened, 2);
  SetPrintFormatSetting(9);
}

TEST_F(HandheldPrintRoad, AutomaticPrintWithPrintFormatTenOpensTheManagerAfterTheStop) {
  SetUnattendedRecordingSettings();
  SetAutoPrintSetting(0);
  SetPrintFormatSetting(10);
  Simulator simulator({"--type", "82", "--speed", "4"});
  CTavrinDlg window;
  ASSERT_TRUE(window.OnInitDialog());
  app.SetMainWindow(&window);
  bool reviewedFirst = false;
  AnswerModal<CPdaPrintDlg> close([&](CPdaPrintDlg& dialog) {
    reviewedFirst = window.sample.IsIdle() && window.panelHidden == 0;
    dialog.accept();
  });
  ASSERT_TRUE(RecordUntilReview(window));
  ProcessEventsUntil([&close] { return close.Answered(); }, std::chrono::milliseconds(10000));
  EXPECT_TRUE(close.Answered());
  EXPECT_TRUE(reviewedFirst) << "the manager opens over the reviewed record";
  SetAutoPrintSetting(1);
  SetPrintFormatSetting(9);
}

}  // namespace
