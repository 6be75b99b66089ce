#pragma once
// Member-by-member comparison and filling of record objects, for the data model's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "analysis/EcgData.h"

namespace datamodel_test {

// Every member of the two objects equal, naming the first one that differs.
inline ::testing::AssertionResult sameMembers(const CEcgData& a, const CEcgData& b) {
#define DATAMODEL_COMPARE(member) \
  if (!(a.member == b.member)) return ::testing::AssertionFailure() << "member " #member " differs";
  DATAMODEL_COMPARE(detectData)
  DATAMODEL_COMPARE(detectSlopeSum)
  DATAMODEL_COMPARE(detectDiff)
  DATAMODEL_COMPARE(detectThresholds)
  DATAMODEL_COMPARE(initRR)
  DATAMODEL_COMPARE(detectCandidates)
  DATAMODEL_COMPARE(detectCandidateLevels)
  DATAMODEL_COMPARE(detectPositions)
  DATAMODEL_COMPARE(detectLeadCount)
  DATAMODEL_COMPARE(detectRRAgreed)
  DATAMODEL_COMPARE(detectDelay)
  DATAMODEL_COMPARE(beatLeadAmplitude)
  DATAMODEL_COMPARE(beatLeadDepth)
  DATAMODEL_COMPARE(templates)
  DATAMODEL_COMPARE(normalRR)
  DATAMODEL_COMPARE(normalQrsWidth)
  DATAMODEL_COMPARE(leadData)
  DATAMODEL_COMPARE(paceData)
  DATAMODEL_COMPARE(hasPacemaker)
  DATAMODEL_COMPARE(leadNameIds)
  DATAMODEL_COMPARE(totalLeads)
  DATAMODEL_COMPARE(sampleRate)
  DATAMODEL_COMPARE(recordSeconds)
  DATAMODEL_COMPARE(lenInPoint)
  DATAMODEL_COMPARE(msPerPoint)
  DATAMODEL_COMPARE(avrRRInterval)
  DATAMODEL_COMPARE(rrDeviation)
  DATAMODEL_COMPARE(beatInfo)
  DATAMODEL_COMPARE(diffData)
  DATAMODEL_COMPARE(spaceSpeed)
  DATAMODEL_COMPARE(prConstant)
  DATAMODEL_COMPARE(rrConstant)
  DATAMODEL_COMPARE(pDetLeadCount)
  DATAMODEL_COMPARE(pDetLeads)
  DATAMODEL_COMPARE(leadNoisy)
  DATAMODEL_COMPARE(pDetSmoothed)
  DATAMODEL_COMPARE(pDetSavedLeads)
  DATAMODEL_COMPARE(pTemplateBeats)
  DATAMODEL_COMPARE(pTemplate)
  DATAMODEL_COMPARE(pDetData)
  DATAMODEL_COMPARE(pDetDownSampled)
  DATAMODEL_COMPARE(pCandidates)
  DATAMODEL_COMPARE(pWavePos)
  DATAMODEL_COMPARE(getDMBI())
  DATAMODEL_COMPARE(diagResult)
  DATAMODEL_COMPARE(minnesotaCode)
#undef DATAMODEL_COMPARE
  return ::testing::AssertionSuccess();
}

// A lead record with every field non-zero and distinct per seed.
inline tagDMLEADINFO filledLeadRecord(int16_t seed) {
  tagDMLEADINFO r;
  r.samples = {seed, int16_t(seed + 1), int16_t(-seed)};
  r.pPos = {uint32_t(seed) + 1, int16_t(seed + 2)};
  r.pNeg = {uint32_t(seed) + 3, int16_t(-seed - 4)};
  r.pMorphology = 5;
  r.qrs.q = {1, -100};
  r.qrs.r = {2, 900};
  r.qrs.s = {3, -300};
  r.qrs.rPrime = {4, 200};
  r.qrs.sPrime = {5, -50};
  r.qrs.rPeakTime = 7;
  r.qrs.area = -1234;
  r.qrs.areaRatio = 0.25f;
  r.qrs.label[0] = 'q';
  r.qrs.label[1] = 'R';
  r.qrs.label[2] = 's';
  r.tPosAmplitude = 300;
  r.tNegAmplitude = -40;
  r.tProminent = true;
  r.tMorphology = 6;
  r.jAmplitude = 11;
  r.stMid = 12;
  r.stEnd = 13;
  r.st20 = 14;
  r.st40 = 15;
  r.st60 = 16;
  r.st80 = 17;
  r.stRR16 = 18;
  r.stRR8 = 19;
  r.stSlope = 20;
  for (uint32_t i = 0; i < WAVEPOS_COUNT; ++i) r.wavePos[i] = 100 + 10 * i + uint32_t(seed);
  r.deltaWave = true;
  return r;
}

// An initialised 12-lead, 500 per second, 10 s object with every member of the model holding
// something: samples, work members, beats, templates, measurements and codes.
inline void fillEveryMember(CEcgData& d) {
  d.init(12, 500, 10, 63, true, true, true);
  for (uint32_t lead = 0; lead < d.totalLeads; ++lead)
    for (uint32_t point = 0; point < d.lenInPoint; ++point)
      d.leadData[lead][point] = static_cast<int16_t>((lead * 131 + point * 7) % 2000 - 1000);
  d.paceData[42] = 0x7FFF;
  d.detectData = {{1, 2, 3}, {4, 5}};
  d.detectSlopeSum = {{10, 20}, {30}};
  d.detectDiff = {{-1, -2}, {}, {3}};
  d.detectThresholds = {5, -1, 7};
  d.initRR = 400;
  d.detectCandidates = {{10, 410}, {12}};
  d.detectCandidateLevels = {{900, 950}, {880}};
  d.detectPositions = {11, 411, 811};
  d.detectLeadCount = 8;
  d.detectRRAgreed = true;
  d.detectDelay = -20;
  d.beatLeadAmplitude = {{1000, 1100}, {900}};
  d.beatLeadDepth = {{-500}, {-400, -450}};
  tagBEATTEMPLATEMODIFY tmpl;
  tmpl.leadFeatures = {{0, 500, 1000}, {}};
  tmpl.leadAmplitude = {1000, 0};
  tmpl.qrsWidth = 45;
  tmpl.beatCount = 3;
  d.templates = {tmpl, tmpl};
  d.templates[1].beatCount = 1;
  d.normalRR = 401;
  d.normalQrsWidth = 44;
  d.hasPacemaker = true;
  d.setLeadNameID(3, 77);
  d.avrRRInterval = 402;
  d.rrDeviation = 9;
  tagBEATINFO beat;
  beat.pOnset = 1;
  beat.pOffset = 2;
  beat.qrsOnset = 3;
  beat.qrsOffset = 4;
  beat.tOffset = 5;
  beat.fidMark = 6;
  beat.rrInterval = 7;
  beat.rhythmClass = 2;
  beat.morphClass = 1;
  beat.leadFeatures = {{10, 20}, {30}};
  beat.leadAmplitude = {100, 200};
  beat.qrsWidth = 40;
  beat.templateIndex = 1;
  beat.leadNoise = {3, 4, 5};
  d.beatInfo = {beat, beat, beat};
  d.beatInfo[2].leadNoise.push_back(6);
  d.diffData = {{1, -1}, {2, -2}};
  d.spaceSpeed = {0, 10, 20};
  d.prConstant = true;
  d.rrConstant = true;
  d.pDetLeadCount = 3;
  d.pDetLeads = {1, 6, 7};
  d.leadNoisy = {false, true, false};
  d.pDetSmoothed = true;
  d.pDetSavedLeads = {{}, {5, 6}};
  d.pTemplateBeats = 8;
  d.pTemplate = {{1, 2}, {3}, {4}};
  d.pDetData = {{7, 8}};
  d.pDetDownSampled = {{9}};
  d.pCandidates = {{{100, 50}, {90, 450}}, {}, {{0, 800}}};
  d.pWavePos = {50, 450, 800};

  for (size_t lead = 0; lead < d.leads.size(); ++lead)
    d.leads[lead] = filledLeadRecord(static_cast<int16_t>(lead + 1));
  d.pStatus = 1;
  d.heartRate = 75;
  d.prInterval = 80;
  d.qrsDuration = 45;
  d.qtInterval = 190;
  d.qtcInterval = 205;
  d.pAxis = 50;
  d.qrsAxis = -30;
  d.tAxis = 40;
  d.pOnset = 10;
  d.pOffset = 60;
  d.qrsOnset = 100;
  d.qrsOffset = 145;
  d.tOffset = 300;
  d.diagResult = {9110, 1001, 1102};
  d.minnesotaCode = {10, 111};
}

}  // namespace datamodel_test
