#pragma once
// CSystemSetDlg: the settings dialog. A tree on the left lists the thirteen
// pages; the chosen one is shown on the right. Every page is loaded when the
// dialog opens and written when OK is pressed (also the pages never chosen);
// Cancel writes nothing, though a few values a page corrects or a folder
// chosen while the dialog is open are stored at once.

#include "app/settingsdlg/SettingsPages.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

struct SettingsPageEntry {
  QString caption;
  int resourceId;
  SettingsPage* page;
  QTreeWidgetItem* item;
  int shown;
};

class CSystemSetDlg : public QDialog {
 public:
  // choosers: the message boxes and file/colour dialogs the pages open (Qt's when none are given).
  explicit CSystemSetDlg(QWidget* parent = nullptr, PlatformChoosers choosers = DefaultPlatformChoosers());

  // The OK button: the cloud and FTP checks, then every page read and written
  // in turn; the first page that refuses stops it and the dialog stays open.
  void accept() override;

  // Shows the page of a tree item; the root leaves the page on view.
  void OnSelectionChanged(QTreeWidgetItem* item);
  void ShowPage(int index);

  // The version line: the program's and the analysis library's versions.
  static QString VersionText();

  PlatformChoosers choosers;
  QTreeWidget* tree;
  QTreeWidgetItem* root;
  QStackedWidget* frame;
  QLabel* versionLabel;
  QPushButton *okButton, *cancelButton;

  CHospInfoDlg hospital;
  CDevSetDlg recording;
  CPrintSetDlg print;
  CDisplaySetDlg display;
  CAnalysisSetDlg analysis;
  COthersSetDlg others;
  CEcgColorSetDlg colour;
  CFilterSetDlg filter;
  CRhyLeadsSetDlg rhythm;
  CPaceSetDlg pace;
  CAndroidSetDlg android;
  CLinkmanFtpDlg ftp;
  CLinkmanAWS3Dlg cloud;

  int pageCount = 0;
  std::array<SettingsPageEntry, 17> entries{};
};
