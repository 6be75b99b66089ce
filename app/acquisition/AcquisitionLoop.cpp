// The acquisition thread: frame reading, decoding, lead derivation,
// filtering, detection and storage.
#include "app/acquisition/ECGSample.h"

#include "analysis/LiveFilters.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

using namespace acquisition;
using namespace tavrin::usb;

namespace {

constexpr int kFrameBytes = 34;
constexpr auto kUsbLinkTimeout = std::chrono::milliseconds(500);
constexpr auto kSerialLinkTimeout = std::chrono::milliseconds(3000);
constexpr int kNoticePeriodFrames = 50;
constexpr int kLeadingZeroFrameLimit = 500;
constexpr int16_t kPaceMarkerValue = 32767;

// Electrode mask bits.
constexpr int kFootOff = 1 << 0;
constexpr int kRightArmOff = 1 << 1;
constexpr int kLeftArmOff = 1 << 2;
constexpr int kLimbElectrodes = kFootOff | kRightArmOff | kLeftArmOff;

}  // namespace

void AcquisitionThreadProc(CECGSample* sample) {
  if (sample == nullptr) return;
  pthread_setname_np(pthread_self(), kAcquisitionThreadName);
  sample->StartStreaming();
  sample->AcquisitionLoop(sample->UsbDirect());
}

void CECGSample::StartStreaming() {
  std::lock_guard lock(sampleMutex_);
  paceLevel_ = environment_.PaceLevel();
  if (UsbDirect()) {
    usbBridge_.FlushBuffers(usbHandle_, true, true);
    size_t written = 0;
    if (paceLevel_ >= 0 && paceLevel_ <= 2) {
      const uint8_t level = static_cast<uint8_t>(0xDC - paceLevel_);
      usbBridge_.Write(usbHandle_, &level, 1, written);
    }
    const uint8_t start = 0xDD;
    usbBridge_.Write(usbHandle_, &start, 1, written);
  } else {
    serial_.StartStream(paceLevel_);
  }
}

CECGSample::WaitResult CECGSample::WaitForBytes(bool usb, int& needed) {
  auto began = std::chrono::steady_clock::now();
  const auto limit = usb ? kUsbLinkTimeout : kSerialLinkTimeout;
  for (;;) {
    if (stopRequested_.load()) return WaitResult::Stopped;
    uint32_t waiting = 0;
    if (usb) {
      uint32_t status = kUsbQueueNoOverrun;
      if (usbBridge_.CheckRxQueue(usbHandle_, waiting, status) != kUsbSuccess) waiting = 0;
      if (status == kUsbQueueOverrun) {
        usbBridge_.FlushBuffers(usbHandle_, true, true);
        needed = kFrameBytes;
        waiting = 0;
        began = std::chrono::steady_clock::now();
      }
    } else {
      waiting = serial_.GetBytesWaiting();
    }
    if (waiting >= static_cast<uint32_t>(needed)) return WaitResult::Ready;
    if (std::chrono::steady_clock::now() - began >= limit) return WaitResult::LinkLost;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CECGSample::AcquisitionLoop(bool usb) {
  if (owner_.load() == nullptr) return;
  const int recordMode = environment_.RecordMode();
  const int recordLength = environment_.AutoRecordLength();
  int needed = kFrameBytes;
  bool linkLost = false;
  {
    std::lock_guard lock(sampleMutex_);
    paceLevel_ = environment_.PaceLevel();
  }
  while (!idle_.load()) {
    sampleMutex_.lock();
    if (idle_.load()) {
      sampleMutex_.unlock();
      return;
    }
    const WaitResult waited = WaitForBytes(usb, needed);
    if (waited == WaitResult::Stopped) {
      // The UI is stopping: it sets the idle flag once it has the lock.
      sampleMutex_.unlock();
      sampleMutex_.LetWaitersIn();
      continue;
    }
    uint8_t* const into = frame_ + (kFrameBytes - needed);
    if (waited == WaitResult::LinkLost) {
      linkLost = true;
    } else if (usb) {
      size_t got = 0;
      linkLost = usbBridge_.Read(usbHandle_, into, static_cast<size_t>(needed), got) != kUsbSuccess || got == 0;
    } else {
      linkLost = serial_.Read(into, needed) <= 0;
    }
    if (linkLost) break;

    if (frame_[0] == 0x55 && frame_[1] == 0xAA) {
      ProcessFrame(frame_ + 2, paceLevel_);
      needed = kFrameBytes;
    } else {
      // Resynchronise on the next 0x55 0xAA (or a 0x55 in the last byte).
      int at = 0;
      for (int i = 1; i <= 32 && at == 0; ++i)
        if (frame_[i] == 0x55 && frame_[i + 1] == 0xAA) at = i;
      if (at == 0 && frame_[33] == 0x55) at = 33;
      if (at != 0) {
        std::memmove(frame_, frame_ + at, static_cast<size_t>(kFrameBytes - at));
        needed = at;
      } else {
        needed = kFrameBytes;
      }
    }

    if (noticeCounter_ == 0) {
      electrodeMask_.store(0);
      noticeCounter_ = 1;
    } else if (++noticeCounter_ == kNoticePeriodFrames) {
      noticeCounter_ = 0;
      if (warmUp_ != 0)
        PostToWindow(kNoticeUpdateMessage, kNoticeConnecting, 0);
      else
        PostToWindow(kNoticeUpdateMessage, kNoticeElectrodes, electrodeMask_.load());
    }
    PostToWindow(kFrameReadMessage, 0, 0);
    if ((recordMode == 0 && secondsRecorded_.load() == recordLength) || recordWriteError_.load() != 0) {
      recordingEnded_.store(true);
      sampleMutex_.unlock();
      PostToWindow(kWmCommand, kStopRecordingCommand, 0);
      return;
    }
    sampleMutex_.unlock();
    sampleMutex_.LetWaitersIn();
  }
  if (!linkLost) return;  // ended by the idle flag: nothing to post
  linkLost_.store(true);
  recordingEnded_.store(true);
  if (!usb) serial_.Close();
  sampleMutex_.unlock();
  PostToWindow(kWmCommand, kStopRecordingCommand, 0);
}

void CECGSample::ProcessFrame(const uint8_t* payload, int paceLevel) {
  bool spikeA = false, spikeB = false;
  bool allRawZero = true;
  electrodeOff_.store(0);
  std::array<int16_t, 8> instantA{}, instantB{};
  DecodeChannels(payload, instantA, spikeA, paceLevel, allRawZero);
  DecodeChannels(payload + 16, instantB, spikeB, paceLevel, allRawZero);

  if (streamStarted_ == 0) {
    // Leading all-zero frames (judged on the raw ADC values) come before the
    // amplifier's signal; the first other frame starts the stream.
    if (electrodeMask_.load() == 0) {
      ++warmUpCounter_;
      if (warmUpCounter_ < kLeadingZeroFrameLimit && allRawZero) return;
    }
    streamStarted_ = 1;
    warmUpCounter_ = 0;
    return;
  }
  if (linkKind_ == 1) {
    // Bluetooth amplifiers sample 250 times a second: a midpoint before each instant.
    std::array<int16_t, 8> beforeA{}, beforeB{};
    for (int channel = 0; channel < 8; ++channel) {
      beforeA[channel] = static_cast<int16_t>((previousInstant_[channel] + instantA[channel]) / 2);
      beforeB[channel] = static_cast<int16_t>((instantA[channel] + instantB[channel]) / 2);
    }
    AddSample(beforeA, spikeA);
    AddSample(instantA, false);
    AddSample(beforeB, spikeB);
    AddSample(instantB, false);
    previousInstant_ = instantB;
  } else {
    AddSample(instantA, spikeA);
    AddSample(instantB, spikeB);
  }
}

void CECGSample::DecodeChannels(const uint8_t* bytes, std::array<int16_t, 8>& values, bool& spike, int paceLevel,
                                bool& allRawZero) {
  int mask = electrodeMask_.load();
  bool limbOff = false;
  for (int channel = 0; channel < 8; ++channel) {
    const int word = bytes[2 * channel] + 256 * bytes[2 * channel + 1];
    const int status = word & 0xF000;
    if (channel == 0) {
      switch (status) {
        case 0x1000: if (paceLevel != 3) spike = true; break;
        case 0x2000: mask |= kFootOff; break;
        case 0x3000: mask |= kRightArmOff; break;
        case 0x4000: mask |= kFootOff | kRightArmOff; break;
        default: break;
      }
    } else if (status == 0x2000) {
      mask |= 1 << (channel + 1);
    }
    const int adc = word & 0x0FFF;
    if (adc != 0) allRawZero = false;
    const double scale = channel == 0 ? calibration_.channel0Scale : calibration_.channelScale;
    values[channel] = Calibrate(adc, calibration_.offset, scale);
    if (mask & kLimbElectrodes) {
      limbOff = true;
      electrodeOff_.store(1);
      electrodeOffSound_.store(1);
      detector_.reset();
      spike = false;
    } else if (channel >= 2 && (mask & (1 << (channel + 1)))) {
      values[channel] = 0;
      electrodeOff_.store(1);
      electrodeOffSound_.store(1);
      spike = false;
    }
  }
  electrodeMask_.store(mask);
  if (limbOff) values.fill(0);
}

void CECGSample::AddSample(const std::array<int16_t, 8>& channels, bool spike) {
  std::array<int16_t, 12> leads = DeriveLeads(typeCode_.load(std::memory_order_relaxed), channels);
  bool marker = false;
  for (int lead = 0; lead < 12; ++lead) {
    const int withoutSpike = RemoveDataPacemaker(leads[lead], lead, spike);
    int16_t value = RemoveDataDC(lead, withoutSpike, highPassCode_ == 19, false);
    Filter(value, lead, marker);
    leads[lead] = value;
  }
  if (warmUp_ != 0) {
    if (++warmUpCounter_ > filterDelay_.load()) {
      warmUp_ = 0;
      warmUpCounter_ = 0;
      writeIndex_.store(0, std::memory_order_release);
      displayIndex_.store(0);
    }
    return;
  }
  const int mask = electrodeMask_.load();
  if (marker && !(mask & kFootOff) && (mask & (kRightArmOff | kLeftArmOff)) != (kRightArmOff | kLeftArmOff)) {
    // The spike goes into the leads whose electrodes are all attached.
    static constexpr int kWithoutRightArm[] = {0, 2, 3, 4, 5};
    static constexpr int kWithoutLeftArm[] = {0, 1, 3, 4, 5};
    if (mask & kRightArmOff) {
      for (int lead : kWithoutRightArm) leads[lead] = kPaceMarkerValue;
    } else if (mask & kLeftArmOff) {
      for (int lead : kWithoutLeftArm) leads[lead] = kPaceMarkerValue;
    } else {
      for (int lead = 0; lead < 6; ++lead) leads[lead] = kPaceMarkerValue;
      for (int lead = 6; lead < 12; ++lead)
        if (!(mask & (1 << (lead - 3)))) leads[lead] = kPaceMarkerValue;
    }
  }
  StoreInstant(leads);
  if (!marker) {
    const int16_t rate = detector_.HRMonitor(leads.data(), 12);
    if (rate >= 1) {
      if (environment_.HrBeep() == 1) environment_.PlayBeatSound();
      CurrentHeartRate.store(rate);
      for (int i = 0; i + 1 < kHeartRateHistorySize; ++i)
        heartRateHistory_[i].store(heartRateHistory_[i + 1].load(std::memory_order_relaxed), std::memory_order_relaxed);
      heartRateHistory_[kHeartRateHistorySize - 1].store(static_cast<uint16_t>(std::min<int>(rate, 150)),
                                                         std::memory_order_relaxed);
      heartRateUpdated_.store(1);
    } else if (rate == 0) {
      CurrentHeartRate.store(0);
      heartRateUpdated_.store(1);
    }
  }
}

void CECGSample::StoreInstant(const std::array<int16_t, 12>& leads) {
  int index = writeIndex_.load(std::memory_order_relaxed);
  for (int lead = 0; lead < 12; ++lead) ring_[index + lead].store(leads[lead], std::memory_order_relaxed);
  index += 12;
  if (index >= ringCapacity_) {
    // A full ring is 30 s: it goes to the file in one block. A block the file
    // cannot take ends the recording (the loop posts the stop).
    for (int i = 0; i < ringCapacity_; ++i) appendScratch_[i] = ring_[i].load(std::memory_order_relaxed);
    if (recordWriteError_.load() == 0 && recordFile_.AppendFrames(appendScratch_) != RecordFileError::None)
      recordWriteError_.store(recordFile_.LastWriteError() != 0 ? recordFile_.LastWriteError() : EIO);
    index = 0;
  }
  // Published after the values, for the display readers.
  writeIndex_.store(index, std::memory_order_release);
  if (index % (12 * samplesPerSecond_) == 0) secondsRecorded_.fetch_add(1);
}
