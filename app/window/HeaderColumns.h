#pragma once
// Where the header strip's fields stand, in pixels from the strip's left, by
// the strip's width. A strip of kHeaderFullWidth or more gets the full
// layout; a narrower one takes the missing room first from the gaps between
// the fields, then from the filter column, then from the ID and name column
// (whose values are shortened with an ellipsis), so every field stays whole
// and visible down to the strip of a 1024 x 768 screen beside the panel.

inline constexpr int kHeaderFullWidth = 975;

struct HeaderColumns {
  int idValueLeft = 45;        // ID and name values
  int ageLeft = 180;           // age and gender captions; the ID and name column ends here
  int ageValueLeft = 225;
  int speedLeft = 300;         // speed and gain captions; the age and gender column ends here
  int speedValueRight = 420;   // speed and gain values end here
  int filterLeft = 480;        // the three filter captions
  int filterValueRight = 660;  // filter values end here
  int heartRateLeft = 680;     // the heart-rate box
  int recordTimeLeft = 820;    // the record-time box, to the strip's end
};

HeaderColumns HeaderColumnsFor(int width);
