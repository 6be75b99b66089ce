#pragma once
// The main window's command ids and their function keys.

enum CommandId : int {
  kCmdStart = 32771,        // F1
  kCmdStop = 32772,         // F2
  kCmdSpeed = 32773,        // F3
  kCmdGain = 32774,         // F4
  kCmdFilter = 32775,       // F5
  kCmdPrint = 32776,        // F6
  kCmdSave = 32777,         // F7
  kCmdReanalyse = 32778,    // F8
  kCmdSettings = 32779,     // F9
  kCmdLeads = 32780,        // F10
  kCmdExit = 32781,         // F12
  kCmdRecordManager = 32782,  // F11
  kCmdLeadSetFirst = 32783,   // 32783-32788: lead sets 0-5
  kCmdLeadSetLast = 32788,
  kCmdHandheldPrint = 32850,
  kSysCmdAbout = 16,
};

// The toolbar's buttons, left to right.
inline constexpr int kToolbarCommands[12] = {kCmdStart, kCmdStop,      kCmdSpeed,    kCmdGain,
                                             kCmdFilter, kCmdPrint,    kCmdSave,     kCmdReanalyse,
                                             kCmdSettings, kCmdLeads,  kCmdRecordManager, kCmdExit};
