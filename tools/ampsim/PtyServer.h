#pragma once
// Serves the simulated amplifier on a pseudo-terminal until stopped.

#include "tools/ampsim/AmplifierModel.h"

#include <functional>
#include <string>

namespace ampsim {

class PtyServer {
 public:
  explicit PtyServer(AmplifierModel& model) : model_(model) {}
  ~PtyServer();
  // Opens the terminal; false with error. path() is the terminal's name.
  bool Open(std::string& error);
  const std::string& path() const { return path_; }
  // Answers commands and streams frames while turn() (called at least every
  // 20 ms) returns true.
  void Run(const std::function<bool()>& turn, double speed, bool asFastAsRead, bool bluetooth);

 private:
  AmplifierModel& model_;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal survives the host's closes
  std::string path_;
};

}  // namespace ampsim
