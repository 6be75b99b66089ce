/*
 * Reads a tablet's XML document into an AndroidXmlRecord and converts that into the contents of a
 * record file. ReadAndroidXmlRecord works on the document's current element, so the order of
 * finding, entering and leaving elements matters. It checks the stated length against the samples
 * before it fills the frames, then takes the templates, parameters and statements.
 * AndroidRecordContents later adds the header and the translated filter codes, while the samples
 * stay in record.frames for the encoder.
 */
#include "app/records/android/AndroidXmlRecord.h"

#include "app/xml/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Sample values separated by line feeds and blanks, at most limit of them;
// without out they are only counted.
size_t ReadValues(const std::string& text, int16_t* out, size_t stride, size_t limit) {
  // The stride interleaves the leads: with twelve leads and out pointing at lead 2, the third
  // value lands at index 2 + 2 * 12 = 26 of the frames.
  size_t count = 0;
  size_t at = 0;
  while (at < text.size() && count < limit) {
    while (at < text.size() && (text[at] == '\n' || text[at] == ' ')) ++at;
    // Trailing separators end the loop here and are not counted as a value.
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != ' ') ++end;
    // The low 16 bits are kept: -1 stays -1, and 70000 becomes 4464. A piece that is no number is
    // stored as 0 and still counts.
    if (out != nullptr)
      out[count * stride] = static_cast<int16_t>(static_cast<uint16_t>(ReadCNumber(text.substr(at, end - at))));
    ++count;
    at = end;
  }
  return count;
}

// The month must be 1 to 12, since it indexes the table, and the day at least 1; ReadDate ensures
// both before the call.
bool DateExists(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By this rule 2000 is a leap year and 1900 is not, so February 2000 has 28 + 1 days.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

AndroidDate ReadDate(const CXmlDocument& document, bool withTime) {
  AndroidDate date;
  date.year = ReadCNumber(document.GetChildAttribute("Year"));
  date.month = ReadCNumber(document.GetChildAttribute("Month"));
  date.day = ReadCNumber(document.GetChildAttribute("Day"));
  // Each part falls back by itself: month 13 of 2024 becomes January 2024. 30 February passes
  // these range checks and is caught by DateExists.
  if (date.year < 1900 || date.year > 2200) date.year = 1900;
  if (date.month < 1 || date.month > 12) date.month = 1;
  if (date.day < 1 || date.day > 31) date.day = 1;
  date.valid = DateExists(date.year, date.month, date.day);
  if (withTime) {
    date.hour = ReadCNumber(document.GetChildAttribute("Hour"));
    date.minute = ReadCNumber(document.GetChildAttribute("Minute"));
    date.second = ReadCNumber(document.GetChildAttribute("Second"));
    // Hour 24, minute 60 and second 60 are let through here and make the date invalid below,
    // whereas hour 25 becomes 0 and leaves it valid.
    if (date.hour < 0 || date.hour > 24) date.hour = 0;
    if (date.minute < 0 || date.minute > 60) date.minute = 0;
    if (date.second < 0 || date.second > 60) date.second = 0;
    date.valid = date.valid && date.hour < 24 && date.minute < 60 && date.second < 60;
  }
  return date;
}

}  // namespace

// Reads the leading decimal number and ignores what follows: "72 bpm" gives 72, and text without a
// number gives 0. Values beyond the int range stop at its limits instead of wrapping.
int ReadCNumber(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

AndroidXmlReadResult ReadAndroidXmlRecord(CXmlDocument& document, AndroidXmlRecord& record) {
  // A reused record must not carry values over from the previous document.
  record = AndroidXmlRecord{};
  // NoRecord makes the importer delete the file, so it is returned for a missing ECG or Patient
  // element or a length that is not positive, not for a recording that is too long or too short.
  if (!document.FindElement("ECG")) return AndroidXmlReadResult::NoRecord;
  record.filterNotch = ReadCNumber(document.GetAttribute("FNotch"));
  record.filterHighPass = ReadCNumber(document.GetAttribute("FHP"));
  record.filterLowPass = ReadCNumber(document.GetAttribute("FLP"));
  // The filter attributes belong to ECG and are read before this step goes down to its children,
  // where Patient, the channels and the later elements are looked for.
  if (!document.EnterElement() || !document.FindElement("Patient")) return AndroidXmlReadResult::NoRecord;

  // Patient's children in order; a missing one is passed over.
  if (document.FindChildElement("ID")) record.id = document.GetChildText();
  if (document.FindChildElement("Age")) record.age = document.GetChildText();
  if (document.FindChildElement("Name")) record.name = document.GetChildText();
  // The flag is needed because 0 is itself a gender code.
  if (document.FindChildElement("Gender")) {
    record.hasGender = true;
    record.gender = ReadCNumber(document.GetChildText());
  }
  if (document.FindChildElement("RecordSecond")) record.recordSecond = ReadCNumber(document.GetChildText());
  if (document.FindChildElement("Birthday")) {
    record.hasBirthday = true;
    record.birthday = ReadDate(document, false);
  }
  if (document.FindChildElement("CheckTime")) {
    record.hasCheckTime = true;
    record.checkTime = ReadDate(document, true);
  }
  if (record.recordSecond <= 0) return AndroidXmlReadResult::NoRecord;
  // The file header holds the seconds in 16 bits; 65536 would become 0 there.
  if (record.recordSecond > UINT16_MAX) return AndroidXmlReadResult::TooLong;

  // The number of samples per lead. The cast comes before the multiplication so that it is done in
  // size_t.
  const size_t instants = static_cast<size_t>(record.recordSecond) * kAndroidSampleRate;
  // The samples are counted before the record's memory is taken: a stated
  // length far beyond them would otherwise become a record of zeros.
  std::array<std::string, kLeadCount> channels;
  // The fullest channel decides. One complete lead is enough, and missing or shorter leads keep
  // zeros for the rest.
  size_t longest = 0;
  for (int lead = 0; lead < kLeadCount; ++lead) {
    if (!document.FindElement(("Ch" + std::to_string(lead)).c_str())) continue;
    // The text is kept for the second pass, which then need not search the document again.
    channels[lead] = document.GetElementText();
    longest = std::max(longest, ReadValues(channels[lead], nullptr, 0, instants));
  }
  if (longest < instants) return AndroidXmlReadResult::ShortOfSamples;
  // One value per lead for each instant, lead after lead.
  record.frames.assign(instants * kLeadCount, 0);
  for (int lead = 0; lead < kLeadCount; ++lead)
    ReadValues(channels[lead], record.frames.data() + lead, kLeadCount, instants);

  if (document.FindElement("DMData")) {
    record.hasTemplates = true;
    const char* names[kWaveMarkCount] = {"PStart", "PEnd", "QRSStart", "QRSEnd", "TEnd"};
    for (int mark = 0; mark < kWaveMarkCount; ++mark)
      record.marks.position[mark] = ReadCNumber(document.GetAttribute(names[mark]));
    // The marks are attributes of DMData and are read first; its template channels lie one level
    // down. LeaveElement returns to the level where Parameter is searched.
    document.EnterElement();
    for (int lead = 0; lead < kLeadCount; ++lead) {
      std::vector<int16_t>& values = record.templates[lead];
      // Full size even for a missing channel, because templateCount values are later taken from
      // each block.
      values.assign(kAndroidTemplateValues, 0);
      if (!document.FindElement(("Ch" + std::to_string(lead)).c_str())) continue;
      const size_t read = ReadValues(document.GetElementText(), values.data(), 1, kAndroidTemplateValues);
      // The first lead's count stands for all leads: shorter ones are filled up with zeros, and
      // longer ones are cut when the contents are built.
      if (lead == 0) record.templateCount = static_cast<uint16_t>(read);
    }
    document.LeaveElement();
  } else {
    // Needed without DMData too, since AndroidRecordContents reads the blocks without asking
    // hasTemplates.
    for (std::vector<int16_t>& values : record.templates) values.assign(kAndroidTemplateValues, 0);
  }

  if (document.FindElement("Parameter")) {
    record.hasParameters = true;
    AndroidParameters& p = record.parameters;
    // Pairs each attribute name with the field it fills, so a further parameter takes one more
    // entry here.
    const std::pair<const char*, int*> fields[] = {
        {"AnalysisState", &p.analysisState}, {"PWidth", &p.pWidth},         {"PExist", &p.pExist},
        {"HeartRate", &p.heartRate},         {"PRInterval", &p.prInterval}, {"QRSDuration", &p.qrsDuration},
        {"QTD", &p.qtd},                     {"QTC", &p.qtc},               {"PAxis", &p.pAxis},
        {"QRSAxis", &p.qrsAxis},             {"TAxis", &p.tAxis},           {"RV5SV1", &p.rv5sv1},
        {"R_AVL", &p.rAvl},                  {"S_V3", &p.sV3},
    };
    for (const auto& [name, value] : fields) *value = ReadCNumber(document.GetAttribute(name));
  }
  // The code is an attribute, while the statements are the element's text and may span several
  // lines.
  if (document.FindElement("ResCode")) {
    record.hasResult = true;
    record.code1 = ReadCNumber(document.GetAttribute("Code1"));
    record.result = document.GetElementText();
  }
  if (document.FindElement("MinnesotaCode")) {
    record.hasMinnesota = true;
    record.minnesota = document.GetElementText();
  }
  return AndroidXmlReadResult::Record;
}

// Codes without a case pass through unchanged, as the notch code does. Both switches test the
// original arguments, so a translated code is never translated again.
std::array<uint32_t, 3> TranslateAndroidFilters(int highPass, int lowPass, int notch) {
  int high = highPass;
  switch (highPass) {
    case 13: high = 6; break;
    case 14: high = 12; break;
    case 15: high = 8; break;
    case 16: high = 13; break;
    case 17: high = 9; break;
    case 18: high = 14; break;
    case 19: high = 10; break;
    default: break;
  }
  int low = lowPass;
  switch (lowPass) {
    case 0: low = 11; break;
    case 1: low = 3; break;
    case 2: low = 4; break;
    // The one low-pass code that depends on the high-pass code: 3 with high-pass 15 gives 8 and
    // 11, while 3 with high-pass 5 gives 5 and 5.
    case 3: low = highPass >= 13 && highPass <= 19 ? 11 : 5; break;
    case 5: low = 3; break;
    case 7: low = 4; break;
    case 12: low = 5; break;
    default: break;
  }
  return {static_cast<uint32_t>(high), static_cast<uint32_t>(low), static_cast<uint32_t>(notch)};
}

// Expects a record that ReadAndroidXmlRecord accepted: the cast of the seconds relies on its range
// check.
RecordFileContents AndroidRecordContents(const AndroidXmlRecord& record, const LeadSetInfo& leadSet) {
  RecordFileContents contents;
  contents.header.version = kRecordVersion60;
  contents.header.sampleRate = kAndroidSampleRate;
  contents.header.seconds = static_cast<uint16_t>(record.recordSecond);
  contents.header.leadSet = leadSet;
  contents.hasRecordMarks = true;
  contents.recordMarks = record.marks;
  // Set even when the XML had no templates. The count cannot exceed a block's size, because
  // ReadValues was limited to kAndroidTemplateValues.
  contents.hasTemplates = true;
  // Readers take the first count values of each block: one count for all twelve.
  for (int lead = 0; lead < kLeadCount; ++lead)
    contents.templates[lead].assign(record.templates[lead].begin(),
                                    record.templates[lead].begin() + record.templateCount);
  contents.hasFilterCodes = true;
  contents.filterCodes = TranslateAndroidFilters(record.filterHighPass, record.filterLowPass, record.filterNotch);
  return contents;
}
