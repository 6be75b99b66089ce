#pragma once
// The days a step of a test ran on, for a date the program took as "today"
// during that step: made before the step, asked after it. A step that
// crosses midnight may rightly have taken either day, so a check against
// QDate::currentDate() read afterwards would fail once in a while.

#include <QDate>

#include <functional>

namespace testkit {

class DaysOfAStep {
 public:
  DaysOfAStep() : first_(QDate::currentDate()) {}

  // True when the check holds for one of the days the step ran on (ask
  // after the step).
  bool AnyDay(const std::function<bool(const QDate&)>& holds) const {
    for (QDate day = first_; day <= QDate::currentDate(); day = day.addDays(1))
      if (holds(day)) return true;
    return false;
  }
  bool Includes(const QDate& date) const {
    return AnyDay([&date](const QDate& day) { return day == date; });
  }

 private:
  QDate first_;
};

}  // namespace testkit
