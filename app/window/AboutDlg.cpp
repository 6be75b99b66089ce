#include "app/window/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Kalveno K71 1.00 Ver."));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(QPixmap(QStringLiteral(":/images/tavrin.png")).scaled(32, 32, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation));
  auto* text = new QLabel(QStringLiteral("Kalveno K71 について"), this);
  text->setObjectName(QStringLiteral("text"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(text, 1);
  row->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  setSizeGripEnabled(false);
}
