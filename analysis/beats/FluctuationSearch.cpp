// Boundary searches on one lead's samples: where the signal leaves (or stays on) a flat level.
#include <algorithm>
#include <cstdlib>

#include "analysis/EcgData.h"

// Finds the first window of n samples whose mean distance from the reference sample exceeds the
// limit. Forward, the reference is x[start] and windows reach to the right; backward, it is x[end]
// and they reach to the left. When false is returned, out is unchanged.
bool CData::searchFluctuatePoint(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                                 uint32_t& out, bool forward, uint32_t n, int limit) {
  if (end >= x.size() || n == 0 || static_cast<int64_t>(n) >= static_cast<int64_t>(end) - start)
    return false;
  if (forward) {
    for (int64_t i = start; i < static_cast<int64_t>(end) - n; ++i) {
      int64_t sum = 0;
      for (uint32_t t = 0; t < n; ++t) sum += std::abs(static_cast<int32_t>(x[i + t]) - x[start]);
      // The mean is truncated before the comparison: with n = 4 and limit 8, a sum of 35 gives 8
      // and does not count, while 36 gives 9 and does.
      if (sum / n > limit) {
        out = static_cast<uint32_t>(i);
        return true;
      }
    }
    return false;
  }
  for (int64_t i = end; i > static_cast<int64_t>(start) + n; --i) {
    int64_t sum = 0;
    for (uint32_t t = 0; t < n; ++t) sum += std::abs(static_cast<int32_t>(x[i - t]) - x[end]);
    if (sum / n > limit) {
      out = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

namespace {

bool windowIsFlat(const std::vector<int16_t>& x, int64_t from, int64_t n, int32_t limit) {
  const auto [mn, mx] = std::minmax_element(x.begin() + from, x.begin() + from + n);
  return static_cast<int32_t>(*mx) - *mn <= limit;
}

// Moves a boundary across a flat stretch; the two public forms differ only in the flatness limit.
bool moveAcrossFlat(const std::vector<int16_t>& x, uint32_t start, uint32_t end, uint32_t& out,
                    bool forward, uint32_t n, int32_t limit, int64_t searchBack) {
  const int64_t size = static_cast<int64_t>(x.size());
  const int64_t s = start, e = end, len = n;
  if (end >= x.size() || n == 0 || e - s <= len) return false;
  if (forward) {
    // Set before the search, so once the range is accepted out holds the old boundary even when
    // false is returned.
    out = start;
    if (s < len) return true;
    bool anyFlat = false;
    // The first window ends on the start itself, and out is the sample after the window. With s =
    // 100 and len = 5 it covers 96 to 100 and out becomes 101.
    for (int64_t k = s - len + 1; k < e - len; ++k) {
      if (!windowIsFlat(x, k, len, limit)) {
        if (anyFlat) return true;
        break;
      }
      out = static_cast<uint32_t>(k + len);
      anyFlat = true;
    }
    if (anyFlat) return true;
    // The start already lies in activity, so the window steps back until it is flat. For i = 3 in
    // the same example it covers 92 to 96 and out is 97.
    for (int64_t i = 0; i < searchBack && s - len - i >= 0; ++i) {
      if (windowIsFlat(x, s - len - i, len, limit)) {
        out = static_cast<uint32_t>(i == 0 ? s - 1 : s - i);
        return true;
      }
    }
    return false;
  }
  out = end;
  // Without room for a window behind the end, the boundary stays where it is and this counts as
  // success.
  if (e + len >= size) return true;
  bool anyFlat = false;
  // Mirrors the forward case: windows begin at k and reach right, past the end at first, and out
  // is the first sample of the last flat one.
  for (int64_t k = e; k > s; --k) {
    if (!windowIsFlat(x, k, len, limit)) {
      if (anyFlat) return true;
      break;
    }
    out = static_cast<uint32_t>(k);
    anyFlat = true;
  }
  if (anyFlat) return true;
  for (int64_t i = 0; i < searchBack && e + 1 + i + len <= size; ++i) {
    if (windowIsFlat(x, e + 1 + i, len, limit)) {
      out = static_cast<uint32_t>(e + 1 + i);
      return true;
    }
  }
  return false;
}

}  // namespace

bool CData::searchFluctuatePointModify1(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                                        uint32_t& out, bool forward, uint32_t n) {
  return moveAcrossFlat(x, start, end, out, forward, n, 8, timeToPoints(12));
}

bool CData::searchFluctuatePointModify(const std::vector<int16_t>& x, uint32_t start, uint32_t end,
                                       uint32_t& out, bool forward, uint32_t n) {
  // An empty or reversed range has no minimum or maximum to take; moveAcrossFlat rejects it and
  // leaves out unchanged.
  if (end >= x.size() || start >= end) return moveAcrossFlat(x, start, end, out, forward, n, 8, 0);
  const auto [mn, mx] = std::minmax_element(x.begin() + start, x.begin() + end);
  // A tenth of the range's own spread, but at least 8: a spread of 300 allows 30, one of 50 still
  // allows 8.
  const int32_t limit = std::max<int32_t>(8, (static_cast<int32_t>(*mx) - *mn) / 10);
  return moveAcrossFlat(x, start, end, out, forward, n, limit, timeToPoints(12));
}
