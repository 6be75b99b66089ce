#pragma once
// CEcgDiag: turns the measurements of one analysed record into interpretation statements.
//
// The statements are integer codes sorted into eight result lists (rhythm, conduction,
// infarction, ST-T, hypertrophy, atrial enlargement, axis, miscellaneous) plus one overall
// judgement (9110 < 9120 < 9130 < 9140), the highest level reached by any recorded code.
//
// Use: construct over a CEcgData whose measurements are complete, init(), runDiag(full),
// saveDiagResult(record.diagResult), destroy. The object reads the record and the library's
// analysis parameters and mode; it never writes the record except through saveDiagResult's
// output. It keeps references into the record and must not outlive it. The rules address the
// twelve standard leads directly: a record with fewer than twelve lead records is refused by
// runDiag (nothing is recorded).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "analysis/BrennixExport.h"
#include "analysis/EcgData.h"

class BRENNIX_API CEcgDiag {
public:
    explicit CEcgDiag(const CEcgData& record);
    CEcgDiag(const CEcgDiag& other);
    virtual ~CEcgDiag();

    // Empties the lists, computes the RR irregularity, counts the inner beats' classes and sets
    // the heart-rate limits for the patient's age. The judgement keeps its value.
    void init();
    // Runs the rules in their fixed order; full is true in analysis modes 0 and 3.
    void runDiag(bool full);
    // Replaces out with the judgement followed by the statements (full or reduced form by the
    // library's analysis mode).
    void saveDiagResult(std::vector<int32_t>& out);
    // The judgement level (9110 ... 9140) of a statement code.
    static int32_t findItemJudgement(int32_t code);

    bool leftBundleBranchBlock();

protected:
    // Result-list bookkeeping.
    void addResult(std::vector<int32_t>& list, int32_t code);
    void removeResult(std::vector<int32_t>& list, int32_t code);
    static bool findResultExist(const std::vector<int32_t>& list, int32_t code);
    void addJudgement(int32_t level);

    // Age-dependent limits.
    static void getHeartRateThres(int32_t age, int32_t& brady, int32_t& tachy);
    uint32_t getPRIntervalThres(uint32_t ms) const;
    uint32_t getQRSDurationThres(uint32_t ms) const;
    uint32_t getRDL20() const;
    uint32_t getSDL40() const;
    uint32_t getSDL60() const;
    uint32_t getRDL60() const;
    uint32_t getRDL100() const;
    int16_t getValueByAgeGender(const int16_t table[2][6]) const;
    int16_t getRAXD90() const;
    int16_t getRAXD100() const;
    int16_t getRV1() const;
    int16_t getSV6() const;

    // Lead measures (lead index 0 I ... 11 V6).
    int16_t netQRSAmp(unsigned lead) const;
    int16_t totalQRSAmp(unsigned lead) const;
    bool QDuration(unsigned lead, uint32_t ms) const;

    // Axis tests.
    bool rightAxisDev() const;
    bool moderateRightAxisDev() const;
    bool indeterminateAxis() const;
    bool indeterminateAxisModify() const;

    // Rhythm.
    void arrhythmia();
    bool atrialFlutter();
    bool atrialFibrillation();
    bool sinusRhythm();
    bool atrialRhythm();
    bool junctionalRhythm();
    bool supraventricularRhythm();
    bool ventricularRhythm();
    bool supraventricularPrematureComplex();
    bool ventricularPrematureComplex();
    bool ectopicPrematureComplex();
    bool AVBlockTwoDegree();

    // Conduction.
    bool WPWSyndrome();
    bool shortPRInterval();
    bool AVBlockOneDegree();
    bool rightBundleBranchBlock();
    bool rightVentricularConductionDelay() const;
    bool leftFascicularBlock();
    bool intraventricularConductionDelay();

    // Axis and miscellaneous.
    bool axisDeviationModify();
    bool S1_S2_S3Pattern();
    bool armLeadsReversed();
    bool lowQRSVolt();
    bool dextrocardia();
    bool abnormalQTc();

    // Hypertrophy.
    bool rightVentricularHypertrophy();
    int32_t RVHAgeOver16();
    int32_t RVHAgeUnder16();
    bool leftVentricularHypertrophy();

    // Infarction. The tests record nothing; time is 0, 1 or 2 (from ST elevation), level 0, 1 or
    // 2 (from the Q waves).
    enum _MI_TIME : int32_t { MI_TIME_0 = 0, MI_TIME_1 = 1, MI_TIME_2 = 2 };
    enum _MI_LEVEL : int32_t { MI_LEVEL_0 = 0, MI_LEVEL_1 = 1, MI_LEVEL_2 = 2 };
    void myocardialInfarction();
    bool myocardialInfarctionAnterior(_MI_TIME& time, _MI_LEVEL& level);
    bool myocardialInfarctionSeptal(_MI_TIME& time, _MI_LEVEL& level);
    bool myocardialInfarctionLateral(_MI_TIME& time, _MI_LEVEL& level);
    bool myocardialInfarctionInferior(_MI_TIME& time, _MI_LEVEL& level, bool& secondForm);

    // ST-T.
    bool pericarditis();
    bool subendocardialInjury();
    bool subendocardialInjurySTLimit(const unsigned* leads, unsigned count) const;
    bool subendocardialInjuryQRSAmp(const unsigned* leads, unsigned count, int divisor) const;
    bool subendocardialIschemia();
    int32_t subendocardialIschemiaFind(const unsigned* leads, unsigned count) const;
    bool TWaveAbnormality();
    bool noSpecificSTElevation();

    // Atrial enlargement.
    bool leftAtrialEnlargement();
    bool rightAtrialEnlargement();

    // The eight result lists, in output order.
    std::vector<int32_t> rhythmResults;
    std::vector<int32_t> conductionResults;
    std::vector<int32_t> infarctionResults;
    std::vector<int32_t> stResults;
    std::vector<int32_t> hypertrophyResults;
    std::vector<int32_t> atrialResults;
    std::vector<int32_t> axisResults;
    std::vector<int32_t> miscResults;

    int32_t judgement;
    uint32_t tachyLimit;
    uint32_t bradyLimit;
    float rrIrregularity;
    int32_t ventricularCount;
    int32_t otherEctopicCount;
    int32_t supraventricularCount;

    const tagDOMINANTBEATINFO& dominantBeat;
    const std::vector<tagBEATINFO>& beatList;
    const std::vector<tagDMLEADINFO>& leadRecords;
    const CEcgData& ecgData;

private:
    CEcgDiag& operator=(const CEcgDiag&);

    // Shared by the three premature-complex rules.
    bool prematureComplex(int32_t beatClass, int32_t count, int32_t baseCode);
    // The age as the rules read it (years, unsigned 16-bit).
    uint16_t ageYears() const;
    uint32_t points(uint32_t ms) const;
    uint32_t ageScaled(uint32_t ms, const double factors[6]) const;
    uint32_t ageTimeLimit(const uint32_t limits[5]) const;
    bool hasInfarction() const { return !infarctionResults.empty(); }
    bool anyConduction(std::initializer_list<int32_t> codes) const;
    bool anyHypertrophy(std::initializer_list<int32_t> codes) const;
};
