#include "app/analysisrun/MeasureBlock.h"

LeadMeasureBlock MeasureBlockOf(const CEcgData& data, uint32_t slot, bool pPresent) {
  const tagDMLEADINFO& lead = data.leads[slot];
  const int32_t t = data.msPerPoint;
  auto position = [&lead](tagWAVEPOSINDEX index) { return static_cast<int32_t>(lead.wavePos[index]); };
  auto word = [](int64_t value) { return static_cast<int16_t>(value); };
  LeadMeasureBlock block{};
  auto& w = block.word;
  w[0] = pPresent ? word((int64_t{lead.pPos.duration} + lead.pNeg.duration) * t) : 0;
  w[1] = pPresent ? word(int64_t{position(WAVEPOS_QRS_ONSET) - position(WAVEPOS_P_ONSET)} * t) : 0;
  w[2] = word(int64_t{position(WAVEPOS_QRS_OFFSET) - position(WAVEPOS_QRS_ONSET)} * t);
  w[3] = word(int64_t{position(WAVEPOS_T_OFFSET) - position(WAVEPOS_QRS_ONSET)} * t);
  const tagWAVEPART* waves[5] = {&lead.qrs.q, &lead.qrs.r, &lead.qrs.s, &lead.qrs.rPrime, &lead.qrs.sPrime};
  for (int i = 0; i < 5; ++i) {
    w[4 + i] = word(int64_t{waves[i]->duration} * t);
    w[9 + i] = waves[i]->amplitude;
  }
  w[14] = lead.jAmplitude;
  w[15] = pPresent ? lead.pPos.amplitude : 0;
  w[16] = pPresent ? lead.pNeg.amplitude : 0;
  w[17] = lead.tPosAmplitude;
  w[18] = lead.tNegAmplitude;
  w[19] = lead.stSlope;
  w[20] = lead.pMorphology;
  w[21] = lead.tMorphology;
  w[22] = word(int64_t{position(WAVEPOS_QRS_ONSET) - static_cast<int32_t>(data.qrsOnset)} * t);
  w[23] = word(int64_t{static_cast<int32_t>(data.qrsOffset) - position(WAVEPOS_QRS_OFFSET)} * t);
  w[24] = w[25] = kNotMeasured;
  w[26] = lead.st20;
  w[27] = lead.st60;
  w[28] = lead.st80;
  w[29] = lead.stRR16;
  w[30] = lead.stRR8;
  return block;
}
