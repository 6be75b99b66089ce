#pragma once
// The tablet rig with the whole sync run on it: a witness standing in for the
// progress window and the message boxes, and the sync's records read back
// with plain SQL.

#include "app/records/android/AndroidSync.h"
#include "tests/android/AndroidRecordBuilder.h"
#include "tests/android/TabletRig.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Stands in for the progress window and the message boxes.
class SyncWitness : public AndroidSyncProgress, public AndroidSyncMessages {
 public:
  void PostPosition(int position) override {
    EXPECT_FALSE(closed) << "a position after the window closed";
    positions.push_back(position);
  }
  void Close() override {
    EXPECT_FALSE(closed) << "closed twice";
    closed = true;
  }
  void Show(const QString& text, AndroidSyncIcon icon) override {
    EXPECT_TRUE(closed) << "a message over the progress window";
    messages << text;
    icons.push_back(icon);
  }
  std::vector<int> positions;
  bool closed = false;
  QStringList messages;
  std::vector<AndroidSyncIcon> icons;
};

inline constexpr const char* kList = "XML_FileName_List.txt";

class SyncRig : public TabletRig {
 protected:
  AndroidSyncReport Sync(SyncWitness& witness, std::chrono::milliseconds adbSilenceLimit = std::chrono::seconds(30)) {
    AndroidSyncOptions options;
    options.programFolder = program_;
    options.adbSilenceLimit = adbSilenceLimit;
    return RunAndroidSync(witness, witness, options);
  }
  static std::string Record(int seconds, const char* name) {
    AndroidRecordFields fields;
    fields.recordSecond = seconds;
    fields.name = name;
    return BuildAndroidXml(fields);
  }
  static int Rows() { return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file")).toInt(); }
  static int RowsAt(const std::filesystem::path& record) {
    return QueryValue(QStringLiteral("SELECT COUNT(*) FROM ecg_file WHERE ecg_file_path = ?"),
                      {QString::fromStdString(record.string())})
        .toInt();
  }
  static QString NameOf(const std::filesystem::path& record) {
    return QueryValue(QStringLiteral("SELECT patient_name FROM ecg_file WHERE ecg_file_path = ?"),
                      {QString::fromStdString(record.string())})
        .toString();
  }
  // The records folder's file names, in order.
  std::vector<std::string> RecordFiles() const {
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(records_)) files.push_back(item.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }
};
