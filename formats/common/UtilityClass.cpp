#include "formats/common/UtilityClass.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

struct Table {
    const char* const* entries;
    int size;
};

constexpr const char* kSex[] = {"M", "F", "O", "UN"};
constexpr const char* kRace[] = {"Unspecified", "Caucasian", "Black", "Oriental", "Other"};
constexpr const char* kAgeUnit[] = {"UN", "Y", "M", "W", "D", "H"};
constexpr const char* kHeightUnit[] = {"unspec", "cm", "inches", "mm", "m"};
constexpr const char* kWeightUnit[] = {"unspec", "kg", "gr", "pound", "ounce"};
constexpr const char* kPressureUnit[] = {"unspec", "mm/Hg"};
constexpr const char* kPacemakerType[] = {"Unspecified", "AAI", "VVI", "DDD"};
constexpr const char* kMorphology[] = {"unknown",
                                       "positive",
                                       "negative",
                                       "positive/negative",
                                       "negative/positive",
                                       "positive/negative/positive",
                                       "negative/positive/negative",
                                       "notched M-shaped",
                                       "notched W-shaped"};
constexpr const char* kDeviceKind[] = {"TABLET", "PC", "Multi-channel ECG wince",
                                       "Multi-channel ECG linux"};
constexpr const char* kMains[] = {"50", "60", "OFF"};
constexpr const char* kHighPass[] = {"0.05", "0.16", "0.25", "0.32", "0.50", "0.67", "OFF"};
constexpr const char* kLowPass[] = {"20", "25", "30", "35", "40", "45", "75", "100", "150", "OFF"};
constexpr const char* kLeadName[] = {"Lead_I",  "Lead_II", "Lead_III", "Lead_AVR",
                                     "Lead_AVL", "Lead_AVF", "Lead_V1", "Lead_V2",
                                     "Lead_V3", "Lead_V4", "Lead_V5", "Lead_V6"};

template <size_t N>
constexpr Table tableOf(const char* const (&entries)[N]) {
    return Table{entries, static_cast<int>(N)};
}

Table tableFor(Vocabulary table) {
    switch (table) {
    case Vocabulary::Sex: return tableOf(kSex);
    case Vocabulary::Race: return tableOf(kRace);
    case Vocabulary::AgeUnit: return tableOf(kAgeUnit);
    case Vocabulary::HeightUnit: return tableOf(kHeightUnit);
    case Vocabulary::WeightUnit: return tableOf(kWeightUnit);
    case Vocabulary::PressureUnit: return tableOf(kPressureUnit);
    case Vocabulary::PacemakerType: return tableOf(kPacemakerType);
    case Vocabulary::WaveMorphology: return tableOf(kMorphology);
    case Vocabulary::DeviceKind: return tableOf(kDeviceKind);
    case Vocabulary::MainsFilter: return tableOf(kMains);
    case Vocabulary::HighPassFilter: return tableOf(kHighPass);
    case Vocabulary::LowPassFilter: return tableOf(kLowPass);
    case Vocabulary::LeadName: return tableOf(kLeadName);
    }
    return tableOf(kSex);
}

// Where the filter tables' codes begin.
int32_t codeOffset(Vocabulary table) {
    if (table == Vocabulary::LowPassFilter) return 3;
    if (table == Vocabulary::HighPassFilter) return 13;
    return 0;
}

int32_t clampToInt32(long long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t parseInteger(const char* text, int base) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, base);
    if (end == text) return 0;
    return clampToInt32(value);
}

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

}  // namespace

CUtilityClass::~CUtilityClass() = default;

const char* CUtilityClass::CodeToText(Vocabulary table, int32_t code) {
    const Table t = tableFor(table);
    const int64_t index = static_cast<int64_t>(code) - codeOffset(table);
    if (index < 0 || index >= t.size) return t.entries[0];
    return t.entries[index];
}

int32_t CUtilityClass::TextToCode(Vocabulary table, const char* text) {
    const Table t = tableFor(table);
    int32_t found = -1;
    if (text != nullptr) {
        for (int i = 0; i < t.size; ++i) {
            if (std::strcmp(t.entries[i], text) == 0) {
                found = i;
                break;
            }
        }
    }
    switch (table) {
    case Vocabulary::LowPassFilter: return found < 0 ? 2 : 3 + found;
    case Vocabulary::HighPassFilter: return found < 0 ? 12 : 13 + found;
    default: return found;
    }
}

int CUtilityClass::TableSize(Vocabulary table) { return tableFor(table).size; }

int32_t CUtilityClass::FilterCodeToNumber(int32_t code) {
    switch (code) {
    case 0: return 50;
    case 1: return 60;
    case 3: return 20;
    case 4: return 25;
    case 5: return 30;
    case 6: return 35;
    case 7: return 40;
    case 8: return 45;
    case 9: return 75;
    case 10: return 100;
    case 11: return 150;
    case 13: return 5;
    case 14: return 16;
    case 15: return 25;
    case 16: return 32;
    case 17: return 50;
    case 18: return 67;
    default: return 29999;
    }
}

int32_t CUtilityClass::NumberToFilterCode(int32_t number, FilterKind kind) {
    const bool highPass = kind == FilterKind::HighPass;
    switch (number) {
    case 5: return 13;
    case 16: return 14;
    case 20: return 3;
    case 25: return highPass ? 15 : 4;
    case 30: return 5;
    case 32: return 16;
    case 35: return 6;
    case 40: return 7;
    case 45: return 8;
    case 50: return highPass ? 17 : 0;
    case 60: return 1;
    case 67: return 18;
    case 75: return 9;
    case 100: return 10;
    case 150: return 11;
    default:
        if (kind == FilterKind::Mains) return 2;
        return highPass ? 19 : 12;
    }
}

const char* CUtilityClass::FormatDate(int32_t year, int32_t month, int32_t day, DateForm form) {
    static char buffer[64];
    switch (form) {
    case DateForm::Dashed: std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d", year, month, day); break;
    case DateForm::Compact: std::snprintf(buffer, sizeof buffer, "%4d%02d%02d", year, month, day); break;
    case DateForm::DayFirst: std::snprintf(buffer, sizeof buffer, "%02d%02d%4d", day, month, year); break;
    }
    return buffer;
}

const char* CUtilityClass::FormatDate(DateForm form) {
    const std::tm now = localNow();
    return FormatDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, form);
}

const char* CUtilityClass::FormatTime(int32_t hour, int32_t minute, int32_t second, bool compact) {
    static char buffer[64];
    std::snprintf(buffer, sizeof buffer, compact ? "%02d%02d%02d" : "%02d:%02d:%02d", hour, minute, second);
    return buffer;
}

const char* CUtilityClass::FormatTime(bool compact) {
    const std::tm now = localNow();
    return FormatTime(now.tm_hour, now.tm_min, now.tm_sec, compact);
}

const char* CUtilityClass::FormatDateTime(const DateTimeInfo& when, bool compact) {
    static char buffer[128];
    if (compact) {
        std::snprintf(buffer, sizeof buffer, "%4d%02d%02d%02d%02d%02d", when.year, when.month, when.day,
                      when.hour, when.minute, when.second);
    } else {
        std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                      when.day, when.hour, when.minute, when.second);
    }
    return buffer;
}

const char* CUtilityClass::FormatDateTime(bool compact) {
    const std::tm now = localNow();
    const DateTimeInfo when{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                            now.tm_hour,        now.tm_min,     now.tm_sec};
    return FormatDateTime(when, compact);
}

int CUtilityClass::ParseDate(const char* text, int32_t& year, int32_t& month, int32_t& day, DateForm form) {
    if (text == nullptr) return 0;
    int a = 0, b = 0, c = 0;
    int read = 0;
    switch (form) {
    case DateForm::Dashed: read = std::sscanf(text, "%4d-%2d-%2d", &a, &b, &c); break;
    case DateForm::Compact: read = std::sscanf(text, "%4d%2d%2d", &a, &b, &c); break;
    case DateForm::DayFirst: read = std::sscanf(text, "%2d%2d%4d", &a, &b, &c); break;
    }
    if (read < 0) read = 0;
    if (form == DateForm::DayFirst) {
        if (read >= 1) day = a;
        if (read >= 2) month = b;
        if (read >= 3) year = c;
    } else {
        if (read >= 1) year = a;
        if (read >= 2) month = b;
        if (read >= 3) day = c;
    }
    return read;
}

int CUtilityClass::ParseTime(const char* text, int32_t& hour, int32_t& minute, int32_t& second, bool compact) {
    if (text == nullptr) return 0;
    int a = 0, b = 0, c = 0;
    int read = std::sscanf(text, compact ? "%2d%2d%2d" : "%2d:%2d:%2d", &a, &b, &c);
    if (read < 0) read = 0;
    if (read >= 1) hour = a;
    if (read >= 2) minute = b;
    if (read >= 3) second = c;
    return read;
}

int CUtilityClass::ParseDateTime(const char* text, DateTimeInfo& when, bool compact) {
    if (text == nullptr) return 0;
    int v[6] = {};
    int read = compact ? std::sscanf(text, "%4d%2d%2d%2d%2d%2d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])
                       : std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (read < 0) read = 0;
    int32_t* fields[6] = {&when.year, &when.month, &when.day, &when.hour, &when.minute, &when.second};
    for (int i = 0; i < read; ++i) *fields[i] = v[i];
    return read;
}

const char* CUtilityClass::VersionText(int32_t number, int32_t* evenLength) {
    static char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "1.%d.0.1", number);
    if (evenLength != nullptr) *evenLength = (length + 1) / 2 * 2;
    return buffer;
}

namespace {
char numberBuffer[128];
}

const char* CUtilityClass::DecimalText(int32_t value) {
    std::snprintf(numberBuffer, sizeof numberBuffer, "%d", value);
    return numberBuffer;
}

const char* CUtilityClass::HexText(int32_t value) {
    std::snprintf(numberBuffer, sizeof numberBuffer, "%x", static_cast<unsigned>(value));
    return numberBuffer;
}

const char* CUtilityClass::ThreeDigitText(int32_t value) {
    std::snprintf(numberBuffer, sizeof numberBuffer, "%03d", value);
    return numberBuffer;
}

const char* CUtilityClass::ThreeDigitUnitText(int32_t value, const char* unit) {
    std::snprintf(numberBuffer, sizeof numberBuffer, "%03d%s", value, unit != nullptr ? unit : "");
    return numberBuffer;
}

const char* CUtilityClass::MillivoltText(int32_t microvolts) {
    std::snprintf(numberBuffer, sizeof numberBuffer, "%.3f", microvolts / 1000.0);
    return numberBuffer;
}

int32_t CUtilityClass::ParseDecimal(const char* text) { return parseInteger(text, 10); }

int32_t CUtilityClass::ParseHex(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 16);
    if (end == text) return 0;
    // "%x" reads into an unsigned 32-bit value; larger texts keep the low bits.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t CUtilityClass::ParseScaledDecimal(const char* text, double scale, DecimalRounding rounding) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return 0;
    double scaled = value * scale;
    if (rounding == DecimalRounding::HalfAwayFromZero) scaled = std::round(scaled);
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

int32_t CUtilityClass::ParseMillivolts(const char* text) {
    return ParseScaledDecimal(text, 1000.0, DecimalRounding::HalfAwayFromZero);
}

size_t CUtilityClass::EvenLength(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    return (length + 1) / 2 * 2;
}

const char* CUtilityClass::FileName(const char* path) {
    static char buffer[4096];
    buffer[0] = '\0';
    if (path == nullptr) return buffer;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return buffer;
}

DateTimeInfo CUtilityClass::AddSeconds(const DateTimeInfo& when, int32_t seconds) {
    std::tm parts{};
    parts.tm_year = when.year - 1900;
    parts.tm_mon = when.month - 1;
    parts.tm_mday = when.day;
    parts.tm_hour = when.hour;
    parts.tm_min = when.minute;
    parts.tm_sec = when.second;
    parts.tm_isdst = -1;
    std::time_t base = std::mktime(&parts);
    if (base == static_cast<std::time_t>(-1)) return when;
    std::time_t moved = base + seconds;
    std::tm result{};
    if (localtime_r(&moved, &result) == nullptr) return when;
    return DateTimeInfo{result.tm_year + 1900, result.tm_mon + 1, result.tm_mday,
                        result.tm_hour,        result.tm_min,     result.tm_sec};
}

uint32_t CUtilityClass::Today(DateInfo* date, int32_t* hour, int32_t* minute, int32_t* second) {
    const std::tm now = localNow();
    if (date == nullptr && hour == nullptr && minute == nullptr && second == nullptr) {
        return static_cast<uint32_t>(std::time(nullptr)) + static_cast<uint32_t>(std::clock());
    }
    if (date != nullptr) *date = DateInfo{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
    if (hour != nullptr) *hour = now.tm_hour;
    if (minute != nullptr) *minute = now.tm_min;
    if (second != nullptr) *second = now.tm_sec;
    return 0;
}

bool CUtilityClass::ReadWholeFile(const char* path, std::vector<uint8_t>& content) {
    content.clear();
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bool ok = true;
    try {
        uint8_t chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            content.insert(content.end(), chunk, chunk + got);
        }
        ok = std::ferror(file) == 0;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(file);
    if (!ok) content.clear();
    return ok;
}

bool CUtilityClass::WriteWholeFile(const char* path, const std::vector<uint8_t>& content) {
    std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

void CUtilityClass::TrimTrailingBlanks(char* text) {
    if (text == nullptr) return;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}
