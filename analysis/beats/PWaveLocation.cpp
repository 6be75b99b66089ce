// P onset and offset of every normal beat, and whether the slow P detector should run.
#include <algorithm>

#include "analysis/EcgData.h"
#include "analysis/beats/BeatMath.h"

void CData::locatePPos() {
  const std::vector<int32_t>& v = spaceSpeed;
  const int64_t size = static_cast<int64_t>(v.size());
  if (size == 0) return;
  const int64_t c = std::max<int64_t>(timeToPoints(10), 1);
  auto meanOver = [&](int64_t from) {  // mean of v over from .. from + c - 1
    int64_t sum = 0;
    for (int64_t t = from; t < from + c; ++t) sum += v[t];
    return static_cast<int64_t>(static_cast<uint64_t>(sum) / static_cast<uint64_t>(c));
  };
  for (size_t i = 1; i < beatInfo.size(); ++i) {
    tagBEATINFO& beat = beatInfo[i];
    if (beat.rhythmClass != 0) continue;
    const int64_t T = beatInfo[i - 1].tOffset;
    const int64_t Q = beat.qrsOnset;
    int64_t d = T;
    for (int64_t k = std::min(Q - c, size - c); k >= T && k >= 0; --k) {
      if (meanOver(k) < v[k]) {
        d = k;
        break;
      }
    }
    d = std::min(d, size - 1);
    int64_t s = d;
    for (int64_t e = T + c; e <= d; ++e) {
      if (meanOver(e - c) < v[e]) {
        s = e;
        break;
      }
    }
    const int64_t p = s < d ? brennix::beats::argMax(v, s, d) : s;
    const int32_t f = v[p];
    const int64_t onsetFrom = std::max<int64_t>(s - timeToPoints(30), 0);
    const int64_t offsetTo = std::min<int64_t>(d + timeToPoints(20), size - 1);
    uint32_t onset = 0, offset = 0;
    searchPosUnderThresholdPStart(static_cast<uint32_t>(onsetFrom), static_cast<uint32_t>(p),
                                  static_cast<uint32_t>(timeToPoints(50)),
                                  static_cast<int16_t>(f * 3 / 10), false, onset);
    searchPosUnderThresholdPEnd(static_cast<uint32_t>(p), static_cast<uint32_t>(offsetTo),
                                static_cast<uint32_t>(timeToPoints(50) - timeToPoints(10)),
                                static_cast<int16_t>(f * 2 / 5), true, offset);
    beat.pOnset = onset;
    beat.pOffset = offset;
  }
}

int CData::isPRConstant() {
  std::vector<int64_t> values;
  for (const tagBEATINFO& beat : beatInfo)
    if (beat.rhythmClass == 0)
      values.push_back(static_cast<int64_t>(beat.qrsOnset) - static_cast<int64_t>(beat.pOnset));
  const size_t count = values.size();
  if (count < 3) return 0;
  std::sort(values.begin(), values.end());
  if (0.15 * static_cast<double>(values.front()) > static_cast<double>(values.back() - values.front()))
    return 1;
  const int64_t m = values[count / 2];
  size_t close = 0;
  for (int64_t v : values)
    if (v >= 0 && m >= 0 && brennix::beats::withinFraction(v, m, 0.1)) ++close;
  if (close > count / 2) return 1;
  const brennix::beats::MeanAndDeviation spread = brennix::beats::meanAndDeviation(values);
  return spread.sd < 0.15 * static_cast<double>(spread.mean) ? 1 : -1;
}

bool CData::isSVBlockDetect() {
  const size_t count = beatInfo.size();
  if (count < 3) return false;
  for (const tagBEATINFO& beat : beatInfo)
    if (beat.rhythmClass == 2) return false;
  std::vector<int64_t> rr;
  for (size_t i = 1; i < count; ++i)
    rr.push_back(static_cast<int64_t>(beatInfo[i].qrsOnset) - beatInfo[i - 1].qrsOnset);
  std::sort(rr.begin(), rr.end());
  const int64_t spread = timeToPoints(50);
  int groups = 1;
  int64_t opener = rr.front();
  for (int64_t v : rr) {
    if (v > opener + spread) {
      ++groups;
      opener = v;
    }
  }
  if (groups >= 4) return false;
  if (brennix::beats::rrSpreadRatio(avrRRInterval, rrDeviation) >= 0.165) return false;
  const int pr = isPRConstant();
  const int rrRegular = isRRConstant();
  prConstant = pr != -1;
  rrConstant = rrRegular != -1;
  if (pr == 0 || rrRegular == 0) return false;
  if (pr == -1) return true;
  const int64_t meanInterval =
      (static_cast<int64_t>(beatInfo.back().qrsOnset) - beatInfo.front().qrsOnset) /
      static_cast<int64_t>(count - 1);
  if (meanInterval <= 0) return false;
  const int64_t rate = 60000 / (meanInterval * msPerPoint);
  if (rate > 100) return false;
  if (rrRegular == 1 && rate > 70) return false;
  return true;
}
