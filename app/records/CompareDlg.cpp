#include "app/records/CompareDlg.h"

#include "app/review/LeadNames.h"
#include "app/review/ScreenStyle.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

int32_t leftWiped = 0;
int32_t rightWiped = 0;

// What the measuring tools see of a view.
class CCompareDlg::Host : public MeasureHost {
 public:
  explicit Host(CWaveView& view) : view_(view) {}
  QRect WaveArea() const override { return view_.gridRect; }
  QRect DrawingRect() const override { return QRect(QPoint(0, 0), view_.windowImage.size()); }
  QImage& ScreenImage() override { return view_.ScreenImage(); }
  const QImage& WindowImage() const override { return view_.windowImage; }
  int32_t Gain() const override { return view_.gainSpeed.GetGain(); }
  int32_t Speed() const override { return view_.gainSpeed.GetSpeed(); }
  bool Recording() const override { return false; }
  QColor BackgroundColor() const override { return ToQColor(view_.backgroundColour); }
  std::vector<QRect> LabelBoxes() const override { return LeadNameRects(view_.boxes, view_.gridStep); }
  void ScreenChanged(const QRect& area) override { view_.update(area); }

 private:
  CWaveView& view_;
};

namespace {

struct MenuItem {
  int command;
  const char* text;
};
constexpr MenuItem kSpeedItems[] = {{32797, "12.5mm/s"}, {32799, "25mm/s"}, {32800, "50mm/s"}};
constexpr MenuItem kGainItems[] = {{32801, "5mm/mV"}, {32802, "10mm/mV"}, {32804, "20mm/mV"}};
constexpr MenuItem kLayoutItems[] = {
    {32864, "12 X 1"}, {32866, "6 x 2"}, {32865, "6 X 2 + 1"}, {32868, "3 X 4 + 1"}, {32867, "3 X 4 + 3"}};
constexpr MenuItem kMeasureItems[] = {{32845, "計測機能"}, {32844, "間隔測定"}, {32869, "拡大"}};
constexpr int kMeasurePopup = 0;  // the pop-up of the right click

// A 74 x 48 button image: the key on the first line, the command below.
QIcon ToolbarImage(const QString& key, const QString& command, const QColor& face) {
  QPixmap pixmap(74, 48);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(face);
  painter.drawRoundedRect(QRectF(2, 2, 70, 44), 6, 6);
  painter.setPen(Qt::white);
  painter.setFont(ScreenFont(QStringLiteral("IPAexGothic"), 14, true));
  painter.drawText(QRect(0, 4, 74, 20), Qt::AlignCenter, key);
  painter.setFont(ScreenFont(QStringLiteral("IPAexGothic"), 12));
  painter.drawText(QRect(0, 24, 74, 20), Qt::AlignCenter, command);
  return QIcon(pixmap);
}

}  // namespace

CCompareDlg::CCompareDlg(QWidget* parent, QSize screenSize) : QDialog(parent), screenSize_(screenSize) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  if (!screenSize_.isValid()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    screenSize_ = screen ? screen->size() : QSize(1280, 1024);
  }
  leftView.setParent(this);
  rightView.setParent(this);
  leftView.mouse = this;
  rightView.mouse = this;
  hosts_[0] = std::make_unique<Host>(leftView);
  hosts_[1] = std::make_unique<Host>(rightView);
  tools_[0] = std::make_unique<measure::MeasureTools>(*hosts_[0]);
  tools_[1] = std::make_unique<measure::MeasureTools>(*hosts_[1]);
}

CCompareDlg::~CCompareDlg() {
  // The views are members: take them from Qt's child list before it deletes children.
  leftView.setParent(nullptr);
  rightView.setParent(nullptr);
}

measure::MeasureTools& CCompareDlg::Tools(CWaveView& view) { return *tools_[&view == &leftView ? 0 : 1]; }

bool CCompareDlg::OnCreate() {
  setGeometry(0, 0, screenSize_.width(), screenSize_.height());
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolBar59393"));
  toolBar_->setIconSize(QSize(74, 48));
  toolBar_->setMovable(false);
  const QColor blue(30, 100, 170), grey(90, 90, 90);
  const struct {
    int command;
    const char* key;
    const char* text;
    bool dropDown;
  } buttons[] = {{kCmdSpeed, "F1", "速度", true},
                 {kCmdGain, "F2", "感度", true},
                 {kCmdLayout, "F3", "誘導", true},
                 {kCmdClose, "F4", "終了", false}};
  for (const auto& button : buttons) {
    QAction* action = toolBar_->addAction(
        ToolbarImage(QString::fromUtf8(button.key), QString::fromUtf8(button.text), button.dropDown ? blue : grey),
        QString());
    action->setData(button.command);
    const int command = button.command;
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    if (button.dropDown) {
      auto* widget = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action));
      if (widget) {
        // The arrow opens the pop-up; the button itself steps the value.
        auto* arrowMenu = new QMenu(widget);
        connect(arrowMenu, &QMenu::aboutToShow, this, [this, command, arrowMenu] {
          arrowMenu->close();
          OnToolbarDropDown(command);
        });
        widget->setMenu(arrowMenu);
        widget->setPopupMode(QToolButton::MenuButtonPopup);
      }
    }
  }
  for (QToolButton* button : toolBar_->findChildren<QToolButton*>()) button->setFocusPolicy(Qt::NoFocus);
  toolBar_->adjustSize();
  buttonHeight_ = 48;
  const int bh = buttonHeight_;
  toolBar_->setGeometry(0, 0, toolBar_->sizeHint().width() + 8, bh + 8);
  const int W = screenSize_.width(), H = screenSize_.height();
  leftView.setGeometry(1, bh + 8, W / 2 - 1, H - (bh + 8));
  rightView.setGeometry(W / 2, bh + 8, W - 1 - W / 2, H - (bh + 8));
  leftView.show();
  rightView.show();
  leftView.InitLayout();
  rightView.InitLayout();
  return true;
}

void CCompareDlg::ForBothViews(const std::function<void(CWaveView&)>& change) {
  for (CWaveView* view : {&leftView, &rightView}) {
    change(*view);
    view->Redraw();
  }
}

void CCompareDlg::WipeMarks() {
  leftView.BlitToScreen();
  rightView.BlitToScreen();
}

void CCompareDlg::OnCommand(int id) {
  switch (id) {
    case kCmdSpeed: ForBothViews([](CWaveView& view) { view.gainSpeed.NextSpeed(); }); break;
    case kCmdGain: ForBothViews([](CWaveView& view) { view.gainSpeed.NextGain(); }); break;
    case kCmdLayout:
      ForBothViews([](CWaveView& view) { view.DisplayMode() = view.DisplayMode() >= 4 ? 0 : view.DisplayMode() + 1; });
      break;
    case kCmdClose: accept(); break;
    case kCmdSpeed125: ForBothViews([](CWaveView& view) { view.gainSpeed.SetSpeed(125); }); break;
    case kCmdSpeed250: ForBothViews([](CWaveView& view) { view.gainSpeed.SetSpeed(250); }); break;
    case kCmdSpeed500: ForBothViews([](CWaveView& view) { view.gainSpeed.SetSpeed(500); }); break;
    case kCmdGain5: ForBothViews([](CWaveView& view) { view.gainSpeed.SetGain(5); }); break;
    case kCmdGain10: ForBothViews([](CWaveView& view) { view.gainSpeed.SetGain(10); }); break;
    case kCmdGain20: ForBothViews([](CWaveView& view) { view.gainSpeed.SetGain(20); }); break;
    case kCmdLayout12x1: ForBothViews([](CWaveView& view) { view.SetDisplayMode(0); }); break;
    case kCmdLayout6x2: ForBothViews([](CWaveView& view) { view.SetDisplayMode(1); }); break;
    case kCmdLayout6x2Plus1: ForBothViews([](CWaveView& view) { view.SetDisplayMode(2); }); break;
    case kCmdLayout3x4Plus1: ForBothViews([](CWaveView& view) { view.SetDisplayMode(3); }); break;
    case kCmdLayout3x4Plus3: ForBothViews([](CWaveView& view) { view.SetDisplayMode(4); }); break;
    case measure::kCmdMeasureRectangle:
    case measure::kCmdIntervalCaliper:
    case measure::kCmdMagnifier:
      tools_[0]->OnCommand(id);
      tools_[1]->SetToolMode(tools_[0]->ToolMode());
      WipeMarks();
      break;
    default: break;
  }
}

int CCompareDlg::CheckedItem(int popupCommand) const {
  switch (popupCommand) {
    case kCmdSpeed:
      switch (leftView.gainSpeed.GetSpeed()) {
        case 250: return kCmdSpeed250;
        case 500: return kCmdSpeed500;
        default: return kCmdSpeed125;
      }
    case kCmdGain:
      switch (leftView.gainSpeed.GetGain()) {
        case 10: return kCmdGain10;
        case 20: return kCmdGain20;
        default: return kCmdGain5;
      }
    case kCmdLayout: {
      static constexpr int kByMode[] = {kCmdLayout12x1, kCmdLayout6x2, kCmdLayout6x2Plus1, kCmdLayout3x4Plus1,
                                        kCmdLayout3x4Plus3};
      const int mode = leftView.displayMode;
      return mode >= 0 && mode <= 4 ? kByMode[mode] : kCmdLayout12x1;
    }
    case kMeasurePopup:
      switch (ToolMode()) {
        case measure::kRectangle: return measure::kCmdMeasureRectangle;
        case measure::kCaliper: return measure::kCmdIntervalCaliper;
        case measure::kMagnifier: return measure::kCmdMagnifier;
        default: return 0;
      }
    default: return 0;
  }
}

std::unique_ptr<QMenu> CCompareDlg::BuildPopup(int popupCommand) {
  auto menu = std::make_unique<QMenu>(this);
  auto add = [&](const auto& items) {
    const int checked = CheckedItem(popupCommand);
    for (const MenuItem& item : items) {
      QAction* action = menu->addAction(QString::fromUtf8(item.text));
      action->setData(item.command);
      action->setCheckable(true);
      action->setChecked(item.command == checked);
      const int command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
  };
  switch (popupCommand) {
    case kCmdSpeed: add(kSpeedItems); break;
    case kCmdGain: add(kGainItems); break;
    case kCmdLayout: add(kLayoutItems); break;
    case kMeasurePopup: add(kMeasureItems); break;
    default: return nullptr;
  }
  return menu;
}

void CCompareDlg::PopUp(QMenu& menu, QPoint global) {
  if (runMenu)
    runMenu(menu, global);
  else
    menu.exec(global);
}

void CCompareDlg::OnToolbarDropDown(int command) {
  std::unique_ptr<QMenu> menu = BuildPopup(command);
  if (!menu || !toolBar_) return;
  QAction* action = nullptr;
  for (QAction* candidate : toolBar_->actions())
    if (candidate->data().toInt() == command) action = candidate;
  QWidget* button = action ? toolBar_->widgetForAction(action) : nullptr;
  const QPoint corner = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
  PopUp(*menu, corner);
}

void CCompareDlg::OnRButtonDown(QPoint point) {
  std::unique_ptr<QMenu> menu = BuildPopup(kMeasurePopup);
  PopUp(*menu, mapToGlobal(point));
  tools_[0]->Release();
  tools_[1]->Release();
}

void CCompareDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F1: OnCommand(kCmdSpeed); return;
    case Qt::Key_F2: OnCommand(kCmdGain); return;
    case Qt::Key_F3: OnCommand(kCmdLayout); return;
    case Qt::Key_F4: OnCommand(kCmdClose); return;
    default: QDialog::keyPressEvent(event);
  }
}

// ---- The mouse in the views ----

void CCompareDlg::ViewPressed(CWaveView& view, QPoint point) {
  const int32_t mode = ToolMode();
  if (mode != measure::kRectangle && mode != measure::kCaliper) return;
  activeViewId = view.viewId;
  Tools(view).Press(point);
}

void CCompareDlg::ViewReleased(CWaveView& view, QPoint) { Tools(view).Release(); }

void CCompareDlg::ViewMoved(CWaveView& view, QPoint point) {
  if (ToolMode() == measure::kMagnifier) {
    Tools(view).Move(point);
    activeViewId = view.viewId;
    RefreshOtherView();
    return;
  }
  // A drag belongs to the view it started in.
  if (view.viewId != activeViewId) return;
  Tools(view).Move(point);
}

void CCompareDlg::ViewRightClicked(CWaveView& view, QPoint point) {
  activeViewId = view.viewId;
  // The point in the dialog's coordinates.
  OnRButtonDown(view.mapTo(this, point));
}

void CCompareDlg::RefreshOtherView() {
  if (ToolMode() != measure::kMagnifier) return;
  if (activeViewId != 1) {
    rightWiped = 0;
    if (!leftWiped) {
      leftWiped = 1;
      leftView.BlitToScreen();
    }
  } else {
    leftWiped = 0;
    if (!rightWiped) {
      rightWiped = 1;
      rightView.BlitToScreen();
    }
  }
}
