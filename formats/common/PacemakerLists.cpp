#include "formats/common/PacemakerLists.h"

#include <cstddef>
#include <limits>

namespace {
std::vector<PacemakerInfo> rhythmSpikes;
std::vector<PacemakerInfo> beatSpikes;
}  // namespace

std::vector<PacemakerInfo>& PacemakerList(SpikeList which) {
    return which == SpikeList::Beats ? beatSpikes : rhythmSpikes;
}

void ClearPacemakerLists() {
    rhythmSpikes.clear();
    beatSpikes.clear();
}

PacemakerListsRestorer::PacemakerListsRestorer() : rhythm_(rhythmSpikes), beats_(beatSpikes) {}

PacemakerListsRestorer::~PacemakerListsRestorer() {
    if (accepted_) return;
    rhythmSpikes.swap(rhythm_);
    beatSpikes.swap(beats_);
}

void ClearPacemakerList(SpikeList which) { PacemakerList(which).clear(); }

void AddWrittenSpike(SpikeList which, int32_t position) {
    std::vector<PacemakerInfo>& list = PacemakerList(which);
    PacemakerInfo spike{};
    spike.position = position;
    // The ordinal is a uint16 in the record; past that it keeps the last value.
    const size_t ordinal = list.size() + 1;
    spike.index = static_cast<uint16_t>(
        ordinal > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max() : ordinal);
    list.push_back(spike);
}
