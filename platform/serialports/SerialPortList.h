#pragma once
// The serial ports present, each with the port number the settings use.
//
// Fixed mapping between port numbers and devices (n is the device's number):
//   /dev/ttyS<n>     built-in port          number 1 + n     (1 to 99)
//   /dev/ttyUSB<n>   USB bridge port        number 101 + n   (101 to 199)
//   /dev/ttyACM<n>   other USB serial port  number 201 + n   (201 to 299)
//   /dev/rfcomm<n>   Bluetooth serial port  number 301 + n   (301 to 399)
// Devices numbered 99 and above are not listed.
//
// Extra ports (tests, the demo, a port under another name) come from the
// environment variable TAVRIN_EXTRA_SERIAL_PORTS, read at every listing:
// entries separated by ';', each "usb:<number>=<path>" (a USB bridge port)
// or "bluetooth:<number>=<path>" (a wireless port), number 1 to 9999.
// An extra entry replaces a device of the same number; malformed entries
// are skipped.

#include <optional>
#include <string>
#include <vector>

namespace tavrin::serial {

enum class SerialPortKind {
  Builtin,  // the machine's own ports: in neither amplifier list
  Bridge,   // the amplifier's USB bridge (its virtual serial port)
  Other,    // Bluetooth and any other serial port
};

struct SerialPortEntry {
  int number = 0;
  std::string path;
  SerialPortKind kind = SerialPortKind::Builtin;
};

inline constexpr const char* kExtraPortsVariable = "TAVRIN_EXTRA_SERIAL_PORTS";

// Present devices in number order, then the extra ports in their order.
std::vector<SerialPortEntry> ListSerialPorts();

// The number of a device name ("ttyUSB3" -> 104); nullopt for other names.
std::optional<SerialPortEntry> EntryForDeviceName(const std::string& name);

// Parses the extra-ports text (the variable's format).
std::vector<SerialPortEntry> ParseExtraPorts(const std::string& text);

// The device path of a port number; nullopt when no such port is present.
std::optional<std::string> SerialPortPath(int number);

}  // namespace tavrin::serial
