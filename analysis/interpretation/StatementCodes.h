#pragma once
// Every statement and judgement code the analysis can put into CEcgData::diagResult, with the
// result list it belongs to. The record database must hold a text row for each of them; its tests
// walk this table.
#include <cstddef>
#include <cstdint>

namespace brennix::interpretation {

enum class StatementList : uint8_t {
    Judgement,      // the first element of every diagResult
    Rhythm,
    Conduction,
    Infarction,
    STT,
    Hypertrophy,
    AtrialEnlargement,
    Axis,
    Miscellaneous,
    PacedRhythm,    // written by the record driver for paced records
};

struct StatementCode {
    int32_t code;
    StatementList list;
};

using L = StatementList;

inline constexpr StatementCode kStatementCodes[] = {
    // Overall judgement levels.
    {9110, L::Judgement}, {9120, L::Judgement}, {9130, L::Judgement}, {9140, L::Judgement},

    // Rhythm: sinus and supraventricular rhythm.
    {1100, L::Rhythm}, {1102, L::Rhythm}, {1103, L::Rhythm}, {1120, L::Rhythm}, {1130, L::Rhythm},
    // Atrial and junctional rhythm.
    {1200, L::Rhythm}, {1220, L::Rhythm}, {1300, L::Rhythm}, {1320, L::Rhythm},
    // Atrial fibrillation and flutter.
    {1210, L::Rhythm}, {12101, L::Rhythm}, {12102, L::Rhythm}, {12103, L::Rhythm},
    {12108, L::Rhythm}, {12109, L::Rhythm},
    {1250, L::Rhythm}, {12503, L::Rhythm}, {12505, L::Rhythm},
    // Premature complexes: single, frequent, bigeminy, trigeminy, couplet, run.
    {1470, L::Rhythm}, {1474, L::Rhythm}, {1475, L::Rhythm}, {1476, L::Rhythm}, {1477, L::Rhythm}, {1478, L::Rhythm},
    {1570, L::Rhythm}, {1574, L::Rhythm}, {1575, L::Rhythm}, {1576, L::Rhythm}, {1577, L::Rhythm}, {1578, L::Rhythm},
    {1970, L::Rhythm}, {1974, L::Rhythm}, {1975, L::Rhythm}, {1976, L::Rhythm}, {1977, L::Rhythm}, {1978, L::Rhythm},
    // No rhythm identified, regular or irregular.
    {1901, L::Rhythm}, {1902, L::Rhythm},

    // Conduction.
    {2210, L::Conduction}, {2216, L::Conduction}, {2217, L::Conduction}, {2218, L::Conduction},
    {2231, L::Conduction}, {2232, L::Conduction}, {2233, L::Conduction}, {2234, L::Conduction},
    {2235, L::Conduction}, {2320, L::Conduction}, {2330, L::Conduction}, {2420, L::Conduction},
    {2440, L::Conduction}, {2450, L::Conduction}, {24501, L::Conduction}, {2540, L::Conduction},
    {2550, L::Conduction}, {2630, L::Conduction}, {2730, L::Conduction},

    // Infarction, adults: 3 region level+1 time+1. Only the level/time pairs the region tests can
    // give are listed (anterior level 0 comes only without ST elevation; lateral and inferior raise
    // level 1 at time 1 and level 0 at time 0 to level 2).
    {3113, L::Infarction}, {3121, L::Infarction}, {3122, L::Infarction}, {3123, L::Infarction},
    {3131, L::Infarction}, {3132, L::Infarction}, {3133, L::Infarction},
    {3411, L::Infarction}, {3412, L::Infarction}, {3413, L::Infarction}, {3421, L::Infarction},
    {3422, L::Infarction}, {3423, L::Infarction}, {3431, L::Infarction}, {3432, L::Infarction},
    {3433, L::Infarction},
    {3512, L::Infarction}, {3513, L::Infarction}, {3521, L::Infarction}, {3523, L::Infarction},
    {3531, L::Infarction}, {3532, L::Infarction}, {3533, L::Infarction},
    {3612, L::Infarction}, {3613, L::Infarction}, {3621, L::Infarction}, {3623, L::Infarction},
    {3631, L::Infarction}, {3632, L::Infarction}, {3633, L::Infarction},
    // Inferior infarction, second form.
    {36122, L::Infarction}, {36132, L::Infarction}, {36212, L::Infarction}, {36232, L::Infarction},
    {36312, L::Infarction}, {36322, L::Infarction}, {36332, L::Infarction},
    // Children (15 years and younger), by region.
    {31131, L::Infarction}, {34131, L::Infarction}, {35131, L::Infarction}, {36131, L::Infarction},

    // ST-T.
    {40304, L::STT},
    {4136, L::STT}, {4137, L::STT}, {4436, L::STT}, {4437, L::STT},
    {4536, L::STT}, {4537, L::STT}, {4636, L::STT}, {4637, L::STT},
    {4164, L::STT}, {4165, L::STT}, {4564, L::STT}, {4565, L::STT}, {4664, L::STT}, {4665, L::STT},
    {4048, L::STT}, {4068, L::STT}, {4050, L::STT}, {4038, L::STT},

    // Hypertrophy.
    {5120, L::Hypertrophy}, {5130, L::Hypertrophy}, {5134, L::Hypertrophy},
    {5211, L::Hypertrophy}, {5220, L::Hypertrophy}, {5222, L::Hypertrophy},
    {5233, L::Hypertrophy}, {5234, L::Hypertrophy},

    // Atrial enlargement.
    {6120, L::AtrialEnlargement}, {6130, L::AtrialEnlargement},
    {6220, L::AtrialEnlargement}, {6230, L::AtrialEnlargement},

    // Axis.
    {7100, L::Axis}, {7102, L::Axis}, {7200, L::Axis}, {7300, L::Axis}, {7400, L::Axis},

    // Miscellaneous.
    {101, L::Miscellaneous}, {8100, L::Miscellaneous}, {8101, L::Miscellaneous},
    {8102, L::Miscellaneous}, {8200, L::Miscellaneous}, {8304, L::Miscellaneous},
    {8305, L::Miscellaneous},

    // Paced rhythm: 16006 + pacing type (atrial, ventricular, AV sequential, unclassified).
    {16006, L::PacedRhythm}, {16007, L::PacedRhythm}, {16008, L::PacedRhythm}, {16009, L::PacedRhythm},
};

inline constexpr std::size_t kStatementCodeCount = sizeof(kStatementCodes) / sizeof(kStatementCodes[0]);

constexpr bool isKnownStatementCode(int32_t code)
{
    for (const StatementCode& entry : kStatementCodes)
        if (entry.code == code)
            return true;
    return false;
}

}  // namespace brennix::interpretation
