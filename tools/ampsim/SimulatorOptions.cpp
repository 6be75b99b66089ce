#include "tools/ampsim/SimulatorOptions.h"

#include <cstdlib>
#include <sstream>

namespace ampsim {

namespace {

const char* const kElectrodeNames[kElectrodeCount] = {"F", "R", "L", "C1", "C2", "C3", "C4", "C5", "C6"};

bool ToNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end != nullptr && *end == '\0';
}

bool ToInteger(const std::string& text, int64_t& value) {
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 0);
  return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

bool ParseElectrodes(const std::string& text, uint16_t& mask) {
  mask = 0;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    bool known = false;
    for (int i = 0; i < kElectrodeCount; ++i) {
      if (item == kElectrodeNames[i]) {
        mask |= static_cast<uint16_t>(1u << i);
        known = true;
      }
    }
    if (!known) return false;
  }
  return true;
}

const char* Usage() {
  return "usage: ampsim [options]\n"
         "  --type CODE              type code answered to the probe (82, 172, 173, 174; default 172)\n"
         "  --bluetooth              250 sample instants per second (Bluetooth amplifier)\n"
         "  --link PATH              make PATH a symlink to the terminal (else its path is printed)\n"
         "  --speed X                X times real time (default 1)\n"
         "  --fast                   as fast as the reader takes the frames\n"
         "  --rate BPM               heart rate of the synthetic signal (default 72)\n"
         "  --seed N                 seed of the synthetic signal (default 1)\n"
         "  --noise UV               white noise, RMS microvolts\n"
         "  --ludb N                 stream real record N instead (its folder: --ludb-dir DIR)\n"
         "  --paced                  paced rhythm, spikes flagged as pacemaker statuses\n"
         "  --leading-zero-frames N  all-zero frames after each start command\n"
         "  --electrodes-off LIST    electrodes reported off, e.g. F,R,L,C1..C6\n"
         "  --off-from N --off-to M  only in data frames [N, M)\n"
         "  --silent-after N         stop answering after N frames (link loss)\n"
         "  --garbage-every N        stray bytes after every N-th frame\n"
         "SIGUSR1 toggles silence (link loss and back).\n";
}

bool ParseOptions(const std::vector<std::string>& args, SimulatorOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    int64_t integer = 0;
    double number = 0;
    if (name == "--bluetooth") {
      options.bluetooth = true;
    } else if (name == "--fast") {
      options.asFastAsRead = true;
    } else if (name == "--paced") {
      options.pacedRhythm = true;
    } else if (name == "--link" || name == "--ludb-dir") {
      if (!value(text)) return false;
      (name == "--link" ? options.linkPath : options.ludbDir) = text;
    } else if (name == "--electrodes-off") {
      if (!value(text)) return false;
      if (!ParseElectrodes(text, options.electrodesOff)) {
        error = "unknown electrode in " + text;
        return false;
      }
    } else if (name == "--speed" || name == "--rate" || name == "--noise") {
      if (!value(text)) return false;
      if (!ToNumber(text, number) || number <= 0) {
        error = name + ": not a positive number: " + text;
        return false;
      }
      (name == "--speed" ? options.speed : name == "--rate" ? options.heartRateBpm : options.noiseUvRms) = number;
    } else if (name == "--type" || name == "--seed" || name == "--ludb" || name == "--leading-zero-frames" ||
               name == "--off-from" || name == "--off-to" || name == "--silent-after" ||
               name == "--garbage-every") {
      if (!value(text)) return false;
      if (!ToInteger(text, integer) || integer < 0) {
        error = name + ": not a whole number: " + text;
        return false;
      }
      if (name == "--type") {
        if (integer > 255) {
          error = "--type: a type code is one byte";
          return false;
        }
        options.typeCode = static_cast<int>(integer);
      } else if (name == "--seed") {
        options.seed = static_cast<uint32_t>(integer);
      } else if (name == "--ludb") {
        options.ludbRecord = static_cast<int>(integer);
      } else if (name == "--leading-zero-frames") {
        options.leadingZeroFrames = static_cast<int>(integer);
      } else if (name == "--off-from") {
        options.electrodesOffFrom = integer;
      } else if (name == "--off-to") {
        options.electrodesOffTo = integer;
      } else if (name == "--silent-after") {
        options.silentAfterFrames = integer;
      } else {
        options.garbageEvery = static_cast<int>(integer);
      }
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}

}  // namespace ampsim
