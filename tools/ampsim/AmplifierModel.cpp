#include "tools/ampsim/AmplifierModel.h"

#include <algorithm>
#include <cmath>

namespace ampsim {

TypeCalibration CalibrationOf(int typeCode) {
  switch (typeCode) {
    case 64:
    case 66:
      return {2363, 3.1594669117647056, 3.1594669117647056, LimbChannels::LeadsIAndII};
    case 80:
      return {2101, 4.107306985294118, 4.107306985294118, LimbChannels::CentralTerminal};
    case 82:
      return {2119, 4.107306985294118, 4.107306985294118, LimbChannels::AgainstLeftLeg};
    case 172:
      return {2508, 2.948241768194504, 3.0463179590017826, LimbChannels::LeadsIAndII};
    case 173:
      return {2508, 4.783000439759237, 4.654096881808278, LimbChannels::LeadsIAndII};
    case 174:
      return {2119, 4.107306985294118, 4.107306985294118, LimbChannels::CentralTerminal};
    default:
      return {};
  }
}

std::array<int, 8> ChannelsOf(const std::array<int16_t, 12>& leads, LimbChannels limbs) {
  const double leadI = leads[0];
  const double leadII = leads[1];
  std::array<int, 8> channels{};
  switch (limbs) {
    case LimbChannels::LeadsIAndII:
      channels[0] = static_cast<int>(leadI);
      channels[1] = static_cast<int>(leadII);
      break;
    case LimbChannels::CentralTerminal:  // potentials of RA and LA against (RA + LA + LL) / 3
      channels[0] = static_cast<int>(std::lround(-(leadI + leadII) / 3.0));
      channels[1] = static_cast<int>(std::lround((2 * leadI - leadII) / 3.0));
      break;
    case LimbChannels::AgainstLeftLeg:  // RA - LL = -II, LA - LL = -III = I - II
      channels[0] = static_cast<int>(-leadII);
      channels[1] = static_cast<int>(leadI - leadII);
      break;
  }
  for (int chest = 0; chest < 6; ++chest) channels[2 + chest] = leads[6 + chest];
  return channels;
}

AmplifierModel::AmplifierModel(const SimulatorOptions& options, SignalSource source)
    : options_(options), source_(std::move(source)), calibration_(CalibrationOf(options.typeCode)) {}

void AmplifierModel::Answer(uint8_t byte) {
  if (!Silent()) output_.push_back(byte);
}

void AmplifierModel::Receive(uint8_t command) {
  commands_.push_back(command);
  if (Silent()) return;
  const bool deviceR = options_.typeCode == 'R';
  auto start = [&] {
    streaming_ = true;
    zeroFramesLeft_ = options_.leadingZeroFrames;
  };
  if (options_.protocol == Protocol::Usb) {
    switch (command) {
      case 0xBB: Answer(static_cast<uint8_t>(options_.typeCode)); break;
      case 0xDD: start(); break;
      case 0x66: streaming_ = false; break;
      case 0xDC: case 0xDB: case 0xDA: paceLevel_ = 0xDC - command; break;
      default: break;
    }
    return;
  }
  if (command == 0xAA || command == 0xAC) {
    Answer(static_cast<uint8_t>(options_.typeCode));
  } else if (command == (deviceR ? 0x66 : 0xA6)) {
    streaming_ = false;
  } else if (command == (deviceR ? 0xCC : 0xCA)) {
    start();
  } else if (deviceR && command >= 0xDA && command <= 0xDC) {
    paceLevel_ = 0xDC - command;
  } else if (!deviceR && command >= 0xCB && command <= 0xCD) {
    paceLevel_ = command - 0xCB;
  }
}

FrameWords AmplifierModel::DataFrameWords(int64_t k) const {
  FrameWords words{};
  const bool off = options_.electrodesOff != 0 && k >= options_.electrodesOffFrom && k < options_.electrodesOffTo;
  const uint16_t mask = off ? options_.electrodesOff : 0;
  for (int half = 0; half < 2; ++half) {
    // A Bluetooth amplifier samples 250 times a second: every other instant.
    const int64_t index = options_.bluetooth ? 4 * k + 2 * half : 2 * k + half;
    const Instant instant = source_.At(index);
    const std::array<int, 8> channels = ChannelsOf(instant.leads, calibration_.limbs);
    for (int channel = 0; channel < 8; ++channel) {
      const double scale = channel == 0 ? calibration_.channel0Scale : calibration_.channelScale;
      const long adc = std::lround(channels[channel] / scale) + calibration_.offset;
      uint16_t word = static_cast<uint16_t>(std::clamp(adc, 0L, 4095L));
      if (channel == 0) {
        const bool footOff = mask & 1, rightOff = mask & 2;
        if (footOff && rightOff) word |= 0x4000;
        else if (rightOff) word |= 0x3000;
        else if (footOff) word |= 0x2000;
        else if (instant.pacemakerSpike) word |= 0x1000;
      } else if (mask & (1u << (channel + 1))) {
        word |= 0x2000;
      }
      words[8 * half + channel] = word;
    }
  }
  return words;
}

bool AmplifierModel::EmitFrame() {
  if (!streaming_ || Silent()) return false;
  if (options_.silentAfterFrames >= 0 && framesSent_ >= options_.silentAfterFrames) {
    SetSilent(true);
    return false;
  }
  FrameWords words{};
  bool dataFrame = false;
  if (zeroFramesLeft_ > 0) {
    --zeroFramesLeft_;
  } else {
    words = DataFrameWords(dataFrame_);
    dataFrame = true;
  }
  output_.push_back(0x55);
  output_.push_back(0xAA);
  for (uint16_t word : words) {
    output_.push_back(static_cast<uint8_t>(word & 0xFF));
    output_.push_back(static_cast<uint8_t>(word >> 8));
  }
  ++framesSent_;
  if (dataFrame) {
    ++dataFrame_;
    // Stray bytes with a lone sync byte in them, as a noisy line gives.
    if (options_.garbageEvery > 0 && dataFrame_ % options_.garbageEvery == 0)
      for (uint8_t stray : {0x13, 0x55, 0x00, 0x55, 0x7F}) output_.push_back(stray);
  }
  return true;
}

size_t AmplifierModel::Take(uint8_t* buffer, size_t count) {
  const size_t n = std::min(count, output_.size());
  std::copy_n(output_.begin(), n, buffer);
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

}  // namespace ampsim
