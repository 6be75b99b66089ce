// The live QRS detector: rate reporting, fusion of the three leads' detections, learning phase,
// the T-wave rule, detection leads per analysis mode and robustness against any input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/EcgData.h"

namespace {

// Reaches the fusion state that the detector keeps for itself.
class ProbedDetector : public CRTQrsDetect {
 public:
  using CRTQrsDetect::CRTQrsDetect;
  using CRTQrsDetect::threeLeadsDet;

  std::array<std::deque<int>, 3>& queues() { return detectionQueues; }
  int& held() { return heldDetection; }
  int combine() const { return combinePeriod; }
  std::array<int, 3> leads() const { return detectLeads; }
  int16_t rate() const { return sampleRate; }
  const std::vector<uint16_t>& rrList() const { return rrIntervals; }

  // Puts the same position in all three queues so the next fusion yields it.
  void queueFusedBeat(int position) {
    for (auto& q : detectionQueues) q.push_back(position);
    fusionPending = true;
    samplesSinceFusion = combinePeriod;
  }
  int16_t feedZeros() {
    const std::array<int16_t, 12> zeros{};
    return HRMonitor(zeros.data(), 12);
  }
};

// A symmetric triangular pulse of the given height and half width, centred at `centre`.
int pulse(int n, int centre, int height, int halfWidth) {
  const int d = std::abs(n - centre);
  return d >= halfWidth ? 0 : height * (halfWidth - d) / halfWidth;
}

}  // namespace

TEST(LiveQrsDetect, FlatInputGivesMinusOneThenZeroAfterTwoSeconds) {
  CRTQrsDetect detector(500);
  const std::array<int16_t, 12> zeros{};
  for (int call = 1; call <= 4000; ++call) {
    const int16_t result = detector.HRMonitor(zeros.data(), 12);
    ASSERT_EQ(result, call <= 1000 ? -1 : 0) << "call " << call;
  }
}

TEST(LiveQrsDetect, RateIsRoundedAndCappedAtThreeHundred) {
  struct Case {
    int interval;
    int rate;
  };
  const Case cases[] = {{400, 75}, {100, 300}, {80, 300}, {401, 75}, {500, 60}, {1500, 20}, {2, 300}};
  for (const Case& c : cases) {
    ProbedDetector detector(500);
    detector.queueFusedBeat(1000);
    EXPECT_EQ(detector.feedZeros(), -1) << "the first beat after reset has no rate";
    detector.queueFusedBeat(1000 + c.interval);
    EXPECT_EQ(detector.feedZeros(), c.rate) << "interval " << c.interval;
  }
}

TEST(LiveQrsDetect, ZeroAndNegativeIntervalsGiveZeroAndNegativeRates) {
  ProbedDetector detector(500);
  detector.queueFusedBeat(1000);
  detector.feedZeros();
  detector.queueFusedBeat(1000);
  EXPECT_EQ(detector.feedZeros(), 0);
  detector.queueFusedBeat(600);
  EXPECT_EQ(detector.feedZeros(), -74);  // int(60000 / -800 + 0.5)
  detector.queueFusedBeat(599);
  EXPECT_EQ(detector.feedZeros(), -29999);  // int(60000 / -2 + 0.5)
}

TEST(LiveQrsDetect, RrIntervalsAreRecordedOnlyWhileAsked) {
  ProbedDetector detector(500);
  detector.queueFusedBeat(1000);
  detector.feedZeros();
  detector.queueFusedBeat(1400);
  detector.feedZeros();
  EXPECT_TRUE(detector.rrList().empty());
  detector.ReSetCalcRRInterval(1);
  detector.queueFusedBeat(1900);
  detector.feedZeros();
  detector.EndCalcRRInterval(0);
  detector.queueFusedBeat(2300);
  detector.feedZeros();
  EXPECT_EQ(detector.rrList(), std::vector<uint16_t>{500});
}

TEST(LiveQrsDetect, FusionOfQueueFronts) {
  struct Case {
    const char* what;
    std::array<std::deque<int>, 3> queues;
    int heldBefore;
    bool fused;
    int out;
    int heldAfter;
    std::array<std::deque<int>, 3> queuesAfter;
  };
  const Case cases[] = {
      {"three within the period", {{{1000}, {1010}, {1030}}}, 0, true, 1010, 0, {}},
      {"two close, one late", {{{1000}, {1040}, {1200}}}, 0, true, 1020, 0, {{{}, {}, {1200}}}},
      {"three apart", {{{1000}, {1100}, {1200}}}, 0, false, 0, 1000, {{{}, {1100}, {1200}}}},
      {"two apart, nothing held", {{{1000}, {}, {1100}}}, 0, false, 0, 1100, {{{1000}, {}, {}}}},
      {"two apart, the later pairs with the held", {{{1000}, {1100}, {}}}, 1080, true, 1090, 0, {{{1000}, {}, {}}}},
      {"two close", {{{}, {1000}, {1045}}}, 700, true, 1022, 0, {}},
      {"single, nothing held", {{{}, {1000, 1500}, {}}}, 0, false, 0, 1000, {{{}, {1500}, {}}}},
      {"single within the period of the held", {{{}, {}, {1000}}}, 1045, true, 1022, 0, {}},
      {"single beyond the period of the held", {{{1000}, {}, {}}}, 1046, false, 0, 1000, {}},
      {"small position with nothing held stays held", {{{30}, {}, {200}}}, 0, false, 0, 200, {{{30}, {}, {}}}},
  };
  for (const Case& c : cases) {
    ProbedDetector detector(500);
    ASSERT_EQ(detector.combine(), 45);
    detector.queues() = c.queues;
    detector.held() = c.heldBefore;
    int out = -123;
    EXPECT_EQ(detector.threeLeadsDet(detector.queues(), out), c.fused) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(detector.held(), c.heldAfter) << c.what;
    EXPECT_EQ(detector.queues(), c.queuesAfter) << c.what;
  }
  ProbedDetector empty(500);
  int untouched = 77;
  EXPECT_FALSE(empty.threeLeadsDet(empty.queues(), untouched));
  EXPECT_EQ(untouched, 77);
}

TEST(LiveLeadDetector, ReportsEveryPeakDuringLearningWithTheFixedDelay) {
  CRTQrsDetect::CLeadQrsDetector lead;
  lead.setSampleRate(500);
  std::vector<int> detections;
  for (int n = 1; n <= 1500; ++n) {
    int x = 0;
    for (int centre = 200; centre < 1300; centre += 400) x += pulse(n, centre, 1500, 20);
    const int delay = lead.step(x);
    if (delay != 0) {
      EXPECT_EQ(delay, 169);
      detections.push_back(n - delay);
    }
  }
  ASSERT_EQ(detections.size(), 3u);
  for (size_t i = 0; i < detections.size(); ++i) EXPECT_NEAR(detections[i], 200 + 400 * static_cast<int>(i), 40);
}

TEST(LiveLeadDetector, SmallPeakSoonAfterAQrsIsNoise) {
  // Regular beats of 1500 every 800 ms; after the beat at 3800 a bump of 40 % of it, 300 ms
  // after the beat (T-wave-like: noise although above the threshold) or, in another run, 500 ms
  // after it (a QRS).
  for (int gap : {150, 250}) {
    CRTQrsDetect::CLeadQrsDetector lead;
    lead.setSampleRate(500);
    std::vector<int> detections;
    for (int n = 1; n <= 5600; ++n) {
      int x = pulse(n, 3800 + gap, 600, 20);
      for (int centre = 200; centre <= 5400; centre += 400) x += pulse(n, centre, 1500, 20);
      const int delay = lead.step(x);
      if (delay != 0) detections.push_back(n - delay);
    }
    const bool bumpDetected = std::any_of(detections.begin(), detections.end(),
                                          [&](int p) { return std::abs(p - (3800 + gap)) < 40; });
    EXPECT_EQ(bumpDetected, gap == 250) << "bump " << gap * 2 << " ms after the beat";
    const bool beatsDetected = std::all_of(detections.begin(), detections.end(), [&](int p) {
      const int offBeat = ((p - 200) % 400 + 400) % 400;
      return std::abs(p - (3800 + gap)) < 40 || std::min(offBeat, 400 - offBeat) < 40;
    });
    EXPECT_TRUE(beatsDetected);
    EXPECT_EQ(detections.size(), gap == 250 ? 15u : 14u);  // 14 beats
  }
}

TEST(LiveQrsDetect, DetectionLeadsFollowTheAnalysisMode) {
  for (int mode : {0, 1, 3, 4}) {
    SetECGAnalysisMode(mode);
    ProbedDetector detector(500);
    const std::array<int, 3> expected = (mode == 1 || mode == 4) ? std::array<int, 3>{0, 1, 3}
                                                                 : std::array<int, 3>{0, 1, 10};
    EXPECT_EQ(detector.leads(), expected) << "mode " << mode;
    detector.SetDetectLeads(2, 4, 6);
    detector.reset();
    EXPECT_EQ(detector.leads(), expected) << "reset restores the mode's leads";
  }
  SetECGAnalysisMode(0);
}

TEST(LiveQrsDetect, BeatsInLeadsIAndAvrCountOnlyInModesOneAndFour) {
  // Beats every 400 samples at 500 per second (75 per minute) in leads I and aVR only.
  for (int mode : {0, 1, 2, 3, 4}) {
    SetECGAnalysisMode(mode);
    CRTQrsDetect detector(500);
    std::vector<int> rates;
    for (int n = 1; n <= 6000; ++n) {
      std::array<int16_t, 12> instant{};
      int x = 0;
      for (int centre = 100; centre < 6000; centre += 400) x += pulse(n, centre, 1500, 20);
      instant[0] = static_cast<int16_t>(x);
      instant[3] = static_cast<int16_t>(-x);
      const int16_t rate = detector.HRMonitor(instant.data(), 12);
      if (rate > 0) rates.push_back(rate);
    }
    if (mode == 1 || mode == 4) {
      EXPECT_GT(rates.size(), 8u) << "mode " << mode << ": leads I, II and aVR detect";
      for (int rate : rates) EXPECT_EQ(rate, 75) << "mode " << mode;
    } else {
      EXPECT_TRUE(rates.empty()) << "mode " << mode << ": one detecting lead never confirms a beat";
    }
  }
  SetECGAnalysisMode(0);
}

TEST(LiveQrsDetect, AnyCountPointerLeadsAndRateAreSafe) {
  ProbedDetector detector(500);
  const std::array<int16_t, 40> values{};
  for (int16_t count : {int16_t{-5}, int16_t{0}, int16_t{1}, int16_t{11}, int16_t{13}, int16_t{32767}}) {
    EXPECT_EQ(detector.HRMonitor(values.data(), count), -1);
  }
  EXPECT_EQ(detector.HRMonitor(nullptr, 12), -1);
  detector.SetDetectLeads(-1, 4, 5);
  detector.SetDetectLeads(0, 12, 5);
  EXPECT_EQ(detector.leads(), (std::array<int, 3>{0, 1, 10}));
  detector.SetDetectLeads(11, 4, 5);
  EXPECT_EQ(detector.leads(), (std::array<int, 3>{11, 4, 5}));
  for (int16_t rate : {int16_t{0}, int16_t{-500}, int16_t{99}, int16_t{5001}, int16_t{32767}}) {
    detector.SetSampleRate(rate);
    EXPECT_EQ(detector.rate(), 500);
  }
  detector.SetSampleRate(1000);
  EXPECT_EQ(detector.rate(), 1000);
  EXPECT_EQ(detector.combine(), 90);
  ProbedDetector unusable(0);
  EXPECT_EQ(unusable.rate(), 500);
  std::array<int16_t, 12> extreme;
  for (int n = 0; n < 5000; ++n) {
    extreme.fill(static_cast<int16_t>(n % 2 ? 32767 : -32768));
    const int16_t r = unusable.HRMonitor(extreme.data(), 12);
    EXPECT_LE(r, 300);
  }
}

TEST(LiveQrsDetect, CopyContinuesLikeTheOriginal) {
  // Beats every 500 samples: the shared prefilters then hold the same values at every multiple
  // of 500, so a copy and its original can be fed the same stretch one after the other.
  std::array<int16_t, 12> instant{};
  auto feed = [&](CRTQrsDetect& d, int n) {
    int x = 0;
    for (int centre = 100; centre < 20000; centre += 500) x += pulse(n, centre, 1200, 20);
    instant.fill(static_cast<int16_t>(x));
    return d.HRMonitor(instant.data(), 12);
  };
  CRTQrsDetect original(500);
  for (int n = 1; n <= 3000; ++n) feed(original, n);
  CRTQrsDetect copy(original);
  CRTQrsDetect assigned(1000);
  assigned = original;
  std::vector<int16_t> fromOriginal, fromCopy, fromAssigned;
  for (int n = 3001; n <= 6000; ++n) fromCopy.push_back(feed(copy, n));
  for (int n = 3001; n <= 6000; ++n) fromAssigned.push_back(feed(assigned, n));
  for (int n = 3001; n <= 6000; ++n) fromOriginal.push_back(feed(original, n));
  EXPECT_EQ(fromCopy, fromOriginal);
  EXPECT_EQ(fromAssigned, fromOriginal);
  EXPECT_GE(std::count(fromOriginal.begin(), fromOriginal.end(), 60), 5);
}
