#pragma once
// The acquisition object: opens the amplifier (USB bridge, the bridge's
// virtual serial port, or a Bluetooth serial port), reads its 34-byte frames
// on an acquisition thread, derives and filters the 12 leads, feeds the live
// heart-rate detector, keeps the last 30 s in a ring and writes the
// temporary record file (~/tavrin/temp.tavrin).
//
// Threads and ownership:
// - UI thread: calls every public operation.
// - Acquisition thread (one per recording): reads frames and stores samples,
//   holding the sample lock for each frame. It reaches the owner only by
//   posted messages (frame read, notice update, stop command) and ends when
//   the idle flag is set; StopAndSave and Close join it.
// - Device-search thread: probes serial ports one after another before an
//   acquisition starts, posting its progress through PostToOwner. It is
//   joined by CloseSearchThread, by the next start and by Close.
// - The sample lock guards the link, the counters, the filter codes, the
//   temporary file and the analysis library's filter and detector state.
//   The display side reads the ring without it: ring values and the write
//   index are atomics, the index published with release order after the
//   values are stored.
// The destructor stops both threads before anything is freed.

#include "app/acquisition/AcquisitionEnvironment.h"
#include "app/acquisition/AcquisitionMessages.h"
#include "app/acquisition/AmplifierTypes.h"
#include "app/acquisition/HandoffMutex.h"
#include "app/acquisition/SerialLink.h"
#include "app/storage/recordfile/LiveRecordFile.h"
#include "analysis/LiveQrsDetect.h"
#include "platform/usbbridge/UsbBridge.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The live heart rate shown by the main window (0 or less shows "---").
extern std::atomic<int32_t> CurrentHeartRate;

// The amplifier family's identification number, found in the serial-number
// string of its USB bridge.
inline constexpr const char* kAmplifierFamilyId = "40213700016";

inline constexpr int kHeartRateHistorySize = 25;

class CECGSample {
 public:
  explicit CECGSample(acquisition::AcquisitionEnvironment& environment,
                      tavrin::usb::UsbBridge& usbBridge = tavrin::usb::SystemUsbBridge());
  virtual ~CECGSample();
  CECGSample(const CECGSample&) = delete;
  CECGSample& operator=(const CECGSample&) = delete;

  // Prepares a new examination: ring, filter codes, filters, history.
  bool Init();
  // Prepares a recording and, unless reuseLink is 1, opens the amplifier.
  // With reuseLink 1 a running recording restarts from zero on its link;
  // one that has ended itself (RecordingEnded) is left untouched and 0 returned.
  int OpenDevice(int reuseLink);
  // Sets the calibration of the type code and starts the acquisition thread.
  void StartAcquisition(int unused = 0);
  // 0 when nothing was running; else stops the amplifier, completes the
  // temporary record file, ends the thread and closes the link.
  int StopAndSave();
  // Stops any thread, releases the link and the ring.
  void Close();

  // Device search over the serial ports of the link kind, from the last
  // listed to the first; progress is posted to owner. The owner answers
  // "found" with AcceptFoundPort and "failed" with CloseSearchThread; a new
  // search, a new start and Close join a search thread left over.
  bool StartPortSearch(acquisition::AcquisitionOwner* owner);
  void CloseSearchThread();
  // The owner's answer to a found port: ends the search thread, stores the
  // port in the link kind's setting and starts the acquisition.
  void AcceptFoundPort(int port);
  void PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);

  // Filter codes (low-pass 3, 5, 7, 12; high-pass 14, 16, 18, 19; mains 0-2;
  // others replaced by 3, 14 and 2). Takes the sample lock itself.
  void SetFilters(int lowPass, int highPass, int mains);
  // A filter change during a recording: sets the codes and makes the filter
  // warm-up pending again, its counter at 0 and the stream not yet started
  // (the state OpenDevice leaves), all under one hold of the sample lock, so
  // the restart that follows stores none of the new filters' settling.
  // False, changing nothing, when the recording has ended itself: its record
  // keeps the filters it was recorded with.
  bool SetFiltersWithWarmUp(int lowPass, int highPass, int mains);
  void GetFilterIndices(int& lowPass, int& highPass, int& mains) const;
  void GetFilterLabels(std::string& highPass, std::string& lowPass, std::string& mains, bool withoutPrefix) const;
  void GetFilterText(std::string& text) const;
  // The review loader's codes of a stored record: legacy codes when
  // currentCodes is false (records older than version 0x70).
  void SetStoredFilterCodes(int highPass, int lowPass, int mains, bool currentCodes);

  // Display readers (UI thread), on the ring without the sample lock.
  bool IsDisplayDataReady() const;
  int16_t ReadDisplayPoint(int lead, int direction, int16_t previous, bool advance);

  // Owner settings made by the main window before a recording.
  void SetOwner(acquisition::AcquisitionOwner* owner) { owner_.store(owner); }
  void SetDisplayStep(int16_t step) { displayStep_.store(step); }
  int DisplayStep() const { return displayStep_.load(); }

  // State for the main window.
  bool IsIdle() const { return idle_.load(); }
  int TypeCode() const { return typeCode_.load(); }
  int SecondsRecorded() const { return secondsRecorded_.load(); }
  int SamplesPerSecond() const { return samplesPerSecond_; }
  int WriteIndex() const { return writeIndex_.load(std::memory_order_acquire); }
  int RingCapacity() const { return ringCapacity_; }
  int16_t RingValue(int index) const;
  bool ElectrodeOff() const { return electrodeOff_.load() != 0; }
  // Set with every frame that has an electrode off; stays set until the main
  // window has sounded the warning (or the recording stops) and clears it.
  bool ElectrodeOffSoundRequested() const { return electrodeOffSound_.load() != 0; }
  void ClearElectrodeOffSoundRequest() { electrodeOffSound_.store(0); }
  int ElectrodeMask() const { return electrodeMask_.load(); }
  bool TakeHeartRateUpdated() { return heartRateUpdated_.exchange(0) != 0; }
  std::array<uint16_t, kHeartRateHistorySize> HeartRateHistory() const;
  int FilterDelay() const { return filterDelay_.load(); }
  bool UsbThroughSerial() const { return usbThroughSerial_ != 0; }
  // The system error number that kept the temporary record file from being
  // created or written during the last recording; 0 when it was written whole.
  // A failed frame write ends the recording (a stop command is posted) and
  // the file is left without a header, so it is never taken for a record.
  int RecordWriteError() const { return recordWriteError_.load(); }
  // Whether the last recording ended because the amplifier fell silent (or
  // its link failed): the thread posted the stop itself. Cleared by OpenDevice.
  bool LinkLost() const { return linkLost_.load(); }
  // Whether the acquisition thread has ended the running recording itself
  // (its length reached, its link lost, its file failed) and posted the stop
  // that completes it: the recording is over though not yet idle. Set under
  // the sample lock, so a restart decides against it; cleared by OpenDevice.
  bool RecordingEnded() const { return recordingEnded_.load(); }
  int LinkKind() const { return linkKind_; }

  // The sample-path steps, public for tests of decoding and derivation.
  void ProcessFrame(const uint8_t* payload, int paceLevel);

 private:
  friend void AcquisitionThreadProc(CECGSample* sample);
  friend void DeviceSearchThreadProc(CECGSample* sample);

  bool UsbDirect() const { return linkKind_ == 0 && usbThroughSerial_ == 0; }
  bool OpenUsbDevice();
  void StartStreaming();
  void AcquisitionLoop(bool usb);
  // Waits for the bytes needed; false when the link is lost or a stop came.
  enum class WaitResult { Ready, LinkLost, Stopped };
  WaitResult WaitForBytes(bool usb, int& needed);
  void DecodeChannels(const uint8_t* bytes, std::array<int16_t, 8>& values, bool& spike, int paceLevel,
                      bool& allRawZero);
  void AddSample(const std::array<int16_t, 8>& channels, bool spike);
  void StoreInstant(const std::array<int16_t, 12>& leads);
  void ApplyFilterCodes(int lowPass, int highPass, int mains);
  // Lock held by the caller (or no thread running).
  void ApplyFilterCodesWithWarmUp(int lowPass, int highPass, int mains);
  void ResetRecordingState();
  void EndAcquisitionThread();
  void EndSearchThread();
  void CloseLink();
  void PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);

  acquisition::AcquisitionEnvironment& environment_;
  tavrin::usb::UsbBridge& usbBridge_;

  HandoffMutex sampleMutex_;
  std::atomic<uint16_t> secondsRecorded_{0};
  int16_t samplesPerSecond_ = 500;
  int ringCapacity_ = 0;
  std::atomic<int> writeIndex_{0};
  std::atomic<int> displayIndex_{0};
  std::atomic<int16_t> displayStep_{0};
  std::atomic<bool> idle_{true};
  std::atomic<bool> stopRequested_{false};
  std::atomic<int> recordWriteError_{0};
  std::atomic<bool> linkLost_{false};
  std::atomic<bool> recordingEnded_{false};
  AmplifierCalibration calibration_{2725, 2.948241768194504, 3.0463179590017826};
  std::atomic<int> typeCode_{0};
  std::atomic<acquisition::AcquisitionOwner*> owner_{nullptr};
  std::unique_ptr<std::atomic<int16_t>[]> ring_;
  std::vector<int16_t> appendScratch_;  // the ring copied out for the file
  int linkKind_ = 0;
  CSerialPort serial_;
  tavrin::usb::UsbHandle usbHandle_ = tavrin::usb::kUsbNoHandle;
  std::atomic<int> electrodeOff_{0};
  std::atomic<int> electrodeOffSound_{0};
  int streamStarted_ = 0;
  std::atomic<int> electrodeMask_{0};
  int noticeCounter_ = 0;
  int paceLevel_ = 1;
  std::atomic<int> filterDelay_{0};
  std::atomic<int> heartRateUpdated_{0};
  std::array<std::atomic<uint16_t>, kHeartRateHistorySize> heartRateHistory_{};
  int highPassCode_ = 14, lowPassCode_ = 12, mainsCode_ = 2;
  int warmUp_ = 1;
  int warmUpCounter_ = 0;
  int usbThroughSerial_ = 0;
  int currentCodes_ = 1;
  std::array<int16_t, 8> previousInstant_{};  // the last frame's second instant (Bluetooth)
  uint8_t frame_[34] = {};
  std::thread acquisitionThread_;
  CRTQrsDetect detector_{500};
  LiveRecordFile recordFile_;
  std::atomic<acquisition::AcquisitionOwner*> searchOwner_{nullptr};
  std::thread searchThread_;
  std::atomic<bool> searchCancel_{false};
};

// The acquisition thread runs this; it names itself kAcquisitionThreadName
// (seen in ps, gdb and /proc).
inline constexpr char kAcquisitionThreadName[] = "tavrin-acq";
void AcquisitionThreadProc(CECGSample* sample);
void DeviceSearchThreadProc(CECGSample* sample);

// The display readers' choice among n values: 32767 when it is the largest;
// else, direction 0, the smallest when below previous, otherwise the largest;
// direction not 0, the largest when above previous, otherwise the smallest.
// n below 2 gives the first value.
int16_t PickPeakSample(const int16_t* values, int n, int direction, int16_t previous);
