// The comparison dialog: both views under the same speed, gain and layout
// commands, the pop-ups' checked items, and the measuring tools in the views.
#include "app/records/CompareDlg.h"
#include "app/review/LeadNames.h"
#include "app/settings/DisplaySettings.h"
#include "app/settings/PrintSettings.h"
#include "tests/measure/ReadOutChecks.h"
#include "tests/records/WaveViewSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;

// sendEvent returns only after the widget has handled the key, so a test can check the effect on
// its next line, and the widget needs no focus.
void Key(QWidget& target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &press);
}

// Builds events the way Qt reports them: a move names no button of its own but lists the held one,
// and a release lists none as held. With the default left button, a lone move therefore looks like
// a drag.
void Mouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &event);
}

// True when nothing is drawn over the stored picture: measuring marks and the magnifier's lens go
// to the screen only, while windowImage keeps the bare waves. Only the rows the view copies are
// compared.
bool ScreenShowsPicture(CWaveView& view) {
  const QRect copied(0, 0, view.windowImage.width(), view.CopiedRows());
  return view.Screen().copy(copied) == view.windowImage.copy(copied);
}

QStringList Texts(const std::vector<measure::DrawnText>& drawn) {
  QStringList texts;
  for (const auto& text : drawn) texts << text.text;
  return texts;
}

class CompareDialog : public ::testing::Test {
 protected:
  // The settings are fixed before the dialog is made, so that neither the pictures nor the opening
  // layout depend on what an earlier test stored.
  void SetUp() override {
    SetDisplayModeSetting(0);
    SetEcgColorSettings(0, Rgb(0, 60, 60), Rgb(0, 255, 0), Rgb(0, 100, 100), Rgb(0, 70, 70), Rgb(128, 255, 255));
    // The two records differ in length (10 and 12 seconds), in the spacing and height of their
    // pulses and in the sign of the lead offsets, so their pictures and scroll ranges can't be
    // mistaken for each other.
    older = WriteSampleRecord("older.tavrin", 10, [](int lead, int instant) {
      return static_cast<int16_t>(lead * 50 + (instant % 700 < 40 ? 1200 : 0));
    });
    newer = WriteSampleRecord("newer.tavrin", 12, [](int lead, int instant) {
      return static_cast<int16_t>(-lead * 50 + (instant % 400 < 40 ? 900 : 0));
    });
    dialog = std::make_unique<CCompareDlg>(nullptr, QSize(1280, 1024));
    dialog->leftView.LoadRecord(QString::fromStdString(older.string()));
    dialog->rightView.LoadRecord(QString::fromStdString(newer.string()));
    ASSERT_TRUE(dialog->OnCreate());
    // Stands in for the pop-up, which would otherwise wait for a user. It notes the ids of each
    // menu in order and the checked one, then triggers the item whose id is menuChoice.
    dialog->runMenu = [this](QMenu& menu, QPoint) {
      shownMenus.push_back({});
      for (QAction* action : menu.actions()) {
        shownMenus.back().push_back(action->data().toInt());
        if (action->isChecked()) checkedInMenu = action->data().toInt();
      }
      if (menuChoice != 0)
        for (QAction* action : menu.actions())
          if (action->data().toInt() == menuChoice) action->trigger();
    };
  }

  // A point in a view's grid, from its top-left corner.
  static QPoint InGrid(const CWaveView& view, int dx, int dy) { return view.gridRect.topLeft() + QPoint(dx, dy); }

  fs::path older, newer;
  std::unique_ptr<CCompareDlg> dialog;
  std::vector<std::vector<int>> shownMenus;
  // Keeps its old value when a menu has no checked item, so a test that opens several menus must
  // reset it before relying on it.
  int checkedInMenu = 0;
  // Zero closes the menu without a choice. Any other value stays in force for every later menu
  // until a test changes it.
  int menuChoice = 0;
};

TEST_F(CompareDialog, OpensInSixByTwoPlusOneAtTwentyFiveAndTenBesideEachOther) {
  for (CWaveView* view : {&dialog->leftView, &dialog->rightView}) {
    EXPECT_EQ(view->displayMode, 2) << "whatever the main window's setting";
    EXPECT_EQ(view->gainSpeed.GetSpeed(), 250);
    EXPECT_EQ(view->gainSpeed.GetGain(), 10);
    // Twelve boxes for six rows by two columns and one more for the extra lead below.
    EXPECT_EQ(view->boxes.size(), 13U);
  }
  EXPECT_EQ(dialog->leftView.viewId, 1);
  EXPECT_EQ(dialog->rightView.viewId, 0);
  EXPECT_EQ(dialog->leftView.geometry().right() + 1, 640);
  EXPECT_EQ(dialog->rightView.geometry().left(), 640);
  // The ranges end where each record's last screen is full.
  const int shown = (dialog->leftView.gridRect.width() * 10) / (5 * 250);
  // A second takes 125 pixels at 5 pixels per mm and 25 mm/s, and the division drops a part
  // second. A grid 600 pixels wide shows 4 seconds, so the ranges would end at 6 and 8.
  EXPECT_EQ(dialog->leftView.ScrollBar()->maximum(), 10 - shown);
  EXPECT_EQ(dialog->rightView.ScrollBar()->maximum(), 12 - shown);
  EXPECT_NE(dialog->leftView.windowImage, dialog->rightView.windowImage);
}

TEST_F(CompareDialog, KeysAndPopupsChangeBothViewsAlike) {
  Key(*dialog, Qt::Key_F1);
  EXPECT_EQ(dialog->leftView.gainSpeed.GetSpeed(), 500);
  EXPECT_EQ(dialog->rightView.gainSpeed.GetSpeed(), 500);
  Key(*dialog, Qt::Key_F2);
  EXPECT_EQ(dialog->leftView.gainSpeed.GetGain(), 20);
  EXPECT_EQ(dialog->rightView.gainSpeed.GetGain(), 20);
  const QImage before = dialog->leftView.windowImage;
  for (int i = 0; i < 5; ++i) {
    Key(*dialog, Qt::Key_F3);
    EXPECT_EQ(dialog->leftView.displayMode, dialog->rightView.displayMode);
  }
  EXPECT_EQ(dialog->leftView.displayMode, 2) << "five presses come round again";
  // Speed and gain were not touched in between, so the same layout must give the very same
  // picture.
  EXPECT_EQ(dialog->leftView.windowImage, before);
  dialog->OnToolbarDropDown(CCompareDlg::kCmdLayout);
  EXPECT_EQ(checkedInMenu, CCompareDlg::kCmdLayout6x2Plus1);
  // The menu follows displayMode from 0 to 4, not the ids: 32866 sets mode 1 and 32865 is the
  // 6x2+1 layout of mode 2.
  EXPECT_EQ(shownMenus.back(), (std::vector<int>{32864, 32866, 32865, 32868, 32867}));

  // One pop-up choice: the toolbar button that opens the menu, the item to trigger, and what must
  // then be true of both views.
  struct Case {
    int button, choice;
    std::function<bool(const CWaveView&)> holds;
  };
  const Case cases[] = {
      {CCompareDlg::kCmdSpeed, 32797, [](const CWaveView& v) { return v.gainSpeed.GetSpeed() == 125; }},
      {CCompareDlg::kCmdSpeed, 32799, [](const CWaveView& v) { return v.gainSpeed.GetSpeed() == 250; }},
      {CCompareDlg::kCmdGain, 32801, [](const CWaveView& v) { return v.gainSpeed.GetGain() == 5; }},
      {CCompareDlg::kCmdGain, 32802, [](const CWaveView& v) { return v.gainSpeed.GetGain() == 10; }},
      {CCompareDlg::kCmdLayout, 32864, [](const CWaveView& v) { return v.displayMode == 0 && v.boxes.size() == 12; }},
      {CCompareDlg::kCmdLayout, 32866, [](const CWaveView& v) { return v.displayMode == 1; }},
      {CCompareDlg::kCmdLayout, 32868, [](const CWaveView& v) { return v.displayMode == 3 && v.boxes.size() == 13; }},
      {CCompareDlg::kCmdLayout, 32867, [](const CWaveView& v) { return v.displayMode == 4 && v.boxes.size() == 15; }},
  };
  // F1 and F2 left the speed at 500 and the gain at 20, so no case asks for a value already in
  // force and each one has to change something.
  for (const Case& c : cases) {
    menuChoice = c.choice;
    dialog->OnToolbarDropDown(c.button);
    EXPECT_TRUE(c.holds(dialog->leftView)) << c.choice;
    EXPECT_TRUE(c.holds(dialog->rightView)) << c.choice;
    // The second opening only reads the check mark; with the choice still set it would trigger the
    // command again.
    menuChoice = 0;
    dialog->OnToolbarDropDown(c.button);
    EXPECT_EQ(checkedInMenu, c.choice) << "the pop-up checks the value in force";
  }
  Key(*dialog, Qt::Key_F4);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CompareDialog, ScrollingMovesOneViewBySeconds) {
  CWaveView& left = dialog->leftView;
  const QImage start = left.windowImage;
  left.OnHScroll(QAbstractSlider::SliderSingleStepAdd, 0);
  EXPECT_EQ(left.ScrollBar()->value(), 1);
  EXPECT_NE(left.windowImage, start);
  left.OnHScroll(QAbstractSlider::SliderPageStepAdd, 0);
  const int page = (left.gridRect.width() * 10) / (5 * 250);
  // With a page of 4 seconds this is min(5, 6) = 5; with 5 seconds it is min(6, 5) = 5, where the
  // end of the range stops the page step.
  EXPECT_EQ(left.ScrollBar()->value(), std::min(1 + page, 10 - page)) << "at most where the last screen is full";
  left.OnHScroll(QAbstractSlider::SliderToMinimum, 0);
  EXPECT_EQ(left.ScrollBar()->value(), 0);
  EXPECT_EQ(left.windowImage, start);
  EXPECT_EQ(dialog->rightView.ScrollBar()->value(), 0) << "the other view stays";
}

TEST_F(CompareDialog, RightClickInAGridOffersTheToolsAndTogglesThem) {
  CWaveView& left = dialog->leftView;
  Mouse(left, QEvent::MouseButtonPress, QPoint(2, 2), Qt::RightButton);
  EXPECT_TRUE(shownMenus.empty()) << "outside the grid nothing happens";
  menuChoice = measure::kCmdMeasureRectangle;
  // menuChoice stays set for both right clicks, so the first turns the tool on and the second
  // turns it off. They go to different views because the tool belongs to the dialog, not to one
  // view.
  Mouse(dialog->rightView, QEvent::MouseButtonPress, InGrid(dialog->rightView, 50, 50), Qt::RightButton);
  ASSERT_EQ(shownMenus.size(), 1U);
  EXPECT_EQ(shownMenus[0], (std::vector<int>{32845, 32844, 32869}));
  EXPECT_EQ(checkedInMenu, 0);
  EXPECT_EQ(dialog->ToolMode(), measure::kRectangle);
  EXPECT_EQ(dialog->activeViewId, 0);
  // Cleared so that the value checked next can only come from the second menu.
  checkedInMenu = 0;
  Mouse(left, QEvent::MouseButtonPress, InGrid(left, 50, 50), Qt::RightButton);
  EXPECT_EQ(checkedInMenu, measure::kCmdMeasureRectangle);
  EXPECT_EQ(dialog->ToolMode(), measure::kNoTool) << "chosen again, the tool is off";
}

TEST_F(CompareDialog, MeasuringRectangleReadsTimeVoltageAndRateInItsOwnView) {
  dialog->OnCommand(measure::kCmdMeasureRectangle);
  CWaveView& left = dialog->leftView;
  CWaveView& right = dialog->rightView;
  const QPoint start = InGrid(left, 100, 200);
  Mouse(left, QEvent::MouseButtonPress, start);
  Mouse(left, QEvent::MouseMove, start + QPoint(100, -50));
  const QStringList texts = Texts(dialog->Tools(left).LastTexts());
  // The drag is 100 pixels wide and 50 high. At 125 pixels a second that is 800 ms, and 60000 /
  // 800 gives 75 bpm; 50 pixels are 10 mm, which is 1 mV at a gain of 10.
  EXPECT_TRUE(texts.contains("800 ms")) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains("75 bpm"));
  EXPECT_TRUE(texts.contains("1.000 mv"));
  EXPECT_FALSE(ScreenShowsPicture(left)) << "the marks are on the screen";
  EXPECT_TRUE(ScreenShowsPicture(right));

  // A move over the right view while the left one drags draws nothing there.
  Mouse(right, QEvent::MouseMove, InGrid(right, 40, 40));
  EXPECT_TRUE(ScreenShowsPicture(right));
  Mouse(left, QEvent::MouseButtonRelease, start + QPoint(100, -50));
  EXPECT_FALSE(ScreenShowsPicture(left)) << "the marks stay after the release";

  // A point outside the grid is held at its edge.
  Mouse(left, QEvent::MouseButtonPress, start);
  Mouse(left, QEvent::MouseMove, QPoint(start.x(), 5000));
  // The end point lies on the last row inside the grid, hence the minus one; the x of the drag is
  // already inside.
  EXPECT_EQ(dialog->Tools(left).MeasureEnd().y(), left.gridRect.top() + left.gridRect.height() - 1);
  Mouse(left, QEvent::MouseButtonRelease, QPoint(start.x(), 5000));

  // A redraw (speed) wipes the marks, the tool stays.
  Key(*dialog, Qt::Key_F1);
  EXPECT_TRUE(ScreenShowsPicture(left));
  EXPECT_EQ(dialog->ToolMode(), measure::kRectangle);
  // Choosing the tool again turns it off and wipes the marks.
  Mouse(left, QEvent::MouseButtonPress, start);
  Mouse(left, QEvent::MouseMove, start + QPoint(30, 30));
  dialog->OnCommand(measure::kCmdMeasureRectangle);
  EXPECT_EQ(dialog->ToolMode(), measure::kNoTool);
  EXPECT_TRUE(ScreenShowsPicture(left));
}

// The same 100 pixels as in the rectangle test, so again 800 ms and 75 bpm, but each at least
// twice because the caliper repeats its interval across the grid.
TEST_F(CompareDialog, CaliperRepeatsTheIntervalAndIgnoresATinyDrag) {
  dialog->OnCommand(measure::kCmdIntervalCaliper);
  CWaveView& right = dialog->rightView;
  const QPoint start = InGrid(right, 200, 100);
  Mouse(right, QEvent::MouseButtonPress, start);
  Mouse(right, QEvent::MouseMove, start + QPoint(1, 0));
  EXPECT_TRUE(ScreenShowsPicture(right)) << "a drag of one pixel draws nothing";
  Mouse(right, QEvent::MouseMove, start + QPoint(100, 0));
  EXPECT_FALSE(ScreenShowsPicture(right));
  const QStringList texts = Texts(dialog->Tools(right).LastTexts());
  EXPECT_GE(texts.count("800 ms"), 2) << texts.join(", ").toStdString();
  EXPECT_GE(texts.count("75 bpm"), 2);
  EXPECT_TRUE(ScreenShowsPicture(dialog->leftView));
}

// In every layout of the comparison, wherever the caliper's gaps fall, its
// read-outs leave the lead names readable.
class CompareCaliperInLayout : public CompareDialog, public ::testing::WithParamInterface<int> {};

TEST_P(CompareCaliperInLayout, ReadOutsKeepOffTheLeadNames) {
  SetPrintLeadSetting(1);
  SetPrint3LeadsSettings(1, 6, 10);
  // The layout comes first: the command lays out the boxes anew, and the name rectangles below are
  // taken from them.
  dialog->OnCommand(GetParam());
  dialog->OnCommand(measure::kCmdIntervalCaliper);
  for (CWaveView* view : {&dialog->leftView, &dialog->rightView}) {
    const std::vector<QRect> names = LeadNameRects(view->boxes, view->gridStep);
    ASSERT_EQ(names.size(), view->boxes.size());
    constexpr int kInterval = 50;
    // Ten starts, 150 to 195, cover one whole interval in steps of 5. Starting at 200 would put
    // the repeated lines on the same columns as 150.
    for (int start = 150; start < 150 + kInterval; start += 5) {
      SCOPED_TRACE(testing::Message() << "view " << view->viewId << ", caliper from " << start);
      Mouse(*view, QEvent::MouseButtonPress, InGrid(*view, start, 100));
      Mouse(*view, QEvent::MouseMove, InGrid(*view, start + kInterval, 120));
      Mouse(*view, QEvent::MouseButtonRelease, InGrid(*view, start + kInterval, 120));
      const auto& texts = dialog->Tools(*view).LastTexts();
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(ReadOutsOverLabels(texts, names), std::vector<std::string>{});
      const int lineX = view->gridRect.left() + start;
      // True for the columns of the caliper's own lines, every 50 pixels to both sides of the
      // start; the remainder is zero to the left as well. The lines may cross a name, the
      // read-outs may not.
      const auto lineColumn = [lineX](int x) { return (x - lineX) % kInterval == 0; };
      EXPECT_EQ(ChangedLabelPixels(view->Screen(), view->windowImage, QPoint(0, 0), names, lineColumn), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, CompareCaliperInLayout,
                         ::testing::Values(CCompareDlg::kCmdLayout12x1, CCompareDlg::kCmdLayout6x2,
                                           CCompareDlg::kCmdLayout6x2Plus1, CCompareDlg::kCmdLayout3x4Plus1,
                                           CCompareDlg::kCmdLayout3x4Plus3),
                         [](const testing::TestParamInfo<int>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must differ, so the layouts are spelled out. The default is
                           // the 3x4+3 layout.
                           switch (info.param) {
                             case CCompareDlg::kCmdLayout12x1: return std::string("TwelveByOne");
                             case CCompareDlg::kCmdLayout6x2: return std::string("SixByTwo");
                             case CCompareDlg::kCmdLayout6x2Plus1: return std::string("SixByTwoPlusOne");
                             case CCompareDlg::kCmdLayout3x4Plus1: return std::string("ThreeByFourPlusOne");
                             default: return std::string("ThreeByFourPlusThree");
                           }
                         });

TEST_F(CompareDialog, MagnifierLeavingAViewWipesItsLensOnce) {
  dialog->OnCommand(measure::kCmdMagnifier);
  CWaveView& left = dialog->leftView;
  CWaveView& right = dialog->rightView;
  Mouse(left, QEvent::MouseMove, InGrid(left, 150, 150));
  EXPECT_FALSE(ScreenShowsPicture(left)) << "the lens";
  EXPECT_EQ(dialog->activeViewId, 1);
  // The left view gets no event of its own when the pointer goes over to the right one, so
  // handling this move must also wipe the lens left behind. activeViewId tells which view that
  // was.
  Mouse(right, QEvent::MouseMove, InGrid(right, 150, 150));
  EXPECT_TRUE(ScreenShowsPicture(left)) << "the view the magnifier left is repainted";
  EXPECT_FALSE(ScreenShowsPicture(right));
  EXPECT_EQ(dialog->activeViewId, 0);
  Mouse(left, QEvent::MouseMove, InGrid(left, 160, 160));
  EXPECT_TRUE(ScreenShowsPicture(right));
  Mouse(left, QEvent::MouseMove, QPoint(3, 3));
  EXPECT_TRUE(ScreenShowsPicture(left)) << "outside the grid the lens goes";
}

}  // namespace
