#pragma once
// Record files with chosen samples for the wave view's pixel rules, and a
// view laid out at a chosen size.

#include "app/records/WaveView.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/paths/TempProfile.h"

#include <QScrollBar>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// seconds x rate instants; value(lead, instant) gives each sample.
inline std::filesystem::path WriteSampleRecord(const std::string& name, int seconds,
                                               const std::function<int16_t(int lead, int instant)>& value,
                                               const LeadSetInfo* leadSet = nullptr,
                                               std::array<uint32_t, 3> filterCodes = {16, 7, 0}, int rate = 500) {
  const std::filesystem::path path = TempProfile::Current().Root() / name;
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = static_cast<uint16_t>(rate);
  contents.header.seconds = static_cast<uint16_t>(seconds);
  if (leadSet)
    contents.header.leadSet = *leadSet;
  else
    SetLeadSet(contents.header.leadSet, 0, true);
  contents.hasFilterCodes = true;
  contents.filterCodes = filterCodes;
  std::vector<int16_t> frames;
  for (int instant = 0; instant < seconds * rate; ++instant)
    for (int lead = 0; lead < kLeadCount; ++lead) frames.push_back(value(lead, instant));
  if (WriteRecordFile(path, contents, frames) != RecordFileError::None) return {};
  return path;
}

// A view of the record at the size, laid out and drawn.
inline std::unique_ptr<CWaveView> ShownView(const std::filesystem::path& file, QSize size = QSize(1000, 700),
                                            int displayMode = 0) {
  auto view = std::make_unique<CWaveView>(1);
  view->LoadRecord(QString::fromStdString(file.string()));
  view->SetDisplayMode(displayMode);
  view->resize(size);
  view->InitLayout();
  return view;
}

inline bool IsRed(QRgb pixel) { return qGreen(pixel) == 60 && qBlue(pixel) == 60 && qRed(pixel) >= 155; }
