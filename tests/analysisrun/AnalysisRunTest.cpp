// The analysis worker: its result handed back to the waiting thread, and a
// worker that outlives its caller's time limit and still ends on what it owns.
#include "app/analysisrun/AnalysisRun.h"
#include "tests/analysis/DriverRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

std::shared_ptr<AnalysisJob> SinusJob() {
  auto job = std::make_shared<AnalysisJob>();
  job->data = drivertest::recordOf(drivertest::sinusSpec(75));
  return job;
}

TEST(AnalysisRun, TheWorkersResultAndRecordReachTheWaitingThread) {
  drivertest::AnalysisSettings settings;
  const std::shared_ptr<AnalysisJob> job = SinusJob();
  const std::optional<int> outcome = RunAnalysis(job, 120s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, 1);
  std::lock_guard lock(job->mutex);
  EXPECT_TRUE(job->done);
  EXPECT_NEAR(job->data.avrRRInterval, 400, 4) << "75 per minute at 500 samples a second";
}

TEST(AnalysisRun, AWorkerPastTheLimitEndsOnItsOwnJobAfterTheCallerHasGone) {
  drivertest::AnalysisSettings settings;
  std::promise<void> release;
  std::promise<void> started;
  SetAnalysisStartHook([held = release.get_future().share(), &started] {
    started.set_value();
    held.wait();
  });
  std::weak_ptr<AnalysisJob> left;
  {
    const std::shared_ptr<AnalysisJob> job = SinusJob();
    left = job;
    EXPECT_FALSE(RunAnalysis(job, 10ms).has_value());
  }
  started.get_future().wait();
  SetAnalysisStartHook({});
  // The caller has let go: only the worker holds the job now.
  const std::shared_ptr<AnalysisJob> held = left.lock();
  ASSERT_TRUE(held);
  release.set_value();
  std::unique_lock lock(held->mutex);
  held->finished.wait(lock, [&] { return held->done; });
  EXPECT_EQ(held->result, 1);
}

}  // namespace
