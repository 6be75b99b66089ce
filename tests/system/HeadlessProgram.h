#pragma once
// What a headless run of the workstation needs around it: its own profile
// (HOME, XDG_* folders, runtime folder), its own ODBC configuration, an
// offscreen screen of 1280 x 1024, and the amplifier simulator on a
// pseudo-terminal named as the USB bridge's serial port 8.

#include "tests/paths/TempProfile.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>

// Sets the environment; call before the QApplication is made.
void PrepareHeadlessEnvironment(const TempProfile& profile);

// The simulator, started with extra arguments and linked at the port path.
class Simulator {
 public:
  explicit Simulator(const QStringList& arguments);
  ~Simulator();
  bool Running() const;
  QString Output();

 private:
  QProcess process_;
};

// Processes events until done() holds or the guard passes (a failure guard
// only: the tests never rely on timing).
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds guard = std::chrono::milliseconds(120000));
