#include "app/acquisition/SerialLink.h"

#include "platform/serialports/SerialPortList.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kWriteTimeoutMs = 3000;
constexpr int kReadTimeoutMs = 2000;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsAmplifierAnswer(uint8_t byte) { return byte == 'R' || byte == 0xAC || byte == 0xAD || byte == 0xAE; }

}  // namespace

bool CSerialPort::Open(bool singleProbe, int port, int baud) {
  Close();
  const auto path = tavrin::serial::SerialPortPath(port);
  if (!path || !device_.Open(*path, baud)) return false;
  WriteByte(0x66, false);
  SleepMs(10);
  if (!singleProbe) {
    WriteByte(0xA6, false);
    SleepMs(10);
  }
  device_.Purge();
  SleepMs(10);
  for (uint8_t probe : {uint8_t{0xAA}, uint8_t{0xAC}}) {
    if (probe == 0xAC && singleProbe) break;
    device_.WriteByte(probe, kWriteTimeoutMs);
    SleepMs(50);
    uint8_t answer = 0;
    if (device_.ReadWaiting(answer) == 1 && IsAmplifierAnswer(answer)) {
      deviceCode_ = answer;
      open_ = true;
      return true;
    }
  }
  Close();
  return false;
}

bool CSerialPort::Close() {
  if (device_.IsOpen()) {
    device_.WriteByte(0x66, kWriteTimeoutMs);
    SleepMs(10);
    device_.WriteByte(0xA6, kWriteTimeoutMs);
    SleepMs(10);
    device_.Close();
  }
  deviceCode_ = -1;
  open_ = false;
  return true;
}

unsigned CSerialPort::GetBytesWaiting() {
  if (!open_) return 0;
  return static_cast<unsigned>(device_.BytesWaiting());
}

int CSerialPort::Read(uint8_t* buffer, int count) {
  if (count < 1) return 0;
  return device_.Read(buffer, static_cast<size_t>(count), kReadTimeoutMs);
}

bool CSerialPort::WriteByte(uint8_t byte, bool requireOpen) {
  if (requireOpen && !open_) return false;
  // A write the line does not take in time is abandoned without error.
  device_.WriteByte(byte, kWriteTimeoutMs);
  return true;
}

bool CSerialPort::StartStream(int paceLevel) {
  const bool deviceR = deviceCode_ == 'R';
  if (paceLevel >= 0 && paceLevel <= 2) {
    const uint8_t command = deviceR ? static_cast<uint8_t>(0xDC - paceLevel) : static_cast<uint8_t>(0xCB + paceLevel);
    WriteByte(command, true);
  }
  SleepMs(10);
  if (open_) WriteByte(deviceR ? 0xCC : 0xCA, true);
  SleepMs(10);
  return true;
}

bool CSerialPort::StopStream() {
  if (!open_) return false;
  WriteByte(deviceCode_ == 'R' ? 0x66 : 0xA6, true);
  return true;
}

void ListComPorts(std::vector<int>& ports, bool bluetooth) {
  using tavrin::serial::SerialPortKind;
  ports.clear();
  const SerialPortKind wanted = bluetooth ? SerialPortKind::Other : SerialPortKind::Bridge;
  for (const auto& entry : tavrin::serial::ListSerialPorts())
    if (entry.kind == wanted) ports.push_back(entry.number);
}

bool ComPortPresent(int port, bool bluetooth) {
  std::vector<int> ports;
  ListComPorts(ports, bluetooth);
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}
