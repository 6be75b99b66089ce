#pragma once
// The record analysis on a worker thread, waited for with a time limit.
// Linux cannot end a thread by force, so the worker owns the analysis object
// together with the waiting side (shared ownership): when the limit passes,
// the caller stops waiting, reports the failure and the late result is
// dropped when the worker ends.

#include "analysis/EcgData.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct AnalysisJob {
  CEcgData data;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int result = 0;
};

// analysis_all on its own thread: 1 or 0 from the analysis, nothing when no
// thread could be started or the limit passed first.
std::optional<int> RunAnalysis(const std::shared_ptr<AnalysisJob>& job, std::chrono::milliseconds limit);

// Tests only: called on each worker before its analysis starts (empty: none),
// so a test can hold an analysis past its time limit without racing a clock.
void SetAnalysisStartHook(std::function<void()> hook);
