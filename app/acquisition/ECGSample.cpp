/*
 * Runs a recording from opening the amplifier to completing the temporary record file. OpenDevice
 * resets the recording state, creates the file and opens a link; StartAcquisition then picks the
 * calibration and starts the thread that fills the ring; StopAndSave appends the ring's whole
 * seconds, finishes the file and closes the link. When no port answers, a port search can open the
 * serial link instead, and StartAcquisition continues from there. The idle and stop flags end the
 * thread, and the sample lock keeps state changes out of the middle of a frame.
 */
#include "app/acquisition/ECGSample.h"

#include "analysis/LiveFilters.h"
#include "app/storage/recordfile/LeadSet.h"
#include "platform/paths/Paths.h"

#include <cerrno>
#include <chrono>
#include <system_error>

using namespace acquisition;
using namespace tavrin::usb;

std::atomic<int32_t> CurrentHeartRate{0};

namespace {

constexpr int kRingCapacity = 180000;  // 30 s of 12 leads at 500 per second
constexpr uint32_t kBaudRate = 115200;
constexpr auto kTypeAnswerWait = std::chrono::milliseconds(500);

int ValidLowPass(int code) { return code == 3 || code == 5 || code == 7 || code == 12 ? code : 3; }
int ValidHighPass(int code) { return code == 14 || code == 16 || code == 18 || code == 19 ? code : 14; }
int ValidMains(int code) { return code >= 0 && code <= 2 ? code : 2; }

}  // namespace

CECGSample::CECGSample(AcquisitionEnvironment& environment, UsbBridge& usbBridge)
    : environment_(environment), usbBridge_(usbBridge) {}

CECGSample::~CECGSample() { Close(); }

// Starting with Close lets Init be called again on a used object: no thread can still touch the
// ring when it is replaced. False means the ring could not be allocated, and OpenDevice then
// refuses to start.
bool CECGSample::Init() {
  Close();
  ringCapacity_ = kRingCapacity;
  samplesPerSecond_ = 500;
  try {
    ring_ = std::make_unique<std::atomic<int16_t>[]>(ringCapacity_);
    // Sized like the ring, so StopAndSave can copy any whole-second part of it without allocating.
    appendScratch_.assign(ringCapacity_, 0);
  } catch (const std::bad_alloc&) {
    ring_.reset();
    return false;
  }
  for (int i = 0; i < ringCapacity_; ++i) ring_[i].store(0, std::memory_order_relaxed);
  int32_t highPass = 0, lowPass = 0, mains = 0;
  environment_.ReadFilterCodes(highPass, lowPass, mains);
  ApplyFilterCodes(lowPass, highPass, mains);
  for (auto& rate : heartRateHistory_) rate.store(0);
  return true;
}

// The argument order is low-pass first, while ReadFilterCodes and SetFilter take high-pass first.
// A swap compiles and silently falls back to defaults: low-pass 5 and high-pass 16 exchanged would
// become 3 and 14.
void CECGSample::ApplyFilterCodes(int lowPass, int highPass, int mains) {
  // Codes from the settings or the filter menu are in the current numbering.
  currentCodes_ = 1;
  lowPassCode_ = ValidLowPass(lowPass);
  highPassCode_ = ValidHighPass(highPass);
  mainsCode_ = ValidMains(mains);
  SetFilter(highPassCode_, lowPassCode_, mainsCode_, 12, samplesPerSecond_, false);
  // Read after SetFilter, so that the delay belongs to the filters just set.
  filterDelay_.store(GetFilterLength(false));
}

void CECGSample::SetFilters(int lowPass, int highPass, int mains) {
  std::lock_guard lock(sampleMutex_);
  ApplyFilterCodes(lowPass, highPass, mains);
}

void CECGSample::ApplyFilterCodesWithWarmUp(int lowPass, int highPass, int mains) {
  ApplyFilterCodes(lowPass, highPass, mains);
  warmUp_ = 1;
  warmUpCounter_ = 0;
  streamStarted_ = 0;
}

bool CECGSample::SetFiltersWithWarmUp(int lowPass, int highPass, int mains) {
  std::lock_guard lock(sampleMutex_);
  // Checked under the lock, because the acquisition thread sets this flag under the same lock; the
  // answer cannot change before the codes are applied.
  if (recordingEnded_.load()) return false;
  ApplyFilterCodesWithWarmUp(lowPass, highPass, mains);
  return true;
}

void CECGSample::GetFilterIndices(int& lowPass, int& highPass, int& mains) const {
  lowPass = lowPassCode_;
  highPass = highPassCode_;
  mains = mainsCode_;
}

// Only records the codes: they are neither validated nor passed to SetFilter, since legacy codes
// use another numbering. currentCodes_ keeps which numbering applies.
void CECGSample::SetStoredFilterCodes(int highPass, int lowPass, int mains, bool currentCodes) {
  highPassCode_ = highPass;
  lowPassCode_ = lowPass;
  mainsCode_ = mains;
  currentCodes_ = currentCodes ? 1 : 0;
}

// With both indexes at 0 the display finds nothing ready until the writer is more than two display
// steps ahead: for a step of 12, until the write index exceeds 24.
void CECGSample::ResetRecordingState() {
  detector_.reset();
  CurrentHeartRate.store(0);
  for (auto& rate : heartRateHistory_) rate.store(0);
  displayIndex_.store(0);
  secondsRecorded_.store(0);
  recordWriteError_.store(0);
  linkLost_.store(false);
  recordingEnded_.store(false);
  writeIndex_.store(0, std::memory_order_release);
  if (ring_)
    for (int i = 0; i < ringCapacity_; ++i) ring_[i].store(0, std::memory_order_relaxed);
}

// reuseLink 0 opens the link and reloads the filter codes from the settings, 1 restarts on the
// running link, and other values open the link but keep the present codes. A return of 0 with
// RecordWriteError set means that the folder or file failed, not the amplifier.
int CECGSample::OpenDevice(int reuseLink) {
  if (!ring_) return 0;
  if (reuseLink != 1) {
    // A new start replaces whatever still runs on the link.
    EndSearchThread();
    EndAcquisitionThread();
    CloseLink();
  }
  // A restart during a recording resets what the acquisition thread works
  // on, so it happens under the sample lock.
  std::unique_lock lock(sampleMutex_, std::defer_lock);
  if (acquisitionThread_.joinable()) lock.lock();
  // The thread has stopped storing and its stop is on the way: a restart
  // now would empty a finished record and leave no thread to fill it again.
  if (reuseLink == 1 && recordingEnded_.load()) return 0;

  electrodeOff_.store(0);
  electrodeMask_.store(0);
  noticeCounter_ = 0;
  currentCodes_ = 1;
  if (reuseLink == 0) {
    int32_t highPass = 0, lowPass = 0, mains = 0;
    environment_.ReadFilterCodes(highPass, lowPass, mains);
    ApplyFilterCodesWithWarmUp(lowPass, highPass, mains);
  }
  ResetRecordingState();
  if (!tavrin::paths::EnsureWorkingFolder()) {
    // EIO stands in when no error number was left, because 0 would read as a file written whole.
    recordWriteError_.store(errno != 0 ? errno : EIO);
    return 0;
  }
  if (recordFile_.Create(tavrin::paths::TemporaryRecordFile(), static_cast<uint16_t>(samplesPerSecond_)) !=
      RecordFileError::None) {
    recordWriteError_.store(recordFile_.LastWriteError() != 0 ? recordFile_.LastWriteError() : EIO);
    return 0;
  }
  if (reuseLink == 1) return 1;
  if (lock.owns_lock()) lock.unlock();

  linkKind_ = environment_.DeviceType();
  // Cleared before the USB attempt, since UsbDirect takes the link for a direct one only while
  // this is 0. It becomes 1 when the bridge gives no amplifier and its virtual serial port is
  // tried.
  usbThroughSerial_ = 0;
  int port = 0;
  if (linkKind_ == 1) {
    port = environment_.ComNum();
  } else if (linkKind_ == 0) {
    if (OpenUsbDevice()) return 1;
    usbThroughSerial_ = 1;
    port = environment_.UsbComNum();
  } else {
    return 0;
  }
  if (!ComPortPresent(port, linkKind_ == 1)) return 0;
  const bool opened = serial_.Open(usbThroughSerial_ != 0, port, static_cast<int>(kBaudRate));
  typeCode_.store(serial_.DeviceCode());
  return opened ? 1 : 0;
}

// Takes the first bridge that carries the family number and answers the query with a known type.
// On success the handle passes to usbHandle_ and CloseLink closes it later; a handle without a
// valid answer is closed here.
bool CECGSample::OpenUsbDevice() {
  uint32_t count = 0;
  if (usbBridge_.GetNumDevices(count) != kUsbSuccess || count == 0) return false;
  for (uint32_t index = 0; index < count; ++index) {
    std::string serialNumber;
    if (usbBridge_.GetDeviceString(index, serialNumber, kUsbSerialNumberString) != kUsbSuccess ||
        serialNumber.find(kAmplifierFamilyId) == std::string::npos)
      continue;
    UsbHandle handle = kUsbNoHandle;
    if (usbBridge_.Open(index, handle) != kUsbSuccess) {
      usbHandle_ = kUsbNoHandle;
      continue;
    }
    size_t written = 0;
    const uint8_t stop = 0x66, query = 0xBB;
    usbBridge_.SetBaudRate(handle, kBaudRate);
    // Stop, flush, then query: bytes of a stream still running would otherwise sit in the queue
    // ahead of the one-byte answer.
    usbBridge_.Write(handle, &stop, 1, written);
    usbBridge_.FlushBuffers(handle, true, true);
    usbBridge_.Write(handle, &query, 1, written);
    const auto deadline = std::chrono::steady_clock::now() + kTypeAnswerWait;
    while (std::chrono::steady_clock::now() < deadline) {
      uint32_t waiting = 0, status = 0;
      // Only a queue of exactly one byte is read. A byte that is no known type is consumed, and
      // polling goes on until the deadline.
      if (usbBridge_.CheckRxQueue(handle, waiting, status) == kUsbSuccess && waiting == 1) {
        uint8_t answer = 0;
        size_t got = 0;
        if (usbBridge_.Read(handle, &answer, 1, got) == kUsbSuccess && got == 1 && IsUsbTypeAnswer(answer)) {
          typeCode_.store(answer);
          usbHandle_ = handle;
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    usbBridge_.Close(handle);
    usbHandle_ = kUsbNoHandle;
  }
  return false;
}

void CECGSample::StartAcquisition(int) {
  // After a search the search thread has done its work: it must be gone
  // before this thread takes the link over.
  EndSearchThread();
  // Both flags are cleared before the thread exists; a thread that found idle set would end at
  // once.
  idle_.store(false);
  stopRequested_.store(false);
  auto startThread = [&] {
    std::lock_guard lock(sampleMutex_);
    try {
      acquisitionThread_ = std::thread(AcquisitionThreadProc, this);
      return true;
    } catch (const std::system_error&) {
      // A thread that cannot be created becomes false, so the code below closes the link and
      // returns to idle.
      return false;
    }
  };
  {
    // A restart calls this while the thread decodes with the calibration.
    std::unique_lock lock(sampleMutex_, std::defer_lock);
    if (acquisitionThread_.joinable()) lock.lock();
    // A type code missing from the table leaves the previous calibration in place.
    if (UsbDirect())
      UsbCalibration(typeCode_.load(), calibration_);
    else
      SerialCalibration(typeCode_.load(), calibration_);
  }
  if (UsbDirect()) {
    if (usbHandle_ != kUsbNoHandle) {
      // On a restart the running thread is kept. Assigning a new thread to a joinable std::thread
      // would terminate the program.
      if (acquisitionThread_.joinable() || startThread()) return;
    }
    if (usbHandle_ != kUsbNoHandle) usbBridge_.Close(usbHandle_);
    usbHandle_ = kUsbNoHandle;
    idle_.store(true);
    return;
  }
  if (!serial_.IsOpen()) {
    idle_.store(true);
    return;
  }
  if (acquisitionThread_.joinable() || startThread()) return;
  serial_.Close();
  idle_.store(true);
}

// Works in a fixed order: end the stream, set idle, complete the file, join the thread, close the
// link. The link goes last because the thread may use it until it has been joined.
int CECGSample::StopAndSave() {
  if (idle_.load()) {
    electrodeOff_.store(0);
    electrodeMask_.store(0);
    return 0;
  }
  // Lets a thread waiting for bytes give up at once instead of after its time-out.
  stopRequested_.store(true);
  {
    std::lock_guard lock(sampleMutex_);
    electrodeOff_.store(0);
    electrodeMask_.store(0);
    noticeCounter_ = 0;
    if (UsbDirect()) {
      if (usbHandle_ != kUsbNoHandle) {
        const uint8_t stop = 0x66;
        size_t written = 0;
        usbBridge_.Write(usbHandle_, &stop, 1, written);
      }
    } else {
      serial_.StopStream();
    }
    // Set under the lock, so the thread sees it between frames and not halfway through one.
    idle_.store(true);
  }
  {
    std::lock_guard lock(sampleMutex_);
    if (recordFile_.IsOpen()) {
      const int instantValues = 12 * samplesPerSecond_;
      // Only whole seconds are saved. A second is 12 x 500 = 6000 values, so a write index of
      // 15000 gives 12000 values and the last half second is left out.
      const int wholeValues = (writeIndex_.load(std::memory_order_relaxed) / instantValues) * instantValues;
      for (int i = 0; i < wholeValues; ++i) appendScratch_[i] = ring_[i].load(std::memory_order_relaxed);
      // After a failed write the file keeps no header: it is no record.
      recordFile_.AppendFrames(std::span<const int16_t>(appendScratch_.data(), wholeValues));
      const RecordFileError finished =
          recordFile_.Finish(CurrentLeadSet, HeartRateHistory(),
                             {static_cast<uint32_t>(highPassCode_), static_cast<uint32_t>(lowPassCode_),
                              static_cast<uint32_t>(mainsCode_)});
      // An error noted earlier in the recording is kept, as it tells the first cause.
      if (finished != RecordFileError::None && recordWriteError_.load() == 0)
        recordWriteError_.store(recordFile_.LastWriteError() != 0 ? recordFile_.LastWriteError() : EIO);
    }
  }
  // Joined with the lock released: the thread takes that lock for each frame, and waiting for it
  // while holding the lock could block both for good.
  if (acquisitionThread_.joinable()) acquisitionThread_.join();
  CloseLink();
  stopRequested_.store(false);
  return 1;
}

// Ends the thread without completing the record file; StopAndSave does that. The lock is released
// before the join for the same reason as there.
void CECGSample::EndAcquisitionThread() {
  if (!acquisitionThread_.joinable()) return;
  stopRequested_.store(true);
  {
    std::lock_guard lock(sampleMutex_);
    idle_.store(true);
  }
  acquisitionThread_.join();
  stopRequested_.store(false);
}

void CECGSample::CloseLink() {
  if (usbHandle_ != kUsbNoHandle) usbBridge_.Close(usbHandle_);
  usbHandle_ = kUsbNoHandle;
  serial_.Close();
}

// Both threads are joined before the link, the file and the ring go, since they work on them.
// Calling it again is harmless: each step accepts what is already stopped or released.
void CECGSample::Close() {
  EndSearchThread();
  EndAcquisitionThread();
  CloseLink();
  recordFile_.Close();
  ring_.reset();
  idle_.store(true);
}

// Gives 0 for an index outside the ring and after Close has released it.
int16_t CECGSample::RingValue(int index) const {
  if (!ring_ || index < 0 || index >= ringCapacity_) return 0;
  return ring_[index].load(std::memory_order_relaxed);
}

// Each entry is read atomically, but the array is no single snapshot unless the caller holds the
// sample lock, as StopAndSave does.
std::array<uint16_t, kHeartRateHistorySize> CECGSample::HeartRateHistory() const {
  std::array<uint16_t, kHeartRateHistorySize> history{};
  for (int i = 0; i < kHeartRateHistorySize; ++i) history[i] = heartRateHistory_[i].load(std::memory_order_relaxed);
  return history;
}

// Goes to the owner from SetOwner; without one the message is dropped.
void CECGSample::PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (AcquisitionOwner* owner = owner_.load()) owner->PostMessage(message, wParam, lParam);
}

// Uses the owner given to StartPortSearch, which is kept apart from the recording's owner.
void CECGSample::PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (AcquisitionOwner* owner = searchOwner_.load()) owner->PostMessage(message, wParam, lParam);
}
