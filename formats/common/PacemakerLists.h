#pragma once
// The two process-wide pacemaker spike lists (rhythm and beats), refilled by
// the writers that record spikes and by readers that find spike data; read
// through GetPacemakerInfo. One thread at a time.
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"

enum class SpikeList { Rhythm, Beats };

std::vector<PacemakerInfo>& PacemakerList(SpikeList which);
// Empties both lists (the XML and SCP-ECG writers fill both).
void ClearPacemakerLists();
// Empties one list: a writer empties only the lists it fills.
void ClearPacemakerList(SpikeList which);
// Both lists as they were when it was made, put back when it goes unless
// the reader that made it accepted its file (Accept).
class PacemakerListsRestorer {
public:
    PacemakerListsRestorer();
    ~PacemakerListsRestorer();
    PacemakerListsRestorer(const PacemakerListsRestorer&) = delete;
    PacemakerListsRestorer& operator=(const PacemakerListsRestorer&) = delete;
    void Accept() { accepted_ = true; }

private:
    std::vector<PacemakerInfo> rhythm_;
    std::vector<PacemakerInfo> beats_;
    bool accepted_ = false;
};

// Adds a writer's spike: position and index (the list length after adding);
// the other fields stay 0.
void AddWrittenSpike(SpikeList which, int32_t position);
