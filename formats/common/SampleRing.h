#pragma once
// Addressing of a caller's sample buffer described by DataStoreInfo.
// Every index handed out lies inside [0, capacity); a descriptor that cannot
// address anything (no buffer, capacity below one value per lead, no leads)
// is unusable and yields no index at all.
#include <cstdint>

#include "formats/FormatApi.h"

class SampleRing {
public:
    // leadCount is clamped to 0..12. Layouts other than 0 address blocks
    // (1 and -1 alike; a reader lowers the capacity for -1 beforehand).
    SampleRing(const DataStoreInfo* info, int32_t leadCount);

    bool usable() const { return usable_; }
    int32_t leadCount() const { return leadCount_; }
    int32_t capacity() const { return capacity_; }

    // Index of sample j of a lead, wrapping at the ring's end; -1 when unusable
    // or the lead is out of range.
    int64_t wrapped(int32_t lead, int64_t sample) const;
    // Index of sample j of a lead without wrapping: -1 once the lead's run
    // would pass the end of the buffer (layout 0) or of its block (layout 1).
    int64_t straight(int32_t lead, int64_t sample) const;

    // Writers: the sample at the wrapped position, 0 when there is none.
    int16_t read(const int16_t* buffer, int32_t lead, int64_t sample) const;

private:
    bool usable_ = false;
    bool interleaved_ = true;
    int32_t leadCount_ = 0;
    int64_t start_ = 0;
    int64_t capacity_ = 0;
    int64_t blockSize_ = 0;
};

// For readers given layout -1: lowers capacity to sampleCount * leadCount when
// that is smaller (the block size then follows the file).
void FitCapacityToFile(DataStoreInfo& info, int64_t sampleCount, int32_t leadCount);
