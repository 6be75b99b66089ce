// The record manager over a database of 10 000 records: a search without a
// condition (the newest 100 listed), a search whose condition every row
// matches (all listed), and a date range; and the comparison dialog's wave
// view drawing a stored 10 s record in each of the five layouts.
#include "app/database/DataSource.h"
#include "app/database/Database.h"
#include "app/records/DocManageDlg.h"
#include "app/records/WaveView.h"
#include "app/settings/FolderSettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/common/LudbRecord.h"
#include "tests/common/SyntheticEcg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;
fs::path root;

bool FillDatabase() {
  tavrin::database::CDatabase db;
  if (!db.Open() || !db.BeginTrans()) return false;
  const QDateTime first(QDate(2020, 1, 1), QTime(9, 0));
  for (int i = 0; i < kRows; ++i) {
    const QVariantList values = {QStringLiteral("/records/001-%1.tavrin").arg(i, 6, 10, QLatin1Char('0')),
                                 QStringLiteral("患者 %1").arg(i), QString::number(20 + i % 70),
                                 i % 2 ? QStringLiteral("男性") : QStringLiteral("女性"),
                                 QStringLiteral("P%1").arg(i), first.addSecs(3600LL * 7 * i), i % 2};
    if (!db.ExecuteSQL("INSERT INTO ecg_file (ecg_file_path, patient_name, patient_age, patient_gender, patient_id, "
                       "check_date, ecg_para_valid) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       values))
      return false;
  }
  return db.CommitTrans();
}

void BM_SearchAndList(benchmark::State& state) {
  CECGInfo record;
  CDocManageDlg manager(&record);
  switch (state.range(0)) {
    case 1: manager.NameEdit()->setText(QStringLiteral("患者")); break;
    case 2:
      manager.DateFilterBox()->setChecked(true);
      manager.DateFrom()->setDate(QDate(2021, 1, 1));
      manager.DateTo()->setDate(QDate(2021, 12, 31));
      break;
    default: break;
  }
  int listed = 0;
  for (auto _ : state) {
    manager.OnSearch();
    listed = manager.List()->topLevelItemCount();
  }
  state.counters["rows"] = listed;
}
BENCHMARK(BM_SearchAndList)->Arg(0)->Arg(1)->Arg(2)->ArgName("condition")->Unit(benchmark::kMillisecond);

fs::path StoredRecord() {
  const fs::path path = root / "stored.tavrin";
  if (fs::exists(path)) return path;
  std::vector<int16_t> frames;
  if (const auto recording = ludb::loadRecord(1)) {
    frames = recording->interleaved();
  } else {
    testecg::EcgSpec signalSpec;
    frames = testecg::generate(signalSpec).interleaved();
  }
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = 500;
  contents.header.seconds = 10;
  SetLeadSet(contents.header.leadSet, 0, true);
  WriteRecordFile(path, contents, frames);
  return path;
}

void BM_WaveViewRedraw(benchmark::State& state) {
  CWaveView view(1);
  view.LoadRecord(QString::fromStdString(StoredRecord().string()));
  view.SetDisplayMode(static_cast<int>(state.range(0)));
  view.resize(639, 968);  // half of a 1280 x 1024 screen below the toolbar
  view.InitLayout();
  for (auto _ : state) view.Redraw();
}
BENCHMARK(BM_WaveViewRedraw)->DenseRange(0, 4)->ArgName("layout")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/tavrin-bench-XXXXXX";
  root = mkdtemp(pattern);
  for (const char* sub : {"home", "config", "data", "runtime", "odbc"}) fs::create_directories(root / sub);
  fs::permissions(root / "runtime", fs::perms::owner_all);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  {
    std::ofstream ini(root / "odbc" / "odbcinst.ini");
    ini << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << SQLITE3_ODBC_DRIVER
        << "\nSetup=" << TAVRIN_ODBCSETUP_MODULE << "\n";
  }
  setenv("ODBCSYSINI", (root / "odbc").c_str(), 1);
  setenv("ODBCINI", (root / "odbc" / "user.odbc.ini").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  int status = 1;
  if (tavrin::database::RegisterDataSource() && FillDatabase()) {
    SetDataPathSetting(QString::fromStdString((root / "records").string()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    status = 0;
  }
  std::error_code error;
  fs::remove_all(root, error);
  return status;
}
