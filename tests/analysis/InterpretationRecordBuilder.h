#pragma once
// Hand-made measured records for the statement and Minnesota tests. The builder starts from a
// normal adult sinus record (500 samples per second) whose statements are exactly [9110, 1100]
// and whose Minnesota coding is [10]; each test changes only the values its rule reads.
// Durations are given in ms and stored as points (2 ms per point).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "analysis/EcgData.h"

namespace interpretation_test {

enum Lead : unsigned { I = 0, II, III, aVR, aVL, aVF, V1, V2, V3, V4, V5, V6 };

class RecordBuilder {
public:
    RecordBuilder();

    // Patient and global values.
    RecordBuilder& age(int years);
    RecordBuilder& gender(int male);
    RecordBuilder& pStatus(int status);
    RecordBuilder& heartRate(uint32_t bpm);
    RecordBuilder& prMs(uint32_t ms);
    RecordBuilder& qrsMs(uint32_t ms);  // global QRS duration and every lead's QRS marks
    RecordBuilder& qtcMs(uint32_t ms);
    RecordBuilder& pAxis(int32_t degrees);
    RecordBuilder& qrsAxis(int32_t degrees);
    RecordBuilder& pDurationMs(uint32_t ms);  // global P marks
    RecordBuilder& rr(uint32_t averagePoints, uint32_t deviationPoints);

    // Beat list: one rhythm class per beat, every beat with the given RR in points.
    RecordBuilder& beats(std::initializer_list<int> classes, uint32_t rrPoints = 428);
    RecordBuilder& beats(const std::vector<int>& classes, uint32_t rrPoints = 428);
    RecordBuilder& beatRR(std::size_t beat, uint32_t rrPoints);

    // Lead values; amplitudes in µV, durations in ms.
    RecordBuilder& q(unsigned lead, int amplitude, uint32_t ms = 20);
    RecordBuilder& r(unsigned lead, int amplitude, uint32_t ms = 40);
    RecordBuilder& s(unsigned lead, int amplitude, uint32_t ms = 20);
    RecordBuilder& rPrime(unsigned lead, int amplitude, uint32_t ms = 20);
    RecordBuilder& sPrime(unsigned lead, int amplitude, uint32_t ms = 10);
    RecordBuilder& qrsOnly(unsigned lead, int q, int r, int s);  // amplitudes, default durations
    RecordBuilder& pPos(unsigned lead, int amplitude, uint32_t ms = 40);
    RecordBuilder& pNeg(unsigned lead, int amplitude, uint32_t ms = 20);
    RecordBuilder& t(unsigned lead, int positive, int negative = 0);
    RecordBuilder& j(unsigned lead, int amplitude);
    RecordBuilder& stMidEnd(unsigned lead, int mid, int end);  // J + 40 ms and J + 80 ms
    RecordBuilder& st4060(unsigned lead, int st40, int st60);
    RecordBuilder& area(unsigned lead, int32_t area, float ratio = 0.0f);
    RecordBuilder& delta(unsigned lead);
    RecordBuilder& tProminent(unsigned lead);
    RecordBuilder& leadQrsWidthMs(unsigned lead, uint32_t ms);
    RecordBuilder& leadPRMs(unsigned lead, uint32_t ms);

    // Same change in several leads.
    RecordBuilder& each(std::initializer_list<unsigned> leads, const std::function<void(RecordBuilder&, unsigned)>& change);
    // Anything else.
    RecordBuilder& with(const std::function<void(CEcgData&)>& change);

    CEcgData& record() { return record_; }
    tagDMLEADINFO& lead(unsigned index) { return record_.leads[index]; }

private:
    static uint32_t points(uint32_t ms) { return ms / 2; }
    CEcgData record_;
};

// The statement output (diagResult) after the statement stage.
std::vector<int32_t> statementsOf(RecordBuilder& builder);
// The Minnesota codes after the coding run.
std::vector<int32_t> minnesotaOf(RecordBuilder& builder);

// Rhythm classes of `count` beats, all normal except the given (beat index, class) pairs.
std::vector<int> beatsWith(std::initializer_list<std::pair<int, int>> ectopic, int count = 12);

std::string codesText(const std::vector<int32_t>& codes);
bool containsCode(const std::vector<int32_t>& codes, int32_t code);

// Library settings for the tests: the workstation's {Bazett, 50 bpm, 320 ms} and mode 0 while a
// test runs; the library's defaults are put back afterwards.
void useWorkstationSettings();
void restoreLibraryDefaults();

}  // namespace interpretation_test
