// The main window's drawing: the live sweep per frame message (WM_USER+100)
// in each of the five layouts, against the amplifier's 500 instants a second
// (250 frames, 4 ms each), and the full redraw of a 10 s review.
//
// The sweep is fed by a real acquisition: the simulated amplifier behind the
// fake USB bridge, released a fixed number of frames at a time; only the
// handling of the frame messages is timed.
#include "app/acquisition/AcquisitionEnvironment.h"
#include "app/settings/DeviceSettings.h"
#include "app/settings/DisplaySettings.h"
#include "app/storage/recordfile/RecordFile.h"
#include "app/window/TavrinDlg.h"
#include "platform/paths/Paths.h"
#include "platform/usbbridge/FakeUsbBridge.h"
#include "tests/common/SyntheticEcg.h"
#include "tools/ampsim/AmplifierModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

constexpr int kFramesPerEventBatch = 50;  // 0.2 s of signal per timed handling

class BenchEnvironment : public acquisition::AcquisitionEnvironment {
 public:
  void ReadFilterCodes(int32_t& highPass, int32_t& lowPass, int32_t& mains) override {
    highPass = 14;
    lowPass = 12;
    mains = 2;
  }
  int32_t DeviceType() override { return 0; }
  int32_t ComNum() override { return 9; }
  int32_t UsbComNum() override { return 8; }
  int32_t PaceLevel() override { return 3; }
  int32_t RecordMode() override { return 1; }  // runs until stopped
  int32_t AutoRecordLength() override { return 10; }
  int32_t HrBeep() override { return 0; }
  void StoreFoundPort(int32_t, int32_t) override {}
  void PlayBeatSound() override {}
};

// The simulated amplifier, sending only the frames it is allowed to.
class GatedPeer : public tavrin::usb::FakeUsbPeer {
 public:
  explicit GatedPeer(ampsim::AmplifierModel& model) : model_(model) {}
  void HostWrote(const uint8_t* data, size_t count) override {
    for (size_t i = 0; i < count; ++i) model_.Receive(data[i]);
  }
  size_t Pending() override {
    if (model_.Pending() < 34 && budget_.load() > 0 && model_.EmitFrame()) budget_.fetch_sub(1);
    return model_.Pending();
  }
  size_t Take(uint8_t* buffer, size_t count) override { return model_.Take(buffer, count); }
  void DropPending() override { model_.DropPending(); }
  void Allow(int frames) { budget_.fetch_add(frames); }
  bool AllTaken() { return budget_.load() <= 0 && model_.Pending() == 0; }

 private:
  ampsim::AmplifierModel& model_;
  std::atomic<int> budget_{0};
};

ampsim::SimulatorOptions AmplifierOptions() {
  ampsim::SimulatorOptions options;
  options.typeCode = 170;
  options.protocol = ampsim::Protocol::Usb;
  options.heartRateBpm = 72;
  return options;
}

struct LiveRig {
  explicit LiveRig(int displayMode) {
    SetDisplayModeSetting(displayMode);
    std::string error;
    source.Load(AmplifierOptions(), error);
    model = std::make_unique<ampsim::AmplifierModel>(AmplifierOptions(), source);
    peer = std::make_shared<GatedPeer>(*model);
    bridge.AddDevice({std::string("SN") + kAmplifierFamilyId + "-0001", peer});
    window = std::make_unique<CTavrinDlg>(nullptr, std::make_unique<BenchEnvironment>(), &bridge);
    window->OnInitDialog();
  }
  ~LiveRig() {
    window->sample.StopAndSave();
    window.reset();
  }
  // Starts (or restarts) the recording and takes it past the leading frames
  // and the filters' warm-up, where nothing is stored yet.
  void Prime() {
    if (!window->sample.IsIdle()) window->sample.StopAndSave();
    DrainPosted();
    window->OnStartRecording();
    while (!window->sample.IsIdle() && window->sample.WriteIndex() == 0) {
      peer->Allow(kFramesPerEventBatch);
      QElapsedTimer waited;
      waited.start();
      while (!peer->AllTaken() && waited.elapsed() < 1000) QThread::usleep(50);
    }
    DrainPosted();
  }
  // Lets n frames through and waits until the acquisition stored them. A
  // gated amplifier can look like a lost link (500 ms without a frame on a
  // loaded machine): the recording then restarts.
  void Feed(int frames) {
    for (;;) {
      const int capacity = window->sample.RingCapacity();
      const int before = window->sample.WriteIndex();
      const int expected = frames * 2 * 12;
      peer->Allow(frames);
      QElapsedTimer waited;
      waited.start();
      while ((window->sample.WriteIndex() - before + capacity) % capacity != expected % capacity &&
             waited.elapsed() < 1000)
        QThread::usleep(50);
      if (waited.elapsed() < 1000) return;
      ++restarts;
      Prime();
    }
  }
  // Drains the messages the acquisition posted, as the window would.
  void DrainPosted() { QCoreApplication::removePostedEvents(window.get()); }

  ampsim::SignalSource source;
  std::unique_ptr<ampsim::AmplifierModel> model;
  std::shared_ptr<GatedPeer> peer;
  tavrin::usb::FakeUsbBridge bridge;
  std::unique_ptr<CTavrinDlg> window;
  int restarts = 0;
};

void BM_LiveSweepPerFrameMessage(benchmark::State& state) {
  LiveRig rig(static_cast<int>(state.range(0)));
  rig.Prime();
  if (rig.window->sample.IsIdle()) {
    state.SkipWithError("the simulated amplifier did not start");
    return;
  }
  for (int i = 0; i < 20; ++i) {
    rig.Feed(kFramesPerEventBatch);
    rig.window->OnNewSamples();
  }
  rig.DrainPosted();
  for (auto _ : state) {
    state.PauseTiming();
    rig.Feed(kFramesPerEventBatch);
    rig.DrainPosted();
    state.ResumeTiming();
    // One handling per frame message: each draws what became ready.
    for (int event = 0; event < kFramesPerEventBatch; ++event) rig.window->OnNewSamples();
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerEventBatch);
  state.counters["frame_budget_us"] = 4000;  // 500 instants a second, 2 per frame
  state.counters["us_per_frame_message"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kFramesPerEventBatch), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.counters["restarts"] = rig.restarts;
  state.SetLabel(std::to_string(rig.window->m_leadBoxes.size()) + " boxes");
}
BENCHMARK(BM_LiveSweepPerFrameMessage)->DenseRange(0, 4)->ArgName("layout")->Unit(benchmark::kMicrosecond);

void BM_ReviewFullRedraw(benchmark::State& state) {
  SetDisplayModeSetting(static_cast<int>(state.range(0)));
  testecg::EcgSpec signalSpec;
  signalSpec.seconds = 10;
  signalSpec.heartRateBpm = 72;
  const std::vector<int16_t> frames = testecg::generate(signalSpec).interleaved();
  RecordFileContents contents;
  contents.header.version = 0x70;
  contents.header.sampleRate = 500;
  contents.header.seconds = 10;
  SetLeadSet(contents.header.leadSet, 0, true);
  tavrin::paths::EnsureWorkingFolder();
  WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, frames);

  tavrin::usb::FakeUsbBridge bridge;
  CTavrinDlg window(nullptr, std::make_unique<BenchEnvironment>(), &bridge);
  window.OnInitDialog();
  WriteRecordFile(tavrin::paths::TemporaryRecordFile(), contents, frames);  // the set-up removed it
  window.LoadTempRecord();
  for (auto _ : state) window.Redraw();
  state.SetLabel(std::to_string(window.m_leadBoxes.size()) + " boxes, " +
                 std::to_string(window.m_waveRect.width()) + "x" + std::to_string(window.m_waveRect.height()));
}
BENCHMARK(BM_ReviewFullRedraw)->DenseRange(0, 4)->ArgName("layout")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A profile of its own and a 1280 x 1024 screen without a display.
  char pattern[] = "/tmp/tavrin-bench-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern);
  for (const char* sub : {"home", "config", "data", "runtime"}) std::filesystem::create_directories(root / sub);
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  {
    std::ofstream json(root / "screens.json");
    json << R"({"screens":[{"name":"bench","x":0,"y":0,"width":1280,"height":1024,)"
         << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  }
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (root / "screens.json").string()).c_str(), 1);
  QApplication application(argc, argv);
  SetFillPatientInformationFirstSetting(0);  // no patient dialog at F1
  SetAutoSaveSetting(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
