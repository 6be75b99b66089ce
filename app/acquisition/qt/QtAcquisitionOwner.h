#pragma once
// Posts the acquisition's messages to a Qt object as events whose type
// keeps the message number: QEvent::User + message. The receiver must
// outlive every recording and search that posts to it.

#include "app/acquisition/AcquisitionMessages.h"

#include <QEvent>
#include <QObject>

namespace acquisition {

class AcquisitionEvent final : public QEvent {
 public:
  AcquisitionEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
      : QEvent(TypeOf(message)), message_(message), wParam_(wParam), lParam_(lParam) {}
  static QEvent::Type TypeOf(uint32_t message) { return static_cast<QEvent::Type>(QEvent::User + message); }
  // Posts a new event to the receiver; safe from any thread.
  static void Post(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The received event as an acquisition event (of the given number), else
  // nullptr. Receivers look at a posted event only through these.
  static const AcquisitionEvent* From(QEvent* event);
  static const AcquisitionEvent* From(QEvent* event, uint32_t message);

  uint32_t message() const { return message_; }
  uintptr_t wParam() const { return wParam_; }
  intptr_t lParam() const { return lParam_; }

 private:
  uint32_t message_;
  uintptr_t wParam_;
  intptr_t lParam_;
};

class QtAcquisitionOwner final : public AcquisitionOwner {
 public:
  explicit QtAcquisitionOwner(QObject* receiver) : receiver_(receiver) {}
  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  QObject* receiver_;
};

}  // namespace acquisition
