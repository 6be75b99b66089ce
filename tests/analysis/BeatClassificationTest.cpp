// Beat shapes, template matching, the dominant template and the rhythm classes.
#include <gtest/gtest.h>

#include "tests/analysis/BeatTestRecord.h"

namespace {

using beattest::zeroRecord;

struct ShapeBeat {
  uint32_t onset;
  uint32_t width;      // QRS width in points
  int16_t amplitude;   // triangle height in every detection lead
};

// Detection-lead copies holding a triangular R wave per beat, with their first differences.
CData classRecord(const std::vector<ShapeBeat>& beats) {
  CData d = zeroRecord();
  d.detectData.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  d.detectDiff.assign(8, std::vector<int16_t>(d.lenInPoint, 0));
  for (const ShapeBeat& s : beats) {
    const uint32_t half = s.width / 2;
    for (uint32_t k = 0; k < 8; ++k)
      for (uint32_t t = 0; t <= s.width; ++t) {
        // The distance to the nearer edge makes the triangle symmetric. An even width gives a
        // single peak point at onset + width / 2, which is also the detected position stored
        // below.
        const uint32_t fromEdge = t <= half ? t : s.width - t;
        // Multiplying before dividing keeps the slope exact: height 1000 over a half width of 20
        // gives 50 per point. The product may exceed 16 bits, as in 3000 x 20, so it is formed as
        // int and narrowed only after the division.
        d.detectData[k][s.onset + t] = static_cast<int16_t>(s.amplitude * static_cast<int>(fromEdge) / static_cast<int>(half));
      }
    tagBEATINFO b;
    b.qrsOnset = s.onset;
    b.qrsOffset = s.onset + s.width;
    d.beatInfo.push_back(b);
    d.detectPositions.push_back(s.onset + half);
  }
  // The differences are taken once all beats are in place, so they include both edges of every
  // triangle. Point 0 has no predecessor and keeps 0.
  for (uint32_t k = 0; k < 8; ++k)
    for (uint32_t j = 1; j < d.lenInPoint; ++j)
      d.detectDiff[k][j] = static_cast<int16_t>(d.detectData[k][j] - d.detectData[k][j - 1]);
  return d;
}

std::vector<ShapeBeat> regular(int count, uint32_t width, int16_t amplitude = 1000) {
  std::vector<ShapeBeat> out;
  for (int i = 0; i < count; ++i) out.push_back({400u + 500u * i, width, amplitude});
  return out;
}

// The first and last beats never enter a template, so three beats leave one to learn from. The
// outer two keep morphology class 1 and end as rhythm class 4. The order of calls matters: the
// normal RR needs both the intervals and the morphology classes, and the rhythm classes need the
// normal RR.
TEST(BeatClassification, ThreeBeatsMakeOneTemplateFromTheMiddleBeat) {
  CData d = classRecord(regular(3, 40));
  ASSERT_TRUE(d.detectEcopticBeatsModify());
  ASSERT_EQ(d.templates.size(), 1u);
  EXPECT_EQ(d.templates[0].beatCount, 1);
  EXPECT_EQ(d.normalQrsWidth, 40);
  EXPECT_EQ(d.beatInfo[1].morphClass, 0);
  EXPECT_EQ(d.beatInfo[0].morphClass, 1);
  EXPECT_EQ(d.beatInfo[2].morphClass, 1);
  d.calcRRInterval();
  d.calcNormalRRInterval();
  d.sortEcopticBeatsModify();
  d.sortNormalBeatsModify();
  EXPECT_EQ(d.beatInfo[1].rhythmClass, 0);
  EXPECT_EQ(d.beatInfo[0].rhythmClass, 4);
  EXPECT_EQ(d.beatInfo[2].rhythmClass, 4);
}

TEST(BeatClassification, ShapesAreNormalisedToTheLeadsExtent) {
  CData d = classRecord(regular(4, 40));
  ASSERT_TRUE(d.calcBeatFeatureModify());
  const tagBEATINFO& b = d.beatInfo[1];
  EXPECT_EQ(b.qrsWidth, 40u);
  ASSERT_EQ(b.leadAmplitude.size(), 8u);
  // The lead runs from 0 to 1000, so raw and normalised values coincide at the onset and at the
  // peak.
  EXPECT_EQ(b.leadAmplitude[0], 1000);
  ASSERT_EQ(b.leadFeatures[0].size(), 40u);  // 20 before the peak, 20 after
  EXPECT_EQ(b.leadFeatures[0][20], 1000);     // the peak
  EXPECT_EQ(b.leadFeatures[0][0], 0);         // the onset, the lead's minimum
}

TEST(BeatClassification, TemplateZeroComesFromTheSecondBeatEvenWhenEctopic) {
  std::vector<ShapeBeat> beats = regular(8, 40);
  beats[1].width = 80;
  beats[1].amplitude = 2000;
  CData d = classRecord(beats);
  ASSERT_TRUE(d.detectEcopticBeatsModify());
  ASSERT_EQ(d.templates.size(), 2u);
  EXPECT_EQ(d.templates[0].qrsWidth, 80u);
  // Beats 2 to 6 make up the five; beat 7 is the last one and is not counted.
  EXPECT_EQ(d.templates[1].beatCount, 5);
  EXPECT_EQ(d.beatInfo[1].morphClass, 1);
  // Morphology class 0 means membership of the dominant template, not of template 0. Here the
  // dominant one has index 1, and the normal QRS width is taken from it as well.
  for (int i = 2; i < 7; ++i) EXPECT_EQ(d.beatInfo[i].morphClass, 0) << i;
  EXPECT_EQ(d.normalQrsWidth, 40);
}

TEST(BeatClassification, EqualCountsFavourTheFirstTemplate) {
  std::vector<ShapeBeat> beats = regular(6, 40);
  // Normalising would make both shapes alike, so the amplitude alone keeps them apart: a
  // difference of 2000 is far above a third of 1000. Inner beats 1 and 2 then stand against 3 and
  // 4, and with equal widths nothing but the order can break the tie.
  beats[3].amplitude = beats[4].amplitude = 3000;  // a second shape of the same width
  CData d = classRecord(beats);
  ASSERT_TRUE(d.detectEcopticBeatsModify());
  ASSERT_EQ(d.templates.size(), 2u);
  EXPECT_EQ(d.templates[0].beatCount, 2);
  EXPECT_EQ(d.templates[1].beatCount, 2);
  EXPECT_EQ(d.beatInfo[1].morphClass, 0);
  EXPECT_EQ(d.beatInfo[3].morphClass, 1);
}

TEST(BeatClassification, ANarrowerTemplateOfTwoBeatsBecomesDominant) {
  for (uint32_t narrow : {30u, 36u}) {  // 10 ms = 5 points narrower than 40, then only 4
    std::vector<ShapeBeat> beats = regular(9, 40);
    beats[5].width = beats[6].width = narrow;
    // The changed height forces a separate template even at width 36, where the shape is close to
    // that of the other beats.
    beats[5].amplitude = beats[6].amplitude = 3000;
    CData d = classRecord(beats);
    ASSERT_TRUE(d.detectEcopticBeatsModify());
    // Width 30 clears the five-point margin and wins with two beats against five; 36 misses it by
    // one point, and the larger count decides.
    const bool narrowDominant = narrow + 5 <= 40;
    EXPECT_EQ(d.beatInfo[5].morphClass, narrowDominant ? 0 : 1) << narrow;
    EXPECT_EQ(d.beatInfo[2].morphClass, narrowDominant ? 1 : 0) << narrow;
  }
}

TEST(BeatTemplateMatch, ALeadOfVeryDifferentAmplitudeIsNotCompared) {
  CData d = classRecord(regular(5, 40));
  ASSERT_TRUE(d.calcBeatFeatureModify());
  tagBEATTEMPLATEMODIFY tmpl;
  tmpl.leadFeatures = d.beatInfo[1].leadFeatures;
  tmpl.leadAmplitude = d.beatInfo[1].leadAmplitude;
  tmpl.beatCount = 1;
  // This is a copy, so the changes below leave the record alone. They do build on each other: the
  // last check still has amplitude 1333, which has just matched, so its failure comes from the
  // altered point.
  tagBEATFEATUREMODIFY beat = d.beatInfo[2];
  EXPECT_TRUE(d.isBeatAndTemplateMatch(beat, tmpl, 2));
  // If no lead can be compared the answer is no match, not a match by default.
  for (auto& a : beat.leadAmplitude) a = 1334;  // 334 > 1000 / 3: no lead compared
  EXPECT_FALSE(d.isBeatAndTemplateMatch(beat, tmpl, 2));
  for (auto& a : beat.leadAmplitude) a = 1333;
  EXPECT_TRUE(d.isBeatAndTemplateMatch(beat, tmpl, 2));
  for (size_t k = 0; k < 8; ++k) beat.leadFeatures[k][10] = static_cast<int16_t>(beat.leadFeatures[k][10] + 401);
  EXPECT_FALSE(d.isBeatAndTemplateMatch(beat, tmpl, 2));  // every lead fails on one point
}

TEST(BeatTemplateMatch, UpdateKeepsRunningMeans) {
  CData d = zeroRecord();
  tagBEATTEMPLATEMODIFY tmpl;
  tmpl.leadAmplitude = {1000};
  tmpl.leadFeatures = {{100, 0}};
  tmpl.qrsWidth = 40;
  tmpl.beatCount = 3;
  tagBEATFEATUREMODIFY beat;
  beat.leadAmplitude = {1400};
  beat.leadFeatures = {{200, -500}};
  beat.qrsWidth = 50;
  // The old mean weighs as many beats as the template already holds: (3 x 1000 + 1400) / 4 = 1100
  // and (3 x 100 + 200) / 4 = 125. Both arguments are changed, since the beat receives the index
  // of its template.
  d.updateTemplate(beat, tmpl, 7);
  EXPECT_EQ(tmpl.leadAmplitude[0], 1100);
  EXPECT_EQ(tmpl.leadFeatures[0], (std::vector<int16_t>{125, 0}));  // (-500 + 0) / 4 < 0 -> 0
  EXPECT_EQ(tmpl.qrsWidth, 42u);                                     // 42.5 truncated
  EXPECT_EQ(tmpl.beatCount, 4);
  EXPECT_EQ(beat.templateIndex, 7u);
}

// Beats of given morphology classes, intervals and widths, for the rhythm classes.
CData rhythmRecord(const std::vector<int>& morph, const std::vector<uint32_t>& rr,
                   const std::vector<uint32_t>& width, const std::vector<uint32_t>& templateIndex) {
  CData d = zeroRecord();
  uint32_t onset = 300;
  for (size_t i = 0; i < morph.size(); ++i) {
    tagBEATINFO b;
    // Each interval leads from the previous beat to this one. The first beat has none before it,
    // so rr[0] is stored but does not move the onset. All four vectors need an entry per beat.
    onset += i ? rr[i] : 0;
    b.qrsOnset = onset;
    b.qrsOffset = onset + width[i];
    b.rrInterval = rr[i];
    b.morphClass = morph[i];
    b.templateIndex = templateIndex[i];
    d.beatInfo.push_back(b);
  }
  d.normalRR = 400;
  return d;
}

TEST(BeatRhythmClass, PrematureWidthDecidesVentricularOrOther) {
  struct Case {
    int32_t normalWidth;  // points
    int expected;
  };
  // A premature beat 130 ms (65 points) wide: over 120 ms when the normal QRS is 80 ms, within
  // 1.2 x 120 ms = 144 ms when it is 120 ms.
  for (const Case c : {Case{40, 2}, Case{60, 3}}) {
    // Beat 3 comes 250 points after its predecessor against a normal 400 and has a template of its
    // own. The outer beats also carry morphology class 1, but their position makes them class 4.
    CData d = rhythmRecord({1, 0, 0, 1, 0, 1}, {400, 400, 400, 250, 550, 400}, {40, 40, 40, 65, 40, 40},
                           {0, 0, 0, 1, 0, 0});
    d.normalQrsWidth = c.normalWidth;
    d.sortEcopticBeatsModify();
    EXPECT_EQ(d.beatInfo[3].rhythmClass, c.expected);
    EXPECT_EQ(d.beatInfo[1].rhythmClass, 0);
    EXPECT_EQ(d.beatInfo[0].rhythmClass, 4);
    EXPECT_EQ(d.beatInfo[5].rhythmClass, 4);
  }
}

TEST(BeatRhythmClass, LaterBeatsOfAVentricularTemplateAreVentricularToo) {
  CData d = rhythmRecord({1, 0, 0, 1, 0, 1, 0, 1}, {400, 400, 400, 250, 550, 400, 400, 400},
                         {40, 40, 40, 70, 40, 70, 40, 40}, {0, 0, 0, 1, 0, 1, 0, 0});
  d.normalQrsWidth = 40;
  d.sortEcopticBeatsModify();
  EXPECT_EQ(d.beatInfo[3].rhythmClass, 2);
  EXPECT_EQ(d.beatInfo[5].rhythmClass, 2);  // not premature, same template
  EXPECT_EQ(d.beatInfo[7].rhythmClass, 4);  // the last beat stays 4
}

// A premature dominant beat is class 1 unless the normal-to-normal intervals spread by more
// than 7 % of their mean.
TEST(BeatRhythmClass, SupraventricularMarksWithdrawnAboveSevenPercentSpread) {
  // Beat 5 follows after 60 against a normal 100. Its mark removes the intervals 60 and 120 on
  // either side of it, which leaves four lo and four hi: mean 100 and deviation 7 or 8.
  for (int spread : {7, 8}) {
    const uint32_t lo = 100 - spread, hi = 100 + spread;
    CData d = rhythmRecord(std::vector<int>(11, 0), {lo, lo, hi, lo, hi, 60, 120, lo, hi, lo, hi},
                           std::vector<uint32_t>(11, 40), std::vector<uint32_t>(11, 0));
    d.normalRR = 100;
    tagBEATTEMPLATEMODIFY t;
    // A dominant template of a single beat would rule out class 1 altogether, so the count must be
    // larger here.
    t.beatCount = 11;
    d.templates = {t};
    d.sortNormalBeatsModify();
    // Kept: the statistics of the normal pairs (mean 100, deviation 7). Withdrawn: recomputed
    // over every pair, 60 and 120 included.
    EXPECT_EQ(d.avrRRInterval, spread == 7 ? 100u : 98u);
    // The deviation is the mean absolute difference, not a root mean square: (4 x 6 + 4 x 10 + 38
    // + 22) / 10 = 12.4, truncated to 12.
    EXPECT_EQ(d.rrDeviation, spread == 7 ? 7u : 12u);
    EXPECT_EQ(d.beatInfo[5].rhythmClass, spread == 7 ? 1 : 0) << spread;
  }
}

TEST(BeatRhythmClass, ASingleBeatDominantTemplateGivesNoClassOne) {
  // Beat 2 follows after 200 against a normal 400, early enough to be premature. It stays class 0
  // because the template's count of 1 decides, even though three beats here have morphology class
  // 0.
  CData d = rhythmRecord({1, 0, 0, 0, 1}, {400, 400, 200, 400, 400}, std::vector<uint32_t>(5, 40),
                         std::vector<uint32_t>(5, 0));
  tagBEATTEMPLATEMODIFY t;
  t.beatCount = 1;
  d.templates = {t};
  d.sortNormalBeatsModify();
  EXPECT_EQ(d.beatInfo[2].rhythmClass, 0);
}

}  // namespace
