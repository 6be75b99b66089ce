// F8 on a stored record of another rate than a recording's (the handheld
// recorder's 250/s and 1000/s records, brought in by the device import):
// the record is analysed at its own rate, and OK stores the intervals and the
// rate the analysis library gives for it at that rate.
#include "analysis/EcgData.h"
#include "app/imports/DeviceRecordImport.h"
#include "app/reanalysis/ReAnlyDlg.h"
#include "app/records/DocManageDlg.h"
#include "app/settings/AnalysisSettings.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/FolderSettings.h"
#include "app/settings/PrintSettings.h"
#include "app/storage/recordfile/LeadSet.h"
#include "tests/common/LudbRecord.h"
#include "tests/imports/ImportFilesSupport.h"
#include "tests/save/RecordTableSupport.h"
#include "tests/system/RoadSupport.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 10;

// Ten seconds of 12 leads at 500/s, interleaved: LUDB record 1, or a
// synthetic sinus rhythm where the records are missing.
std::vector<int16_t> SourceSamples() {
  if (const auto record = ludb::loadRecord(1)) return record->interleaved();
  return SinusSamples(500, kSeconds, 72);
}

// The 500/s samples at another rate: pairs averaged for 250/s, the midpoint
// put between neighbours for 1000/s.
std::vector<int16_t> Resampled(const std::vector<int16_t>& source, int rate) {
  const size_t instants = source.size() / kLeadCount;
  std::vector<int16_t> out;
  const auto at = [&source](size_t instant, int lead) { return static_cast<int>(source[instant * kLeadCount + lead]); };
  if (rate == 250) {
    for (size_t i = 0; i + 1 < instants; i += 2)
      for (int lead = 0; lead < kLeadCount; ++lead) out.push_back(static_cast<int16_t>((at(i, lead) + at(i + 1, lead)) / 2));
  } else {
    for (size_t i = 0; i < instants; ++i) {
      for (int lead = 0; lead < kLeadCount; ++lead) out.push_back(static_cast<int16_t>(at(i, lead)));
      const size_t next = std::min(i + 1, instants - 1);
      for (int lead = 0; lead < kLeadCount; ++lead) out.push_back(static_cast<int16_t>((at(i, lead) + at(next, lead)) / 2));
    }
  }
  return out;
}

struct Intervals {
  int hr = 0, pr = 0, qrs = 0, qt = 0;
};

// What the analysis library gives for the samples at their own rate (a man of 45).
Intervals LibraryIntervals(const std::vector<int16_t>& interleaved, int rate) {
  auto data = std::make_unique<CEcgData>();
  EXPECT_TRUE(data->init(kLeadCount, static_cast<uint32_t>(rate), kSeconds, 45, true, true, true));
  for (int lead = 0; lead < kLeadCount; ++lead) {
    std::vector<int16_t>& slot = data->leadData[lead];
    for (size_t i = 0; i < slot.size() && i * kLeadCount + lead < interleaved.size(); ++i)
      slot[i] = interleaved[i * kLeadCount + lead];
  }
  EXPECT_EQ(data->analysis_all(), 1);
  const int t = static_cast<int>(data->msPerPoint);
  return Intervals{static_cast<int>(data->heartRate), static_cast<int>(data->prInterval) * t,
                   static_cast<int>(data->qrsDuration) * t, static_cast<int>(data->qtInterval) * t};
}

Intervals StoredIntervals(const QString& name) {
  const QString where = QStringLiteral(" FROM ecg_file WHERE ecg_file_path = ?");
  const auto value = [&](const char* column) {
    return QueryValue(QStringLiteral("SELECT ") + QLatin1String(column) + where, {name}).toInt();
  };
  return Intervals{value("ecg_hr"), value("ecg_pr"), value("ecg_qrs"), value("ecg_qt")};
}

std::string RateName(const ::testing::TestParamInfo<int>& info) { return "Rate" + std::to_string(info.param); }

class StoredRecordRate : public StartedApplicationTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SetUnattendedRecordingSettings();
    SetEnableClassifySetting(1);
    SetAutoDiagnosisSetting(1);
    // The last ten seconds are analysed: the device's samples, after the import's lead-in.
    SetAnlyFixedLengthSetting(1);
    SetLeadSet(0, true);
    root = TempProfile::Current().Root() / ("rate-" + std::to_string(GetParam()) + "-" + std::to_string(++serial));
    fs::create_directories(root / "records");
    SetDataPathSetting(QString::fromStdString((root / "records").string()));
    ASSERT_TRUE(EmptyRecordTable());
    StartApplication();
    ASSERT_TRUE(window.OnInitDialog());
    app.SetMainWindow(&window);
    window.showMessage = [this](const QString& text) { messages << text; };
  }
  void TearDown() override {
    app.SetMainWindow(nullptr);
    SetAnlyFixedLengthSetting(0);
  }

  static inline int serial = 0;
  fs::path root;
  CTavrinDlg window;
};

TEST_P(StoredRecordRate, ReanalysisOfAnImportedRecordUsesItsOwnRate) {
  const int rate = GetParam();
  DeviceFileContent content;
  content.rate = static_cast<int16_t>(rate);
  content.seconds = kSeconds;
  content.samples = Resampled(SourceSamples(), rate);
  const fs::path deviceFile = root / "incoming" / "handheld.tavrin";
  WriteBytesTo(deviceFile, DeviceFileBytes(content));
  ASSERT_EQ(ImportDeviceRecord(deviceFile, {}), DeviceImport::Imported);
  const QString stored = QString::fromStdString((root / "records" / "handheld.tavrin").string());
  const Intervals expected = LibraryIntervals(content.samples, rate);
  ASSERT_GT(expected.hr, 0);
  ASSERT_GT(expected.qrs, 0);

  // F11: the record opened into review.
  window.runRecordManager = [&](CDocManageDlg& manager) {
    manager.OnSearch();
    if (manager.List()->topLevelItemCount() != 1) return int(QDialog::Rejected);
    manager.List()->setCurrentItem(manager.List()->topLevelItem(0));
    manager.OnOpenFile();
    return manager.result();
  };
  PressKey(window, Qt::Key_F11);
  ASSERT_EQ(window.recordSaved, 1);
  ASSERT_EQ(window.reviewSeconds, kSeconds + 3);
  ASSERT_EQ(window.reviewRate, rate);

  // F8, OK: the analysis runs first (a version-'0' record) and OK rewrites the row.
  int shownHr = -1;
  window.runReanalysisDialog = [&](CReAnlyDlg& dialog) {
    shownHr = dialog.m_hr;
    dialog.accept();
    return dialog.result();
  };
  PressKey(window, Qt::Key_F8);
  EXPECT_EQ(shownHr, expected.hr);
  const Intervals row = StoredIntervals(stored);
  EXPECT_EQ(row.hr, expected.hr);
  EXPECT_EQ(row.pr, expected.pr);
  EXPECT_EQ(row.qrs, expected.qrs);
  EXPECT_EQ(row.qt, expected.qt);
  EXPECT_EQ(window.record.m_qt, expected.qt);
}

INSTANTIATE_TEST_SUITE_P(HandheldRates, StoredRecordRate, ::testing::Values(250, 1000), RateName);

}  // namespace
