#pragma once
// The code-producing end of a record analysis: statements and Minnesota codes of an unpaced
// record, or the paced-rhythm codes of a paced one. The record driver calls these after the
// measurements are complete. Internal to the library; exported only for its tests.
#include "analysis/EcgData.h"

namespace brennix::interpretation {

// Unpaced record with diagnosis enabled: runs the statement rules (full set in analysis modes 0
// and 3, reduced otherwise) into record.diagResult, which is replaced as a whole, and in the full
// modes the Minnesota coding into record.minnesotaCode. A record without the twelve standard lead
// records is not interpreted: both lists are emptied and false is returned, so that no normal
// judgement is reported for a record the rules could not read.
BRENNIX_API bool produceStatementsAndCodes(CEcgData& record);

// Paced record: appends the paced judgement 9120 and 16006 + pacing type to diagResult and, in
// the full modes, the Minnesota code 68 to minnesotaCode.
BRENNIX_API void appendPacedCodes(CEcgData& record, _PACE_TYPE type);

}  // namespace brennix::interpretation
