#pragma once
// The measurement half of the record analysis, in its fixed order, for the record driver and the
// library's own tests, benchmarks and validation. Internal to the library (exported only for
// those): callers of the library use analysis_all.
#include "analysis/BrennixExport.h"
#include "analysis/EcgData.h"

namespace brennix::measure {

// On a record whose beat list is complete (detectBeats): the P/atrial and AV-conduction status
// (pStatus 3..7, else 1, else 2, else 0), the dominant beat of every lead, the global and
// per-lead wave marks, the per-lead waves, the global measurements and the delta-wave search.
// false, with what the earlier stages wrote kept, when no averaged beat can be formed.
BRENNIX_API bool measureRecord(CEcgData& record);

// Everything after the averaged beats exist: wave location, per-lead waves, global
// measurements, delta wave. For a caller's own averaged beats (re-measurement with relocation).
BRENNIX_API void locateAndMeasure(CEcgData& record);

// The per-lead waves, global measurements and delta wave on marks already in place.
BRENNIX_API void measureOnMarks(CEcgData& record);

}  // namespace brennix::measure
