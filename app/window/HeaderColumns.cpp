#include "app/window/HeaderColumns.h"

#include <algorithm>

HeaderColumns HeaderColumnsFor(int width) {
  HeaderColumns columns;
  int missing = std::max(0, kHeaderFullWidth - width);
  // Takes up to most pixels of the missing room from one place: every field
  // from `from` on moves left by what was taken.
  auto take = [&missing, &columns](int most, int HeaderColumns::*from) {
    const int taken = std::min(missing, most);
    missing -= taken;
    int HeaderColumns::*const order[] = {&HeaderColumns::idValueLeft,     &HeaderColumns::ageLeft,
                                         &HeaderColumns::ageValueLeft,    &HeaderColumns::speedLeft,
                                         &HeaderColumns::speedValueRight, &HeaderColumns::filterLeft,
                                         &HeaderColumns::filterValueRight, &HeaderColumns::heartRateLeft,
                                         &HeaderColumns::recordTimeLeft};
    bool moving = false;
    for (int HeaderColumns::*field : order) {
      moving = moving || field == from;
      if (moving) columns.*field -= taken;
    }
  };
  take(48, &HeaderColumns::filterLeft);         // the gap before the filters
  take(50, &HeaderColumns::filterValueRight);   // the filter column: its captions and values closer
  take(12, &HeaderColumns::heartRateLeft);      // the gap before the heart rate
  take(20, &HeaderColumns::recordTimeLeft);     // the gap after the heart-rate box (120 px wide)
  take(90, &HeaderColumns::ageLeft);            // the ID and name column
  return columns;
}
