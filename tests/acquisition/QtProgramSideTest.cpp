// The program's side of the acquisition: the settings store behind it and
// its messages as Qt events.
#include "app/acquisition/qt/ProgramAcquisitionEnvironment.h"
#include "app/acquisition/qt/QtAcquisitionOwner.h"
#include "app/settings/DeviceSettings.h"
#include "tests/paths/TempProfile.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ProgramAcquisitionEnvironment, StoresAFoundPortInTheLinkKindsSetting) {
  acquisition::ProgramAcquisitionEnvironment environment;
  environment.StoreFoundPort(0, 104);
  environment.StoreFoundPort(1, 302);
  int32_t usbPort = 0, bluetoothPort = 0;
  GetUsbComNumSetting(usbPort);
  GetComNumSetting(bluetoothPort);
  EXPECT_EQ(usbPort, 104);
  EXPECT_EQ(bluetoothPort, 302);
  EXPECT_EQ(environment.UsbComNum(), 104);
  EXPECT_EQ(environment.ComNum(), 302);
}

TEST(ProgramAcquisitionEnvironment, ReadsTheRecordingSettingsWithTheirDefaults) {
  acquisition::ProgramAcquisitionEnvironment environment;
  int32_t highPass = 0, lowPass = 0, mains = 0;
  environment.ReadFilterCodes(highPass, lowPass, mains);
  EXPECT_EQ(highPass, 14);
  EXPECT_EQ(lowPass, 12);
  EXPECT_EQ(mains, 2);
  EXPECT_EQ(environment.RecordMode(), 0);
  EXPECT_EQ(environment.AutoRecordLength(), 10);
  EXPECT_EQ(environment.PaceLevel(), 1);
  SetRecordModeSetting(1);
  EXPECT_EQ(environment.RecordMode(), 1);
  SetRecordModeSetting(0);
}

class EventReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (const auto* posted = acquisition::AcquisitionEvent::From(event)) {
      received.push_back({posted->message(), posted->wParam(), posted->lParam()});
      return true;
    }
    return QObject::event(event);
  }
  struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Message> received;
};

TEST(QtAcquisitionOwner, DeliversMessagesFromAWorkerThreadInOrder) {
  EventReceiver receiver;
  acquisition::QtAcquisitionOwner owner(&receiver);
  std::thread worker([&] {
    owner.PostMessage(acquisition::kFrameReadMessage, 0, 0);
    owner.PostMessage(acquisition::kWmCommand, acquisition::kStopRecordingCommand, 0);
  });
  worker.join();
  QCoreApplication::processEvents();
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[0].message, acquisition::kFrameReadMessage);
  EXPECT_EQ(receiver.received[1].message, acquisition::kWmCommand);
  EXPECT_EQ(receiver.received[1].wParam, acquisition::kStopRecordingCommand);
}

}  // namespace

int main(int argc, char** argv) {
  TempProfile profile;
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
