#pragma once
// What the simulated amplifier is and does, from the command line or a test.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ampsim {

// Which command set the amplifier speaks: the USB bridge's own, or that of
// a serial port (the bridge's virtual serial port or Bluetooth).
enum class Protocol { Usb, Serial };

// Electrodes in the order of the electrode mask: F, R, L, C1..C6.
inline constexpr int kElectrodeCount = 9;

struct SimulatorOptions {
  int typeCode = 172;              // the byte answered to the type query or probe
  Protocol protocol = Protocol::Serial;
  bool bluetooth = false;          // 250 instants per second instead of 500
  // Signal: the synthetic generator at this rate, or a real record when ludbRecord > 0.
  double heartRateBpm = 72.0;
  uint32_t seed = 1;
  double noiseUvRms = 0.0;
  int ludbRecord = 0;
  std::string ludbDir;             // empty: the compiled-in folder
  bool pacedRhythm = false;        // paced synthetic rhythm; its spikes are flagged (status 0x1000)
  // Stream shape.
  int leadingZeroFrames = 0;       // all-zero frames after each start command
  uint16_t electrodesOff = 0;      // mask bits: 0 F, 1 R, 2 L, 3-8 C1-C6
  int64_t electrodesOffFrom = 0;   // data frames [from, to) carry the electrode-off statuses
  int64_t electrodesOffTo = std::numeric_limits<int64_t>::max();
  int64_t silentAfterFrames = -1;  // link loss: nothing more after this many frames (-1 never)
  int garbageEvery = 0;            // stray bytes after every n-th frame (0 never)
  // Pacing of the pseudo-terminal server.
  double speed = 1.0;              // 1 real time; larger is faster
  bool asFastAsRead = false;       // as fast as the reader takes the bytes
  std::string linkPath;            // symlink to make to the terminal (empty: print the path)
};

// Parses "F,R,C3" into a mask; false on an unknown name.
bool ParseElectrodes(const std::string& text, uint16_t& mask);

// Parses the command line (argv[0] excluded); false with a message in error.
bool ParseOptions(const std::vector<std::string>& args, SimulatorOptions& options, std::string& error);

// The usage text.
const char* Usage();

}  // namespace ampsim
