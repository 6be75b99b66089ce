#include "app/imports/NoticeLabel.h"

#include <QApplication>
#include <QLabel>

NoticeSink MakeNoticeLabel(QWidget* owner) {
  auto* label = new QLabel(owner);
  label->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  label->setMargin(12);
  return [label](const QString& text) {
    if (text.isEmpty()) {
      label->hide();
      return;
    }
    label->setText(text);
    label->adjustSize();
    label->show();
    QApplication::processEvents();
  };
}
