#pragma once
// A current-version record file on disk for the page-data and command tests.

#include "app/storage/recordfile/RecordFile.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

// seconds x 500 instants; lead 0 holds the instant's second (0, 1, ...), lead k > 0 holds 100 x k.
inline bool WriteTestRecord(const std::filesystem::path& path, int seconds) {
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = 500;
  contents.header.seconds = static_cast<uint16_t>(seconds);
  SetLeadSet(contents.header.leadSet, 0, true);
  contents.hasTemplates = true;
  for (int lead = 0; lead < kLeadCount; ++lead) contents.templates[lead].assign(400, static_cast<int16_t>(50 * lead));
  contents.hasLeadMarks = true;
  contents.leadMarks.fill(WaveMarks{{20, 50, 80, 130, 180}});
  contents.hasRecordMarks = true;
  contents.recordMarks = WaveMarks{{20, 50, 80, 130, 180}};
  contents.hasMeasures = true;
  contents.measures[0].word[kMeasurePr] = 152;
  std::vector<int16_t> frames;
  frames.reserve(static_cast<size_t>(seconds) * 500 * kLeadCount);
  for (int instant = 0; instant < seconds * 500; ++instant)
    for (int lead = 0; lead < kLeadCount; ++lead)
      frames.push_back(static_cast<int16_t>(lead == 0 ? instant / 500 : 100 * lead));
  return WriteRecordFile(path, contents, frames) == RecordFileError::None;
}

// Standard output of a program, empty when it cannot run.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return QString();
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// "Pages:" and "Page size:" of pdfinfo.
inline int PdfPageCount(const QString& pdf) {
  for (const QString& line : RunTool("pdfinfo", {pdf}).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}
inline QString PdfPageSize(const QString& pdf, int page = 1) {
  const QString out = RunTool("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), pdf});
  for (const QString& line : out.split('\n'))
    if (line.startsWith(QStringLiteral("Page %1 size:").arg(page, 4)) || line.startsWith("Page size:"))
      return line.section(':', 1).trimmed().section(" pts", 0, 0);
  return QString();
}
// Width x height of each embedded image, as pdfimages lists them.
inline QStringList PdfImageSizes(const QString& pdf) {
  QStringList sizes;
  const QStringList lines = RunTool("pdfimages", {"-list", pdf}).split('\n');
  for (int i = 2; i < lines.size(); ++i) {
    const QStringList fields = lines[i].simplified().split(' ');
    if (fields.size() > 4 && fields[2] == "image") sizes << fields[3] + "x" + fields[4];
  }
  return sizes;
}
