#pragma once
// The analysis of a finished recording: the last seconds of the record file
// go through the analysis library on a worker thread, the results into the
// record on screen, and the result blocks back into the file, so that the
// file and the screen agree.
//
// The worker owns the analysis object (shared ownership): when the time limit
// passes, the caller only stops waiting and the late result is dropped.

#include "app/analysisrun/MeasureBlock.h"
#include "app/storage/ECGInfo.h"
#include "app/storage/recordfile/LeadSet.h"

#include <chrono>
#include <cstdint>
#include <filesystem>

class CEcgData;

inline constexpr std::chrono::milliseconds kAnalysisTimeLimit{200000};

struct AnalysisInput {
  std::filesystem::path file;  // the record file to analyse and update
  int secondsRecorded = 0;
  int sampleRate = 500;
  LeadSetInfo leadSet{};       // which channels are shown (and the set index)
  std::chrono::milliseconds timeLimit = kAnalysisTimeLimit;
};

// True when the analysis produced results (whether or not the file could be
// updated). The record's results are cleared first, so a false leaves it
// unanalysed. heartRate receives the analysed rate for the rate display.
bool AnalyseRecordFile(const AnalysisInput& input, CECGInfo& record, int32_t& heartRate);

// The age the analysis is given for the record's age text: the text's
// leading number, 40 when that is not within 1 to 100.
uint32_t AnalysisAge(const QString& ageText);
