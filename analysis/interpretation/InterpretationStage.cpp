/*
 * Fills the statement and Minnesota code lists of a record: for an unpaced record from the
 * diagnosis rules and the Minnesota coding, for a paced one by appending fixed codes to what is
 * already there.
 */
#include "analysis/interpretation/InterpretationStage.h"

#include "analysis/AnalysisGlobals.h"
#include "analysis/interpretation/LeadValues.h"

namespace brennix::interpretation {

bool produceStatementsAndCodes(CEcgData& record)
{
    if (record.leads.size() < leadvalues::kLeadCount) {
        record.diagResult.clear();
        record.minnesotaCode.clear();
        return false;
    }
    // Read once, so the rules and the Minnesota coding follow the same mode.
    const bool full = isFullAnalysisMode();
    {
        CEcgDiag diag(record);
        diag.init();
        diag.runDiag(full);
        diag.saveDiagResult(record.diagResult);
    }
    if (full) {
        CMinnesotaCode coding(record.getDMBI(), record.beatInfo, record.msPerPoint);
        coding.calcCodes();
        record.minnesotaCode = coding.getCodes();
    }
    return true;
}

void appendPacedCodes(CEcgData& record, _PACE_TYPE type)
{
    record.diagResult.push_back(9120);
    record.diagResult.push_back(16006 + static_cast<int32_t>(type));
    if (isFullAnalysisMode())
        record.minnesotaCode.push_back(68);
}

}  // namespace brennix::interpretation
