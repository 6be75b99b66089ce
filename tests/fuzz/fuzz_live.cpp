// Drives the live filters and the live detector with any codes, rates, samples, lead indices and
// counts: nothing may crash, read out of bounds or hit undefined behaviour.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "analysis/EcgData.h"

namespace {

enum Operation : uint8_t {
  kSetFilter,
  kResetFilter,
  kFilterLength,
  kPacemaker,
  kRemoveDc,
  kFilter,
  kChainInstants,
  kMonitor,
  kDetectorReset,
  kDetectLeads,
  kDetectorRate,
  kNewDetector,
  kRrRecording,
  kOperationCount
};

int anyLead(FuzzedDataProvider& in) {
  // Mostly valid leads, sometimes anything.
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 17) : in.ConsumeIntegral<int>();
}

int anyCode(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 21) : in.ConsumeIntegral<int>();
}

int anyRate(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return 500;
    case 1: return 1000;
    default: return in.ConsumeIntegral<int>();
  }
}

}  // namespace

// Undefined behaviour must end the run (and keep the input), not just print a line.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  SetFilter(anyCode(in), anyCode(in), anyCode(in), anyCode(in), anyRate(in), in.ConsumeBool());
  auto detector = std::make_unique<CRTQrsDetect>(500);
  std::array<int16_t, 12> instant{};

  int operations = 0;
  int instantBudget = 8000;  // keeps one input well under the time-out
  while (in.remaining_bytes() > 0 && ++operations < 4000) {
    switch (in.ConsumeIntegralInRange<int>(0, kOperationCount - 1)) {
      case kSetFilter:
        SetFilter(anyCode(in), anyCode(in), anyCode(in), anyCode(in), anyRate(in), in.ConsumeBool());
        break;
      case kResetFilter:
        ResetFilter(in.ConsumeBool());
        break;
      case kFilterLength:
        (void)GetFilterLength(in.ConsumeBool());
        break;
      case kPacemaker:
        (void)RemoveDataPacemaker(in.ConsumeIntegral<int16_t>(), anyLead(in), in.ConsumeBool());
        break;
      case kRemoveDc:
        (void)RemoveDataDC(anyLead(in), in.ConsumeIntegral<int16_t>(), in.ConsumeBool(), in.ConsumeBool());
        break;
      case kFilter: {
        int16_t sample = in.ConsumeIntegral<int16_t>();
        bool marker = in.ConsumeBool();
        Filter(sample, anyLead(in), marker);
        break;
      }
      case kChainInstants: {
        // The acquisition's order over all 12 leads, for a run of instants of one pattern.
        const int instants = std::min(in.ConsumeIntegralInRange(1, 3000), instantBudget);
        instantBudget -= instants;
        const int16_t base = in.ConsumeIntegral<int16_t>();
        const int16_t swing = in.ConsumeIntegral<int16_t>();
        const int period = in.ConsumeIntegralInRange(1, 600);
        const bool spikes = in.ConsumeBool();
        const bool ownHighPass = in.ConsumeBool();
        const bool simple = in.ConsumeBool();
        for (int n = 0; n < instants; ++n) {
          bool marker = false;
          for (int lead = 0; lead < 12; ++lead) {
            const int16_t raw = static_cast<int16_t>(n % period < period / 8 ? swing : base + lead);
            const int v = RemoveDataPacemaker(raw, lead, spikes && n % period == 0);
            int16_t s = RemoveDataDC(lead, v, ownHighPass, simple);
            Filter(s, lead, marker);
            instant[lead] = s;
          }
          if (!marker) (void)detector->HRMonitor(instant.data(), 12);
        }
        break;
      }
      case kMonitor: {
        for (auto& v : instant) v = in.ConsumeIntegral<int16_t>();
        const int16_t count = in.ConsumeIntegral<int16_t>();
        // The detector reads at most 12 values whatever the count says.
        (void)detector->HRMonitor(in.ConsumeBool() ? instant.data() : nullptr, count);
        break;
      }
      case kDetectorReset:
        detector->reset();
        break;
      case kDetectLeads:
        detector->SetDetectLeads(anyLead(in), anyLead(in), anyLead(in));
        break;
      case kDetectorRate:
        detector->SetSampleRate(in.ConsumeIntegral<int16_t>());
        break;
      case kNewDetector: {
        auto replacement = std::make_unique<CRTQrsDetect>(in.ConsumeIntegral<int16_t>());
        if (in.ConsumeBool()) *replacement = *detector;
        detector = std::move(replacement);
        break;
      }
      case kRrRecording:
        if (in.ConsumeBool()) {
          detector->ReSetCalcRRInterval(in.ConsumeIntegral<int>());
        } else {
          detector->EndCalcRRInterval(in.ConsumeIntegral<int>());
        }
        break;
    }
  }
  return 0;
}
