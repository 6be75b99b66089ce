#pragma once
// The serial ports present, each with the port number the settings use.
//
// Fixed mapping between port numbers and devices (n is the device's number).
// Every number lies in 0 to 255, the range the settings page takes:
//   /dev/ttyS<n>     built-in port          number 1 + n     (1 to 50, ttyS0 to ttyS49)
//   /dev/rfcomm<n>   Bluetooth serial port  number 51 + n    (51 to 99, rfcomm0 to rfcomm48)
//   /dev/ttyUSB<n>   USB bridge port        number 101 + n   (101 to 199, ttyUSB0 to ttyUSB98)
//   /dev/ttyACM<n>   other USB serial port  number 201 + n   (201 to 255, ttyACM0 to ttyACM54)
// Numbers 0, 100 and 200 name no device; devices beyond these ranges are
// not listed. Built-in ports are in neither amplifier list; Bluetooth and
// other USB serial ports are in the Bluetooth list.
//
// Extra ports (tests, the demo, a port under another name) come from the
// environment variable TAVRIN_EXTRA_SERIAL_PORTS, read at every listing:
// entries separated by ';', each "usb:<number>=<path>" (a USB bridge port),
// "bluetooth:<number>=<path>" (a wireless port), number 1 to 255, or
// "<device name>=<path>" (the path stands for that device, "rfcomm0" for
// example, and takes its number and list from the mapping above).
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
inline constexpr int kHighestPortNumber = 255;

// Present devices in number order, then the extra ports in their order.
std::vector<SerialPortEntry> ListSerialPorts();

// The number of a device name ("ttyUSB3" -> 104); nullopt for other names.
std::optional<SerialPortEntry> EntryForDeviceName(const std::string& name);

// Parses the extra-ports text (the variable's format).
std::vector<SerialPortEntry> ParseExtraPorts(const std::string& text);

// The device path of a port number; nullopt when no such port is present.
std::optional<std::string> SerialPortPath(int number);

// What a port number stands for, to show beside it: the path of the port
// present under that number, else the device the mapping gives it ("/dev/rfcomm0"),
// present or not; nullopt when the number names no device.
std::optional<std::string> SerialPortDeviceName(int number);

}  // namespace tavrin::serial
