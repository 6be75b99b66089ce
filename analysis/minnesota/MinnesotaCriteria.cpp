// CMinnesotaCode: the named criteria (conduction defects, high R, low voltage) and the Q-wave
// criteria, shared by the codes and their exclusions.
#include "analysis/MinnesotaCode.h"
#include "analysis/minnesota/LeadView.h"

using namespace brennix::minnesota;

namespace {

constexpr unsigned kLimbLeads[] = {I, II, III, aVL, aVF};
// The leads of the major and moderate Q codes 1-1-1, 1-2-1, 1-2-2 and 1-3-1.
constexpr unsigned kQLeads[] = {I, II, V2, V3, V4, V5, V6};

}  // namespace

#define LEAD(index) viewOf(leadRecords[index], msPerPoint)

bool CMinnesotaCode::slowAVDissociation() const
{
    return dominantBeat.pStatus == 7 && dominantBeat.heartRate < 60;
}

bool CMinnesotaCode::anyLimbLeadWide() const
{
    for (unsigned lead : kLimbLeads)
        if (leadQrsWidthMs(lead) >= 120)
            return true;
    return false;
}

bool CMinnesotaCode::checkCode711() const
{
    if (slowAVDissociation() || !anyLimbLeadWide())
        return false;
    for (unsigned lead : {I, II, aVL, V5, V6})
        if (LEAD(lead).rMs >= 60)
            return true;
    return false;
}

bool CMinnesotaCode::checkCode721() const
{
    if (slowAVDissociation() || !anyLimbLeadWide())
        return false;
    for (unsigned lead : {V1, V2}) {
        const LeadView view = LEAD(lead);
        if (view.r < view.rPrime)
            return true;
        if (std::abs(view.deepest()) < view.rMax() && view.rMs >= 60)
            return true;
    }
    for (unsigned lead : {I, II}) {
        const LeadView view = LEAD(lead);
        if (view.rMs < view.sMs)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode73() const
{
    if (anyLimbLeadWide())
        return false;
    for (unsigned lead : {V1, V2}) {
        const LeadView view = LEAD(lead);
        if (view.r < view.rPrime)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode74() const
{
    return !checkCode711() && !checkCode721() && anyLimbLeadWide();
}

bool CMinnesotaCode::exclusionX() const
{
    return !checkCode711() && !checkCode721() && !checkCode74();
}

bool CMinnesotaCode::checkCode31() const
{
    if (!exclusionX())
        return false;
    if (LEAD(V5).rMax() > 2600 || LEAD(V6).rMax() > 2600)
        return true;
    for (unsigned lead : {I, II, III, aVF})
        if (LEAD(lead).rMax() > 2000)
            return true;
    return LEAD(aVL).rMax() > 1200;
}

bool CMinnesotaCode::checkCode32() const
{
    if (!exclusionX())
        return false;
    const LeadView v1 = LEAD(V1);
    if (!(v1.rMax() >= 500 && v1.rMax() >= std::abs(v1.sMin())))
        return false;
    for (unsigned lead : {V2, V3, V4, V5, V6}) {
        const LeadView view = LEAD(lead);
        if (view.rMax() < std::abs(view.sMin()))
            return true;
    }
    return false;
}

bool CMinnesotaCode::isAbnormalPAxisNarrowQrs() const
{
    const int32_t pAxis = dominantBeat.pAxis;
    return dominantBeat.pStatus == 1 && (pAxis < -30 || pAxis > 120) && ms(dominantBeat.qrsDuration) < 120;
}

bool CMinnesotaCode::exclusionE() const
{
    return !slowAVDissociation() && !(isAbnormalPAxisNarrowQrs() && dominantBeat.heartRate >= 140);
}

bool CMinnesotaCode::checkCode91() const
{
    if (!exclusionE())
        return false;
    bool limbLow = true;
    for (unsigned lead : {I, II, III})
        limbLow = limbLow && LEAD(lead).peakToPeak() < 500;
    bool chestLow = true;
    for (unsigned lead : {V1, V2, V3, V4, V5, V6})
        chestLow = chestLow && LEAD(lead).peakToPeak() < 1000;
    return limbLow || chestLow;
}

bool CMinnesotaCode::checkRbbbWithLeftAxis() const
{
    const LeadView leadI = LEAD(I);
    return leadI.absQ() > 250 && leadI.qMs < 30 && dominantBeat.qrsAxis < -45 && checkCode721();
}

// ---- Q and QS codes ----

bool CMinnesotaCode::checkCode111() const
{
    for (unsigned lead : kQLeads) {
        const LeadView view = LEAD(lead);
        if (view.absQ() >= 100 && 3 * view.absQ() >= view.rMax() && view.qMs >= 30)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode112() const
{
    for (unsigned lead : {I, II, V1, V2, V3, V4, V5, V6}) {
        const LeadView view = LEAD(lead);
        if (view.absQ() >= 100 && view.qMs >= 40)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode113() const
{
    const LeadView view = LEAD(aVL);
    return view.absQ() >= 100 && view.qMs >= 40 && view.rMax() >= 300;
}

bool CMinnesotaCode::checkCode114() const
{
    const LeadView leadIII = LEAD(III);
    return leadIII.absQ() >= 100 && leadIII.qMs >= 50 && LEAD(aVF).absQ() >= 100;
}

bool CMinnesotaCode::checkCode115() const
{
    const LeadView view = LEAD(aVF);
    return view.absQ() >= 100 && view.qMs >= 50;
}

bool CMinnesotaCode::checkCode116() const
{
    for (unsigned lead = V2; lead <= V6; ++lead)
        if (LEAD(lead).isQS() && LEAD(lead - 1).r > 0)
            return true;
    return false;
}

bool CMinnesotaCode::checkCode117() const
{
    for (unsigned lead : {V1, V2, V3, V4})
        if (!LEAD(lead).isQS())
            return false;
    return true;
}

bool CMinnesotaCode::checkCode121() const
{
    for (unsigned lead : kQLeads) {
        const LeadView view = LEAD(lead);
        if (view.absQ() >= 100 && 3 * view.absQ() >= view.rMax() && view.qMs >= 20 && view.qMs <= 29)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode122() const
{
    for (unsigned lead : kQLeads) {
        const LeadView view = LEAD(lead);
        if (view.absQ() >= 100 && view.qMs >= 30 && view.qMs <= 39)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode123() const
{
    return LEAD(I).isQS() || LEAD(II).isQS();
}

bool CMinnesotaCode::checkCode124() const
{
    const LeadView leadIII = LEAD(III);
    return leadIII.absQ() >= 100 && leadIII.qMs >= 40 && leadIII.qMs <= 49 && LEAD(aVF).absQ() >= 100;
}

bool CMinnesotaCode::checkCode125() const
{
    const LeadView view = LEAD(aVF);
    return view.absQ() >= 100 && view.qMs >= 40 && view.qMs <= 49;
}

bool CMinnesotaCode::checkCode126() const
{
    return LEAD(III).absQ() >= 500 || LEAD(aVF).absQ() >= 500;
}

bool CMinnesotaCode::checkCode127() const
{
    return LEAD(V1).isQS() && LEAD(V2).isQS() && LEAD(V3).isQS();
}

bool CMinnesotaCode::checkCode128() const
{
    for (unsigned lead = V3; lead <= V6; ++lead)
        if (LEAD(lead - 1).r > 200 && LEAD(lead).r < 200)
            return true;
    return false;
}

bool CMinnesotaCode::checkCode131() const
{
    for (unsigned lead : kQLeads) {
        const LeadView view = LEAD(lead);
        const int q = view.absQ();
        if (q >= 100 && 3 * q < view.rMax() && view.rMax() <= 5 * q && view.qMs >= 20 && view.qMs <= 29)
            return true;
    }
    return false;
}

bool CMinnesotaCode::checkCode132() const
{
    return LEAD(V1).isQS() && LEAD(V2).isQS();
}

bool CMinnesotaCode::checkCode133() const
{
    const LeadView view = LEAD(aVL);
    return view.absQ() >= 100 && view.qMs >= 30 && view.qMs <= 39 && view.rMax() >= 300;
}

bool CMinnesotaCode::checkCode134() const
{
    const LeadView leadIII = LEAD(III);
    return leadIII.absQ() >= 100 && leadIII.qMs >= 30 && leadIII.qMs <= 39 && LEAD(aVF).absQ() >= 100;
}

bool CMinnesotaCode::checkCode135() const
{
    const LeadView view = LEAD(aVF);
    return view.absQ() >= 100 && view.qMs >= 30 && view.qMs <= 39;
}

bool CMinnesotaCode::checkCode136() const
{
    return LEAD(III).isQS() && LEAD(aVF).isQS();
}

bool CMinnesotaCode::anyQWaveCode() const
{
    return checkCode111() || checkCode112() || checkCode113() || checkCode114() || checkCode115() ||
           checkCode116() || checkCode117() || checkCode121() || checkCode122() || checkCode123() ||
           checkCode124() || checkCode125() || checkCode126() || checkCode127() || checkCode128() ||
           checkCode131() || checkCode132() || checkCode133() || checkCode134() || checkCode135() ||
           checkCode136();
}
