#include "app/settingsdlg/PageWidgets.h"

#include "app/review/StringTable.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>

PlatformChoosers DefaultPlatformChoosers() {
  PlatformChoosers choosers;
  choosers.message = [](QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Tavrin"), text);
  };
  choosers.colour = [](QWidget* parent, ColorRef start) -> std::optional<ColorRef> {
    QColorDialog dialog(ToQColor(start), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQColor(dialog.selectedColor());
  };
  choosers.saveFile = [](QWidget* parent, const QString& folder, const QString& fileName) {
    return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(fileName));
  };
  choosers.certificateFile = [](QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Microsoft Certificate Files (*.cer)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };
  return choosers;
}

QStringList LoadStrings(std::initializer_list<int> ids) {
  QStringList texts;
  for (int id : ids) texts << LoadString(id);
  return texts;
}

int32_t Ticked(const QCheckBox* check) { return check->isChecked() ? 1 : 0; }

QColor ToQColor(ColorRef colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

ColorRef FromQColor(const QColor& colour) {
  return Rgb(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
             static_cast<uint8_t>(colour.blue()));
}

CColorStatic::CColorStatic(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 18); }

void CColorStatic::SetColour(ColorRef colour) {
  colour_ = colour;
  update();
}

void CColorStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(colour_));
}

ChoiceGroup::ChoiceGroup(const QString& title, const QStringList& labels, QWidget* parent,
                         Qt::Orientation orientation)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                                this);
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QRadioButton(labels[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  layout->addStretch();
}

void ChoiceGroup::SetChosen(int index) {
  // Nothing chosen needs the group's exclusiveness lifted while the buttons clear.
  buttons_->setExclusive(false);
  for (QAbstractButton* button : buttons_->buttons()) button->setChecked(buttons_->id(button) == index);
  buttons_->setExclusive(true);
}

int ChoiceGroup::Chosen() const { return buttons_->checkedId(); }

QAbstractButton* ChoiceGroup::Button(int index) const { return buttons_->button(index); }

int ChoiceGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

SettingsPage::SettingsPage(PlatformChoosers& choosers, QWidget* parent) : QWidget(parent), choosers_(choosers) {}

void SettingsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool SettingsPage::Refuse(const QString& text) {
  if (choosers_.message) choosers_.message(this, text);
  return false;
}
