// Readers run on the UI thread and the acquisition thread at once.

#include "app/settings/Settings.h"
#include "tests/settings/SettingsTestSupport.h"

#include <atomic>
#include <thread>

TEST_F(SettingsTest, ReadersOnSeveralThreadsSeeWholeValues) {
  SetRecordModeSetting(1);
  SetAutoRecordLengthSetting(30);
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&wrong] {
      for (int i = 0; i < 200; ++i) {
        int32_t mode = -1, length = -1, pace = -1;
        GetRecordModeSetting(mode);
        GetAutoRecordLengthSetting(length);
        GetPaceLevelSetting(pace);
        if (mode != 1 || (length != 30 && length != 60) || pace != 1) ++wrong;
      }
    });
  for (int i = 0; i < 100; ++i) SetAutoRecordLengthSetting(i % 2 == 0 ? 60 : 30);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}
