#pragma once
// Points the extra serial ports (platform/serialports) at these entries for
// the object's lifetime, such as "rfcomm0=<a pseudo-terminal>".
#include "platform/serialports/SerialPortList.h"

#include <stdlib.h>

#include <string>

class ExtraPorts {
 public:
  explicit ExtraPorts(const std::string& entries) { setenv(tavrin::serial::kExtraPortsVariable, entries.c_str(), 1); }
  ~ExtraPorts() { unsetenv(tavrin::serial::kExtraPortsVariable); }
  ExtraPorts(const ExtraPorts&) = delete;
  ExtraPorts& operator=(const ExtraPorts&) = delete;
};
