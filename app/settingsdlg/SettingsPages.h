#pragma once
// The thirteen pages of the settings dialog. Each page keeps its values in a
// plain struct (PageValues.h); the widgets only show and collect them. The
// controls are public so that the dialog can be driven headless.

#include "app/settingsdlg/PageValues.h"
#include "app/settingsdlg/PageWidgets.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Facility name and the captions of the two free patient fields.
class CHospInfoDlg : public SettingsPage {
 public:
  CHospInfoDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  HospitalValues values;
  QLineEdit *nameEdit, *caption1Edit, *caption2Edit;
};

// Amplifier, instrument number, Bluetooth port and what happens at a stop.
class CDevSetDlg : public SettingsPage {
 public:
  CDevSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  RecordingValues values;
  QComboBox* deviceList;
  QLineEdit *instrumentEdit, *comEdit;
  // Beside the port number: the serial device it stands for ("/dev/rfcomm0").
  QLabel* comDeviceLabel;
  ChoiceGroup *recordMode, *autoSave, *autoPrint, *autoExport;

 private:
  void ShowComDevice();
};

// The printed rhythm leads.
class CRhyLeadsSetDlg : public SettingsPage {
 public:
  CRhyLeadsSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  RhythmLeadValues values;
  std::array<QComboBox*, 4> leadLists;
};

// Report format, print switches and the grid colours of the report kind in force.
class CPrintSetDlg : public SettingsPage {
 public:
  CPrintSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  PrintValues values;
  QComboBox* formatList;
  QCheckBox *gridCheck, *voltageCheck, *colourCheck, *gridDotCheck, *pdfCheck, *jpegCheck, *previewCheck, *domCheck;
  CColorStatic *wideSwatch, *thinSwatch;
  QPushButton *wideButton, *thinButton, *defaultButton;

 private:
  void ShowKindInForce();
  void ChooseColour(bool wide);
};

// Screen layout, gain and speed; each button sets its value.
class CDisplaySetDlg : public SettingsPage {
 public:
  CDisplaySetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool WriteSettings() override;
  DisplayValues values;
  ChoiceGroup *layoutGroup, *gainGroup, *speedGroup;
};

// What the analysis of a finished recording produces.
class CAnalysisSetDlg : public SettingsPage {
 public:
  CAnalysisSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  AnalysisValues values;
  QCheckBox *autoDiagnosisCheck, *classifyCheck, *fixedLengthCheck, *minnesotaCheck;
  ChoiceGroup* qtcGroup;
};

// The pacemaker spike detector's sensitivity; each button sets the level.
class CPaceSetDlg : public SettingsPage {
 public:
  CPaceSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool WriteSettings() override;
  PaceValues values;
  ChoiceGroup* levelGroup;
};

// The tablet sync's two switches; "する" (button 0) sets 1, the other 0.
class CAndroidSetDlg : public SettingsPage {
 public:
  CAndroidSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool WriteSettings() override;
  AndroidValues values;
  ChoiceGroup *deleteGroup, *sendGroup;
};

// Alarms, patient look-ups, record length and the report folders.
class COthersSetDlg : public SettingsPage {
 public:
  COthersSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  // The record-length arrows: change the value (not the typed text) by delta.
  void StepRecordLength(int delta);
  // The folder choosers: the chosen file's folder is created and stored at once.
  void ChoosePdfFolder();
  void ChooseJpegFolder();
  OthersValues values;
  QCheckBox *fillFirstCheck, *leadsOffWarnCheck, *leadsOffTipCheck, *hrBeepCheck, *hisCheck, *queryDbCheck,
      *dorvexCheck, *bgrCheck;
  QLineEdit* lengthEdit;
  QToolButton *lengthUp, *lengthDown;
  QLabel *pdfFolderLabel, *jpegFolderLabel;
  QPushButton *pdfButton, *jpegButton;
};

// The display colours: a scheme or the user's own, with a preview.
class CEcgColorSetDlg : public SettingsPage {
 public:
  CEcgColorSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool TakeControls() override;
  bool WriteSettings() override;
  void ChooseScheme(int index);
  // The swatch order: text, wave, wide grid, background, thin grid.
  enum Part { kText, kWave, kWideGrid, kBackground, kThinGrid };
  void ChooseColour(Part part);
  ColourValues values;
  QComboBox* schemeList;
  std::array<CColorStatic*, 5> swatches;
  std::array<QPushButton*, 5> chooseButtons;
  QWidget* previewArea;

 private:
  ColorRef& ColourOf(Part part);
};

// The three acquisition filters; each button sets its group's code.
class CFilterSetDlg : public SettingsPage {
 public:
  CFilterSetDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { values.Load(); }
  void FillControls() override;
  bool WriteSettings() override;
  FilterValues values;
  ChoiceGroup *highPassGroup, *lowPassGroup, *mainsGroup;
};

// The FTP upload destination. The password is shown masked and stored only protected.
class CLinkmanFtpDlg : public SettingsPage {
 public:
  CLinkmanFtpDlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { LoadSettings(); }
  void LoadSettings();
  void FillControls() override;
  bool TakeControls() override;
  // Takes the controls; false after message 116 when enabled but incomplete.
  bool CheckInput();
  bool WriteSettings() override;
  void EnableInputs(bool enable);
  void ChooseCertificate();
  FtpValues values;
  QLineEdit *nameEdit, *passwordEdit, *portEdit, *userEdit, *hostEdit, *certificateEdit;
  ChoiceGroup *uploadGroup, *enabledGroup, *transferGroup;
  QCheckBox* ftpsCheck;
  QPushButton* certificateButton;
};

// The cloud upload account. The password is shown masked and stored only protected.
class CLinkmanAWS3Dlg : public SettingsPage {
 public:
  CLinkmanAWS3Dlg(PlatformChoosers& choosers, QWidget* parent);
  void Load() override { LoadSettings(); }
  void LoadSettings();
  void FillControls() override;
  bool TakeControls() override;
  // Takes the controls; false after message 115 when enabled but incomplete.
  bool CheckInput();
  bool WriteSettings() override;
  void EnableInputs(bool enable);
  CloudValues values;
  ChoiceGroup *uploadGroup, *enabledGroup;
  // user, password, region, client, user pool, identity pool, bucket
  std::array<QLineEdit*, 7> edits;
};
