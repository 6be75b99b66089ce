#pragma once
// CCompareDlg: two stored records side by side, a full-screen modal dialog
// with a toolbar (speed, gain, layout, close) over two wave views. Both views
// always take the same speed, gain and layout. A right click in a view's grid
// offers the measuring tools (rectangle, interval caliper, magnifier), which
// both views share: one tool mode, used by whichever view the mouse works in.

#include "app/measure/MeasureTools.h"
#include "app/records/WaveView.h"

#include <QDialog>

#include <functional>
#include <memory>

class QMenu;
class QToolBar;
class QToolButton;

class CCompareDlg : public QDialog, public WaveViewMouse {
  Q_OBJECT
 public:
  enum Command {
    kCmdSpeed = 32846, kCmdGain = 32847, kCmdLayout = 32848, kCmdClose = 32781,
    kCmdSpeed125 = 32797, kCmdSpeed250 = 32799, kCmdSpeed500 = 32800,
    kCmdGain5 = 32801, kCmdGain10 = 32802, kCmdGain20 = 32804,
    kCmdLayout12x1 = 32864, kCmdLayout6x2 = 32866, kCmdLayout6x2Plus1 = 32865, kCmdLayout3x4Plus1 = 32868,
    kCmdLayout3x4Plus3 = 32867,
  };

  // screenSize: the dialog's size (the screen's when empty).
  explicit CCompareDlg(QWidget* parent = nullptr, QSize screenSize = QSize());
  ~CCompareDlg() override;

  // The caller loads a record into each view, then runs the dialog.
  CWaveView leftView{1};
  CWaveView rightView{0};

  // Toolbar, views and both first redraws.
  bool OnCreate();
  void OnCommand(int id);
  // The drop-down of a toolbar button: the pop-up with the views' value checked.
  void OnToolbarDropDown(int command);
  // The measuring pop-up at a point in the dialog's coordinates.
  void OnRButtonDown(QPoint point);
  void RefreshOtherView();

  // Which menu item is checked in a pop-up (tests read it): the item's command, 0 for none.
  int CheckedItem(int popupCommand) const;
  int32_t ToolMode() const { return tools_[0] ? tools_[0]->ToolMode() : 0; }
  int32_t activeViewId = 1;
  measure::MeasureTools& Tools(CWaveView& view);
  QToolBar* ToolBar() const { return toolBar_; }

  // Shows a pop-up menu at a global point; tests answer it.
  std::function<void(QMenu& menu, QPoint global)> runMenu;

  // ---- WaveViewMouse ----
  void ViewPressed(CWaveView& view, QPoint point) override;
  void ViewReleased(CWaveView& view, QPoint point) override;
  void ViewMoved(CWaveView& view, QPoint point) override;
  void ViewRightClicked(CWaveView& view, QPoint point) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Host;
  void ForBothViews(const std::function<void(CWaveView&)>& change);
  void WipeMarks();
  void PopUp(QMenu& menu, QPoint global);
  std::unique_ptr<QMenu> BuildPopup(int popupCommand);

  QSize screenSize_;
  QToolBar* toolBar_ = nullptr;
  int buttonHeight_ = 48;
  std::unique_ptr<Host> hosts_[2];
  std::unique_ptr<measure::MeasureTools> tools_[2];
};

// The magnifier's memory of which view it last wiped, for every comparison.
extern int32_t leftWiped;
extern int32_t rightWiped;
