// The process-wide live filter chains and the exported per-sample functions.
#include <array>

#include "analysis/LiveFilters.h"
#include "analysis/live/AdaptiveSmoother.h"
#include "analysis/live/BaselineRemover.h"
#include "analysis/live/HighPassFilter.h"
#include "analysis/live/LiveRate.h"
#include "analysis/live/LowPassFilter.h"
#include "analysis/live/NotchFilter.h"
#include "analysis/live/PacemakerFilter.h"

namespace brennix::live {
namespace {

constexpr int kChainCount = 18;
constexpr int kLowPassOff = 12;

struct LeadChain {
  CHighPassFilter highPass;
  CLowPassFilter lowPass1;
  CLowPassFilter lowPass2;
  CNotchFilter notch;
  CPacemakerFilter pacemaker;
  CBaselineRemover remover;
  CAdaptiveSmoother smoother;
};

// Owned by the library for its whole life; one stream at a time, driven from one thread.
std::array<LeadChain, kChainCount> chains;
// Shared by all chains and decided from chain 0, which is enough because SetFilter gives every
// chain the same codes.
bool smootherOn = false;

bool bothLowPassOff(const LeadChain& chain) {
  return chain.lowPass1.code() == kLowPassOff && chain.lowPass2.code() == kLowPassOff;
}

// Delay of the stages after the pacemaker stage, from chain 0; also re-decides the smoother.
int stageDelays(int rate) {
  const LeadChain& chain = chains[0];
  smootherOn = bothLowPassOff(chain);
  // With the smoother on, half of its 40 ms window is counted in place of the two low-pass delays.
  const int lowPassDelay = smootherOn ? msToSamples(20, rate) : chain.lowPass2.delay() + chain.lowPass1.delay();
  return chain.notch.delay() + chain.highPass.delay() + lowPassDelay;
}

// Remembers the rate from SetFilter, since ResetFilter and GetFilterLength receive none.
int chainRate = 500;

// Returns null for a lead outside 0 to 17. Callers then hand the sample back unfiltered.
LeadChain* chainOf(int lead) {
  if (lead < 0 || lead >= kChainCount) return nullptr;
  return &chains[lead];
}

}  // namespace
}  // namespace brennix::live

using namespace brennix::live;

void SetFilter(int highPassCode, int lowPassCode, int notchCode, int secondLowPassCode, int sampleRate,
               bool shortDcWindow) {
  const int rate = supportedRate(sampleRate);
  chainRate = rate;
  int delay = 0;
  for (int i = 0; i < kChainCount; ++i) {
    LeadChain& chain = chains[i];
    chain.highPass.setCode(highPassCode, rate);
    chain.lowPass2.setCode(secondLowPassCode, rate);
    chain.notch.setCode(notchCode, rate);
    chain.lowPass1.setCode(lowPassCode, rate);
    chain.smoother.setRate(rate);
    chain.remover.setRate(rate, shortDcWindow);
    // Has to come after chain 0's codes are set, because the delays are read from its filters, and
    // before the first setDelay. The later chains reuse the value.
    if (i == 0) delay = msToSamples(32, rate) + stageDelays(rate);
    chain.pacemaker.setDelay(delay, rate);
  }
}

// Adds the remover's warm-up and the pacemaker window to the stage delays. This is more than a
// getter: stageDelays also rewrites smootherOn.
int GetFilterLength(bool) {
  const LeadChain& chain = chains[0];
  return stageDelays(chainRate) + chain.remover.warmUpLength() + chain.pacemaker.window();
}

// Comes first for each sample, followed by RemoveDataDC and then Filter: the delay given to this
// stage counts the high-pass, notch and low-pass that those two run.
int RemoveDataPacemaker(int sample, int lead, bool spike) {
  LeadChain* chain = chainOf(lead);
  if (chain == nullptr) return sample;
  return chain->pacemaker.process(sample, spike);
}

int16_t RemoveDataDC(int lead, int sample, bool useOwnHighPass, bool simple) {
  LeadChain* chain = chainOf(lead);
  if (chain == nullptr) return static_cast<int16_t>(sample);
  // The lead's high-pass runs inside the remover, which is why Filter has no high-pass step.
  return chain->remover.process(sample, useOwnHighPass, simple, chain->highPass);
}

void Filter(int16_t& sample, int lead, bool& paceMarker) {
  LeadChain* chain = chainOf(lead);
  // An unknown lead leaves both the sample and the caller's paceMarker as they were.
  if (chain == nullptr) return;
  int16_t v = sample;
  if (smootherOn) v = chain->smoother.filter(v);
  v = static_cast<int16_t>(chain->notch.filter(v));
  v = chain->lowPass1.filter(v);
  v = chain->lowPass2.filter(v);
  sample = v;
  paceMarker = chain->pacemaker.takeMarker();
}

// Clears the signal history but keeps the filter codes and the rate. The smoother and the remover
// are cleared through setRate, so the mean window may change length here, and the pacemaker delay
// is set again.
void ResetFilter(bool shortDcWindow) {
  const int rate = chainRate;
  int delay = 0;
  for (int i = 0; i < kChainCount; ++i) {
    LeadChain& chain = chains[i];
    chain.lowPass2.reset();
    chain.notch.reset();
    chain.highPass.reset();
    chain.lowPass1.reset();
    chain.smoother.setRate(rate);
    chain.remover.setRate(rate, shortDcWindow);
    if (i == 0) delay = msToSamples(32, rate) + stageDelays(rate);
    chain.pacemaker.setDelay(delay, rate);
  }
}
