#pragma once
// The notice window: a small caption-less box the main window keeps for its
// whole life and shows over the ECG display for short notices (connecting,
// electrodes off, the port search). Never modal, no buttons, one centred line.
// UI thread only: other threads reach it through the main window's posted
// notice updates.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

// The electrode labels by mask bit: F, R, L, C1..C6, each followed by a blank.
extern const std::array<const char*, 9> ElectrodeLabels;

class CMsgDlg : public QDialog {
  Q_OBJECT
 public:
  // Sized for the longest notice, placed at (0, 0) and hidden.
  explicit CMsgDlg(QWidget* owner);

  void ShowText(const QString& text);
  void HideMessage();
  // An electrode-off notice for the mask (bits 0 F, 1 R, 2 L, 3-8 C1-C6); hides
  // the window when the mask is 0 or "Leads Off Tip" was off at the last
  // connecting notice. An unchanged mask leaves the notice as it is.
  void ShowLeadOff(int32_t mask);
  // true: the connecting notice (and "Leads Off Tip" read again); false: HideMessage.
  void ShowConnecting(bool show);
  // The electrode labels of the mask (all nine with all set), then "電極外れ";
  // "N " instead of the labels when all nine bits of the mask are set.
  QString BuildLeadOffText(bool all) const;

  const QString& Text() const { return m_text; }
  int32_t ElectrodeMask() const { return m_electrodeMask; }
  // How often the notice asked to be repainted; the tests count it.
  int RepaintRequests() const { return repaintRequests_; }
  // Centres the window over its owner.
  void CentreOverOwner();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Repaint();

  bool m_leadOffTip = false;
  QString m_text;
  QString m_connectingText;
  QString m_leadOffText;
  int32_t m_electrodeMask = -1;
  int repaintRequests_ = 0;
};
