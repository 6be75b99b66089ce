#include "app/settingsdlg/SystemSetDlg.h"

#include "analysis/EcgData.h"
#include "app/review/StringTable.h"
#include "app/settingsdlg/DialogStrings.h"
#include "platform/version/ProductVersion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString VersionOf(const tavrin::version::ProductVersion& version) {
  return QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.build).arg(version.revision);
}

}  // namespace

CSystemSetDlg::CSystemSetDlg(QWidget* parent, PlatformChoosers platformChoosers)
    : QDialog(parent),
      choosers(std::move(platformChoosers)),
      hospital(choosers, nullptr),
      recording(choosers, nullptr),
      print(choosers, nullptr),
      display(choosers, nullptr),
      analysis(choosers, nullptr),
      others(choosers, nullptr),
      colour(choosers, nullptr),
      filter(choosers, nullptr),
      rhythm(choosers, nullptr),
      pace(choosers, nullptr),
      android(choosers, nullptr),
      ftp(choosers, nullptr),
      cloud(choosers, nullptr) {
  setWindowTitle(LoadString(kStrSettingsCaption));
  tree = new QTreeWidget(this);
  tree->setHeaderHidden(true);
  tree->setFixedWidth(170);
  frame = new QStackedWidget(this);
  frame->setFrameShape(QFrame::StyledPanel);
  versionLabel = new QLabel(VersionText(), this);
  okButton = new QPushButton(QStringLiteral("ok"), this);
  cancelButton = new QPushButton(LoadString(kStrCancel), this);
  okButton->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  body->addWidget(tree);
  body->addWidget(frame, 1);
  layout->addLayout(body, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(versionLabel, 1);
  bottom->addWidget(okButton);
  bottom->addWidget(cancelButton);
  layout->addLayout(bottom);
  connect(okButton, &QPushButton::clicked, this, &CSystemSetDlg::accept);
  connect(cancelButton, &QPushButton::clicked, this, &CSystemSetDlg::reject);

  root = new QTreeWidgetItem(tree, {LoadString(kStrSettingsCaption)});
  const QIcon pageIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  root->setIcon(0, pageIcon);
  const SettingsPageEntry table[13] = {
      {LoadString(kStrTreeHospital), 154, &hospital, nullptr, 1},
      {LoadString(kStrTreeRecording), 157, &recording, nullptr, 0},
      {LoadString(kStrTreeRhythm), 167, &rhythm, nullptr, 0},
      {LoadString(kStrTreePrint), 159, &print, nullptr, 0},
      {LoadString(kStrTreeDisplay), 161, &display, nullptr, 0},
      {LoadString(kStrTreeColour), 148, &colour, nullptr, 0},
      {LoadString(kStrTreeFilter), 164, &filter, nullptr, 0},
      {LoadString(kStrTreeAnalysis), 162, &analysis, nullptr, 0},
      {LoadString(kStrTreePace), 189, &pace, nullptr, 0},
      {LoadString(kStrTreeAndroid), 193, &android, nullptr, 0},
      {LoadString(kStrTreeFtp), 150, &ftp, nullptr, 0},
      {LoadString(kStrTreeOthers), 163, &others, nullptr, 0},
      {LoadString(kStrTreeCloud), 198, &cloud, nullptr, 0},
  };
  for (const SettingsPageEntry& entry : table) {
    SettingsPageEntry& slot = entries[pageCount++];
    slot = entry;
    slot.item = new QTreeWidgetItem(root, {entry.caption});
    slot.item->setIcon(0, pageIcon);
    // The pages are members: each leaves the stack when it is destroyed, before the stack goes.
    frame->addWidget(entry.page);
    if (entry.shown) frame->setCurrentWidget(entry.page);
  }
  root->setExpanded(true);
  connect(tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { OnSelectionChanged(item); });

  // The colour and filter pages load (and correct) their values when they are made.
  colour.Load();
  filter.Load();
  // The other pages in the order they are read.
  for (SettingsPage* page : std::initializer_list<SettingsPage*>{&hospital, &recording, &rhythm, &print, &analysis,
                                                                 &display, &others, &pace, &android, &ftp, &cloud})
    page->Load();
  for (int i = 0; i < pageCount; ++i) entries[i].page->FillControls();
  resize(760, 620);
}

void CSystemSetDlg::OnSelectionChanged(QTreeWidgetItem* item) {
  if (!item || item == root) return;
  for (int i = 0; i < pageCount; ++i)
    if (entries[i].item == item) ShowPage(i);
}

void CSystemSetDlg::ShowPage(int index) {
  for (int i = 0; i < pageCount; ++i) entries[i].shown = i == index ? 1 : 0;
  frame->setCurrentWidget(entries[index].page);
  if (tree->currentItem() != entries[index].item) tree->setCurrentItem(entries[index].item);
}

QString CSystemSetDlg::VersionText() {
  namespace version = tavrin::version;
  const version::ProductVersion library =
      version::readProductVersion(version::sharedObjectContaining(reinterpret_cast<const void*>(&GetLibVersion)));
  return LoadString(kStrVersionLine).arg(QStringLiteral(TAVRIN_VERSION_TEXT), VersionOf(library));
}

void CSystemSetDlg::accept() {
  if (!cloud.CheckInput()) return;
  if (!ftp.CheckInput()) return;
  // Pages written before a page that refuses stay written.
  for (SettingsPage* page : std::initializer_list<SettingsPage*>{&hospital, &recording, &print, &analysis, &display,
                                                                 &colour, &filter, &others, &rhythm, &pace,
                                                                 &android, &ftp, &cloud}) {
    if (!page->TakeControls() || !page->WriteSettings()) {
      for (int i = 0; i < pageCount; ++i)
        if (entries[i].page == page) ShowPage(i);
      return;
    }
  }
  QDialog::accept();
}
