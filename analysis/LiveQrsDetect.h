#pragma once
// Brennix live QRS detector: turns the live, already filtered 12-lead stream into a running heart
// rate. Three single-lead detectors (Hamilton-Tompkins with mean-based adaptive thresholds) run on
// three leads (I, II, V5; I, II, aVR in analysis modes 1 and 4); their detections are fused into
// one beat position and the rate comes from the interval between consecutive fused beats.
//
// The prefilters and the input scratch are process-wide, so only one instance may be fed at a
// time, from one thread. Positions count sample instants since the last reset.
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/BrennixExport.h"

class BRENNIX_API CRTQrsDetect {
 public:
  // One lead's detector. step() takes one prefiltered sample and returns how many samples ago the
  // QRS it just recognised was (0 when none).
  class BRENNIX_API CLeadQrsDetector {
   public:
    void setSampleRate(int rate);  // derives the time constants and sizes the buffers
    void reset();
    int step(int sample);

   private:
    struct Buffer {
      std::vector<int> values;
      int index = 0;
      void size(int length) { values.assign(length, 0); index = 0; }
      void clear();
      int length() const { return static_cast<int>(values.size()); }
    };
    static int meanOfPositive(const std::array<int, 3>& entries);
    static void push(std::array<int, 3>& entries, int value);
    int filterSample(int sample);
    int findPeak(int value);
    int preBlank(int peak, int value);
    void checkBaselineShift(bool& considered);
    void learn(int newPeak, int& reported);
    void detect(int newPeak, int& reported);
    void backgroundRestart(int newPeak);
    void updateThreshold();

    // Time constants in samples.
    int ms10_ = 0, ms25_ = 0, ms80_ = 0, ms95_ = 0, ms100_ = 0, ms125_ = 0, ms150_ = 0, ms200_ = 0;
    int ms220_ = 0, oneSecond_ = 0, ms1500_ = 0;
    int preBlankLength_ = 0, derivativeLength_ = 0, lowPassLength_ = 0, highPassLength_ = 0;
    int windowWidth_ = 0, filterDelay_ = 0, derivativeHistoryLength_ = 0;

    // Filter stages.
    Buffer lowPass_, highPass_, rawDerivative_, secondDerivative_, integration_, derivativeHistory_;
    int lowPassY1_ = 0, lowPassY2_ = 0;
    int highPassSum_ = 0;
    int integrationSum_ = 0;
    // Peak finder.
    int peakMax_ = 0, timeSinceMax_ = 0, lastValue_ = 0;
    // Pre-blank.
    int heldPeak_ = 0, preBlankCountdown_ = 0;
    // Learning.
    std::array<int, 3> learningMaxima_{};
    int learningCount_ = 0;
    bool learningDone_ = false;
    // Thresholds.
    int threshold_ = 0;
    std::array<int, 3> qrsBuffer_{}, noiseBuffer_{}, rrBuffer_{};
    int qrsMean_ = 0, noiseMean_ = 0, rrMean_ = 0;
    int count_ = 0;
    int searchBackPeak_ = 0, searchBackLocation_ = 0, searchBackLimit_ = 0;
    int maxDerivative_ = 0;
    // Background restart.
    int secondCounter_ = 0, runningMax_ = 0;
    std::array<int, 3> restartMaxima_{};
    int restartCount_ = 0;
    int lastQrsPeak_ = 0;
  };

  // Rates outside 100 to 5000 per second (where the time constants would vanish or the integer
  // filters overflow) are not taken: the detector then runs at 500.
  CRTQrsDetect(int16_t sampleRate = 500);
  CRTQrsDetect(const CRTQrsDetect& other);
  CRTQrsDetect& operator=(const CRTQrsDetect& other);
  ~CRTQrsDetect();

  void SetSampleRate(int16_t sampleRate);  // ends with reset(); a rate outside 100..5000 is ignored
  void reset();

  // One sample instant (count values in lead order; at most 12 are read, a missing detection lead
  // keeps its last value). Returns the rate in beats per minute (at most 300) when a new fused
  // beat follows an earlier one, 0 when no fused beat came for more than 2 seconds, else -1.
  int16_t HRMonitor(const int16_t* samples, int16_t count);

  // Detection leads in queue order; ignored unless all three are lead indices 0 to 11.
  void SetDetectLeads(int lead0, int lead1, int lead2);
  void EndCalcRRInterval(int record);
  void ReSetCalcRRInterval(int record);

 protected:
  // Fuses the queue fronts into one beat position; true when out holds one (out is 0 otherwise).
  bool threeLeadsDet(std::array<std::deque<int>, 3>& queues, int& out);
  bool isEmpty() const;
  int pointsToTime(int points) const;
  void setDefaultLeads();

  std::vector<uint16_t> rrIntervals;
  int rrRecording = 0;
  int16_t sampleRate = 500;
  int combinePeriod = 45;
  double msPerPoint = 2.0;
  std::array<std::deque<int>, 3> detectionQueues;
  std::array<CLeadQrsDetector, 3> detectors;
  int callCounter = 0;
  int heldDetection = 0;
  std::array<int, 3> detectLeads{0, 1, 10};
  int lastBeatPosition = 0;
  int samplesSinceBeat = 0;
  int samplesSinceFusion = 0;
  bool fusionPending = false;
};
