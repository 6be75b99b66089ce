// CEcgDiag: age-dependent limits, lead measures and axis tests shared by the rules.
#include <cmath>
#include <cstdlib>

#include "analysis/AnalysisGlobals.h"
#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

using namespace brennix::leadvalues;

namespace {

// Columns: up to 5, 6-9, 10-11, 12-14, 15-18, 19 and over.
int ageColumn6(unsigned age)
{
    // Each test relies on the ones before it having failed, so the limits must stay in ascending
    // order.
    if (age <= 5) return 0;
    if (age <= 9) return 1;
    if (age <= 11) return 2;
    if (age <= 14) return 3;
    if (age <= 18) return 4;
    return 5;
}

// Columns: up to 5, 6-9, 10-11, 12-14, 15 and over.
int ageColumn5(unsigned age)
{
    // Folds index 5 into 4, so 15-18 and 19 and over share the last entry and the result fits the
    // five-entry tables.
    return ageColumn6(age) == 5 ? 4 : ageColumn6(age);
}

// Multipliers for a limit given at its full value: the last column, 1.0, leaves it unchanged from
// age 19, and younger ages shorten it.
constexpr double kPRFactors[6] = {0.76, 0.83, 0.85, 0.88, 0.91, 1.0};
constexpr double kQRSFactors[6] = {0.82, 0.85, 0.85, 0.92, 0.95, 1.0};

constexpr uint32_t kRDL20[5] = {16, 17, 19, 20, 20};
constexpr uint32_t kSDL40[5] = {31, 34, 37, 39, 39};
constexpr uint32_t kSDL60[5] = {47, 51, 56, 59, 59};
constexpr uint32_t kRDL60[5] = {50, 52, 55, 58, 60};
constexpr uint32_t kRDL100[5] = {83, 87, 91, 96, 100};

// Row 1 is read for gender 1 and row 0 for other values. Each entry here is 10 below its
// counterpart in kRAXD100, which gives moderateRightAxisDev its band.
constexpr int16_t kRAXD90[2][6] = {{101, 97, 100, 97, 100, 90}, {97, 97, 92, 97, 99, 90}};
constexpr int16_t kRAXD100[2][6] = {{111, 107, 110, 107, 110, 100}, {107, 107, 102, 107, 109, 100}};
constexpr int16_t kRV1[2][6] = {{1750, 1600, 1400, 1200, 1150, 1000}, {2200, 1650, 1600, 1600, 1400, 1000}};
constexpr int16_t kSV6[2][6] = {{540, 600, 610, 350, 360, 300}, {540, 650, 610, 470, 500, 400}};

}  // namespace

uint16_t CEcgDiag::ageYears() const
{
    return static_cast<uint16_t>(dominantBeat.age);
}

uint32_t CEcgDiag::points(uint32_t ms) const
{
    // The division rounds down, so 17 ms at 2 ms per point becomes 8 points. msPerPoint must not
    // be zero.
    return ms / ecgData.msPerPoint;
}

// These age steps end at 5, 8, 12 and 16 and do not match the columns of ageColumn6: age 9 already
// gets 130. The bradycardia limit comes from the shared parameters and does not depend on age.
void CEcgDiag::getHeartRateThres(int32_t age, int32_t& brady, int32_t& tachy)
{
    if (age <= 5)
        tachy = 140;
    else if (age <= 8)
        tachy = 135;
    else if (age <= 12)
        tachy = 130;
    else if (age <= 16)
        tachy = 120;
    else
        tachy = 100;
    brady = brennix::analysisParams().bradyThreshold;
}

uint32_t CEcgDiag::ageScaled(uint32_t ms, const double factors[6]) const
{
    // Converts to points first, then scales and truncates: 120 ms at 2 ms per point is 60 points,
    // and the PR factor 0.76 for age 4 gives 45.6, hence 45.
    return static_cast<uint32_t>(static_cast<double>(points(ms)) * factors[ageColumn6(ageYears())]);
}

uint32_t CEcgDiag::getPRIntervalThres(uint32_t ms) const
{
    return ageScaled(ms, kPRFactors);
}

uint32_t CEcgDiag::getQRSDurationThres(uint32_t ms) const
{
    return ageScaled(ms, kQRSFactors);
}

uint32_t CEcgDiag::ageTimeLimit(const uint32_t limits[5]) const
{
    return points(limits[ageColumn5(ageYears())]);
}

uint32_t CEcgDiag::getRDL20() const { return ageTimeLimit(kRDL20); }
uint32_t CEcgDiag::getSDL40() const { return ageTimeLimit(kSDL40); }
uint32_t CEcgDiag::getSDL60() const { return ageTimeLimit(kSDL60); }
uint32_t CEcgDiag::getRDL60() const { return ageTimeLimit(kRDL60); }
uint32_t CEcgDiag::getRDL100() const { return ageTimeLimit(kRDL100); }

int16_t CEcgDiag::getValueByAgeGender(const int16_t table[2][6]) const
{
    const int row = dominantBeat.gender == 1 ? 1 : 0;
    return table[row][ageColumn6(ageYears())];
}

int16_t CEcgDiag::getRAXD90() const { return getValueByAgeGender(kRAXD90); }
int16_t CEcgDiag::getRAXD100() const { return getValueByAgeGender(kRAXD100); }
int16_t CEcgDiag::getRV1() const { return getValueByAgeGender(kRV1); }
int16_t CEcgDiag::getSV6() const { return getValueByAgeGender(kSV6); }

int16_t CEcgDiag::netQRSAmp(unsigned lead) const
{
    return net(leadRecords[lead]);
}

int16_t CEcgDiag::totalQRSAmp(unsigned lead) const
{
    return peakToPeak(leadRecords[lead]);
}

bool CEcgDiag::QDuration(unsigned lead, uint32_t ms) const
{
    const tagDMLEADINFO& record = leadRecords[lead];
    // The Q wave is negative, so deep enough means at or below this limit. With a total QRS of 600
    // the limit is -150; with 300 a quarter is just 75, so the floor of 100 applies and the limit
    // is -100.
    const int limit = -std::max(100, totalQRSAmp(lead) / 4);
    return record.qrs.q.amplitude <= limit && record.qrs.q.duration >= points(ms);
}

bool CEcgDiag::rightAxisDev() const
{
    const int32_t axis = dominantBeat.qrsAxis;
    // The second test catches axes that have passed beyond -90 on the far side of the circle. From
    // age 19 the result is true for 100 and up and for -91 and down.
    return axis >= getRAXD100() || axis < -getRAXD90();
}

bool CEcgDiag::moderateRightAxisDev() const
{
    const int32_t axis = dominantBeat.qrsAxis;
    // Both ends are exclusive, so this cannot hold together with rightAxisDev. From age 19 it
    // covers 91 to 99, and exactly 90 belongs to neither.
    return getRAXD90() < axis && axis < getRAXD100();
}

bool CEcgDiag::indeterminateAxis() const
{
    // All three leads must have a net QRS below 0.33 of their total: with a total of 900, a net of
    // 296 passes and 297 does not. The comparison is strict, so a lead with no QRS amplitude makes
    // the result false.
    for (unsigned lead : {I, II, III})
        if (!(std::abs(static_cast<int>(netQRSAmp(lead))) < 0.33 * totalQRSAmp(lead)))
            return false;
    return true;
}

bool CEcgDiag::indeterminateAxisModify() const
{
    return false;
}
