// The workstation reads the record object's members directly, so their widths, signedness and
// order are the library's interface. These checks fail when a member's type or place drifts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "analysis/EcgData.h"

namespace {

template <typename Member, typename Expected>
constexpr bool kIs = std::is_same_v<Member, Expected>;

using Samples = std::vector<int16_t>;
using SampleLeads = std::vector<std::vector<int16_t>>;

// CData members, in declaration order.
static_assert(kIs<decltype(CData::detectData), SampleLeads>);
static_assert(kIs<decltype(CData::detectSlopeSum), std::vector<std::vector<int32_t>>>);
static_assert(kIs<decltype(CData::detectDiff), SampleLeads>);
static_assert(kIs<decltype(CData::detectThresholds), std::vector<int32_t>>);
static_assert(kIs<decltype(CData::initRR), uint32_t>);
static_assert(kIs<decltype(CData::detectCandidates), std::deque<std::deque<uint32_t>>>);
static_assert(kIs<decltype(CData::detectCandidateLevels), std::deque<std::deque<uint32_t>>>);
static_assert(kIs<decltype(CData::detectPositions), std::deque<uint32_t>>);
static_assert(kIs<decltype(CData::detectLeadCount), uint32_t>);
static_assert(kIs<decltype(CData::detectRRAgreed), bool>);
static_assert(kIs<decltype(CData::detectDelay), int32_t>);
static_assert(kIs<decltype(CData::beatLeadAmplitude), SampleLeads>);
static_assert(kIs<decltype(CData::beatLeadDepth), SampleLeads>);
static_assert(kIs<decltype(CData::templates), std::vector<tagBEATTEMPLATEMODIFY>>);
static_assert(kIs<decltype(CData::normalRR), uint32_t>);
static_assert(kIs<decltype(CData::normalQrsWidth), int32_t>);
static_assert(kIs<decltype(CData::leadData), SampleLeads>);
static_assert(kIs<decltype(CData::paceData), Samples>);
static_assert(kIs<decltype(CData::hasPacemaker), bool>);
static_assert(kIs<decltype(CData::leadNameIds), std::vector<uint32_t>>);
static_assert(kIs<decltype(CData::totalLeads), uint32_t>);
static_assert(kIs<decltype(CData::sampleRate), uint16_t>);
static_assert(kIs<decltype(CData::recordSeconds), uint16_t>);
static_assert(kIs<decltype(CData::lenInPoint), uint32_t>);
static_assert(kIs<decltype(CData::msPerPoint), uint16_t>);
static_assert(kIs<decltype(CData::avrRRInterval), uint32_t>);
static_assert(kIs<decltype(CData::rrDeviation), uint32_t>);
static_assert(kIs<decltype(CData::beatInfo), std::vector<tagBEATINFO>>);
static_assert(kIs<decltype(CData::diffData), SampleLeads>);
static_assert(kIs<decltype(CData::spaceSpeed), std::vector<int32_t>>);
static_assert(kIs<decltype(CData::prConstant), bool>);
static_assert(kIs<decltype(CData::rrConstant), bool>);
static_assert(kIs<decltype(CData::pDetLeadCount), uint32_t>);
static_assert(kIs<decltype(CData::pDetLeads), std::vector<uint32_t>>);
static_assert(kIs<decltype(CData::leadNoisy), std::vector<bool>>);
static_assert(kIs<decltype(CData::pDetSmoothed), bool>);
static_assert(kIs<decltype(CData::pDetSavedLeads), SampleLeads>);
static_assert(kIs<decltype(CData::pTemplateBeats), uint32_t>);
static_assert(kIs<decltype(CData::pTemplate), std::vector<std::vector<int32_t>>>);
static_assert(kIs<decltype(CData::pDetData), SampleLeads>);
static_assert(kIs<decltype(CData::pDetDownSampled), SampleLeads>);
static_assert(kIs<decltype(CData::pCandidates), std::vector<std::vector<tagPPOS>>>);
static_assert(kIs<decltype(CData::pWavePos), std::vector<uint32_t>>);
static_assert(std::has_virtual_destructor_v<CData>);
static_assert(std::has_virtual_destructor_v<CEcgData>);
static_assert(std::is_base_of_v<CData, CEcgData>);

// Beat records.
static_assert(kIs<decltype(tagBEATINFO::pOnset), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::pOffset), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::qrsOnset), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::qrsOffset), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::tOffset), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::fidMark), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::rrInterval), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::rhythmClass), int32_t>);
static_assert(kIs<decltype(tagBEATINFO::morphClass), int32_t>);
static_assert(kIs<decltype(tagBEATINFO::leadFeatures), SampleLeads>);
static_assert(kIs<decltype(tagBEATINFO::leadAmplitude), Samples>);
static_assert(kIs<decltype(tagBEATINFO::qrsWidth), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::templateIndex), uint32_t>);
static_assert(kIs<decltype(tagBEATINFO::leadNoise), Samples>);
static_assert(std::is_convertible_v<tagBEATINFO&, tagBEATFEATUREMODIFY&>);
static_assert(kIs<decltype(tagBEATTEMPLATEMODIFY::leadFeatures), SampleLeads>);
static_assert(kIs<decltype(tagBEATTEMPLATEMODIFY::leadAmplitude), Samples>);
static_assert(kIs<decltype(tagBEATTEMPLATEMODIFY::qrsWidth), uint32_t>);
static_assert(kIs<decltype(tagBEATTEMPLATEMODIFY::beatCount), int32_t>);
static_assert(kIs<decltype(tagPPOS::peak), int32_t> && kIs<decltype(tagPPOS::pos), int32_t>);
static_assert(offsetof(tagPPOS, pos) == 4 && sizeof(tagPPOS) == 8);

// Dominant-beat block.
static_assert(kIs<decltype(tagDOMINANTBEATINFO::leads), std::vector<tagDMLEADINFO>>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::pStatus), int32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::heartRate), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::prInterval), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::qrsDuration), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::qtInterval), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::qtcInterval), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::pAxis), int32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::qrsAxis), int32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::tAxis), int32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::pOnset), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::tOffset), uint32_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::age), int16_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::gender), uint8_t>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::axisEnabled), bool>);
static_assert(kIs<decltype(tagDOMINANTBEATINFO::diagEnabled), bool>);
static_assert(kIs<decltype(CEcgData::diagResult), std::vector<int32_t>>);
static_assert(kIs<decltype(CEcgData::minnesotaCode), std::vector<int32_t>>);

// Per-lead record.
static_assert(kIs<decltype(tagDMLEADINFO::samples), Samples>);
static_assert(kIs<decltype(tagDMLEADINFO::pPos), tagWAVEPART>);
static_assert(kIs<decltype(tagDMLEADINFO::pNeg), tagWAVEPART>);
static_assert(kIs<decltype(tagDMLEADINFO::pMorphology), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::qrs), tagQRSINFO>);
static_assert(kIs<decltype(tagDMLEADINFO::tPosAmplitude), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::tNegAmplitude), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::tProminent), bool>);
static_assert(kIs<decltype(tagDMLEADINFO::tMorphology), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::jAmplitude), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::stMid), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::stEnd), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::st20), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::st80), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::stRR16), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::stRR8), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::stSlope), int16_t>);
static_assert(kIs<decltype(tagDMLEADINFO::wavePos), uint32_t[5]>);
static_assert(kIs<decltype(tagDMLEADINFO::deltaWave), bool>);

// Fixed-layout records: every field at the offset the record files and callers rely on.
static_assert(kIs<decltype(tagWAVEPART::duration), uint32_t>);
static_assert(kIs<decltype(tagWAVEPART::amplitude), int16_t>);
static_assert(sizeof(tagWAVEPART) == 8);
static_assert(offsetof(tagQRSINFO, q) == 0 && offsetof(tagQRSINFO, r) == 8 &&
              offsetof(tagQRSINFO, s) == 16 && offsetof(tagQRSINFO, rPrime) == 24 &&
              offsetof(tagQRSINFO, sPrime) == 32);
static_assert(kIs<decltype(tagQRSINFO::rPeakTime), int32_t> && offsetof(tagQRSINFO, rPeakTime) == 40);
static_assert(kIs<decltype(tagQRSINFO::area), int32_t> && offsetof(tagQRSINFO, area) == 44);
static_assert(kIs<decltype(tagQRSINFO::areaRatio), float> && offsetof(tagQRSINFO, areaRatio) == 48);
static_assert(kIs<decltype(tagQRSINFO::label), char[8]> && offsetof(tagQRSINFO, label) == 52);
static_assert(sizeof(tagQRSINFO) == 60);
static_assert(kIs<decltype(tagWAVEINFO::endPos), uint32_t>);
static_assert(kIs<decltype(tagWAVEINFO::positive), uint16_t>);
static_assert(kIs<decltype(tagWAVEINFO::amplitude), int16_t>);
static_assert(offsetof(tagWAVEINFO, positive) == 4 && offsetof(tagWAVEINFO, amplitude) == 6 &&
              sizeof(tagWAVEINFO) == 8);
static_assert(kIs<decltype(AnalyParamEx::qtcFormula), uint8_t>);
static_assert(kIs<decltype(AnalyParamEx::bradyThreshold), int32_t>);
static_assert(kIs<decltype(AnalyParamEx::shortQtcThreshold), int32_t>);
static_assert(offsetof(AnalyParamEx, bradyThreshold) == 4 &&
              offsetof(AnalyParamEx, shortQtcThreshold) == 8 && sizeof(AnalyParamEx) == 12);
static_assert(PACE_ATRIAL == 0 && PACE_VENTRICULAR == 1 && PACE_AV_SEQUENTIAL == 2 &&
              PACE_UNCLASSIFIED == 3);

// Offset of a member within its object, for order checks on classes that are not standard layout.
template <typename Object, typename Member>
std::ptrdiff_t placeOf(const Object& object, const Member& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

void expectAscending(const std::vector<std::ptrdiff_t>& places) {
  for (size_t i = 1; i < places.size(); ++i)
    EXPECT_LT(places[i - 1], places[i]) << "member " << i << " is out of order";
}

TEST(DataModelLayout, RecordObjectMembersFollowTheInterfaceOrder) {
  const CEcgData d;
  expectAscending({placeOf(d, d.detectData),        placeOf(d, d.detectSlopeSum),
                   placeOf(d, d.detectDiff),        placeOf(d, d.detectThresholds),
                   placeOf(d, d.initRR),            placeOf(d, d.detectCandidates),
                   placeOf(d, d.detectCandidateLevels), placeOf(d, d.detectPositions),
                   placeOf(d, d.detectLeadCount),   placeOf(d, d.detectRRAgreed),
                   placeOf(d, d.detectDelay),       placeOf(d, d.beatLeadAmplitude),
                   placeOf(d, d.beatLeadDepth),     placeOf(d, d.templates),
                   placeOf(d, d.normalRR),          placeOf(d, d.normalQrsWidth),
                   placeOf(d, d.leadData),          placeOf(d, d.paceData),
                   placeOf(d, d.hasPacemaker),      placeOf(d, d.leadNameIds),
                   placeOf(d, d.totalLeads),        placeOf(d, d.sampleRate),
                   placeOf(d, d.recordSeconds),     placeOf(d, d.lenInPoint),
                   placeOf(d, d.msPerPoint),        placeOf(d, d.avrRRInterval),
                   placeOf(d, d.rrDeviation),       placeOf(d, d.beatInfo),
                   placeOf(d, d.diffData),          placeOf(d, d.spaceSpeed),
                   placeOf(d, d.prConstant),        placeOf(d, d.rrConstant),
                   placeOf(d, d.pDetLeadCount),     placeOf(d, d.pDetLeads),
                   placeOf(d, d.leadNoisy),         placeOf(d, d.pDetSmoothed),
                   placeOf(d, d.pDetSavedLeads),    placeOf(d, d.pTemplateBeats),
                   placeOf(d, d.pTemplate),         placeOf(d, d.pDetData),
                   placeOf(d, d.pDetDownSampled),   placeOf(d, d.pCandidates),
                   placeOf(d, d.pWavePos),
                   // the dominant-beat block follows the CData members
                   placeOf(d, d.leads),             placeOf(d, d.pStatus),
                   placeOf(d, d.heartRate),         placeOf(d, d.prInterval),
                   placeOf(d, d.qrsDuration),       placeOf(d, d.qtInterval),
                   placeOf(d, d.qtcInterval),       placeOf(d, d.pAxis),
                   placeOf(d, d.qrsAxis),           placeOf(d, d.tAxis),
                   placeOf(d, d.pOnset),            placeOf(d, d.pOffset),
                   placeOf(d, d.qrsOnset),          placeOf(d, d.qrsOffset),
                   placeOf(d, d.tOffset),           placeOf(d, d.age),
                   placeOf(d, d.gender),            placeOf(d, d.axisEnabled),
                   placeOf(d, d.diagEnabled),       placeOf(d, d.diagResult),
                   placeOf(d, d.minnesotaCode)});
  EXPECT_EQ(placeOf(d, d.getDMBI()), placeOf(d, d.leads));
}

TEST(DataModelLayout, BeatAndLeadRecordsFollowTheInterfaceOrder) {
  const tagBEATINFO b;
  expectAscending({placeOf(b, b.pOnset), placeOf(b, b.pOffset), placeOf(b, b.qrsOnset),
                   placeOf(b, b.qrsOffset), placeOf(b, b.tOffset), placeOf(b, b.fidMark),
                   placeOf(b, b.rrInterval), placeOf(b, b.rhythmClass), placeOf(b, b.morphClass),
                   placeOf(b, b.leadFeatures), placeOf(b, b.leadAmplitude), placeOf(b, b.qrsWidth),
                   placeOf(b, b.templateIndex), placeOf(b, b.leadNoise)});

  const tagDMLEADINFO l;
  expectAscending({placeOf(l, l.samples), placeOf(l, l.pPos), placeOf(l, l.pNeg),
                   placeOf(l, l.pMorphology), placeOf(l, l.qrs), placeOf(l, l.tPosAmplitude),
                   placeOf(l, l.tNegAmplitude), placeOf(l, l.tProminent), placeOf(l, l.tMorphology),
                   placeOf(l, l.jAmplitude), placeOf(l, l.stMid), placeOf(l, l.stEnd),
                   placeOf(l, l.st20), placeOf(l, l.st40), placeOf(l, l.st60), placeOf(l, l.st80),
                   placeOf(l, l.stRR16), placeOf(l, l.stRR8), placeOf(l, l.stSlope),
                   placeOf(l, l.wavePos), placeOf(l, l.deltaWave)});
}

}  // namespace
