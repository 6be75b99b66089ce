// The live acquisition filters: delays and warm-up, pacemaker ramp and marker, every stage's
// response for every filter code, pass-through codes and out-of-range leads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "analysis/LiveFilters.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of the sine of frequency f (Hz) in y[from..], by a least-squares fit of sine, cosine
// and offset.
double sineAmplitude(const std::vector<double>& y, size_t from, double f, int rate) {
  double m[3][4] = {};
  for (size_t n = from; n < y.size(); ++n) {
    const double w = 2 * kPi * f * static_cast<double>(n) / rate;
    const double basis[3] = {std::sin(w), std::cos(w), 1.0};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += basis[i] * basis[j];
      m[i][3] += basis[i] * y[n];
    }
  }
  for (int c = 0; c < 3; ++c) {
    for (int r = c + 1; r < 3; ++r) {
      const double k = m[r][c] / m[c][c];
      for (int j = c; j < 4; ++j) m[r][j] -= k * m[c][j];
    }
  }
  double x[3];
  for (int r = 2; r >= 0; --r) {
    double s = m[r][3];
    for (int j = r + 1; j < 3; ++j) s -= m[r][j] * x[j];
    x[r] = s / m[r][r];
  }
  return std::hypot(x[0], x[1]);
}

// Gain of Filter (smoother off unless both low-pass codes are 12) for a sine of amplitude 10000.
double filterGain(double f, int rate = 500) {
  const int total = rate * 4;
  std::vector<double> out;
  bool marker = false;
  for (int n = 0; n < total; ++n) {
    int16_t v = static_cast<int16_t>(std::lround(10000.0 * std::sin(2 * kPi * f * n / rate)));
    Filter(v, 0, marker);
    out.push_back(v);
  }
  return sineAmplitude(out, total / 2, f, rate) / 10000.0;
}

// Gain of RemoveDataDC through the lead's high-pass for a sine of amplitude 1500 (below the
// remover's 2000 offset limit at every frequency).
double highPassGain(double f, int settleSamples, int rate = 500, bool ownHighPass = false) {
  const int measure = std::max(rate * 8, static_cast<int>(3 * rate / f));
  std::vector<double> out;
  for (int n = 0; n < settleSamples + measure; ++n) {
    const int x = static_cast<int>(std::lround(1500.0 * std::sin(2 * kPi * f * n / rate)));
    out.push_back(RemoveDataDC(0, x, ownHighPass, false));
  }
  return sineAmplitude(out, settleSamples, f, rate) / 1500.0;
}

struct Delays {
  int highPass;
  int lowPass;
  int notch;
};

int highPassDelay(int code, int rate) {
  const int blocks = rate == 1000 ? 16 : 8;
  switch (code) {
    case 14: return 175 * blocks;
    case 15: return 125 * blocks;
    case 16: return 110 * blocks;
    case 17: return 105 * blocks;
    case 18: return 85 * blocks;
    default: return 0;
  }
}

int lowPassDelay(int code, int rate) {
  static const int at500[] = {7, 6, 5, 4, 3, 3, 1, 1, 1};
  static const int at1000[] = {15, 12, 9, 8, 7, 6, 3, 2, 1};
  if (code < 3 || code > 11) return 0;
  return rate == 1000 ? at1000[code - 3] : at500[code - 3];
}

int notchDelay(int code, int rate) {
  if (code == 0) return 25 * (rate == 1000 ? 10 : 5);
  if (code == 1) return 25 * (rate == 1000 ? 8 : 4);
  return 0;
}

}  // namespace

TEST(LiveFilterLength, PinnedSumsOfTheDelays) {
  SetFilter(14, 12, 2, 12, 500, false);
  EXPECT_EQ(GetFilterLength(false), 1942);  // 1400 + 516 + 10 + 16
  SetFilter(19, 3, 0, 12, 500, false);
  EXPECT_EQ(GetFilterLength(false), 664);  // 0 + 516 + 7 + 0 + 125 + 16
  SetFilter(19, 12, 2, 12, 500, true);
  EXPECT_EQ(GetFilterLength(true), 46 + 10 + 16);
}

TEST(LiveFilterLength, EveryCodeCombinationAtBothRates) {
  const int highPassCodes[] = {13, 14, 15, 16, 17, 18, 19, 20, -1};
  const int lowPassCodes[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const int notchCodes[] = {0, 1, 2, 5};
  for (int rate : {500, 1000}) {
    const int window = rate == 1000 ? 32 : 16;
    for (bool shortWindow : {false, true}) {
      const int warmUp = (shortWindow ? 60 : 1000) / (1000 / rate) + window;
      for (int hp : highPassCodes) {
        for (int lp : lowPassCodes) {
          for (int lp2 : {12, 3}) {
            for (int notch : notchCodes) {
              SetFilter(hp, lp, notch, lp2, rate, shortWindow);
              const int lowPass = (lp == 12 && lp2 == 12) ? 20 / (1000 / rate)
                                                          : lowPassDelay(lp, rate) + lowPassDelay(lp2, rate);
              const int expected = notchDelay(notch, rate) + highPassDelay(hp, rate) + warmUp + lowPass + window;
              ASSERT_EQ(GetFilterLength(false), expected)
                  << "rate " << rate << " hp " << hp << " lp " << lp << " lp2 " << lp2 << " notch " << notch;
            }
          }
        }
      }
    }
  }
}

TEST(LiveFilterLength, UnsupportedRatesRunAsFiveHundred) {
  SetFilter(14, 12, 2, 12, 250, false);
  EXPECT_EQ(GetFilterLength(false), 1942);
  SetFilter(14, 12, 2, 12, 0, false);
  EXPECT_EQ(GetFilterLength(false), 1942);
  SetFilter(14, 12, 2, 12, -7, false);
  EXPECT_EQ(GetFilterLength(false), 1942);
}

TEST(LiveBaselineRemover, ReturnsZeroThroughoutTheWarmUp) {
  struct Case {
    bool shortWindow;
    int warmUp;
  };
  for (const Case c : {Case{false, 516}, Case{true, 46}}) {
    SetFilter(19, 12, 2, 12, 500, c.shortWindow);
    for (int n = 1; n <= c.warmUp; ++n) ASSERT_EQ(RemoveDataDC(0, 1000, false, false), 0) << n;
    // The mean taken at the end of the warm-up is removed from what follows.
    EXPECT_EQ(RemoveDataDC(0, 1700, false, false), 700);
  }
}

TEST(LiveBaselineRemover, RemovesAConstantInEveryMode) {
  for (int rate : {500, 1000}) {
    for (bool shortWindow : {false, true}) {
      for (bool own : {false, true}) {
        for (bool simple : {false, true}) {
          for (int hp : {13, 14, 18, 19}) {
            SetFilter(hp, 12, 2, 12, rate, shortWindow);
            int last = -1;
            for (int n = 0; n < 12000; ++n) last = RemoveDataDC(3, 1000, own, simple);
            EXPECT_EQ(last, 0) << "rate " << rate << " short " << shortWindow << " hp " << hp << " own " << own
                               << " simple " << simple;
          }
        }
      }
    }
  }
}

TEST(LiveBaselineRemover, OwnRecursiveHighPassKeepsEverythingButTheDrift) {
  // Second order near 0.016 Hz at 500 per second; first order near 0.032 Hz at 1000.
  for (int rate : {500, 1000}) {
    SetFilter(19, 12, 2, 12, rate, false);
    EXPECT_NEAR(highPassGain(rate == 500 ? 0.016 : 0.0316, 60 * rate, rate, true), 0.707, 0.05) << rate;
    for (double f : {0.5, 5.0, 40.0}) {
      SetFilter(19, 12, 2, 12, rate, false);
      EXPECT_NEAR(highPassGain(f, 60 * rate, rate, true), 1.0, 0.01) << rate << " at " << f << " Hz";
    }
  }
}

TEST(LiveBaselineRemover, RecoversFromASustainedOffset) {
  // An electrode-off step of 5000: the output mean over 3 s leaves +-2000, the mean is taken
  // again and the output returns to about zero instead of staying offset.
  SetFilter(19, 12, 2, 12, 500, false);
  for (int n = 0; n < 1000; ++n) RemoveDataDC(0, 0, false, false);
  int last = 0;
  for (int n = 0; n < 6000; ++n) last = RemoveDataDC(0, 5000, false, false);
  EXPECT_LT(std::abs(last), 100);
}

TEST(LiveBaselineRemover, OverflowingOutputIsReplacedByZero) {
  SetFilter(19, 12, 2, 12, 500, false);
  for (int n = 0; n < 516; ++n) RemoveDataDC(0, -32768, false, false);
  EXPECT_EQ(RemoveDataDC(0, 32767, false, false), 0);  // 65535 above the mean
  EXPECT_EQ(RemoveDataDC(0, -7, false, false), 0);  // 32761 above the mean
  EXPECT_EQ(RemoveDataDC(0, -8, false, false), 32760);
  EXPECT_EQ(RemoveDataDC(0, -32668, false, false), 100);
}

TEST(LivePacemakerStage, SpikeWindowBecomesAStraightLineDelayedByW) {
  SetFilter(14, 12, 2, 12, 500, false);
  auto input = [](int n) { return (n * n) % 977 - 400; };
  std::vector<int> out(200);
  for (int n = 1; n < 200; ++n) {
    const int result = RemoveDataPacemaker(n == 100 ? 20000 : input(n), 0, n == 100);
    if (n > 16) out[n - 16] = result;  // sample n - 16 leaves now
  }
  for (int n = 17; n < 92; ++n) EXPECT_EQ(out[n], input(n)) << n;
  const int a = input(92);
  const int b = input(108);
  const int step = static_cast<int16_t>((b - a) / 16);
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(out[92 + i], a + i * step) << "sample " << 92 + i;
  for (int n = 108; n < 184; ++n) EXPECT_EQ(out[n], input(n)) << n;
}

TEST(LivePacemakerStage, FirstWOutputsAreZero) {
  SetFilter(19, 12, 2, 12, 500, false);
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(RemoveDataPacemaker(5000 + n, 2, false), 0);
  EXPECT_EQ(RemoveDataPacemaker(0, 2, false), 5001);
}

TEST(LivePacemakerStage, MarkerLeavesFilterAfterTheChainDelay) {
  struct Case {
    int highPass, lowPass, notch, chainDelay;
  };
  const Case cases[] = {
      {14, 12, 2, 1426},     // 16 + 1400 + 10
      {19, 3, 0, 148},       // 16 + 125 + 7
      {18, 7, 1, 16 + 680 + 3 + 100},
      {19, 0, 2, 16},        // no stage after the pacemaker stage delays
  };
  for (const Case& c : cases) {
    SetFilter(c.highPass, c.lowPass, c.notch, 12, 500, false);
    const int spikeCall = 700;
    int markerCall = -1;
    int markers = 0;
    for (int call = 1; call <= 3000; ++call) {
      int v = RemoveDataPacemaker(call % 50, 0, call == spikeCall);
      int16_t s = RemoveDataDC(0, v, c.highPass == 19, false);
      bool marker = false;
      Filter(s, 0, marker);
      if (marker) {
        markerCall = call;
        ++markers;
      }
    }
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(markerCall - spikeCall, c.chainDelay) << "hp " << c.highPass << " lp " << c.lowPass;
  }
}

TEST(LiveNotch, ImpulseResponseIsTheTapTableSpacedByTheBlockCount) {
  // Taps from the centre outward; the other half mirrors them.
  const std::vector<int> fifty = {31859, 907, -903, 896, -886, 873, -857, 839, -818, 795, -770, 742, -712,
                                  681,   -648, 613, -576, 539, -501, 462, -422, 382, -341, 301, -261, 221};
  const std::vector<int> sixty = {29702, 3017, -2874, 2646, -2347, 1996, -1614, 1222, -842, 490, -181, -74, 269,
                                  -402,  475,  -492,  462,  -393,  297,  -184,  68,   40,   -129, 189, -210, 187};
  struct Case {
    int code, rate, blocks;
    const std::vector<int>* fromCentre;
  };
  const Case cases[] = {{0, 500, 5, &fifty}, {0, 1000, 10, &fifty}, {1, 500, 4, &sixty}, {1, 1000, 8, &sixty}};
  for (const Case& c : cases) {
    SetFilter(19, 13, c.code, 12, c.rate, false);  // every other stage passes samples through
    constexpr int kImpulse = 32767;
    bool marker = false;
    for (int n = 0; n <= 50 * c.blocks + c.blocks; ++n) {
      int16_t v = n == 0 ? kImpulse : 0;
      Filter(v, 0, marker);
      int expected = 0;
      if (n % c.blocks == 0 && n / c.blocks <= 50) {
        const int tap = (*c.fromCentre)[std::abs(n / c.blocks - 25)];
        // (32767 x tap) >> 15 is the tap less one for a positive tap and the tap itself for a negative one.
        expected = tap > 0 ? tap - 1 : tap;
      }
      ASSERT_EQ(v, expected) << "code " << c.code << " rate " << c.rate << " output " << n;
    }
  }
}

TEST(LiveNotch, FiftyHertzRemovesMainsAndItsOddMultiples) {
  SetFilter(19, 13, 0, 12, 500, false);  // low-pass 13 passes through and keeps the smoother off
  EXPECT_LT(filterGain(50), 0.002);
  SetFilter(19, 13, 0, 12, 500, false);
  EXPECT_LT(filterGain(150), 0.002);
  for (double f : {10.0, 25.0, 40.0, 60.0, 100.0}) {
    SetFilter(19, 13, 0, 12, 500, false);
    EXPECT_NEAR(filterGain(f), 1.0, 0.01) << f << " Hz";
  }
}

TEST(LiveNotch, SixtyHertzRemovesMains) {
  SetFilter(19, 13, 1, 12, 500, false);
  EXPECT_LT(filterGain(60), 0.002);
  for (double f : {10.0, 25.0, 40.0, 50.0, 100.0, 120.0}) {
    SetFilter(19, 13, 1, 12, 500, false);
    EXPECT_NEAR(filterGain(f), 1.0, 0.01) << f << " Hz";
  }
  // The taps sit 4 samples apart, so the response repeats every 125 Hz: 180 Hz is not a null.
  SetFilter(19, 13, 1, 12, 500, false);
  EXPECT_NEAR(filterGain(180), 0.934, 0.005);
}

TEST(LiveNotch, SameNullsAtOneThousandPerSecond) {
  SetFilter(19, 13, 0, 12, 1000, false);
  EXPECT_LT(filterGain(50, 1000), 0.002);
  SetFilter(19, 13, 1, 12, 1000, false);
  EXPECT_LT(filterGain(60, 1000), 0.002);
}

TEST(LiveLowPass, StepResponsesFollowThePartialSumsOfEveryTable) {
  auto triangle = [](int peak) {
    std::vector<int> t;
    for (int i = 1; i <= peak; ++i) t.push_back(i);
    for (int i = peak - 1; i >= 1; --i) t.push_back(i);
    return t;
  };
  const std::vector<std::vector<int>> at500 = {
      {1, 2, 3, 4, 5, 6, 7, 7, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1},
      {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 4, 3, 2, 1}, {1, 2, 3, 4, 3, 2, 1}, {1, 2, 3, 3, 2, 1},
      {1, 1, 1}, {1503, 4096, 1503}, {593, 4096, 593}};
  const std::vector<std::vector<int>> at1000 = {triangle(16), triangle(13), triangle(10), triangle(9), triangle(8),
                                                triangle(7), triangle(4), triangle(3), triangle(2)};
  for (int rate : {500, 1000}) {
    for (int code = 3; code <= 11; ++code) {
      const std::vector<int>& table = (rate == 1000 ? at1000 : at500)[code - 3];
      const int divisor = std::accumulate(table.begin(), table.end(), 0);
      for (int level : {630, -630, 30000, -32768}) {
        SetFilter(19, code, 2, 12, rate, false);
        bool marker = false;
        int partial = 0;
        for (size_t n = 0; n < table.size() + 3; ++n) {
          int16_t v = static_cast<int16_t>(level);
          Filter(v, 5, marker);
          if (n < table.size()) partial += table[n];
          ASSERT_EQ(v, static_cast<int16_t>(level * partial / divisor))
              << "rate " << rate << " code " << code << " level " << level << " sample " << n;
        }
      }
    }
  }
}

TEST(LiveLowPass, CodeThreeReachesTheStepAfterFifteenSamples) {
  SetFilter(19, 3, 2, 12, 500, false);
  const int expected[] = {10, 30, 60, 100, 150, 210, 280, 350, 420, 480, 530, 570, 600, 620, 630, 630};
  bool marker = false;
  for (int e : expected) {
    int16_t v = 630;
    Filter(v, 0, marker);
    EXPECT_EQ(v, e);
  }
}

TEST(LiveLowPass, CornerIsTheMinusThreeDecibelPointAtFiveHundred) {
  const double corners[] = {20, 25, 30, 35, 40, 45, 75, 100, 150};
  for (int code = 3; code <= 11; ++code) {
    SetFilter(19, code, 2, 12, 500, false);
    EXPECT_NEAR(filterGain(corners[code - 3]), 0.707, 0.025) << "code " << code;
    SetFilter(19, code, 2, 12, 500, false);
    EXPECT_NEAR(filterGain(corners[code - 3] / 4), 1.0, 0.06) << "code " << code;
  }
}

TEST(LiveHighPass, CornerDcAndPassBandOfEveryCode) {
  struct Case {
    int code;
    double corner;
    int settle;
  };
  const Case cases[] = {{13, 0.05, 40000}, {14, 0.16, 4000}, {15, 0.25, 3000},
                        {16, 0.32, 3000},  {17, 0.50, 3000}, {18, 0.67, 3000}};
  for (const Case& c : cases) {
    SetFilter(c.code, 12, 2, 12, 500, false);
    EXPECT_NEAR(highPassGain(c.corner, c.settle), 0.7071, 0.01) << "code " << c.code;
    for (double multiple : {2.0, 3.0, 5.0, 10.0}) {
      SetFilter(c.code, 12, 2, 12, 500, false);
      EXPECT_NEAR(highPassGain(c.corner * multiple, c.settle), 1.0, 0.08)
          << "code " << c.code << " at " << multiple << " x corner";
    }
    for (double f : {1.0, 5.0, 10.0, 20.0, 30.0}) {
      SetFilter(c.code, 12, 2, 12, 500, false);
      EXPECT_NEAR(highPassGain(f, c.settle), 1.0, 0.08) << "code " << c.code << " at " << f << " Hz";
    }
  }
}

TEST(LiveHighPass, SameCornersAtOneThousandPerSecond) {
  // Twice the tap spacing at twice the rate: the same decimated rate, the same response.
  const double corners[] = {0.05, 0.16, 0.25, 0.32, 0.50, 0.67};
  for (int code = 13; code <= 18; ++code) {
    SetFilter(code, 12, 2, 12, 1000, false);
    EXPECT_NEAR(highPassGain(corners[code - 13], code == 13 ? 80000 : 8000, 1000), 0.7071, 0.01) << code;
  }
}

TEST(LiveHighPass, FirTablesHaveTheirTellingTapsAndDcGain) {
  // An impulse of 32768 through the FIR reads the table back, one tap every 8 samples.
  struct Case {
    int code;
    int taps;
    int centre;
    int neighbour;
    int outermost[4];
    int sum;
  };
  const Case cases[] = {
      {14, 351, 32645, -123, {-47, -48, -48, -49}, -5},  {15, 251, 32564, -204, {-31, -32, -33, -35}, -264},
      {16, 221, 32503, -265, {-14, -16, -17, -18}, -281}, {17, 211, 32336, -431, {80, 80, 80, 79}, -250},
      {18, 171, 32174, -594, {64, 67, 69, 71}, 24},
  };
  for (const Case& c : cases) {
    SetFilter(c.code, 12, 2, 12, 500, false);
    // After the warm-up the mean is 0; then an impulse of 32768 - 0 through the high-pass.
    for (int n = 0; n < 516; ++n) RemoveDataDC(0, 0, false, false);
    std::vector<int> table;
    for (int n = 0; n < c.taps * 8; ++n) {
      const int out = RemoveDataDC(0, n == 0 ? 32767 : 0, false, false);
      if (n % 8 == 0) table.push_back(out);
    }
    // The input was 32767, not 32768: each tap is read as (32767 h) >> 15.
    auto tap = [](int h) { return static_cast<int>((32767LL * h) >> 15); };
    const int mid = c.taps / 2;
    EXPECT_EQ(table[mid], tap(c.centre)) << c.code;
    EXPECT_EQ(table[mid - 1], tap(c.neighbour)) << c.code;
    EXPECT_EQ(table[mid + 1], tap(c.neighbour)) << c.code;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(table[i], tap(c.outermost[i])) << c.code;
      EXPECT_EQ(table[c.taps - 1 - i], tap(c.outermost[i])) << c.code;
    }
    // A constant comes out scaled by the tap sum (almost no DC gain).
    int last = 0;
    for (int n = 0; n < c.taps * 8; ++n) last = RemoveDataDC(0, 10000, false, false);
    EXPECT_EQ(last, static_cast<int>((10000LL * c.sum) >> 15)) << c.code;
  }
}

TEST(LiveSmoother, AveragesOnlyWindowsWhoseRangeIsAtMostSeventy) {
  for (int height : {70, 71}) {
    SetFilter(19, 12, 2, 12, 500, false);  // both low-pass codes off: the smoother runs
    bool marker = false;
    std::vector<int> out;
    for (int n = 1; n <= 60; ++n) {
      int16_t v = n == 40 ? static_cast<int16_t>(height) : 0;
      Filter(v, 0, marker);
      out.push_back(v);
    }
    // Sample 40 comes out at call 49 (a lag of 9); the window then holds it and zeros.
    EXPECT_EQ(out[48], height == 70 ? 70 * 7 / 63 : 71) << height;
    if (height == 70) {
      // Weights 1 2 3 4 5 6 7 [7] 7 6 5 4 3 2 1 over 63, centred on the output sample.
      EXPECT_EQ(out[47], 70 * 7 / 63);
      EXPECT_EQ(out[49], 70 * 7 / 63);
      EXPECT_EQ(out[46], 70 * 6 / 63);
      EXPECT_EQ(out[50], 70 * 6 / 63);
    }
  }
}

TEST(LiveSmoother, PassesSamplesUntilItsWindowFills) {
  SetFilter(19, 12, 2, 12, 500, false);
  bool marker = false;
  for (int n = 1; n <= 9; ++n) {
    int16_t v = static_cast<int16_t>(n * 1000);
    Filter(v, 0, marker);
    EXPECT_EQ(v, n * 1000);
  }
  int16_t v = 10000;
  Filter(v, 0, marker);
  EXPECT_EQ(v, 1000);  // the first sample, 9 samples late
}

TEST(LivePassThrough, OutOfRangeCodesLeaveSamplesUnchanged) {
  SetFilter(20, 13, 5, 0, 500, false);
  EXPECT_EQ(GetFilterLength(false), 516 + 16);
  bool marker = true;
  for (int n = 0; n < 100; ++n) {
    int16_t v = static_cast<int16_t>((n * 7919) % 30000 - 15000);
    const int16_t in = v;
    Filter(v, 0, marker);
    ASSERT_EQ(v, in);
  }
  for (int n = 0; n < 516; ++n) RemoveDataDC(0, 0, false, false);
  for (int x : {5, -32760, 32760, 123}) EXPECT_EQ(RemoveDataDC(0, x, false, false), x);
}

TEST(LiveLeads, BadLeadIndicesAreIgnored) {
  auto run = [](bool withBadCalls) {
    SetFilter(14, 3, 0, 12, 500, false);
    std::vector<int> out;
    for (int n = 0; n < 3000; ++n) {
      const int x = static_cast<int>(1000 * std::sin(n * 0.05));
      int v = RemoveDataPacemaker(x, 0, n == 1200);
      int16_t s = RemoveDataDC(0, v, false, false);
      bool marker = false;
      Filter(s, 0, marker);
      out.push_back(s * 2 + marker);
      if (withBadCalls) {
        for (int lead : {-1, 18, 1000000, -2147483647 - 1}) {
          EXPECT_EQ(RemoveDataPacemaker(x, lead, true), x);
          EXPECT_EQ(RemoveDataDC(lead, x, n % 2 == 0, n % 3 == 0), static_cast<int16_t>(x));
          int16_t untouched = 1234;
          bool flag = true;
          Filter(untouched, lead, flag);
          EXPECT_EQ(untouched, 1234);
          EXPECT_TRUE(flag);
        }
      }
    }
    return out;
  };
  EXPECT_EQ(run(false), run(true));
}

TEST(LiveReset, RestartsTheWarmUpAndKeepsTheCodes) {
  SetFilter(16, 5, 1, 12, 500, false);
  const int length = GetFilterLength(false);
  for (int n = 0; n < 2000; ++n) RemoveDataDC(0, n % 300, false, false);
  ResetFilter(true);
  EXPECT_EQ(GetFilterLength(false), length - 516 + 46);
  for (int n = 0; n < 46; ++n) EXPECT_EQ(RemoveDataDC(0, 900, false, false), 0);
  ResetFilter(false);
  EXPECT_EQ(GetFilterLength(false), length);
  for (int n = 0; n < 516; ++n) EXPECT_EQ(RemoveDataDC(0, 900, false, false), 0);
}
