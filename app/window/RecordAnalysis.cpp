#include "app/window/RecordAnalysis.h"

#include "analysis/EcgData.h"
#include "app/analysisrun/AnalysisRun.h"
#include "app/controls/TextHelpers.h"
#include "app/database/StatementLookup.h"
#include "app/review/SampleWindow.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/recordfile/RecordFile.h"

#include <algorithm>
#include <optional>

namespace {

int16_t Larger(int16_t a, int16_t b) { return std::max(a, b); }
int16_t Smallest(int16_t a, int16_t b, int16_t c) { return std::min({a, b, c}); }

WaveMarks MarksOf(const uint32_t (&positions)[WAVEPOS_COUNT], bool pPresent) {
  WaveMarks marks{};
  for (int i = 0; i < kWaveMarkCount; ++i) marks.position[i] = static_cast<int32_t>(positions[i]);
  if (!pPresent) marks.position[kPOnset] = marks.position[kPOffset] = 0;
  return marks;
}

}  // namespace

uint32_t AnalysisAge(const QString& ageText) {
  qsizetype at = 0;
  while (at < ageText.size() && ageText[at].isSpace()) ++at;
  bool negative = false;
  if (at < ageText.size() && (ageText[at] == QLatin1Char('-') || ageText[at] == QLatin1Char('+')))
    negative = ageText[at++] == QLatin1Char('-');
  int64_t value = 0;
  while (at < ageText.size() && ageText[at] >= QLatin1Char('0') && ageText[at] <= QLatin1Char('9')) {
    value = std::min<int64_t>(value * 10 + (ageText[at].unicode() - '0'), 1000000);
    ++at;
  }
  if (negative) value = -value;
  return value <= 0 || value > 100 ? 40U : static_cast<uint32_t>(value);
}

bool AnalyseRecordFile(const AnalysisInput& input, CECGInfo& record, int32_t& heartRate) {
  record.ClearResults();

  std::array<int, kLeadCount> slotOf{};  // -1 hidden
  std::vector<int> shownChannels;
  for (int channel = 0; channel < kLeadCount; ++channel) {
    slotOf[channel] = -1;
    if (input.leadSet.shown[channel] != 0) {
      slotOf[channel] = static_cast<int>(shownChannels.size());
      shownChannels.push_back(channel);
    }
  }
  const int n = static_cast<int>(shownChannels.size());
  if (n == 0 || input.secondsRecorded < 10) return false;

  const uint32_t age = AnalysisAge(record.m_age);
  const bool male = record.m_gender == LoadString(61464);
  const bool axes = input.leadSet.shown[0] != 0 && input.leadSet.shown[1] != 0 && input.leadSet.shown[2] != 0;
  const bool statements = input.leadSet.setIndex == 0 && n == kLeadCount;
  int32_t fixedLength = 0;
  GetAnlyFixedLengthSetting(fixedLength);
  const int seconds = fixedLength != 0 ? 10 : std::min(input.secondsRecorded, 300);

  auto job = std::make_shared<AnalysisJob>();
  CEcgData& data = job->data;
  if (!data.init(kLeadCount, static_cast<uint32_t>(input.sampleRate), static_cast<uint32_t>(seconds), age, male,
                 axes, statements))
    return false;

  SampleWindow window;
  CECGInfo unused;
  ReadRecordWindow(input.file, (input.secondsRecorded - seconds) * 1000, seconds * 1000, window, unused);
  for (int j = 0; j < n; ++j) {
    const std::vector<int16_t>& source = window[shownChannels[j]];
    std::vector<int16_t>& slot = data.leadData[j];
    std::copy_n(source.begin(), std::min(source.size(), slot.size()), slot.begin());
  }
  for (int s = n; s < kLeadCount; ++s) data.leadData[s] = data.leadData[(s - n) % n];

  const std::optional<int> outcome = RunAnalysis(job, input.timeLimit);
  if (!outcome || *outcome == 0) return false;

  // The results, intervals in milliseconds.
  const int32_t t = data.msPerPoint;
  const bool pPresent = data.pStatus == 1;
  record.m_pPresent = pPresent ? 1 : 0;
  record.m_rv5sv1Valid = statements ? 1 : 0;
  record.m_analysed = 1;
  record.m_hr = static_cast<int16_t>(data.heartRate);
  record.m_pDuration = static_cast<int16_t>((static_cast<int32_t>(data.pOffset) - static_cast<int32_t>(data.pOnset)) * t);
  record.m_pr = static_cast<int16_t>(data.prInterval * t);
  record.m_qrs = static_cast<int16_t>(data.qrsDuration * t);
  record.m_qt = static_cast<int16_t>(data.qtInterval * t);
  record.m_qtc = static_cast<int16_t>(data.qtcInterval * t);
  record.m_pAxis = static_cast<int16_t>(data.pAxis);
  record.m_qrsAxis = static_cast<int16_t>(data.qrsAxis);
  record.m_tAxis = static_cast<int16_t>(data.tAxis);
  heartRate = static_cast<int32_t>(data.heartRate);

  record.m_qrsNames.clear();
  const size_t beatLength = data.leads.empty() ? 0 : data.leads[0].samples.size();
  for (int c = 0; c < kLeadCount; ++c) {
    record.m_leadSpan[c] = 0;
    record.m_qrsNet[c] = 0;
    record.m_leadMarks[c] = WaveMarks{};
    const int j = slotOf[c];
    if (j < 0) {
      record.AppendQrsName(QString());
      record.m_templates[c].assign(beatLength, 0);
      continue;
    }
    tagDMLEADINFO& lead = data.leads[j];
    record.AppendQrsName(QString::fromLatin1(lead.qrs.label, static_cast<qsizetype>(strnlen(lead.qrs.label, sizeof lead.qrs.label))));
    record.m_leadMarks[c] = MarksOf(lead.wavePos, pPresent);
    record.m_templates[c].swap(lead.samples);
    const int16_t hi = Larger(lead.qrs.r.amplitude, lead.qrs.rPrime.amplitude);
    const int16_t lo = Smallest(lead.qrs.q.amplitude, lead.qrs.s.amplitude, lead.qrs.sPrime.amplitude);
    record.m_leadSpan[c] = static_cast<int16_t>(hi - lo);
    record.m_qrsNet[c] = static_cast<int16_t>(hi + lo);
  }
  const uint32_t global[WAVEPOS_COUNT] = {data.pOnset, data.pOffset, data.qrsOnset, data.qrsOffset, data.tOffset};
  record.m_marks = MarksOf(global, pPresent);

  int32_t autoDiagnosis = 1, classify = 1;
  GetAutoDiagnosisSetting(autoDiagnosis);
  GetEnableClassifySetting(classify);
  record.m_statements.clear();
  record.m_classification.clear();
  record.m_minnesotaCodes.clear();
  record.m_statementCodes.clear();
  record.m_rv5sv1 = 0.0F;
  if (statements) {
    auto r = [&data](int lead) { return Larger(data.leads[lead].qrs.r.amplitude, data.leads[lead].qrs.rPrime.amplitude); };
    auto s = [&data](int lead) { return std::min(data.leads[lead].qrs.s.amplitude, data.leads[lead].qrs.sPrime.amplitude); };
    record.m_rv5sv1 = static_cast<float>((r(10) - s(6)) / 1000.0);
    record.m_rAvl = static_cast<float>(r(4) / 1000.0);
    record.m_sV3 = static_cast<float>(s(8) / 1000.0);

    std::vector<std::optional<QString>> texts;
    if (tavrin::database::LookUpStatementTexts(data.diagResult, texts) && !data.diagResult.empty()) {
      if (classify != 0) {
        record.m_classification = texts[0].value_or(QString());
        record.m_statementCodes = QString::asprintf("%d ", data.diagResult[0]);
      }
      if (autoDiagnosis != 0) {
        for (size_t i = 1; i < data.diagResult.size(); ++i) {
          // A code the table lacks adds no text; its number is still listed.
          if (texts[i]) record.m_statements += *texts[i] + QLatin1Char(' ');
          record.m_statementCodes += QString::asprintf("%d ", data.diagResult[i]);
        }
      }
    }
    QStringList codes;
    for (int32_t code : data.minnesotaCode) codes << QString::fromStdString(FormatMinnesotaCode(code));
    record.m_minnesotaCodes = codes.join(QLatin1Char(' '));
  }

  // The file's result blocks; a version without them is left as it is.
  RecordResultsUpdate update;
  update.recordMarks = record.m_marks;
  update.leadMarks = record.m_leadMarks;
  LeadSamples templates;
  std::array<LeadMeasureBlock, kLeadCount> measures{};
  for (int c = 0; c < kLeadCount; ++c) {
    templates[c] = record.m_templates[c];
    if (slotOf[c] >= 0) measures[c] = MeasureBlockOf(data, static_cast<uint32_t>(slotOf[c]), pPresent);
  }
  update.templates = templates;
  update.measures = measures;
  record.m_measures = measures;
  UpdateRecordResults(input.file, update);
  return true;
}
