#pragma once
// The plain records of the analysis data model. The workstation reads them straight out of a
// CEcgData built from this same header, so the order, width and signedness of every field is part
// of the library's interface: change none of them.
//
// Records compare equal field by field. Include analysis/EcgData.h, not this file.
#include <cstdint>
#include <vector>

// One P-wave candidate of the slow P detector.
struct tagPPOS {
  int32_t peak = 0;  // work-signal value at the candidate's peak; 0 after gap filling
  int32_t pos = 0;   // points from the record start

  friend bool operator==(const tagPPOS&, const tagPPOS&) = default;
};

// Shape description of one beat: per detection lead QRS shape normalised to 0..1000 and
// peak-to-peak amplitude, QRS width and the morphology template the beat belongs to.
struct tagBEATFEATUREMODIFY {
  std::vector<std::vector<int16_t>> leadFeatures;  // empty for a lead whose QRS amplitude is 0
  std::vector<int16_t> leadAmplitude;
  uint32_t qrsWidth = 0;       // qrsOffset - qrsOnset
  uint32_t templateIndex = 0;  // index into CData::templates

  friend bool operator==(const tagBEATFEATUREMODIFY&, const tagBEATFEATUREMODIFY&) = default;
};

// One morphology template: running means of the beats merged into it.
struct tagBEATTEMPLATEMODIFY {
  std::vector<std::vector<int16_t>> leadFeatures;
  std::vector<int16_t> leadAmplitude;
  uint32_t qrsWidth = 0;
  int32_t beatCount = 0;  // the running means use its low 16 bits as a signed value

  friend bool operator==(const tagBEATTEMPLATEMODIFY&, const tagBEATTEMPLATEMODIFY&) = default;
};

// The fixed-width head of tagBEATINFO: marks, RR and classes. A separate base only so that
// tagBEATINFO keeps its feature block in the middle and can still be passed as a
// tagBEATFEATUREMODIFY.
struct tagBEATMARKS {
  uint32_t pOnset = 0;
  uint32_t pOffset = 0;
  uint32_t qrsOnset = 0;  // detected position until QRS location replaces it with the onset
  uint32_t qrsOffset = 0;
  uint32_t tOffset = 0;
  uint32_t fidMark = 0;     // fiducial point used for averaging
  uint32_t rrInterval = 0;  // to the previous beat; the first beat takes the second's value
  int32_t rhythmClass = 0;  // 0 normal, 1 SV premature, 2 V premature, 3 other premature, 4 other
  int32_t morphClass = 0;   // 0 = dominant morphology

  friend bool operator==(const tagBEATMARKS&, const tagBEATMARKS&) = default;
};

// One detected beat, positions in record points. Fields in order: the marks above, then the
// feature block (leadFeatures, leadAmplitude, qrsWidth, templateIndex), then leadNoise.
struct tagBEATINFO : tagBEATMARKS, tagBEATFEATUREMODIFY {
  std::vector<int16_t> leadNoise;  // high-frequency noise level per lead

  friend bool operator==(const tagBEATINFO&, const tagBEATINFO&) = default;
};

// A duration in beat points with its signed amplitude: a part of the P wave or one QRS wave.
struct tagWAVEPART {
  uint32_t duration = 0;
  int16_t amplitude = 0;

  friend bool operator==(const tagWAVEPART&, const tagWAVEPART&) = default;
};

// One QRS deflection found while splitting the QRS into waves.
struct tagWAVEINFO {
  uint32_t endPos = 0;    // beat point where the deflection ends
  uint16_t positive = 0;  // 1 upward, 0 downward
  int16_t amplitude = 0;

  friend bool operator==(const tagWAVEINFO&, const tagWAVEINFO&) = default;
};

// The QRS of one lead's averaged beat. A missing wave is {0, 0}.
struct tagQRSINFO {
  tagWAVEPART q;
  tagWAVEPART r;
  tagWAVEPART s;
  tagWAVEPART rPrime;
  tagWAVEPART sPrime;
  int32_t rPeakTime = 0;  // points from QRS onset to the R peak, plus 1
  int32_t area = 0;       // amplitude x 4 ms
  float areaRatio = 0;    // area over duration x peak
  char label[8] = {};     // shape name such as qRs or QS, zero-filled

  friend bool operator==(const tagQRSINFO&, const tagQRSINFO&) = default;
};

// Indices into tagDMLEADINFO::wavePos.
enum tagWAVEPOSINDEX : uint32_t {
  WAVEPOS_P_ONSET = 0,
  WAVEPOS_P_OFFSET = 1,
  WAVEPOS_QRS_ONSET = 2,
  WAVEPOS_QRS_OFFSET = 3,
  WAVEPOS_T_OFFSET = 4,
  WAVEPOS_COUNT = 5
};

// The dominant (averaged) beat of one lead and its measurements. Amplitudes are signed sample
// differences; durations and positions are beat points.
struct tagDMLEADINFO {
  std::vector<int16_t> samples;  // the lead's averaged beat
  tagWAVEPART pPos;              // positive part of the P wave
  tagWAVEPART pNeg;              // negative part of the P wave
  int16_t pMorphology = 0;       // not set by the analysis
  tagQRSINFO qrs;
  int16_t tPosAmplitude = 0;
  int16_t tNegAmplitude = 0;
  bool tProminent = false;
  int16_t tMorphology = 0;  // not set by the analysis
  int16_t jAmplitude = 0;
  int16_t stMid = 0;  // J + 40 ms
  int16_t stEnd = 0;  // J + 80 ms
  int16_t st20 = 0;
  int16_t st40 = 0;
  int16_t st60 = 0;
  int16_t st80 = 0;
  int16_t stRR16 = 0;  // J + RR/16
  int16_t stRR8 = 0;   // J + RR/8
  int16_t stSlope = 0;  // not set by the analysis
  uint32_t wavePos[WAVEPOS_COUNT] = {};  // the lead's own P on/off, QRS on/off, T end
  bool deltaWave = false;

  friend bool operator==(const tagDMLEADINFO&, const tagDMLEADINFO&) = default;
};

// Global results of the record and one tagDMLEADINFO per lead. Positions are beat points.
struct tagDOMINANTBEATINFO {
  std::vector<tagDMLEADINFO> leads;  // totalLeads records
  int32_t pStatus = 0;  // 0 none, 1 constant PR, 2 atrial fibrillation, 3..7 AV/atrial states
  uint32_t heartRate = 0;  // beats per minute
  uint32_t prInterval = 0;
  uint32_t qrsDuration = 0;
  uint32_t qtInterval = 0;
  uint32_t qtcInterval = 0;
  int32_t pAxis = 0;  // degrees
  int32_t qrsAxis = 0;
  int32_t tAxis = 0;
  uint32_t pOnset = 0;  // the five global wave marks
  uint32_t pOffset = 0;
  uint32_t qrsOnset = 0;
  uint32_t qrsOffset = 0;
  uint32_t tOffset = 0;
  int16_t age = 0;  // years
  uint8_t gender = 0;  // 1 male, 0 not male
  bool axisEnabled = false;
  bool diagEnabled = false;

  friend bool operator==(const tagDOMINANTBEATINFO&, const tagDOMINANTBEATINFO&) = default;
};

// Kind of pacing found in a paced record.
enum _PACE_TYPE {
  PACE_ATRIAL = 0,
  PACE_VENTRICULAR = 1,
  PACE_AV_SEQUENTIAL = 2,
  PACE_UNCLASSIFIED = 3
};

// Analysis parameters passed to SetAnalysisParamEx.
struct AnalyParamEx {
  uint8_t qtcFormula;  // 1 = Bazett (square root of RR), 0 = Fridericia (cube root)
  // three pad bytes
  int32_t bradyThreshold;     // bpm
  int32_t shortQtcThreshold;  // ms
};
