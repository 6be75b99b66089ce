#pragma once
// The tablet's ECG record (an XML file): patient, examination time, twelve
// leads of samples at 500 per second, the template beat with its wave marks,
// the tablet's measurements and statements. Read with CXmlDocument; each
// element is searched after the one found before it.

#include "app/storage/recordfile/RecordFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CXmlDocument;

inline constexpr int kAndroidSampleRate = 500;
inline constexpr int kAndroidTemplateValues = 1000;

struct AndroidDate {
  int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool valid = false;  // the date (and time) exists
};

struct AndroidParameters {
  int analysisState = 0, pWidth = 0, pExist = 0, heartRate = 0, prInterval = 0, qrsDuration = 0, qtd = 0,
      qtc = 0, pAxis = 0, qrsAxis = 0, tAxis = 0, rv5sv1 = 0, rAvl = 0, sV3 = 0;
};

struct AndroidXmlRecord {
  int filterNotch = 0, filterHighPass = 0, filterLowPass = 0;
  std::string id, age, name;  // UTF-8
  bool hasGender = false;
  int gender = 0;
  int recordSecond = 0;
  bool hasBirthday = false;
  AndroidDate birthday;
  bool hasCheckTime = false;
  AndroidDate checkTime;
  std::vector<int16_t> frames;  // recordSecond x 500 frames of 12 samples
  bool hasTemplates = false;
  WaveMarks marks = DefaultWaveMarks();
  uint16_t templateCount = 0;
  LeadSamples templates;  // kAndroidTemplateValues values per lead
  bool hasParameters = false;
  AndroidParameters parameters;
  bool hasResult = false;
  int code1 = 0;
  std::string result;  // statement lines
  bool hasMinnesota = false;
  std::string minnesota;
};

enum class AndroidXmlReadResult {
  Record,          // a record to store
  NoRecord,        // no ECG or Patient element, or no positive RecordSecond
  TooLong,         // RecordSecond does not fit the record file's seconds
  ShortOfSamples,  // no lead holds RecordSecond x 500 samples
};

AndroidXmlReadResult ReadAndroidXmlRecord(CXmlDocument& document, AndroidXmlRecord& record);

// A decimal integer read the C way: leading blanks and a sign, reading stops
// at the first other character, no digits give 0; clamped to int.
int ReadCNumber(const std::string& text);

// The tablet's filter numbers as record-file codes: high-pass, low-pass, mains.
std::array<uint32_t, 3> TranslateAndroidFilters(int highPass, int lowPass, int notch);

// The record file (version 0x60) the record becomes, lead set as given.
RecordFileContents AndroidRecordContents(const AndroidXmlRecord& record, const LeadSetInfo& leadSet);
