// The main window's handling of the messages the acquisition and the device
// search post, and of a start without an amplifier.
#include "app/window/TavrinDlg.h"

#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/settings/Settings.h"
#include "app/window/MsgDlg.h"
#include "tests/system/HeadlessProgram.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFillPatientInformationFirstSetting(0);
    SetDeviceTypeSetting(0);
    SetUsbComNumSetting(8);
    SetLeadsOffTipSetting(1);
    ASSERT_TRUE(window.OnInitDialog());
    window.showMessage = [this](const QString& text) { messages << text; };
  }
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    acquisition::AcquisitionEvent::Post(&window, message, wParam, lParam);
    QCoreApplication::processEvents();
  }
  CTavrinDlg window;
  QStringList messages;
};

TEST_F(WindowMessages, SearchProgressCyclesThroughThreeDotsAndNone) {
  const QString searching = QStringLiteral("心電図入力装置を探しています...");
  const QString expected[] = {searching + ".", searching + "..", searching + "...", searching,
                              searching + ".", searching + "..", searching + "..."};
  for (const QString& text : expected) {
    Post(acquisition::kDeviceSearchMessage, acquisition::kSearchTrying, 5);
    EXPECT_EQ(window.noticeWindow->Text(), text);
    EXPECT_TRUE(window.noticeWindow->isVisible());
  }
}

TEST_F(WindowMessages, SearchFailureShowsTheUsbMessageAndHidesTheNotice) {
  Post(acquisition::kDeviceSearchMessage, acquisition::kSearchTrying, 5);
  Post(acquisition::kDeviceSearchMessage, acquisition::kSearchFailed, 0);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("コンピュータと心電アンプの接続に失敗しました!\nUSBケーブルの接続を確認してください！"));
  EXPECT_FALSE(window.noticeWindow->isVisible());
  EXPECT_TRUE(window.sample.IsIdle());
}

TEST_F(WindowMessages, NoticeUpdatesReachTheNoticeWindow) {
  Post(acquisition::kNoticeUpdateMessage, acquisition::kNoticeConnecting, 0);
  EXPECT_EQ(window.noticeWindow->Text(), QStringLiteral("接続中...少々お待ちください..."));
  Post(acquisition::kNoticeUpdateMessage, acquisition::kNoticeElectrodes, 0b101);
  EXPECT_EQ(window.noticeWindow->Text(), QStringLiteral("F L 電極外れ"));
  Post(acquisition::kNoticeUpdateMessage, acquisition::kNoticeElectrodes, 0);
  EXPECT_FALSE(window.noticeWindow->isVisible());
}

TEST_F(WindowMessages, StopAndNewSamplesWithoutARecordingDoNothing) {
  Post(acquisition::kWmCommand, acquisition::kStopRecordingCommand, 0);
  Post(acquisition::kFrameReadMessage, 0, 0);
  EXPECT_TRUE(window.sample.IsIdle());
  EXPECT_EQ(window.panelHidden, 1);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowMessages, StartWithoutAnAmplifierSearchesThePortsThenReportsTheFailure) {
  // The configured port names a terminal that is not there.
  const std::string ports = getenv("TAVRIN_EXTRA_SERIAL_PORTS") ? getenv("TAVRIN_EXTRA_SERIAL_PORTS") : "";
  setenv("TAVRIN_EXTRA_SERIAL_PORTS", "usb:8=/nonexistent/amplifier", 1);
  window.OnStartRecording();
  EXPECT_TRUE(ProcessEventsUntil([this] { return !messages.isEmpty(); }, std::chrono::milliseconds(60000)));
  setenv("TAVRIN_EXTRA_SERIAL_PORTS", ports.c_str(), 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("コンピュータと心電アンプの接続に失敗しました")));
  EXPECT_TRUE(window.sample.IsIdle());
  EXPECT_FALSE(window.noticeWindow->isVisible());
}

TEST_F(WindowMessages, DoubleClickOnTheBorderTogglesTheMeasurementPanel) {
  const int fullWidth = window.m_waveRect.width();
  auto doubleClickAt = [this](int x) {
    const QPointF at(x, window.m_clientRect.center().y());
    QMouseEvent click(QEvent::MouseButtonDblClick, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &click);
  };
  doubleClickAt(window.m_clientRect.right() - 2);  // the drawing area's right edge while hidden
  EXPECT_EQ(window.panelHidden, 0);
  EXPECT_EQ(window.m_waveRect.width(), fullWidth - 200);
  doubleClickAt(window.m_resultsRect.left() + 3);
  EXPECT_EQ(window.panelHidden, 1);
  EXPECT_EQ(window.m_waveRect.width(), fullWidth);
  doubleClickAt(window.m_clientRect.center().x());  // elsewhere: nothing
  EXPECT_EQ(window.panelHidden, 1);
}

}  // namespace
