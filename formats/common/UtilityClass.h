#pragma once
// Shared vocabulary, text forms, filter numbering and small file and text
// operations of every format. Internal to Velquor.
//
// Every formatting operation returns its text in a static buffer of its own
// (numbers, dates, times, date-and-time, versions, file names); the next call
// of the same operation overwrites it. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"

enum class Vocabulary {
    Sex,             // "M", "F", "O", "UN"
    Race,            // "Unspecified", "Caucasian", "Black", "Oriental", "Other"
    AgeUnit,         // "UN", "Y", "M", "W", "D", "H"
    HeightUnit,      // "unspec", "cm", "inches", "mm", "m"
    WeightUnit,      // "unspec", "kg", "gr", "pound", "ounce"
    PressureUnit,    // "unspec", "mm/Hg"
    PacemakerType,   // "Unspecified", "AAI", "VVI", "DDD"
    WaveMorphology,  // "unknown", "positive", ... "notched W-shaped"
    DeviceKind,      // GenerateType: "TABLET", "PC", "Multi-channel ECG wince", ...
    MainsFilter,     // codes 0-2: "50", "60", "OFF"
    HighPassFilter,  // codes 13-19: "0.05" ... "0.67", "OFF"
    LowPassFilter,   // codes 3-12: "20" ... "150", "OFF"
    LeadName,        // "Lead_I" ... "Lead_V6" (XML element names)
};

enum class FilterKind { Mains, HighPass, LowPass };

enum class DecimalRounding { TowardZero, HalfAwayFromZero };

enum class DateForm {
    Dashed,    // "%4d-%02d-%02d"
    Compact,   // "%4d%02d%02d"
    DayFirst,  // "%02d%02d%4d" (day, month, year)
};

class CUtilityClass {
public:
    virtual ~CUtilityClass();

    // Code to text: an index outside the table gives its first entry. For the
    // filter tables the argument is the filter code (3-12, 13-19, 0-2).
    static const char* CodeToText(Vocabulary table, int32_t code);
    // Text to code: the index of the first equal entry, -1 when none. Filter
    // tables give 3 + index (low-pass; no match 2), 13 + index (high-pass; no
    // match 12), index (mains; no match -1).
    static int32_t TextToCode(Vocabulary table, const char* text);
    static int TableSize(Vocabulary table);

    // Filter code to its number: mains Hz, low-pass Hz, high-pass hundredths
    // of a hertz; 29999 for every other code, "off" included.
    static int32_t FilterCodeToNumber(int32_t code);
    // Number to filter code for the filter it belongs to; an unknown number
    // gives 2 (mains), 19 (high-pass) or 12 (low-pass).
    static int32_t NumberToFilterCode(int32_t number, FilterKind kind);

    // Dates and times; the overloads without a value format the current local time.
    static const char* FormatDate(int32_t year, int32_t month, int32_t day, DateForm form = DateForm::Dashed);
    static const char* FormatDate(DateForm form = DateForm::Dashed);
    static const char* FormatTime(int32_t hour, int32_t minute, int32_t second, bool compact = false);
    static const char* FormatTime(bool compact = false);
    static const char* FormatDateTime(const DateTimeInfo& when, bool compact = false);
    static const char* FormatDateTime(bool compact = false);
    // Parse the same patterns; fields that cannot be read keep their values.
    // Return the number of fields read.
    static int ParseDate(const char* text, int32_t& year, int32_t& month, int32_t& day,
                         DateForm form = DateForm::Dashed);
    static int ParseTime(const char* text, int32_t& hour, int32_t& minute, int32_t& second,
                         bool compact = false);
    static int ParseDateTime(const char* text, DateTimeInfo& when, bool compact = false);

    // "1.%d.0.1"; evenLength, when given, receives the length rounded up to even.
    static const char* VersionText(int32_t number, int32_t* evenLength = nullptr);

    static const char* DecimalText(int32_t value);                    // "%d"
    static const char* HexText(int32_t value);                        // "%x"
    static const char* ThreeDigitText(int32_t value);                 // "%03d"
    static const char* ThreeDigitUnitText(int32_t value, const char* unit);  // "%03d%s"
    static const char* MillivoltText(int32_t microvolts);            // "%.3f" of value / 1000
    // 0 when nothing can be read; values beyond int32 are clamped.
    static int32_t ParseDecimal(const char* text);
    static int32_t ParseHex(const char* text);
    // A "%f" text times scale, held in int32 range; 0 when nothing finite can be read.
    static int32_t ParseScaledDecimal(const char* text, double scale, DecimalRounding rounding);
    // Millivolts to microvolts: "%f" text times 1000, rounded half away from
    // zero so that negative amplitudes come back as written (-0.900 -> -900).
    static int32_t ParseMillivolts(const char* text);

    static size_t EvenLength(const char* text);
    // The part of a path after its last '/' or '\\'.
    static const char* FileName(const char* path);

    // A date and time plus seconds through the local calendar.
    static DateTimeInfo AddSeconds(const DateTimeInfo& when, int32_t seconds);
    // Current local date and, when asked, time. With nothing asked for, returns
    // the current time in seconds plus the process clock ticks (a seed).
    static uint32_t Today(DateInfo* date = nullptr, int32_t* hour = nullptr,
                          int32_t* minute = nullptr, int32_t* second = nullptr);

    // The whole file in binary; false when it cannot be opened or read.
    static bool ReadWholeFile(const char* path, std::vector<uint8_t>& content);
    // Creates or replaces the file with content in binary; false when it cannot
    // be created or any byte did not reach it (a full disk shows at the close).
    static bool WriteWholeFile(const char* path, const std::vector<uint8_t>& content);
    // Removes trailing spaces of a zero-ended text in place.
    static void TrimTrailingBlanks(char* text);
};
