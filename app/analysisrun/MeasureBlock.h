#pragma once
// The per-lead measurement block a record file keeps for one analysed lead.

#include "analysis/EcgData.h"
#include "app/storage/recordfile/RecordFileFormat.h"

#include <cstdint>

// The block for one analysed lead (slot) of the analysis object; durations in
// ms, amplitudes in microvolts, P values 0 when no P wave is present.
LeadMeasureBlock MeasureBlockOf(const CEcgData& data, uint32_t slot, bool pPresent);
