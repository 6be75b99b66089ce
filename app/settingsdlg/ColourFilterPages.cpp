// The display-colour page with its preview and the filter page.
#include "app/review/StringTable.h"
#include "app/settingsdlg/ColourPreview.h"
#include "app/settingsdlg/DialogStrings.h"
#include "app/settingsdlg/SettingsPages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The preview draws in the page's coordinates: the trace's phase follows the
// page's x, not the area's.
class PreviewArea : public QWidget {
 public:
  PreviewArea(CEcgColorSetDlg* page, QWidget* parent) : QWidget(parent), page_(page) { setMinimumSize(200, 90); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPoint offset = mapTo(page_, QPoint(0, 0));
    painter.translate(-offset);
    const ColourValues& v = page_->values;
    DrawColourPreview(painter, QRect(offset, size()), {v.background, v.wave, v.wideGrid, v.thinGrid, v.text});
  }

 private:
  CEcgColorSetDlg* page_;
};

}  // namespace

CEcgColorSetDlg::CEcgColorSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  schemeList = new QComboBox(this);
  schemeList->addItems(LoadStrings({kStrScheme0, kStrScheme1, kStrScheme2, kStrScheme3}));
  layout->addWidget(schemeList);
  auto* grid = new QGridLayout();
  // Rows in the order the page lists them: trace, background, wide, thin, text.
  const std::pair<Part, int> rows[5] = {{kWave, kStrTraceColour},
                                        {kBackground, kStrBackground},
                                        {kWideGrid, kStrWideGrid},
                                        {kThinGrid, kStrThinGrid},
                                        {kText, kStrTextColour}};
  for (int row = 0; row < 5; ++row) {
    const Part part = rows[row].first;
    swatches[part] = new CColorStatic(this);
    chooseButtons[part] = new QPushButton(LoadString(kStrChoose), this);
    chooseButtons[part]->setAutoDefault(false);
    grid->addWidget(new QLabel(LoadString(rows[row].second), this), row, 0);
    grid->addWidget(swatches[part], row, 1);
    grid->addWidget(chooseButtons[part], row, 2);
    connect(chooseButtons[part], &QPushButton::clicked, this, [this, part] { ChooseColour(part); });
  }
  layout->addLayout(grid);
  auto* group = new QGroupBox(LoadString(kStrDisplayGroup), this);
  auto* groupLayout = new QVBoxLayout(group);
  previewArea = new PreviewArea(this, group);
  groupLayout->addWidget(previewArea);
  layout->addWidget(group, 1);
  connect(schemeList, &QComboBox::activated, this, [this](int index) { ChooseScheme(index); });
}

ColorRef& CEcgColorSetDlg::ColourOf(Part part) {
  switch (part) {
    case kText: return values.text;
    case kWave: return values.wave;
    case kWideGrid: return values.wideGrid;
    case kBackground: return values.background;
    case kThinGrid: break;
  }
  return values.thinGrid;
}

void CEcgColorSetDlg::FillControls() {
  schemeList->setCurrentIndex(values.ListIndex());
  for (int part = 0; part < 5; ++part) swatches[part]->SetColour(ColourOf(static_cast<Part>(part)));
  for (QPushButton* button : chooseButtons) button->setEnabled(values.ChooseButtonsEnabled());
  update();
}

void CEcgColorSetDlg::ChooseScheme(int index) {
  values.ChooseScheme(index);
  FillControls();
}

void CEcgColorSetDlg::ChooseColour(Part part) {
  if (!choosers_.colour) return;
  const std::optional<ColorRef> chosen = choosers_.colour(this, ColourOf(part));
  if (!chosen) return;
  ColourOf(part) = *chosen;
  FillControls();
}

bool CEcgColorSetDlg::TakeControls() {
  // The list decides the scheme written: a stored scheme it does not offer goes back as -1.
  values.scheme = schemeList->currentIndex();
  return true;
}

bool CEcgColorSetDlg::WriteSettings() {
  values.Write();
  return true;
}

// ---- Filters ----

CFilterSetDlg::CFilterSetDlg(PlatformChoosers& choosers, QWidget* parent) : SettingsPage(choosers, parent) {
  auto* layout = new QVBoxLayout(this);
  highPassGroup = new ChoiceGroup(LoadString(kStrHighPassGroup),
                                  {LoadString(kStrHighPass14), LoadString(kStrHighPass16), LoadString(kStrHighPass18),
                                   QStringLiteral("off")},
                                  this);
  lowPassGroup = new ChoiceGroup(LoadString(kStrLowPassGroup),
                                 {LoadString(kStrLowPass3), LoadString(kStrLowPass5), LoadString(kStrLowPass7),
                                  QStringLiteral("off")},
                                 this);
  mainsGroup = new ChoiceGroup(LoadString(kStrMainsGroup),
                               {QStringLiteral("50Hz"), QStringLiteral("60Hz"), QStringLiteral("off")}, this);
  for (QWidget* group : {highPassGroup, lowPassGroup, mainsGroup}) layout->addWidget(group);
  layout->addStretch();
  connect(highPassGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.highPass = FilterValues::kHighPassCodes[id]; });
  connect(lowPassGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.lowPass = FilterValues::kLowPassCodes[id]; });
  connect(mainsGroup->Buttons(), &QButtonGroup::idClicked, this,
          [this](int id) { values.mains = FilterValues::kMainsCodes[id]; });
}

void CFilterSetDlg::FillControls() {
  highPassGroup->SetChosen(ChoicePosition(values.highPass, FilterValues::kHighPassCodes, 4));
  lowPassGroup->SetChosen(ChoicePosition(values.lowPass, FilterValues::kLowPassCodes, 4));
  mainsGroup->SetChosen(ChoicePosition(values.mains, FilterValues::kMainsCodes, 3));
}

bool CFilterSetDlg::WriteSettings() {
  values.Write();
  return true;
}
