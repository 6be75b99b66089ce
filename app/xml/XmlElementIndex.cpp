#include "app/xml/XmlElementIndex.h"

#include <algorithm>
#include <cstring>

void ElementIndex::GrowTo(uint32_t count) {
  while (capacity_ < count) {
    if (!segments_.empty() && lastSegmentSize_ < kSegmentSize) {
      // Fill the partial last segment first: only it is reallocated.
      const uint32_t size = std::min<uint32_t>(kSegmentSize, lastSegmentSize_ + (count - capacity_));
      auto grown = std::make_unique<ElementRecord[]>(size);
      std::copy_n(segments_.back().get(), lastSegmentSize_, grown.get());
      segments_.back() = std::move(grown);
      capacity_ += size - lastSegmentSize_;
      lastSegmentSize_ = size;
    } else {
      if (segments_.size() == segments_.capacity()) segments_.reserve(2 * segments_.size() + 4);
      const uint32_t size = std::min<uint32_t>(kSegmentSize, count - capacity_);
      segments_.push_back(std::make_unique<ElementRecord[]>(size));
      capacity_ += size;
      lastSegmentSize_ = size;
    }
  }
}

void ElementIndex::Reserve(uint32_t count) { GrowTo(count); }

int32_t ElementIndex::Take() {
  if (nextFree_ >= capacity_) {
    const uint32_t half = std::max<uint32_t>(capacity_ / 2, 1);
    // At most one new segment at a time.
    const uint32_t room = lastSegmentSize_ < kSegmentSize && !segments_.empty()
                              ? std::min(half, kSegmentSize - lastSegmentSize_)
                              : std::min(half, kSegmentSize);
    GrowTo(capacity_ + room);
  }
  const int32_t number = static_cast<int32_t>(nextFree_++);
  (*this)[number] = ElementRecord{};
  return number;
}

void ElementIndex::Reset(uint32_t reserve) {
  GrowTo(std::max<uint32_t>(reserve, 1));
  nextFree_ = 1;
  removedCount_ = 0;
  (*this)[0] = ElementRecord{};
}

void ElementIndex::Release() {
  segments_.clear();
  segments_.shrink_to_fit();
  capacity_ = 0;
  lastSegmentSize_ = 0;
  nextFree_ = 1;
  removedCount_ = 0;
}
