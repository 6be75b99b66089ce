// Searches on the spatial velocity: runs below a threshold (QRS/T and P boundaries) and
// turning points.
#include <algorithm>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

namespace {

struct RunWalk {
  int64_t stop = 0;          // i where the walk ended (one past the range when not found)
  bool found = false;        // the count reached n
  int64_t firstStart = -1;   // where the first run began
  int64_t secondStart = -1;  // last later run start within `near` of the first (P onset form)
};

// Walks lo..hi (or hi..lo) counting consecutive points below the threshold until n of them.
// Points outside the curve end the walk as if the range had run out.
RunWalk walkBelow(const std::vector<int32_t>& sv, int64_t lo, int64_t hi, int64_t n,
                  int16_t threshold, bool forward, int64_t nearFirst = -1) {
  RunWalk walk;
  const int64_t step = forward ? 1 : -1;
  int64_t i = forward ? lo : hi;
  int64_t count = 0;
  bool fellBack = false;
  const int64_t size = static_cast<int64_t>(sv.size());
  for (; lo <= i && i <= hi; i += step) {
    if (i < 0 || i >= size) {
      i = forward ? hi + 1 : lo - 1;
      break;
    }
    if (sv[i] < threshold) {
      ++count;
      if (count == 1) {
        if (walk.firstStart < 0)
          walk.firstStart = i;
        else if (fellBack && nearFirst >= 0 && std::llabs(i - walk.firstStart) <= nearFirst)
          walk.secondStart = i;
      }
    } else {
      if (count > 0) fellBack = true;
      count = 0;
    }
    if (count == n) {
      walk.found = true;
      break;
    }
  }
  walk.stop = i;
  return walk;
}

uint32_t clampTo(int64_t v, int64_t lo, int64_t hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return static_cast<uint32_t>(v < 0 ? 0 : v);
}

}  // namespace

void CData::searchPosUnderThreshold(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                   bool forward, uint32_t& result) {
  const RunWalk walk = walkBelow(spaceSpeed, lo, hi, n, threshold, forward);
  const int64_t back = (2 * static_cast<int64_t>(n)) / 3;
  result = clampTo(forward ? walk.stop - back : walk.stop + back, lo, hi);
}

void CData::searchPosUnderThreshold1(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                    bool forward, uint32_t& result) {
  const RunWalk walk = walkBelow(spaceSpeed, lo, hi, n, threshold, forward);
  if (walk.firstStart >= 0 && brennix::beats::meanRRInterval(beatInfo) < timeToPoints(600)) {
    result = static_cast<uint32_t>(walk.firstStart);
    return;
  }
  const int64_t back = (2 * static_cast<int64_t>(n)) / 3;
  if (walk.found) {
    result = clampTo(forward ? walk.stop - back : walk.stop + back, lo, hi);
  } else if (walk.firstStart >= 0) {
    result = static_cast<uint32_t>(walk.firstStart);
  } else {
    const int64_t end = static_cast<int64_t>(lo) + (static_cast<int64_t>(hi) - lo) / 2;
    result = brennix::beats::argMin(spaceSpeed, lo, end);
  }
}

void CData::searchPosUnderThresholdPEnd(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                       bool forward, uint32_t& result) {
  const RunWalk walk = walkBelow(spaceSpeed, lo, hi, n, threshold, forward);
  if (walk.found) {
    result = clampTo(forward ? walk.stop - n : walk.stop + n, lo, hi);
    return;
  }
  // No flat run: take the valley before the last rise of three points, walking backward.
  const int64_t size = static_cast<int64_t>(spaceSpeed.size());
  int16_t smallest = 10000;
  int64_t valley = hi;
  int rises = 0;
  for (int64_t k = hi; k >= static_cast<int64_t>(lo); --k) {
    if (k >= size) continue;
    const int32_t v = spaceSpeed[k];
    if (v < smallest) {
      rises = 0;
      smallest = static_cast<int16_t>(v);
      valley = k;
    } else if (k + 1 >= size || v <= spaceSpeed[k + 1]) {
      rises = 0;
    } else if (++rises == 3) {
      result = static_cast<uint32_t>(std::max<int64_t>(0, valley - timeToPoints(16)));
      return;
    }
  }
  result = static_cast<uint32_t>(
      std::max<int64_t>(0, static_cast<int64_t>(hi) - timeToPoints(20) - static_cast<int64_t>(n)));
}

void CData::searchPosUnderThresholdPStart(uint32_t lo, uint32_t hi, uint32_t n, int16_t threshold,
                                         bool forward, uint32_t& result) {
  const RunWalk walk = walkBelow(spaceSpeed, lo, hi, n, threshold, forward, timeToPoints(60));
  if (!walk.found) {
    if (walk.secondStart >= 0) {
      result = static_cast<uint32_t>(walk.secondStart);
      return;
    }
    if (walk.firstStart >= 0) {
      result = static_cast<uint32_t>(walk.firstStart);
      return;
    }
  }
  result = clampTo(forward ? walk.stop - n : walk.stop + n, lo, hi);
}

bool CData::searchTurnPoint(uint32_t lo, uint32_t hi, uint32_t n, bool above, bool forward,
                            uint32_t& result) {
  const int64_t size = static_cast<int64_t>(spaceSpeed.size());
  const int64_t top = std::min<int64_t>(hi, size - 1);
  auto turns = [&](int64_t i, int64_t from) {
    if (n == 0) return false;
    int64_t sum = 0;
    for (int64_t t = from; t < from + n; ++t) sum += spaceSpeed[t];
    const int64_t mean = sum / n;
    return above ? spaceSpeed[i] > mean : spaceSpeed[i] < mean;
  };
  if (forward) {
    for (int64_t i = static_cast<int64_t>(lo) + n; i <= top; ++i)
      if (turns(i, i - n)) {
        result = static_cast<uint32_t>(i);
        return true;
      }
    result = hi;
    return false;
  }
  for (int64_t i = static_cast<int64_t>(hi) - n; i >= static_cast<int64_t>(lo); --i) {
    if (i + static_cast<int64_t>(n) > size) continue;
    if (turns(i, i)) {
      result = static_cast<uint32_t>(i);
      return true;
    }
  }
  result = lo;
  return false;
}
