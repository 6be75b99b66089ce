#pragma once
// The building blocks of the settings pages: the outside choosers a page may
// open (replaceable, so the pages run headless), the colour swatch, a group
// of exclusive buttons, and the page base with its load / fill / take / write
// steps.

#include "app/settings/ColorRef.h"

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QKeyEvent;

// The dialogs and message boxes the pages open. Defaults use Qt's dialogs.
struct PlatformChoosers {
  std::function<void(QWidget* parent, const QString& text)> message;
  // The colour dialog on a start colour; nothing when cancelled.
  std::function<std::optional<ColorRef>(QWidget* parent, ColorRef start)> colour;
  // The save-file dialog opened in folder with a proposed file name; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& folder, const QString& fileName)> saveFile;
  // The open-file dialog for a certificate (*.cer); empty when cancelled.
  std::function<QString(QWidget* parent)> certificateFile;
};
PlatformChoosers DefaultPlatformChoosers();

QColor ToQColor(ColorRef colour);
// A check box's value: 1 ticked, 0 clear.
int32_t Ticked(const QCheckBox* check);
// The string-table texts of the ids, in order.
QStringList LoadStrings(std::initializer_list<int> ids);
ColorRef FromQColor(const QColor& colour);

// A static area filled with one colour.
class CColorStatic : public QWidget {
 public:
  explicit CColorStatic(QWidget* parent = nullptr);
  ColorRef Colour() const { return colour_; }
  void SetColour(ColorRef colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorRef colour_ = Rgb(0, 0, 255);
};

// A group box of exclusive buttons; button i stands for choice i, -1 for none.
class ChoiceGroup : public QGroupBox {
 public:
  ChoiceGroup(const QString& title, const QStringList& labels, QWidget* parent,
              Qt::Orientation orientation = Qt::Horizontal);
  void SetChosen(int index);
  int Chosen() const;
  QAbstractButton* Button(int index) const;
  int Count() const;
  QButtonGroup* Buttons() const { return buttons_; }

 private:
  QButtonGroup* buttons_;
};

class SettingsPage : public QWidget {
 public:
  SettingsPage(PlatformChoosers& choosers, QWidget* parent);
  // The page's values from the settings store (with the corrections a page stores at once).
  virtual void Load() = 0;
  // The page's controls from its values.
  virtual void FillControls() = 0;
  // The page's values from its controls; false after the message of a field
  // that cannot be read. Pages whose buttons set their values have nothing to read.
  virtual bool TakeControls() { return true; }
  // The page's values into the settings store; false after a message when
  // something could not be stored.
  virtual bool WriteSettings() = 0;

 protected:
  // Enter inside a page does nothing: it neither closes a page nor the dialog.
  void keyPressEvent(QKeyEvent* event) override;
  // Shows the message and returns false.
  bool Refuse(const QString& text);
  PlatformChoosers& choosers_;
};
