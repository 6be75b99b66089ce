/*
 * Test-side tools for running an acquisition against a simulated amplifier and judging what it
 * stores. One SimulatorOptions value feeds both sides: AmpsimArguments turns it into the command
 * line of a child process, and MakeModel builds the same source in memory for ExpectedStoredLeads.
 * That function repeats calibration and lead derivation with its own tables but runs the analysis
 * library's filters, and its result is meant to be compared with what StoredLeads reads back from
 * the record file. RecordingOwner carries messages from the posting thread to the waiting test
 * under one mutex.
 */
#include "tests/acquisition/AcquisitionTestSupport.h"

#include "analysis/LiveFilters.h"
#include "app/acquisition/ECGSample.h"
#include "app/storage/recordfile/RecordFile.h"
#include "platform/serialports/SerialPortList.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <thread>

// POSIX leaves this declaration to the program; posix_spawn needs it to hand the child the test's
// own environment.
extern char** environ;

namespace acqtest {

namespace {
// A negative nice value usually needs privilege. The result of setpriority is not checked, so
// without it the simulator simply runs at ordinary priority.
constexpr int kSimulatorNice = -10;
constexpr int kOpenAttempts = 3;
}  // namespace

bool OpenServedSerialLink(CECGSample& sample) {
  for (int attempt = 1;; ++attempt) {
    if (sample.OpenDevice(0) == 1) return true;
    // Tested before the message is printed, so three failed tries print two lines and the last
    // failure shows only in the result.
    if (attempt == kOpenAttempts) return false;
    std::fprintf(stderr, "the simulator's probe answer missed its window (try %d of %d)\n", attempt, kOpenAttempts);
  }
}

void RecordingOwner::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard lock(mutex_);
    // The time is taken under the lock, so the entries stay in time order even when several
    // threads post.
    messages_.push_back({message, wParam, lParam, std::chrono::steady_clock::now()});
  }
  changed_.notify_all();
}

bool RecordingOwner::WaitFor(const std::function<bool(const PostedMessage&)>& test, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Kept across wake-ups, so each message is tested once. It starts at 0, so a message posted
  // before the call also satisfies the wait. The test runs with mutex_ held and must not call back
  // into this object, or it would deadlock.
  size_t checked = 0;
  return changed_.wait_for(lock, limit, [&] {
    for (; checked < messages_.size(); ++checked)
      if (test(messages_[checked])) return true;
    return false;
  });
}

bool IsStopCommand(const PostedMessage& message) {
  return message.message == acquisition::kWmCommand && message.wParam == acquisition::kStopRecordingCommand;
}

bool RecordingOwner::WaitForStop(std::chrono::milliseconds limit) { return WaitFor(IsStopCommand, limit); }

std::vector<PostedMessage> RecordingOwner::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<PostedMessage> RecordingOwner::MessagesOf(uint32_t message) const {
  std::vector<PostedMessage> found;
  // Messages() returns a copy, so the lock is already released while the entries are filtered.
  for (const PostedMessage& posted : Messages())
    if (posted.message == message) found.push_back(posted);
  return found;
}

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the X characters in place, so it needs a writable string rather than a
  // literal.
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-acq-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

AmpsimProcess::AmpsimProcess(const std::filesystem::path& link, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{AMPSIM_PATH, "--link", link.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so args must be complete before this loop and
  // stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawn returns an error number and may leave pid_ unspecified, so a failure is stored as
  // -1. Signal and the destructor test for that, because kill with -1 would signal every process
  // the user may reach.
  if (posix_spawn(&pid_, AMPSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ < 0) return;
  // The simulator must answer a link probe within 50 ms however busy the
  // machine is: ahead of ordinary processes where the system allows it.
  setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), kSimulatorNice);
  // The link appears once the terminal is open; a bound only against a hung child.
  for (int i = 0; i < 3000 && !ready_; ++i) {
    std::error_code error;
    ready_ = std::filesystem::is_symlink(link, error);
    // 3000 polls of 10 ms give the child about 30 s; after that Ready() stays false and the caller
    // has to check it.
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

AmpsimProcess::~AmpsimProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child, and blocks until it has ended. A child stopped through Signal must be
    // continued first, since SIGTERM stays pending while it is stopped.
    waitpid(pid_, &status, 0);
  }
}

void AmpsimProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

SilentTerminal::SilentTerminal(const std::filesystem::path& link) : link_(link) {
  // O_CLOEXEC keeps simulators spawned later from inheriting the master, which would hold the
  // terminal open after the destructor closes it.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  std::error_code error;
  std::filesystem::create_symlink(ptsname(master_), link, error);
}

SilentTerminal::~SilentTerminal() {
  if (master_ >= 0) close(master_);
  std::error_code error;
  // Removes the symbolic link itself, not the terminal device it points to.
  std::filesystem::remove(link_, error);
}

namespace {

// The calibration and limb wiring of each type code, written out here on
// their own so the product's tables are checked, not reused.
struct ReferenceType {
  int code;
  // The 12-bit reading that calibrates to 0.
  int offset;
  // Applies to channel 0 alone, and scale to channels 1 to 7; the two differ for types 170, 172
  // and 173.
  double scale0;
  double scale;
  int limbs;  // 0: channels I and II; 1: RA, LA against the central terminal; 2: RA - LL, LA - LL
};
constexpr ReferenceType kReferenceTypes[] = {
    {64, 2363, 3.1594669117647056, 3.1594669117647056, 0}, {66, 2363, 3.1594669117647056, 3.1594669117647056, 0},
    {80, 2101, 4.107306985294118, 4.107306985294118, 1},   {82, 2119, 4.107306985294118, 4.107306985294118, 2},
    {170, 2725, 2.948241768194504, 3.0463179590017826, 0}, {172, 2508, 2.948241768194504, 3.0463179590017826, 0},
    {173, 2508, 4.783000439759237, 4.654096881808278, 0},  {174, 2119, 4.107306985294118, 4.107306985294118, 1},
};

Instant12 ReferenceLeads(const ReferenceType& type, const std::array<int, 8>& c) {
  int ra = 0, la = 0, ll = 0;
  if (type.limbs == 1) {
    ra = c[0];
    la = c[1];
    // The three limb potentials against the central terminal add up to 0, so the third follows
    // from the other two: -300 and 0 give 300.
    ll = static_cast<int16_t>(-(c[0] + c[1]));
  } else if (type.limbs == 2) {
    ra = static_cast<int16_t>((2 * c[0] - c[1]) / 3);
    la = static_cast<int16_t>((2 * c[1] - c[0]) / 3);
    ll = static_cast<int16_t>((c[0] + c[1]) / -3);
  } else {
    ra = static_cast<int16_t>((c[0] + c[1]) / -3);
    la = static_cast<int16_t>((2 * c[0] - c[1]) / 3);
    ll = static_cast<int16_t>((2 * c[1] - c[0]) / 3);
  }
  Instant12 leads{};
  // I, II, III, aVR, aVL, aVF. With RA + LA + LL = 0, an augmented lead is 1.5 times its
  // electrode. Multiplying before halving matters: 3 * -301 / 2 is -451, while halving first would
  // give -450.
  const int limb[6] = {la - ra, ll - ra, ll - la, 3 * ra / 2, 3 * la / 2, 3 * ll / 2};
  for (int i = 0; i < 6; ++i) leads[i] = static_cast<int16_t>(limb[i]);
  for (int i = 0; i < 6; ++i) leads[6 + i] = static_cast<int16_t>(c[2 + i]);
  return leads;
}

}  // namespace

std::vector<Instant12> ExpectedStoredLeads(const ampsim::AmplifierModel& model, int typeCode, bool bluetooth,
                                           int highPass, int lowPass, int mains, int firstFrame, int count,
                                           uint16_t electrodesOff) {
  const ReferenceType* type = nullptr;
  for (const ReferenceType& candidate : kReferenceTypes)
    if (candidate.code == typeCode) type = &candidate;
  if (type == nullptr) return {};
  SetFilter(highPass, lowPass, mains, 12, 500, false);
  // The first warmUp instants pass through the filters but are dropped; with a filter length of n,
  // the first one kept is number n + 2.
  const int warmUp = GetFilterLength(false) + 1;
  std::vector<Instant12> stored;
  std::array<int, 8> previous{};
  int filtered = 0;
  // Must be called in time order, since the filters carry their state from one instant to the
  // next.
  auto filterAndKeep = [&](const std::array<int, 8>& channels) {
    Instant12 leads = ReferenceLeads(*type, channels);
    bool marker = false;
    for (int lead = 0; lead < 12; ++lead) {
      int16_t value = RemoveDataDC(lead, RemoveDataPacemaker(leads[lead], lead, false), highPass == 19, false);
      Filter(value, lead, marker);
      leads[lead] = value;
    }
    if (++filtered > warmUp) stored.push_back(leads);
  };
  for (int64_t frame = firstFrame; static_cast<int>(stored.size()) < count; ++frame) {
    const ampsim::FrameWords words = model.DataFrameWords(frame);
    std::array<int, 8> a{}, b{};
    for (int channel = 0; channel < 8; ++channel) {
      const double scale = channel == 0 ? type->scale0 : type->scale;
      // A frame holds two instants, a in words 0 to 7 and b in words 8 to 15. The cast drops the
      // fraction toward zero: for type 64, 2463 gives 315 and 2263 gives -315.
      a[channel] = static_cast<int16_t>(static_cast<int>(((words[channel] & 0xFFF) - type->offset) * scale));
      b[channel] = static_cast<int16_t>(static_cast<int>(((words[8 + channel] & 0xFFF) - type->offset) * scale));
    }
    for (int channel = 0; channel < 8; ++channel) {
      // Channels 2 to 7 belong to mask bits 3 to 8, so mask 0x10 clears channel 3 only. This comes
      // before the midpoints, so they are built from the zeros too.
      if ((electrodesOff & 7) != 0 || (channel >= 2 && (electrodesOff & (1 << (channel + 1))))) {
        a[channel] = 0;
        b[channel] = 0;
      }
    }
    // Bluetooth doubles the instants by putting a midpoint before each one: previous 100, a 200
    // and b 301 give 150, 200, 250, 301. For the first frame previous is all zeros, so its first
    // midpoint is half of a.
    if (bluetooth) {
      std::array<int, 8> beforeA{}, beforeB{};
      for (int channel = 0; channel < 8; ++channel) {
        beforeA[channel] = (previous[channel] + a[channel]) / 2;
        beforeB[channel] = (a[channel] + b[channel]) / 2;
      }
      filterAndKeep(beforeA);
      filterAndKeep(a);
      filterAndKeep(beforeB);
      filterAndKeep(b);
      previous = b;
    } else {
      filterAndKeep(a);
      filterAndKeep(b);
    }
  }
  // The loop checks the count once per frame, so the last frame can add more instants than asked
  // for.
  stored.resize(count);
  return stored;
}

ampsim::SimulatorOptions OptionsFor(int typeCode, ampsim::Protocol protocol, bool bluetooth) {
  ampsim::SimulatorOptions options;
  options.typeCode = typeCode;
  options.protocol = protocol;
  options.bluetooth = bluetooth;
  // A fixed rate and seed give the in-memory model and the child process the same inputs.
  options.heartRateBpm = 72;
  options.seed = 7;
  return options;
}

std::unique_ptr<ampsim::AmplifierModel> MakeModel(const ampsim::SimulatorOptions& options) {
  ampsim::SignalSource source;
  std::string error;
  // A failed load gives a null model and the error text is dropped, so callers must check the
  // pointer.
  if (!source.Load(options, error)) return nullptr;
  return std::make_unique<ampsim::AmplifierModel>(options, std::move(source));
}

std::vector<std::string> AmpsimArguments(const ampsim::SimulatorOptions& options) {
  std::vector<std::string> args{"--type", std::to_string(options.typeCode), "--rate",
                                std::to_string(options.heartRateBpm), "--seed", std::to_string(options.seed)};
  if (options.bluetooth) args.push_back("--bluetooth");
  if (options.ludbRecord > 0) {
    args.push_back("--ludb");
    args.push_back(std::to_string(options.ludbRecord));
    if (!options.ludbDir.empty()) args.insert(args.end(), {"--ludb-dir", options.ludbDir});
  }
  if (options.asFastAsRead) args.push_back("--fast");
  if (options.leadingZeroFrames > 0) {
    args.push_back("--leading-zero-frames");
    args.push_back(std::to_string(options.leadingZeroFrames));
  }
  // Zero is a real setting here; only a negative value leaves the option out.
  if (options.silentAfterFrames >= 0) {
    args.push_back("--silent-after");
    args.push_back(std::to_string(options.silentAfterFrames));
  }
  if (options.pacedRhythm) args.push_back("--paced");
  if (options.electrodesOff != 0) {
    static const char* const names[] = {"F", "R", "L", "C1", "C2", "C3", "C4", "C5", "C6"};
    // The index in names is the mask bit, so mask 0xA gives "R,C1".
    std::string list;
    for (int i = 0; i < ampsim::kElectrodeCount; ++i)
      if (options.electrodesOff & (1 << i)) list += (list.empty() ? "" : ",") + std::string(names[i]);
    args.insert(args.end(), {"--electrodes-off", list, "--off-from", std::to_string(options.electrodesOffFrom)});
    if (options.electrodesOffTo != std::numeric_limits<int64_t>::max())
      args.insert(args.end(), {"--off-to", std::to_string(options.electrodesOffTo)});
  }
  if (options.garbageEvery > 0) {
    args.push_back("--garbage-every");
    args.push_back(std::to_string(options.garbageEvery));
  }
  return args;
}

std::vector<Instant12> StoredLeads(const std::filesystem::path& file) {
  RecordFileContents contents;
  // A failed read gives an empty list, the same as a record without instants.
  if (ReadRecordFile(file, contents) != RecordFileError::None) return {};
  LeadSamples leads;
  if (ReadRecordFrames(file, 0, contents.instantCount, leads) != RecordFileError::None) return {};
  // The file reader fills one array per lead; this turns them into one array per instant, taking
  // the length from lead 0.
  std::vector<Instant12> instants(leads[0].size());
  for (size_t i = 0; i < instants.size(); ++i)
    for (int lead = 0; lead < 12; ++lead) instants[i][lead] = leads[lead][i];
  return instants;
}

}  // namespace acqtest
