#pragma once
// Brennix, the ECG analysis library: the record object and the library's free functions.
//
// A caller constructs a CEcgData, calls init, writes the samples into leadData (12 leads in the
// order I, II, III, aVR, aVL, aVF, V1..V6, lenInPoint samples each), calls analysis_all once and
// reads the results straight out of the public members. The workstation is built from this same
// header, so the order, width and signedness of every data member is part of the interface.
//
// Units: a sample is a signed 16-bit amplifier value read as microvolts (32767 marks a pacemaker
// spike); times are held in points; a millisecond constant becomes points by integer division by
// msPerPoint. One object is analysed once; it is used by one thread at a time.
#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/BrennixExport.h"
#include "analysis/EcgRecords.h"
#include "analysis/LiveFilters.h"
#include "analysis/LiveQrsDetect.h"

class BRENNIX_API CData {
 public:
  CData();
  CData(const CData& other);
  CData& operator=(const CData& other);
  virtual ~CData();

  // Sizes the record: false, changing nothing, when leads or seconds is 0, seconds does not fit
  // 16 bits, or rate is 0, above 1000 or not a divisor of 1000. Existing samples are kept.
  bool init(uint32_t leads, uint32_t rate, uint32_t seconds);

  // Accessors (the workstation reads the members directly).
  int16_t& operator()(uint32_t lead, uint32_t point);
  int16_t operator()(uint32_t lead, uint32_t point) const;
  std::vector<int16_t>& getLeadData(uint32_t lead);
  const uint32_t& getTotalLeads() const;
  uint32_t getLenInPoint() const;
  uint32_t& getAvrRRInterval();
  std::vector<tagBEATINFO>& getBeatInfo();
  int getBeatNum() const;
  bool getBI(tagBEATINFO& out, int n) const;      // false, out unchanged, when beat n does not exist
  bool setBI(const tagBEATINFO& in, int n);       // false, nothing changed, when beat n does not exist
  bool setBeatInfoSize(int n);                    // false, nothing changed, when n is negative
  uint32_t getLeadNameID(uint32_t lead) const;    // 0 for a lead that does not exist
  void setLeadNameID(uint32_t lead, uint32_t id);  // ignored when lead >= totalLeads
  int32_t pointsToTime(int32_t points) const;     // points x msPerPoint
  int32_t timeToPoints(int32_t ms) const;         // ms / msPerPoint, truncated

  // ---- Detection preprocessing and baseline removal stages ----
  void detectPacemaker();
  void calcDiffData();
  void cubicSplineFilter();
  bool myfilter(const std::vector<int16_t>& input, std::vector<int16_t>& output);

  // ---- QRS detection stages ----
  bool Proprocess();
  bool BLSCheck(uint32_t lead, uint32_t position);
  uint32_t findInitRR(std::vector<uint32_t> intervals);
  bool detectQRSModify();
  bool isPosExist(std::deque<uint32_t> queue, uint32_t position, uint32_t& found);
  void deleteInterfere(std::deque<uint32_t>& merged, std::deque<uint32_t> votes,
                       std::deque<std::deque<uint32_t>> candidates);
  void deleteTWave(std::deque<uint32_t>& merged, std::deque<uint32_t> votes,
                   std::deque<std::deque<uint32_t>> candidates);
  uint32_t numForQRS(uint32_t distance, uint32_t leadCount);

  // ---- Beat noise and RR interval stages ----
  void calcHFNoiseModify();
  void calcLeadNoise();
  void calcRRInterval();
  void calcAverageRRInterval();
  void calcNormalRRInterval();
  void calcDeviationRRIntervalModify();
  int isRRConstant();
  bool isIntervalUniform(const std::vector<int32_t>& intervals, double factor);
  uint32_t RRIntervalToHeartRate(uint32_t rr);

  // ---- QRS and T boundary and wave search stages ----
  void calcSpaceSpeedModify();
  bool isIsoLevel(const std::vector<int16_t>& samples, uint32_t from, uint32_t to, int limit);
  void locateQRSTPos();
  void searchPosUnderThreshold(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                               bool forward, uint32_t& result);
  void searchPosUnderThreshold1(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                bool forward, uint32_t& result);
  void searchPosUnderThresholdPStart(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                     bool forward, uint32_t& result);
  void searchPosUnderThresholdPEnd(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                   bool forward, uint32_t& result);
  bool searchTurnPoint(uint32_t lo, uint32_t hi, uint32_t n, bool above, bool forward,
                       uint32_t& result);
  bool searchFluctuatePoint(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                            uint32_t& out, bool forward, uint32_t n, int limit);
  bool searchFluctuatePointModify1(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                                   uint32_t& out, bool forward, uint32_t n);
  bool searchFluctuatePointModify(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                                  uint32_t& out, bool forward, uint32_t n);
  bool detectPeakPos(uint32_t& pre, uint32_t& post);
  bool detectSingleLeadDW(const std::vector<int16_t>& x, uint32_t from, uint32_t to);

  // ---- P-detection signal preparation stages ----
  bool getPreprocessData();
  void findSingleLeadFidMark(std::vector<uint32_t>& marks, uint32_t lead, uint32_t& pre,
                             uint32_t& post);
  bool cbshevFilter();
  bool downSamplingAndFilter();
  bool findPWavePeaks(const std::vector<int16_t>& signal, uint32_t start, uint32_t end,
                      bool upward, std::vector<uint32_t>& humps);
  bool getPDetMedianData(std::vector<int16_t>& out, std::vector<uint32_t> marks, uint32_t lead,
                         uint32_t from, uint32_t to);

  // ---- Beat analysis stage sequence ----
  // The whole beat analysis; false when the record cannot be analysed (fewer than 12 leads,
  // a rate below 250 per second, leads of the wrong length), when detection finds no usable
  // beat list, or when the beat shapes leave the record.
  bool detectBeats();

  // ---- Beat classification and template stages ----
  bool calcBeatFeatureModify();
  bool isBeatAndTemplateMatch(const tagBEATFEATUREMODIFY& beat, const tagBEATTEMPLATEMODIFY& tmpl,
                              uint32_t beatIndex);
  void updateTemplate(tagBEATFEATUREMODIFY& beat, tagBEATTEMPLATEMODIFY& tmpl, uint32_t index);
  bool detectEcopticBeatsModify();
  void sortEcopticBeatsModify();
  void sortNormalBeatsModify();

  // ---- P-wave detection stages ----
  void locatePPos();
  bool isSVBlockDetect();
  int isPRConstant();
  void locatePPosModify();
  bool getLeadForPDet();
  bool getPWaveDMBeat();
  bool getPWaveFidmark(std::vector<int16_t>& samples, int start, int end, int& fid);
  bool pDet();
  bool getPWavePos();
  bool PWaveCheckFirst(std::vector<tagPPOS>& candidates, uint32_t lead);
  bool isPWTemplateMatch(uint32_t& pos, uint32_t lead, bool onLeadSamples);
  void calcCorrelation(const std::vector<int32_t>& a, const std::deque<int16_t>& b, double& r);
  void deletePOnT();
  bool getPWBelongsToQRS(uint32_t pos, int& next, bool& onT);
  bool preProcessPDet();

  // ---- Wave location helpers (axis angles) ----
  // Angle in degrees (-180..180) of the vector (x, y); 0 for a vector of no length.
  int getAngleFromPos(double x, double y);
  // Frontal axis in degrees (-90..270) from the net amplitudes of lead I (a) and aVF (b).
  int getAngleModify(int a, int b);

  // Data members, in their binding order.
  std::vector<std::vector<int16_t>> detectData;      // detection leads' samples (I, II, V1..V6)
  std::vector<std::vector<int32_t>> detectSlopeSum;  // running 80 ms absolute slope sums
  std::vector<std::vector<int16_t>> detectDiff;      // detection leads' smoothed derivative
  std::vector<int32_t> detectThresholds;             // per detection lead level, -1 unusable
  uint32_t initRR = 0;                               // initial RR estimate, points
  std::deque<std::deque<uint32_t>> detectCandidates;       // candidate QRS positions per lead
  std::deque<std::deque<uint32_t>> detectCandidateLevels;  // slope-sum peak of each candidate
  std::deque<uint32_t> detectPositions;                    // detected QRS position of each beat
  uint32_t detectLeadCount = 0;                            // 8 after init
  bool detectRRAgreed = false;
  int32_t detectDelay = 0;  // half of the 80 ms slope window, points
  std::vector<std::vector<int16_t>> beatLeadAmplitude;  // [detection lead][beat] peak-to-peak
  std::vector<std::vector<int16_t>> beatLeadDepth;      // [detection lead][beat] QRS min - onset
  std::vector<tagBEATTEMPLATEMODIFY> templates;
  uint32_t normalRR = 0;
  int32_t normalQrsWidth = 0;
  std::vector<std::vector<int16_t>> leadData;  // the record, written by the caller
  std::vector<int16_t> paceData;               // 0x7FFF where a pacemaker spike was found
  bool hasPacemaker = false;
  std::vector<uint32_t> leadNameIds;  // caller-defined; the analysis does not read it
  uint32_t totalLeads = 0;
  uint16_t sampleRate = 0;
  uint16_t recordSeconds = 0;
  uint32_t lenInPoint = 0;  // sampleRate x recordSeconds
  uint16_t msPerPoint = 2;  // 1000 / sampleRate
  uint32_t avrRRInterval = 0;
  uint32_t rrDeviation = 0;
  std::vector<tagBEATINFO> beatInfo;  // in time order
  std::vector<std::vector<int16_t>> diffData;  // smoothed derivative of every lead
  std::vector<int32_t> spaceSpeed;             // spatial velocity, one value per point
  bool prConstant = false;
  bool rrConstant = false;
  uint32_t pDetLeadCount = 0;
  std::vector<uint32_t> pDetLeads;
  std::vector<bool> leadNoisy;  // in lead order
  bool pDetSmoothed = false;
  std::vector<std::vector<int16_t>> pDetSavedLeads;  // indexed by record lead
  uint32_t pTemplateBeats = 0;
  std::vector<std::vector<int32_t>> pTemplate;
  std::vector<std::vector<int16_t>> pDetData;
  std::vector<std::vector<int16_t>> pDetDownSampled;
  std::vector<std::vector<tagPPOS>> pCandidates;  // one list per P-detection lead
  std::vector<uint32_t> pWavePos;                 // all P waves found, ascending
};

// The record object. The dominant-beat block is its tagDOMINANTBEATINFO base, laid out right
// after the CData members, so its fields read as the object's own (pStatus, leads, ...) and
// getDMBI returns it.
class BRENNIX_API CEcgData : public CData, public tagDOMINANTBEATINFO {
 public:
  CEcgData();
  CEcgData(const CEcgData& other);
  CEcgData& operator=(const CEcgData& other);
  ~CEcgData() override;

  // CData::init with the first three, then the patient data and flags; zeroes the measurement
  // block and every lead record except its samples. diagResult and minnesotaCode are kept.
  bool init(uint32_t leads, uint32_t rate, uint32_t seconds, uint32_t age, bool gender, bool axis,
            bool diag);

  // The whole analysis; 1 when results were produced, 0 when not (no beats, no averaged beat, or
  // a record outside the analysis' range: fewer than 12 leads, a rate below 250 per second).
  int analysis_all();
  // Re-measures averaged beats written by the caller; 1 when done, 0 for a rate below 250 per
  // second or, with relocation, when no averaged beat can be formed.
  int analysis_after_location(bool relocate);

  tagDOMINANTBEATINFO& getDMBI();
  const tagDOMINANTBEATINFO& getDMBI() const;
  std::vector<int32_t>& getDiagResult();
  std::vector<int32_t>& getMinnesotaCode();

  // ---- Pacemaker stages ----
  // Writes 0x7FFF into every lead's averaged beat where the normal beats' spikes cluster.
  void addPacemakerToDMData();
  // Kind of pacing from the markers in lead 0's averaged beat and the global marks.
  void pacemakerClassify(_PACE_TYPE& type);

  // ---- Dominant beat formation stages ----
  void findFidMark();
  // false when no normal beat can be averaged (the leads already formed keep their beats).
  bool generateDMDataModify(bool skipFidMark);
  // A caller-supplied averaged beat; ignored for a lead without a record.
  void setDMData(uint32_t lead, const std::vector<int16_t>& beat);
  void setLeadCount(uint32_t n);

  // ---- Wave location and global measurement stages ----
  void locateDmAvrWavePos();
  void locateDmLeadWavePos();
  void adjustDmAvrWavePos();
  void adjustDmLeadWavePos();
  void calcComplexPara();
  int calcAxis(int kind);  // 0 P, 1 QRS, 2 T

  // ---- Per-lead wave analysis stages ----
  void analysisDmBeatP(uint32_t lead);
  void analysisDmBeatQRS(uint32_t lead);
  void analysisDmBeatTST(uint32_t lead);
  void saveQRSInfo(const std::vector<tagWAVEINFO>& waves, tagQRSINFO& qrs, uint32_t qrsStart);
  void calcQRSArea(tagQRSINFO& qrs, uint32_t start, uint32_t end, const std::vector<int16_t>& samples);
  bool detectDeltaWave();
  int16_t totalQRSAmp(uint32_t lead);

  // ---- AV conduction and atrial status stages ----
  // Each returns true when it set pStatus.
  bool detectAVBlock();
  bool detectConstantP();
  bool detectAtriaFibrillation();
  bool detectAtriaFlutter();

  // Data members after the dominant-beat block, in their binding order.
  std::vector<int32_t> diagResult;     // overall judgement first, then the statement codes
  std::vector<int32_t> minnesotaCode;  // each written as its digits (111 is 1-1-1)
};

extern "C" {
// 327: version 3.27 written as version x 100.
BRENNIX_API int GetLibVersion();
// Copies the parameters for every later analysis; ignored for a null pointer. A bradycardia
// threshold outside 50..60 bpm is stored as 60.
BRENNIX_API void SetAnalysisParamEx(const AnalyParamEx* param);
// Stores the analysis mode: 0 and 3 full statements and Minnesota coding, 1 and 4 the higher
// detection threshold. Set before any analysis starts.
BRENNIX_API void SetECGAnalysisMode(int mode);
}

// The interpretation classes work on a CEcgData, so they follow its definition.
#include "analysis/EcgDiag.h"
#include "analysis/MinnesotaCode.h"
