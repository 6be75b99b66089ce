/*
 * Turns one LUDB record into two matching results: a CECGInfo filled with measurements, marks,
 * templates and statement texts, and a record file holding the same templates, marks and measure
 * blocks beside the raw frames. Samples go through CEcgData, whose intervals in points become
 * milliseconds before they are stored. The diagnosis codes it returns are looked up in a table
 * parsed from the seed SQL on each call. The raw samples go only into the file, not into the
 * CECGInfo.
 */
#pragma once
// A real LUDB record analysed by the analysis library and laid into the
// in-memory record as the review shows it, for the report pictures and the
// benchmark. Statement texts come from the seed database's statement table.

#include "analysis/EcgData.h"
#include "app/controls/TextHelpers.h"
#include "app/storage/ECGInfo.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/common/LudbRecord.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <filesystem>
#include <memory>
#include <optional>

inline QHash<int, QString> StatementTexts() {
  QHash<int, QString> texts;
  QFile seed(QStringLiteral(TAVRIN_SOURCE_DIR "/resources/database/seed.sql"));
  // An unreadable seed file gives an empty table, and the caller then shows bare code numbers.
  if (!seed.open(QIODevice::ReadOnly)) return texts;
  const QRegularExpression row(
      QStringLiteral(R"(INSERT INTO ecg_result_japanese \(ID, name, code, ParentID\) VALUES \(\d+, '([^']*)', (\d+), \d+\))"));
  // Matching goes line by line, so a statement row is found only when its whole INSERT stands on
  // one line.
  for (const QString& line : QString::fromUtf8(seed.readAll()).split('\n')) {
    const auto match = row.match(line);
    // toInt() also gives 0 for a number that does not fit an int, so such rows are skipped with
    // the zero codes. A repeated code keeps its last text.
    if (match.hasMatch() && match.captured(2).toInt() != 0) texts.insert(match.captured(2).toInt(), match.captured(1));
  }
  return texts;
}

// Writes the record as a current-version record file (frames, templates,
// marks and measure blocks) and fills record with its results; nothing when
// the record is missing.
inline bool AnalyseLudbRecord(int number, const std::filesystem::path& recordFile, CECGInfo& record) {
  const auto ludbRecord = ludb::loadRecord(number);
  if (!ludbRecord) return false;
  auto data = std::make_unique<CEcgData>();
  const bool male = ludbRecord->sex == "M";
  const int age = QString::fromStdString(ludbRecord->age).toInt();
  if (!data->init(12, 500, 10, static_cast<uint32_t>(age), male, true, true)) return false;
  // The samples must be in place before analysis_all() runs on them.
  for (int lead = 0; lead < 12; ++lead) data->getLeadData(lead) = ludbRecord->leads[lead];
  // A failed analysis does not stop the function: the record is marked as not analysed, and the
  // file is still written.
  const bool analysed = data->analysis_all() == 1;
  // 500 samples a second make 2 ms a point, so a PR interval of 80 points is stored as 160.
  constexpr int t = 2;  // ms per point
  record.m_examTime = QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30));
  // The birthday falls four days before the fixed exam date, so the age in full years agrees with
  // m_age: 60 gives 1 March 1964.
  record.m_birthday = QDateTime(QDate(2024 - age, 3, 1), QTime(0, 0));
  record.m_patientName = QStringLiteral("LUDB %1").arg(number);
  record.m_patientId = QString::number(number);
  record.m_age = QString::number(age);
  record.m_gender = male ? QStringLiteral("男性") : QStringLiteral("女性");
  record.m_hospital = QStringLiteral("Tavrin Clinic");
  record.m_analysed = analysed ? 1 : 0;
  record.m_pPresent = data->pStatus == 1 ? 1 : 0;
  record.m_hr = static_cast<int16_t>(data->heartRate);
  record.m_pr = static_cast<int16_t>(data->prInterval * t);
  record.m_qrs = static_cast<int16_t>(data->qrsDuration * t);
  record.m_qt = static_cast<int16_t>(data->qtInterval * t);
  record.m_qtc = static_cast<int16_t>(data->qtcInterval * t);
  record.m_pAxis = static_cast<int16_t>(data->pAxis);
  record.m_qrsAxis = static_cast<int16_t>(data->qrsAxis);
  record.m_tAxis = static_cast<int16_t>(data->tAxis);
  record.m_marks = WaveMarks{{static_cast<int32_t>(data->pOnset), static_cast<int32_t>(data->pOffset),
                              static_cast<int32_t>(data->qrsOnset), static_cast<int32_t>(data->qrsOffset),
                              static_cast<int32_t>(data->tOffset)}};
  RecordFileContents contents;
  contents.header.version = kRecordVersion70;
  contents.header.sampleRate = 500;
  contents.header.seconds = 10;
  SetLeadSet(contents.header.leadSet, 0, true);
  contents.hasTemplates = contents.hasLeadMarks = contents.hasRecordMarks = contents.hasMeasures = true;
  contents.recordMarks = record.m_marks;
  // Names are appended lead by lead below, so those of an earlier fill must go first.
  record.m_qrsNames.clear();
  for (int lead = 0; lead < 12 && lead < static_cast<int>(data->leads.size()); ++lead) {
    const tagDMLEADINFO& info = data->leads[lead];
    record.m_templates[lead] = info.samples;
    WaveMarks marks;
    for (int k = 0; k < 5; ++k) marks.position[k] = static_cast<int32_t>(info.wavePos[k]);
    record.m_leadMarks[lead] = marks;
    LeadMeasureBlock& m = record.m_measures[lead];
    // The P wave decision is the record's, not the lead's: without one, the P words of every lead
    // are 0.
    const bool p = record.m_pPresent != 0;
    const auto w = [](int64_t value) { return static_cast<int16_t>(value); };
    m.word[0] = p ? w((info.pPos.duration + info.pNeg.duration) * t) : 0;
    // Marks of 20, 50, 80, 130, 180 give (80 - 20) * 2 = 120 ms here, then 100 ms for word 2 and
    // 200 ms for word 3.
    m.word[1] = p ? w((int64_t{info.wavePos[2]} - info.wavePos[0]) * t) : 0;
    m.word[2] = w((int64_t{info.wavePos[3]} - info.wavePos[2]) * t);
    m.word[3] = w((int64_t{info.wavePos[4]} - info.wavePos[2]) * t);
    // This order fixes the words: durations fill 4 to 8 and amplitudes 9 to 13, so R' (k = 3)
    // lands in 7 and 12.
    const tagWAVEPART* parts[] = {&info.qrs.q, &info.qrs.r, &info.qrs.s, &info.qrs.rPrime, &info.qrs.sPrime};
    for (int k = 0; k < 5; ++k) {
      m.word[4 + k] = w(parts[k]->duration * t);
      m.word[9 + k] = parts[k]->amplitude;
    }
    m.word[14] = info.jAmplitude;
    m.word[15] = p ? info.pPos.amplitude : 0;
    m.word[16] = p ? info.pNeg.amplitude : 0;
    m.word[17] = info.tPosAmplitude;
    m.word[18] = info.tNegAmplitude;
    m.word[24] = m.word[25] = kNotMeasured;
    m.word[26] = info.st20;
    m.word[27] = info.st60;
    m.word[28] = info.st80;
    m.word[29] = info.stRR16;
    m.word[30] = info.stRR8;
    // The length is capped at 8, so a label that fills its field without a terminator is not read
    // past its end.
    record.AppendQrsName(QString::fromLatin1(info.qrs.label, static_cast<int>(strnlen(info.qrs.label, 8))));
    contents.templates[lead] = info.samples;
    contents.leadMarks[lead] = marks;
    contents.measures[lead] = m;
  }
  // Taken from the second lead's block, so it must follow the loop that fills it.
  record.m_pDuration = record.m_measures[1].word[kMeasurePDuration];
  if (data->leads.size() >= 12) {
    const auto& v5 = data->leads[10].qrs;
    const auto& v1 = data->leads[6].qrs;
    const auto& v3 = data->leads[8].qrs;
    // Amplitudes count 1000 to the millivolt. S is a downward wave, hence abs: R 1200 and S -800
    // give 2.0.
    record.m_rv5sv1 = (v5.r.amplitude + std::abs(v1.s.amplitude)) / 1000.0F;
    record.m_rAvl = data->leads[4].qrs.r.amplitude / 1000.0F;
    // min picks the deeper of the two: -300 and -500 give -0.5.
    record.m_sV3 = std::min(v3.s.amplitude, v3.sPrime.amplitude) / 1000.0F;
    record.m_rv5sv1Valid = 1;
  }
  const QHash<int, QString> texts = StatementTexts();
  record.m_statements.clear();
  record.m_statementCodes.clear();
  for (size_t i = 0; i < data->diagResult.size(); ++i) {
    const int code = data->diagResult[i];
    const QString text = texts.value(code, QString::number(code));
    // The first code becomes the classification, as "text(code)"; the later ones are joined into
    // the statements. The code list takes them all.
    if (i == 0) record.m_classification = text + QStringLiteral("(%1)").arg(code);
    else record.m_statements += text + QLatin1Char(' ');
    record.m_statementCodes += QString::number(code) + QLatin1Char(' ');
  }
  QStringList minnesota;
  for (const int32_t code : data->minnesotaCode) minnesota << QString::fromStdString(FormatMinnesotaCode(code));
  record.m_minnesotaCodes = minnesota.join(QLatin1Char(' '));
  // On a failed write the result is false although record is already filled.
  return WriteRecordFile(recordFile, contents, ludbRecord->interleaved()) == RecordFileError::None;
}
