#pragma once
// The application: start-up checks, the main window's run and the shut-down.
//
// Start-up, in order: refuse a second instance (the first one is asked to come
// to the front), protect passwords an older profile holds in clear, load Qt's
// Japanese texts for its standard dialogs (file, colour and print dialogs,
// message box buttons), check the analysis library's version, load the report
// font, make sure the record database is registered, whole and up to date,
// pass the analysis parameters, create the working folder, remove what
// interrupted saves and exports left in the records and report folders, start
// the cloud library, create the batch-transfer worker. Every refusal shows its message and ends
// the start-up with nothing of the later steps done.

#include "platform/paths/InstanceLock.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class CProgressModual;
class CTavrinDlg;
class QLocalServer;
class QTranslator;
class QWidget;

struct StartupOptions {
  // The analysis library whose version is checked; empty: the one loaded.
  std::filesystem::path analysisLibrary;
  // The report font file.
  std::filesystem::path fontFile = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";
  // How a message reaches the user; empty: a message box.
  std::function<void(const QString&)> showMessage;
};

// The version value the start-up requires of the analysis library (3.16).
inline constexpr uint64_t kMinimumAnalysisVersion = 316;

// Passes {Bazett, 50 bpm, 320 ms} to the analysis library, once at start-up.
void ApplyAnalysisParams();

// The name of the single-instance channel in the user's runtime folder; the
// lock file that decides which program is the one instance is this name
// with ".lock" added.
QString InstanceServerName();

class CTavrinApp {
 public:
  CTavrinApp();
  ~CTavrinApp();
  CTavrinApp(const CTavrinApp&) = delete;
  CTavrinApp& operator=(const CTavrinApp&) = delete;

  // Steps before the main window; false when the program is to end (a second
  // instance, or a failure already reported: Failed() tells them apart).
  bool Start(const StartupOptions& options = {});
  // Runs the main window modally; returns when it has closed.
  void RunMainWindow();
  // Tears down what Start made (the database, its data source and the
  // working folder stay).
  void Shutdown();
  // The whole program: Start, RunMainWindow, Shutdown. The process's exit
  // code: 0, or 1 when a start-up check failed.
  int InitInstance(const StartupOptions& options = {});

  CProgressModual* Worker() const { return worker_; }
  bool Failed() const { return failed_; }
  // The window the single-instance channel brings to the front (may be null).
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

 private:
  void ShowMessage(const QString& text) const;

  StartupOptions options_;
  bool failed_ = false;
  tavrin::paths::InstanceLock instanceLock_;
  std::unique_ptr<QLocalServer> instanceServer_;
  std::unique_ptr<QTranslator> qtTranslator_;
  int fontId_ = -1;
  bool cloudStarted_ = false;
  CProgressModual* worker_ = nullptr;
  QWidget* mainWindow_ = nullptr;
};

// The application's one batch-transfer worker; null before start-up made it.
CProgressModual* GetProgressModual();
