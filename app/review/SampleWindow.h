#pragma once
// Windows of a record file for the drawing, the analysis, printing and export:
// the twelve leads of a time span, or the template beats. The review never
// loads a record's frames whole; it reads what is on screen.

#include "app/storage/ECGInfo.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// Twelve sample vectors, I, II, III, aVR, aVL, aVF, V1-V6.
using SampleWindow = std::vector<std::vector<int16_t>>;

// out becomes 12 vectors. A time window (startMs, lengthMs >= 0) is cut at the
// recorded end and filled with the whole frames present; false when the file
// cannot be read, the window is empty or either value is -1 alone.
// startMs = lengthMs = -1 asks for the template beats of a current-version
// file: the marks and measure blocks then go into record, the templates into
// out; false (out empty) for any other version.
bool ReadRecordWindow(const std::filesystem::path& file, int startMs, int lengthMs, SampleWindow& out,
                      CECGInfo& record);
