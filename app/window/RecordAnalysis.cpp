#include "app/window/RecordAnalysis.h"

#include "analysis/EcgData.h"
#include "app/controls/TextHelpers.h"
#include "app/database/StatementLookup.h"
#include "app/review/SampleWindow.h"
#include "app/review/StringTable.h"
#include "app/settings/AnalysisSettings.h"
#include "app/storage/recordfile/RecordFile.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// What the worker and the waiting thread share. The worker keeps it alive
// until it ends, whatever the waiting side does.
struct AnalysisJob {
  CEcgData data;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int result = 0;
};

int AnalysisThreadProc(CEcgData& data) {
  try {
    return data.analysis_all();
  } catch (...) {
    return 0;
  }
}

// 1 or 0 from the analysis; nothing when the worker could not start or the limit passed.
std::optional<int> RunAnalysis(const std::shared_ptr<AnalysisJob>& job, std::chrono::milliseconds limit) {
  try {
    std::thread([job] {
      const int result = AnalysisThreadProc(job->data);
      std::lock_guard lock(job->mutex);
      job->done = true;
      job->result = result;
      job->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::unique_lock lock(job->mutex);
  if (!job->finished.wait_for(lock, limit, [&job] { return job->done; })) return std::nullopt;
  return job->result;
}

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

LeadMeasureBlock MeasureBlockOf(const CEcgData& data, uint32_t slot, bool pPresent) {
  const tagDMLEADINFO& lead = data.leads[slot];
  const int32_t t = data.msPerPoint;
  auto position = [&lead](tagWAVEPOSINDEX index) { return static_cast<int32_t>(lead.wavePos[index]); };
  auto word = [](int64_t value) { return static_cast<int16_t>(value); };
  LeadMeasureBlock block{};
  auto& w = block.word;
  w[0] = pPresent ? word((int64_t{lead.pPos.duration} + lead.pNeg.duration) * t) : 0;
  w[1] = pPresent ? word(int64_t{position(WAVEPOS_QRS_ONSET) - position(WAVEPOS_P_ONSET)} * t) : 0;
  w[2] = word(int64_t{position(WAVEPOS_QRS_OFFSET) - position(WAVEPOS_QRS_ONSET)} * t);
  w[3] = word(int64_t{position(WAVEPOS_T_OFFSET) - position(WAVEPOS_QRS_ONSET)} * t);
  const tagWAVEPART* waves[5] = {&lead.qrs.q, &lead.qrs.r, &lead.qrs.s, &lead.qrs.rPrime, &lead.qrs.sPrime};
  for (int i = 0; i < 5; ++i) {
    w[4 + i] = word(int64_t{waves[i]->duration} * t);
    w[9 + i] = waves[i]->amplitude;
  }
  w[14] = lead.jAmplitude;
  w[15] = pPresent ? lead.pPos.amplitude : 0;
  w[16] = pPresent ? lead.pNeg.amplitude : 0;
  w[17] = lead.tPosAmplitude;
  w[18] = lead.tNegAmplitude;
  w[19] = lead.stSlope;
  w[20] = lead.pMorphology;
  w[21] = lead.tMorphology;
  w[22] = word(int64_t{position(WAVEPOS_QRS_ONSET) - static_cast<int32_t>(data.qrsOnset)} * t);
  w[23] = word(int64_t{static_cast<int32_t>(data.qrsOffset) - position(WAVEPOS_QRS_OFFSET)} * t);
  w[24] = w[25] = kNotMeasured;
  w[26] = lead.st20;
  w[27] = lead.st60;
  w[28] = lead.st80;
  w[29] = lead.stRR16;
  w[30] = lead.stRR8;
  return block;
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
