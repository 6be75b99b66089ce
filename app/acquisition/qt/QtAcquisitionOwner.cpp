#include "app/acquisition/qt/QtAcquisitionOwner.h"

#include <QCoreApplication>

namespace acquisition {

void QtAcquisitionOwner::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // postEvent takes the event and is safe from any thread.
  QCoreApplication::postEvent(receiver_, new AcquisitionEvent(message, wParam, lParam));
}

}  // namespace acquisition
