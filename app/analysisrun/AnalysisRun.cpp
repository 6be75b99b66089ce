#include "app/analysisrun/AnalysisRun.h"

#include <system_error>
#include <thread>

namespace {

std::mutex hookMutex;
std::function<void()> startHook;  // guarded by hookMutex

int AnalysisThreadProc(CEcgData& data) {
  try {
    return data.analysis_all();
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::optional<int> RunAnalysis(const std::shared_ptr<AnalysisJob>& job, std::chrono::milliseconds limit) {
  try {
    std::function<void()> hook;
    {
      std::lock_guard lock(hookMutex);
      hook = startHook;
    }
    std::thread([job, hook] {
      if (hook) hook();
      const int result = AnalysisThreadProc(job->data);
      std::lock_guard lock(job->mutex);
      job->done = true;
      job->result = result;
      job->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::unique_lock lock(job->mutex);
  if (!job->finished.wait_for(lock, limit, [&job] { return job->done; })) return std::nullopt;
  return job->result;
}

void SetAnalysisStartHook(std::function<void()> hook) {
  std::lock_guard lock(hookMutex);
  startHook = std::move(hook);
}
