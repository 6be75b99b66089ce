// The live detector: three lead detectors, the fusion of their detections and the rate.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/AnalysisGlobals.h"
#include "analysis/LiveQrsDetect.h"
#include "analysis/live/LiveRate.h"
#include "analysis/live/LowPassFilter.h"

namespace {

constexpr int kMaxInputs = 12;
// Rates the detector's integer filters can run at: below 100 the 10 ms constants would be 0
// samples, above 5000 the low-pass gain (samples in 25 ms, squared) would overflow 32 bits.
constexpr int kLowestRate = 100;
constexpr int kHighestSampleRate = 5000;
constexpr int kHighestHeartRate = 300;

// Shared by every instance: the detectors' 20 Hz prefilters and the latest input values.
struct SharedState {
  std::array<brennix::live::CLowPassFilter, 3> prefilters;
  std::array<int16_t, kMaxInputs> scratch{};
};

// Built on the first call, so a detector constructed during static initialization already finds it
// ready.
SharedState& shared() {
  static SharedState state;
  return state;
}

}  // namespace

CRTQrsDetect::CRTQrsDetect(int16_t rate) {
  // SetSampleRate ignores a rate out of range, so 500 is set first to leave valid settings behind
  // whatever the argument is.
  SetSampleRate(500);
  if (rate != 500) SetSampleRate(rate);
  setDefaultLeads();
}

CRTQrsDetect::CRTQrsDetect(const CRTQrsDetect& other) = default;
CRTQrsDetect& CRTQrsDetect::operator=(const CRTQrsDetect& other) = default;
CRTQrsDetect::~CRTQrsDetect() = default;

void CRTQrsDetect::setDefaultLeads() {
  if (brennix::isLiveDetectionMode()) {
    detectLeads = {0, 1, 3};
  } else {
    detectLeads = {0, 1, 10};
  }
}

void CRTQrsDetect::SetSampleRate(int16_t rate) {
  if (rate >= kLowestRate && rate <= kHighestSampleRate) {
    sampleRate = rate;
    msPerPoint = 1000.0 / rate;
    // The fusion window is 90 ms, for example 45 samples at 500 per second.
    combinePeriod = rate * 90 / 1000;
    for (auto& prefilter : shared().prefilters) prefilter.setCode(3, rate);
    for (auto& detector : detectors) detector.setSampleRate(rate);
  }
  reset();
}

// Clears the detection state but keeps the rate and the collected rrIntervals. The leads return to
// their defaults, so SetDetectLeads has to be called after a reset or a rate change. The
// prefilters are shared, so their history is cleared for the other instances too.
void CRTQrsDetect::reset() {
  for (auto& detector : detectors) detector.reset();
  for (auto& queue : detectionQueues) queue.clear();
  for (auto& prefilter : shared().prefilters) prefilter.reset();
  callCounter = 0;
  heldDetection = 0;
  lastBeatPosition = 0;
  samplesSinceBeat = 0;
  samplesSinceFusion = 0;
  fusionPending = false;
  rrRecording = 0;
  setDefaultLeads();
}

void CRTQrsDetect::SetDetectLeads(int lead0, int lead1, int lead2) {
  // The leads index the scratch array in HRMonitor, so one bad value rejects the whole set and the
  // previous leads stay.
  for (int lead : {lead0, lead1, lead2}) {
    if (lead < 0 || lead >= kMaxInputs) return;
  }
  detectLeads = {lead0, lead1, lead2};
}

// Sets only the recording flag: a nonzero value makes HRMonitor append intervals, 0 stops it, and
// those already collected stay.
void CRTQrsDetect::EndCalcRRInterval(int record) { rrRecording = record; }

void CRTQrsDetect::ReSetCalcRRInterval(int record) {
  rrIntervals.clear();
  rrRecording = record;
}

bool CRTQrsDetect::isEmpty() const {
  return std::all_of(detectionQueues.begin(), detectionQueues.end(), [](const auto& q) { return q.empty(); });
}

int CRTQrsDetect::pointsToTime(int points) const {
  return brennix::live::truncateToInt(std::trunc(points * msPerPoint));
}

// Compares the oldest candidate of each lead and returns true with the beat position in out when
// two or three agree within combinePeriod. A candidate without a partner is held for a later call.
// Positions are above 0, as HRMonitor queues no others, which is what frees 0 to mean that nothing
// is held.
bool CRTQrsDetect::threeLeadsDet(std::array<std::deque<int>, 3>& queues, int& out) {
  int fronts[3];
  int n = 0;
  for (const auto& q : queues) {
    if (!q.empty()) fronts[n++] = q.front();
  }
  if (n == 0) return false;

  // The sum is formed in 64 bits because two large positions could overflow an int.
  auto mean = [](int a, int b) { return static_cast<int>((static_cast<int64_t>(a) + b) / 2); };
  auto near = [this](int a, int b) { return std::llabs(static_cast<int64_t>(a) - b) <= combinePeriod; };
  auto popAll = [&queues] {
    for (auto& q : queues) {
      if (!q.empty()) q.pop_front();
    }
  };
  auto popFirstEqual = [&queues](int value) {
    for (auto& q : queues) {
      if (!q.empty() && q.front() == value) {
        q.pop_front();
        return;
      }
    }
  };
  // A lone candidate is held until another lead confirms it; held 0 means none.
  auto pairWithHeld = [&](int candidate) {
    if (heldDetection != 0 && near(candidate, heldDetection)) {
      out = mean(candidate, heldDetection);
      heldDetection = 0;
      return true;
    }
    out = 0;
    heldDetection = candidate;
    return false;
  };

  if (n == 1) {
    popAll();
    return pairWithHeld(fronts[0]);
  }
  if (n == 2) {
    const int a = fronts[0];
    const int b = fronts[1];
    if (near(a, b)) {
      popAll();
      out = mean(a, b);
      heldDetection = 0;
      return true;
    }
    const int later = std::max(a, b);
    popFirstEqual(later);
    return pairWithHeld(later);
  }
  std::sort(fronts, fronts + 3);
  const int lo = fronts[0];
  const int mid = fronts[1];
  const int hi = fronts[2];
  // When the outer two agree, all three do, and the middle one is the beat: 1000, 1010 and 1030
  // give 1010 with a period of 45.
  if (near(hi, lo)) {
    popAll();
    out = mid;
    heldDetection = 0;
    return true;
  }
  // Only the earlier two agree: 1000, 1010 and 1080 give 1005, and 1080 stays queued for a later
  // fusion.
  if (near(mid, lo)) {
    for (auto& q : queues) {
      if (!q.empty() && (q.front() == lo || q.front() == mid)) q.pop_front();
    }
    out = mean(lo, mid);
    heldDetection = 0;
    return true;
  }
  // The earliest stands alone, so it is held while the other two stay queued. They can still form
  // a beat on a later call.
  popFirstEqual(lo);
  out = 0;
  heldDetection = lo;
  return false;
}

int16_t CRTQrsDetect::HRMonitor(const int16_t* samples, int16_t count) {
  SharedState& state = shared();
  // A null pointer or a negative count copies nothing, and inputs past the twelfth are ignored.
  const int given = samples == nullptr ? 0 : std::clamp<int>(count, 0, kMaxInputs);
  std::copy(samples, samples + given, state.scratch.begin());
  ++callCounter;

  for (int k = 0; k < 3; ++k) {
    int16_t& value = state.scratch[detectLeads[k]];
    value = state.prefilters[k].filter(value);
    const int delay = detectors[k].step(value);
    // A nonzero delay tells how many samples ago the detection lies, which turns it into a
    // position on the callCounter scale.
    if (delay != 0 && callCounter - delay > 0) {
      detectionQueues[k].push_back(callCounter - delay);
      fusionPending = true;
    }
  }

  bool rateFormed = false;
  int rate = -1;
  // The counter runs only while candidates wait, giving the other leads time to report the same
  // beat: with a period of 45, fusion runs on the 46th call.
  if (fusionPending && ++samplesSinceFusion > combinePeriod) {
    int beat = 0;
    const bool fused = threeLeadsDet(detectionQueues, beat);
    samplesSinceFusion = 0;
    // Candidates left in a queue keep the flag set, so another fusion follows one period later.
    if (isEmpty()) fusionPending = false;
    if (fused) {
      // The first beat has no predecessor and only sets the reference position.
      if (lastBeatPosition != 0) {
        const int interval = beat - lastBeatPosition;
        const int ms = pointsToTime(interval);
        // Adding 0.5 before truncation rounds to the nearest beat per minute: 350 samples at 500
        // per second are 700 ms, 85.7 becomes 86.
        rate = ms == 0 ? 0 : brennix::live::truncateToInt(60000.0 / ms + 0.5);
        rate = std::clamp(rate, -32768, kHighestHeartRate);
        rateFormed = true;
        if (rrRecording != 0) rrIntervals.push_back(static_cast<uint16_t>(interval));
      }
      lastBeatPosition = beat;
      samplesSinceBeat = 0;
    }
  }

  // After more than two seconds without a beat each call returns 0 until the next one; -1 means no
  // new rate on this sample.
  if (++samplesSinceBeat > 2 * sampleRate) return 0;
  return rateFormed ? static_cast<int16_t>(rate) : -1;
}
