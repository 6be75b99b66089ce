#pragma once
// The simulated amplifier: answers the type query or probe with its type
// code, obeys the start, stop and pacemaker-level commands of its protocol,
// and while streaming sends 34-byte frames (0x55 0xAA, then two sample
// instants of 8 little-endian words: 12-bit ADC value, status in bits 12-15).
//
// Not thread-safe: the owner serialises calls (the pty server has one
// thread, the fake USB peer calls it under its lock). SetSilent alone may
// come from any thread.

#include "tools/ampsim/SignalSource.h"
#include "tools/ampsim/SimulatorOptions.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace ampsim {

// How the amplifier's channels 0 and 1 relate to the limb electrodes.
enum class LimbChannels {
  LeadsIAndII,      // channel 0 = I, channel 1 = II
  CentralTerminal,  // channels RA and LA against the central terminal
  AgainstLeftLeg,   // channels RA - LL and LA - LL
};

struct TypeCalibration {
  int offset = 2725;
  double channel0Scale = 2.948241768194504;  // microvolts per ADC unit
  double channelScale = 3.0463179590017826;
  LimbChannels limbs = LimbChannels::LeadsIAndII;
};

// The calibration the amplifier of this type code applies; an unknown code
// measures like type 170.
TypeCalibration CalibrationOf(int typeCode);

// The 8 channel values (microvolts) the amplifier measures for 12 leads.
std::array<int, 8> ChannelsOf(const std::array<int16_t, 12>& leads, LimbChannels limbs);

using FrameWords = std::array<uint16_t, 16>;

class AmplifierModel {
 public:
  AmplifierModel(const SimulatorOptions& options, SignalSource source);

  void Receive(uint8_t command);
  bool Streaming() const { return streaming_; }
  // Appends the next frame (and stray bytes when due) to the output; false
  // when not streaming or silent.
  bool EmitFrame();

  size_t Pending() const { return output_.size(); }
  size_t Take(uint8_t* buffer, size_t count);
  void DropPending() { output_.clear(); }

  void SetSilent(bool silent) { silent_.store(silent); }
  bool Silent() const { return silent_.load(); }

  // Words of data frame k (frames after the leading zero frames, from 0), as sent.
  FrameWords DataFrameWords(int64_t k) const;
  int64_t FramesSent() const { return framesSent_; }
  const std::vector<uint8_t>& Commands() const { return commands_; }
  int PaceLevelCommanded() const { return paceLevel_; }
  const SignalSource& Source() const { return source_; }
  const SimulatorOptions& Options() const { return options_; }

 private:
  void Answer(uint8_t byte);

  SimulatorOptions options_;
  SignalSource source_;
  TypeCalibration calibration_;
  std::deque<uint8_t> output_;
  std::vector<uint8_t> commands_;
  std::atomic<bool> silent_{false};
  bool streaming_ = false;
  int zeroFramesLeft_ = 0;
  int64_t dataFrame_ = 0;
  int64_t framesSent_ = 0;
  int paceLevel_ = -1;
};

}  // namespace ampsim
