#include "app/acquisition/qt/QtAcquisitionOwner.h"

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
#define TAVRIN_NAMES_HAND_OVERS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRIN_NAMES_HAND_OVERS 1
#endif
#endif

#ifdef TAVRIN_NAMES_HAND_OVERS
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace acquisition {

namespace {

// The event is made on the posting thread and read on the receiver's. Qt's
// queue hands it over under its own lock, which the thread checker cannot
// see when the receiver's thread takes the event without waiting for the
// wake-up; these two calls name that hand-over to it.
void HandOver([[maybe_unused]] QEvent* event) {
#ifdef TAVRIN_NAMES_HAND_OVERS
  __tsan_release(event);
#endif
}
void TakeOver([[maybe_unused]] QEvent* event) {
#ifdef TAVRIN_NAMES_HAND_OVERS
  __tsan_acquire(event);
#endif
}

}  // namespace

void AcquisitionEvent::Post(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  auto* event = new AcquisitionEvent(message, wParam, lParam);
  HandOver(event);
  // postEvent takes the event and is safe from any thread.
  QCoreApplication::postEvent(receiver, event);
}

const AcquisitionEvent* AcquisitionEvent::From(QEvent* event) {
  TakeOver(event);
  return dynamic_cast<const AcquisitionEvent*>(event);
}

const AcquisitionEvent* AcquisitionEvent::From(QEvent* event, uint32_t message) {
  TakeOver(event);
  return event->type() == TypeOf(message) ? static_cast<const AcquisitionEvent*>(event) : nullptr;
}

void QtAcquisitionOwner::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  AcquisitionEvent::Post(receiver_, message, wParam, lParam);
}

}  // namespace acquisition
