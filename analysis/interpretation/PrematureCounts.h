#pragma once
// The premature beats among the inner beats of a record (the first and last beat are left out),
// by rhythm class, as the statement rules and the Minnesota coding count them. Internal to the
// library.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/EcgData.h"

namespace brennix::interpretation {

struct PrematureCounts {
    int32_t supraventricular = 0;  // rhythm class 1
    int32_t ventricular = 0;       // rhythm class 2
    int32_t otherEctopic = 0;      // rhythm class 3
};

inline PrematureCounts countPrematureBeats(const std::vector<tagBEATINFO>& beats)
{
    PrematureCounts counts;
    for (std::size_t i = 1; i + 1 < beats.size(); ++i) {
        switch (beats[i].rhythmClass) {
        case 1: ++counts.supraventricular; break;
        case 2: ++counts.ventricular; break;
        case 3: ++counts.otherEctopic; break;
        default: break;
        }
    }
    return counts;
}

}  // namespace brennix::interpretation
