// CEcgDiag::runDiag: the fixed order of the rules. Later rules read the codes of earlier ones as
// exclusions, so the order is part of the result.
#include "analysis/EcgDiag.h"
#include "analysis/interpretation/LeadValues.h"

void CEcgDiag::runDiag(bool full)
{
    // The rules address all twelve standard leads.
    if (leadRecords.size() < brennix::leadvalues::kLeadCount)
        return;

    if (armLeadsReversed())
        return;
    if (full && WPWSyndrome())
        return;

    arrhythmia();
    axisDeviationModify();
    S1_S2_S3Pattern();
    shortPRInterval();
    AVBlockOneDegree();

    const bool rightBlock = rightBundleBranchBlock();
    const bool leftBlock = leftBundleBranchBlock();
    const bool fascicularBlock = leftFascicularBlock();
    if (!rightBlock && !leftBlock && !fascicularBlock)
        intraventricularConductionDelay();

    lowQRSVolt();
    dextrocardia();
    abnormalQTc();

    if (!full)
        return;

    rightVentricularHypertrophy();
    leftVentricularHypertrophy();
    myocardialInfarction();

    if (!pericarditis()) {
        const bool injury = subendocardialInjury();
        const bool ischemia = subendocardialIschemia();
        if (!injury && !ischemia && !TWaveAbnormality())
            noSpecificSTElevation();
    }

    leftAtrialEnlargement();
    rightAtrialEnlargement();
}
