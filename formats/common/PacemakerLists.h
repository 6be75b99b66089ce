#pragma once
// The two process-wide pacemaker spike lists (rhythm and beats), refilled by
// every writer and by readers that find spike data; read through
// GetPacemakerInfo. One thread at a time.
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"

enum class SpikeList { Rhythm, Beats };

std::vector<PacemakerInfo>& PacemakerList(SpikeList which);
// Empties both lists; every writer starts so.
void ClearPacemakerLists();
// Adds a writer's spike: position and index (the list length after adding);
// the other fields stay 0.
void AddWrittenSpike(SpikeList which, int32_t position);
