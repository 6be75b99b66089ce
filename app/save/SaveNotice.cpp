#include "app/save/SaveRecord.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

void ShowSaveNotice(QWidget* parent, const QString& text) {
  QDialog notice(parent, Qt::Dialog | Qt::FramelessWindowHint);
  auto* label = new QLabel(text, &notice);
  label->setObjectName(QStringLiteral("notice1001"));
  auto* layout = new QVBoxLayout(&notice);
  layout->addWidget(label);
  notice.setModal(false);
  notice.show();
  // Paints go on; clicks and keys wait until the second has passed.
  QEventLoop loop;
  QTimer::singleShot(1001, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  notice.hide();
}
