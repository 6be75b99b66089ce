// CEcgDiag: construction, result lists, judgement and the statement output.
#include "analysis/EcgDiag.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "analysis/AnalysisGlobals.h"
#include "analysis/interpretation/PrematureCounts.h"

namespace {

// The levels are compared as numbers, so a more serious level must have the larger value for
// std::max to keep it.
constexpr int32_t kJudgementNormal = 9110;
constexpr int32_t kJudgementHighest = 9140;

// Codes by judgement level; a code in none of them is at the highest level.
constexpr int32_t kLevel9110[] = {1100, 1102, 40303, 7102, 7202};
constexpr int32_t kLevel9120[] = {16006, 16007, 16008, 16009, 1901, 1902, 2210, 8101, 8102, 8200};
constexpr int32_t kLevel9130[] = {1103, 1470, 1570, 1970, 2320, 2420, 2440, 5120, 5211,
                                  5222, 40302, 40116, 4011, 4023, 4021, 4068, 40686, 4038,
                                  7100, 7200, 7400, 7500, 4720, 3700, 3710, 3720};

template <std::size_t N>
bool contains(const int32_t (&table)[N], int32_t code)
{
    return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

bool containsAny(const std::vector<int32_t>& list, std::initializer_list<int32_t> codes)
{
    return std::any_of(codes.begin(), codes.end(),
                       [&](int32_t code) { return std::find(list.begin(), list.end(), code) != list.end(); });
}

// What the reduced form keeps of the conduction and miscellaneous lists.
constexpr int32_t kReducedConduction[] = {2210, 2231, 2232, 2233, 2234, 2235};
// Codes outside these two tables are dropped from the reduced output without notice, so a new
// conduction or miscellaneous code that should appear there has to be added.
constexpr int32_t kReducedMiscellaneous[] = {8101, 8304, 8305, 101};

}  // namespace

// Rate limits, irregularity and beat counts start at zero here and get their real values in
// init(), which must run before any rule that reads them.
CEcgDiag::CEcgDiag(const CEcgData& record)
    : judgement(kJudgementNormal),
      tachyLimit(0),
      bradyLimit(0),
      rrIrregularity(0.0f),
      ventricularCount(0),
      otherEctopicCount(0),
      supraventricularCount(0),
      dominantBeat(record.getDMBI()),
      beatList(record.beatInfo),
      leadRecords(record.leads),
      ecgData(record)
{
}

CEcgDiag::CEcgDiag(const CEcgDiag& other) = default;

CEcgDiag::~CEcgDiag() = default;

// Empties all eight result lists and derives the values the rules share from the record, so
// results of an earlier run do not mix with the next.
void CEcgDiag::init()
{
    rhythmResults.clear();
    conductionResults.clear();
    infarctionResults.clear();
    stResults.clear();
    hypertrophyResults.clear();
    atrialResults.clear();
    axisResults.clear();
    miscResults.clear();

    // Without an average RR there is no irregularity to speak of: not a number, so that no
    // rule compares it as regular or irregular.
    if (ecgData.avrRRInterval == 0)
        rrIrregularity = std::numeric_limits<float>::quiet_NaN();
    else
        rrIrregularity = static_cast<float>(static_cast<double>(ecgData.rrDeviation) /
                                            static_cast<double>(ecgData.avrRRInterval));

    // Counted once here and kept in members, so that the rules need not walk the beat list again.
    const brennix::interpretation::PrematureCounts premature =
        brennix::interpretation::countPrematureBeats(beatList);
    ventricularCount = premature.ventricular;
    otherEctopicCount = premature.otherEctopic;
    supraventricularCount = premature.supraventricular;

    // getHeartRateThres fills signed variables, which are then stored unsigned to match the
    // members.
    int32_t brady = 0;
    int32_t tachy = 0;
    getHeartRateThres(ageYears(), brady, tachy);
    bradyLimit = static_cast<uint32_t>(brady);
    tachyLimit = static_cast<uint32_t>(tachy);
}

// Whatever was in the output list is discarded. The first entry is the overall level and the codes
// follow it, in full mode in the fixed list order below.
void CEcgDiag::saveDiagResult(std::vector<int32_t>& out)
{
    out.clear();
    if (brennix::isFullAnalysisMode()) {
        out.push_back(judgement);
        for (const std::vector<int32_t>* list :
             {&rhythmResults, &conductionResults, &infarctionResults, &stResults, &hypertrophyResults,
              &atrialResults, &axisResults, &miscResults})
            out.insert(out.end(), list->begin(), list->end());
        return;
    }

    // The reduced form takes rhythm and axis codes whole and filters two more lists. Infarction,
    // ST, hypertrophy and atrial codes are left out.
    std::vector<int32_t> taken(rhythmResults);
    taken.insert(taken.end(), axisResults.begin(), axisResults.end());
    for (int32_t code : conductionResults)
        if (contains(kReducedConduction, code))
            taken.push_back(code);
    for (int32_t code : miscResults)
        if (contains(kReducedMiscellaneous, code))
            taken.push_back(code);

    if (taken.empty()) {
        // With no code kept, the normal level and 1100 are written, so the output is not empty
        // even then.
        out = {kJudgementNormal, 1100};
        return;
    }
    // The level is worked out anew from the kept codes, since a dropped one may have raised it.
    // With 5130 and 2210 recorded the level was 9140, but only 2210 is kept and gives 9120.
    judgement = kJudgementNormal;
    for (int32_t code : taken) {
        judgement = std::max(judgement, findItemJudgement(code));
        // Nothing ranks above the highest level, so the remaining codes cannot change it.
        if (judgement == kJudgementHighest)
            break;
    }
    out.push_back(judgement);
    out.insert(out.end(), taken.begin(), taken.end());
}

int32_t CEcgDiag::findItemJudgement(int32_t code)
{
    if (contains(kLevel9110, code))
        return 9110;
    if (contains(kLevel9120, code))
        return 9120;
    if (contains(kLevel9130, code))
        return 9130;
    // A code missing from the three tables counts as most serious, as 2550 does. A new mild code
    // therefore needs an entry in one of them.
    return kJudgementHighest;
}

void CEcgDiag::addResult(std::vector<int32_t>& list, int32_t code)
{
    // Keeps each list free of duplicates, which lets rules call one another and run twice without
    // repeating a statement.
    if (findResultExist(list, code))
        return;
    list.push_back(code);
    addJudgement(findItemJudgement(code));
}

void CEcgDiag::removeResult(std::vector<int32_t>& list, int32_t code)
{
    // Erasing the first match is enough because addResult admits a code once. The level is not
    // lowered; where leftVentricularHypertrophy removes codes, the one it has just added already
    // put it at 9140.
    const auto found = std::find(list.begin(), list.end(), code);
    if (found != list.end())
        list.erase(found);
}

bool CEcgDiag::findResultExist(const std::vector<int32_t>& list, int32_t code)
{
    return std::find(list.begin(), list.end(), code) != list.end();
}

void CEcgDiag::addJudgement(int32_t level)
{
    // The level can only rise through this method, so the order in which rules add their codes
    // does not affect it.
    judgement = std::max(judgement, level);
}

bool CEcgDiag::anyConduction(std::initializer_list<int32_t> codes) const
{
    return containsAny(conductionResults, codes);
}

bool CEcgDiag::anyHypertrophy(std::initializer_list<int32_t> codes) const
{
    return containsAny(hypertrophyResults, codes);
}
