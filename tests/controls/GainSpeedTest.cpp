#include "app/controls/GainSpeed.h"

#include <gtest/gtest.h>

TEST(GainSpeed, NewObjectHoldsTenMillimetresPerMillivoltAndTwentyFiveMillimetresPerSecond) {
  const CGainSpeed gainSpeed;
  EXPECT_EQ(gainSpeed.GetGain(), 10);
  EXPECT_EQ(gainSpeed.GetSpeed(), 250);
  EXPECT_EQ(gainSpeed.GetGainLabel(), "10mm/mV");
  EXPECT_EQ(gainSpeed.GetSpeedLabel(), "25mm/s");
}

TEST(GainSpeed, EveryAllowedValueCarriesItsLabel) {
  struct Case {
    int value;
    const char* label;
  };
  CGainSpeed gainSpeed;
  for (const Case& c : {Case{5, "5mm/mV"}, Case{10, "10mm/mV"}, Case{20, "20mm/mV"}}) {
    gainSpeed.SetGain(c.value);
    EXPECT_EQ(gainSpeed.GetGain(), c.value);
    EXPECT_EQ(gainSpeed.GetGainLabel(), c.label);
  }
  for (const Case& c : {Case{125, "12.5mm/s"}, Case{250, "25mm/s"}, Case{500, "50mm/s"}}) {
    gainSpeed.SetSpeed(c.value);
    EXPECT_EQ(gainSpeed.GetSpeed(), c.value);
    EXPECT_EQ(gainSpeed.GetSpeedLabel(), c.label);
  }
}

TEST(GainSpeed, OtherValuesAreIgnored) {
  CGainSpeed gainSpeed;
  gainSpeed.SetGain(20);
  gainSpeed.SetSpeed(500);
  for (int value : {15, 0, -5, 250, 65541}) {
    gainSpeed.SetGain(value);
    gainSpeed.SetSpeed(value == 250 ? 300 : value);
  }
  EXPECT_EQ(gainSpeed.GetGain(), 20);
  EXPECT_EQ(gainSpeed.GetGainLabel(), "20mm/mV");
  EXPECT_EQ(gainSpeed.GetSpeed(), 500);
  EXPECT_EQ(gainSpeed.GetSpeedLabel(), "50mm/s");
}

TEST(GainSpeed, NextCyclesThroughTheThreeValues) {
  CGainSpeed gainSpeed;
  gainSpeed.SetGain(5);
  const int gains[] = {10, 20, 5, 10};
  for (int expected : gains) {
    gainSpeed.NextGain();
    EXPECT_EQ(gainSpeed.GetGain(), expected);
  }
  gainSpeed.SetSpeed(500);
  gainSpeed.NextSpeed();
  EXPECT_EQ(gainSpeed.GetSpeed(), 125);
  EXPECT_EQ(gainSpeed.GetSpeedLabel(), "12.5mm/s");
  gainSpeed.NextSpeed();
  EXPECT_EQ(gainSpeed.GetSpeed(), 250);
  gainSpeed.NextSpeed();
  EXPECT_EQ(gainSpeed.GetSpeedLabel(), "50mm/s");
}
