// Calibration, lead derivation and the accepted type answers.
#include "app/acquisition/AmplifierTypes.h"

#include <gtest/gtest.h>

namespace {

using Channels = std::array<int16_t, 8>;

TEST(LeadDerivation, ChannelsIAndIIGiveTheSixLimbLeads) {
  const auto leads = DeriveLeads(64, Channels{300, 600, 1, 2, 3, 4, 5, 6});
  // The electrodes behind these values are RA = -300, LA = 0, LL = 300, so aVR is 3 * -300 / 2 =
  // -450. Channels 2 to 7 pass unchanged into the six chest leads.
  EXPECT_EQ(leads, (std::array<int16_t, 12>{300, 600, 300, -450, 0, 450, 1, 2, 3, 4, 5, 6}));
}

TEST(LeadDerivation, ChannelsAgainstTheLeftLegGiveTheSameLimbLeads) {
  // The channels are RA - LL = -600 and LA - LL = -300, the same electrodes as in the test above,
  // so the limb leads must match.
  const auto leads = DeriveLeads(82, Channels{-600, -300, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(leads, (std::array<int16_t, 12>{300, 600, 300, -450, 0, 450, 0, 0, 0, 0, 0, 0}));
}

TEST(LeadDerivation, ChannelsAgainstTheCentralTerminalGiveTheSameLimbLeads) {
  // RA = -300, LA = 0 against the central terminal, so LL = 300.
  for (int type : {174, 80}) {
    const auto leads = DeriveLeads(type, Channels{-300, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(leads, (std::array<int16_t, 12>{300, 600, 300, -450, 0, 450, 0, 0, 0, 0, 0, 0})) << type;
  }
}

TEST(LeadDerivation, UnknownTypesUseChannelsIAndII) {
  // 0 is no type code, and the channels left out of the braces are zero.
  EXPECT_EQ(DeriveLeads(0, Channels{300, 600}), DeriveLeads(170, Channels{300, 600}));
}

TEST(Calibration, TruncatesTowardZero) {
  AmplifierCalibration type170;
  ASSERT_TRUE(UsbCalibration(170, type170));
  // 0x0B09 is 2825, 100 above the offset: 294.8 becomes 294.
  EXPECT_EQ(Calibrate(0x0B09 & 0xFFF, type170.offset, type170.channel0Scale), 294);
  // 100 below the offset gives -294.8; rounding down would make it -295.
  EXPECT_EQ(Calibrate(2625, type170.offset, type170.channel0Scale), -294);
}

TEST(Calibration, EachLinkAcceptsOnlyItsTypeAnswers) {
  struct Case {
    int code;
    bool usb;
    bool serial;
  };
  // 82 is the one code here that both links accept; 0x41 lies between two valid codes and must
  // still be refused.
  const Case cases[] = {{170, true, false}, {64, true, false},  {66, true, false},  {80, true, false},
                        {82, true, true},   {172, false, true}, {173, false, true}, {174, false, true},
                        {0x41, false, false}, {0, false, false}};
  for (const Case& c : cases) {
    AmplifierCalibration calibration;
    EXPECT_EQ(IsUsbTypeAnswer(c.code), c.usb) << c.code;
    // The answer check and the table lookup share one expected flag, so a code added to only one
    // of them fails here.
    EXPECT_EQ(UsbCalibration(c.code, calibration), c.usb) << c.code;
    EXPECT_EQ(IsSerialTypeAnswer(c.code), c.serial) << c.code;
    EXPECT_EQ(SerialCalibration(c.code, calibration), c.serial) << c.code;
  }
}

TEST(Calibration, TablesHoldEachTypesOffsetAndScales) {
  struct Case {
    int code;
    bool usb;
    int offset;
    double scale0, scale;
  };
  const Case cases[] = {
      {64, true, 2363, 3.1594669117647056, 3.1594669117647056}, {80, true, 2101, 4.107306985294118, 4.107306985294118},
      {82, true, 2119, 4.107306985294118, 4.107306985294118},   {170, true, 2725, 2.948241768194504, 3.0463179590017826},
      {172, false, 2508, 2.948241768194504, 3.0463179590017826}, {173, false, 2508, 4.783000439759237, 4.654096881808278},
      {174, false, 2119, 4.107306985294118, 4.107306985294118}};
  for (const Case& c : cases) {
    AmplifierCalibration calibration;
    // Stops the test on a failed lookup, because the fields compared below would not hold the
    // type's values.
    ASSERT_TRUE(c.usb ? UsbCalibration(c.code, calibration) : SerialCalibration(c.code, calibration));
    EXPECT_EQ(calibration.offset, c.offset) << c.code;
    // An exact comparison of doubles: a table entry rounded to fewer digits fails.
    EXPECT_EQ(calibration.channel0Scale, c.scale0) << c.code;
    EXPECT_EQ(calibration.channelScale, c.scale) << c.code;
  }
}

}  // namespace
