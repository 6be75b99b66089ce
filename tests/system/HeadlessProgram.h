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

// Rewrites the ODBC driver list with or without the SQLite driver. The ODBC
// library reads ODBCSYSINI once per process, so a test changes the file and
// never the variable.
void WriteOdbcDriverIni(bool driverInstalled);

// Collects what Qt and the program print through Qt's message handler while
// it lives (warnings such as a database connection closed while in use).
class QtMessageCapture {
 public:
  QtMessageCapture();
  ~QtMessageCapture();
  QtMessageCapture(const QtMessageCapture&) = delete;
  QtMessageCapture& operator=(const QtMessageCapture&) = delete;
  QStringList messages;

 private:
  QtMessageHandler previous_;
};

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

// Waits for done() without processing events, so that what the program posts
// meanwhile (a recording's own stop) stays queued until the test's next step
// has run (a failure guard only, as above).
bool WaitWithoutEvents(const std::function<bool()>& done,
                       std::chrono::milliseconds guard = std::chrono::milliseconds(120000));
