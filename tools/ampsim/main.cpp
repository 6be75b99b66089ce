// ampsim: a simulated ECG amplifier on a pseudo-terminal, for tests and the demo.
#include "tools/ampsim/AmplifierModel.h"
#include "tools/ampsim/PtyServer.h"
#include "tools/ampsim/SignalSource.h"
#include "tools/ampsim/SimulatorOptions.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> silenceToggles{0};

void OnStop(int) { stopRequested.store(true); }
void OnToggleSilence(int) { silenceToggles.fetch_add(1); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(ampsim::Usage(), stdout);
    return 0;
  }
  ampsim::SimulatorOptions options;
  std::string error;
  if (!ampsim::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "ampsim: %s\n%s", error.c_str(), ampsim::Usage());
    return 2;
  }
  options.protocol = ampsim::Protocol::Serial;
  ampsim::SignalSource source;
  if (!source.Load(options, error)) {
    std::fprintf(stderr, "ampsim: %s\n", error.c_str());
    return 1;
  }
  ampsim::AmplifierModel model(options, std::move(source));
  ampsim::PtyServer server(model);
  if (!server.Open(error)) {
    std::fprintf(stderr, "ampsim: %s\n", error.c_str());
    return 1;
  }

  std::error_code fsError;
  const std::filesystem::path link = options.linkPath;
  if (!link.empty()) {
    // Replace only an old link of ours, never a real file.
    if (std::filesystem::is_symlink(link, fsError)) std::filesystem::remove(link, fsError);
    std::filesystem::create_symlink(server.path(), link, fsError);
    if (fsError) {
      std::fprintf(stderr, "ampsim: cannot make %s: %s\n", link.c_str(), fsError.message().c_str());
      return 1;
    }
  }
  std::printf("ampsim: type %d on %s%s%s (signal %.1f bpm)\n", options.typeCode, server.path().c_str(),
              link.empty() ? "" : " linked as ", link.c_str(), model.Source().RateBpm());
  std::fflush(stdout);

  struct sigaction stopAction {};
  stopAction.sa_handler = OnStop;
  sigaction(SIGINT, &stopAction, nullptr);
  sigaction(SIGTERM, &stopAction, nullptr);
  struct sigaction toggleAction {};
  toggleAction.sa_handler = OnToggleSilence;
  sigaction(SIGUSR1, &toggleAction, nullptr);

  int togglesApplied = 0;
  auto turn = [&] {
    const int toggles = silenceToggles.load();
    if (toggles != togglesApplied) {
      togglesApplied = toggles;
      model.SetSilent(toggles % 2 == 1);
      std::printf("ampsim: %s\n", model.Silent() ? "silent" : "answering");
      std::fflush(stdout);
    }
    return !stopRequested.load();
  };
  server.Run(turn, options.speed, options.asFastAsRead, options.bluetooth);
  if (!link.empty() && std::filesystem::is_symlink(link, fsError)) std::filesystem::remove(link, fsError);
  return 0;
}
