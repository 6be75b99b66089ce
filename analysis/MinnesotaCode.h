#pragma once
// CMinnesotaCode: describes one analysed record by Minnesota codes.
//
// A code is an integer whose decimal digits are the code's parts (111 is 1-1-1, 8911 is
// 8-9-1-1); 10 (1-0) means nothing was coded. calcCodes appends every code whose criterion
// holds, in the fixed order of the coding table.
//
// The object keeps references to the record's dominant-beat block and beat list and must not
// outlive them; it lives for one coding run. The criteria address the twelve standard leads: a
// record with fewer than twelve lead records gets no codes at all.
#include <cstdint>
#include <vector>

#include "analysis/BrennixExport.h"
#include "analysis/EcgData.h"

class BRENNIX_API CMinnesotaCode {
public:
    CMinnesotaCode(const tagDOMINANTBEATINFO& dominantBeat, const std::vector<tagBEATINFO>& beats, uint32_t msPerPoint);
    virtual ~CMinnesotaCode();

    // Empties codes, then appends the codes of the record in table order (10 when none).
    void calcCodes();
    const std::vector<int32_t>& getCodes() const { return codes; }

    // Named criteria, also used as exclusions by other codes.
    bool checkCode711() const;
    bool checkCode721() const;
    bool checkCode73() const;
    bool checkCode74() const;
    bool checkCode31() const;
    bool checkCode32() const;
    bool checkCode91() const;
    bool isAbnormalPAxisNarrowQrs() const;
    bool checkRbbbWithLeftAxis() const;

    // The Q-wave criteria of codes 111 ... 136 (their conditions, without the exclusions).
    bool checkCode111() const;
    bool checkCode112() const;
    bool checkCode113() const;
    bool checkCode114() const;
    bool checkCode115() const;
    bool checkCode116() const;
    bool checkCode117() const;
    bool checkCode121() const;
    bool checkCode122() const;
    bool checkCode123() const;
    bool checkCode124() const;
    bool checkCode125() const;
    bool checkCode126() const;
    bool checkCode127() const;
    bool checkCode128() const;
    bool checkCode131() const;
    bool checkCode132() const;
    bool checkCode133() const;
    bool checkCode134() const;
    bool checkCode135() const;
    bool checkCode136() const;

private:
    CMinnesotaCode(const CMinnesotaCode&) = delete;
    CMinnesotaCode& operator=(const CMinnesotaCode&) = delete;

    const tagDOMINANTBEATINFO& dominantBeat;
    const std::vector<tagDMLEADINFO>& leadRecords;
    const std::vector<tagBEATINFO>& beats;
    uint32_t msPerPoint;
    int32_t ventricularCount;
    int32_t supraventricularCount;
    int32_t otherEctopicCount;
    int32_t intervalCount;
    std::vector<int32_t> codes;

    // Helpers of the criteria.
    bool anyQWaveCode() const;
    bool slowAVDissociation() const;   // pStatus 7 below 60 bpm
    bool exclusionX() const;           // none of 711, 721, 74
    bool exclusionE() const;
    bool anyLimbLeadWide() const;
    int64_t ms(uint32_t points) const;
    int64_t leadQrsWidthMs(unsigned lead) const;
    int64_t leadPRMs(unsigned lead) const;
    bool rrSpreadAbove(int64_t limitMs) const;
    void append(int32_t code);
    void appendQWaveCodes();
    void appendAxisAndVoltageCodes();
    void appendSTTCodes();
    void appendConductionCodes();
    void appendArrhythmiaCodes();
    void appendMiscellaneousCodes();
};
