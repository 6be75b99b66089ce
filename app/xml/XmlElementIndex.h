#pragma once
// The element index of an XML document: one record per element, numbered
// from 1 (number 0 is the root pseudo-record and also means "none"). Records
// live in segments of 65,536, so growing never moves a record to another
// number and only the last segment is ever reallocated.

#include <cstdint>
#include <memory>
#include <vector>

namespace xmlflags {
inline constexpr uint32_t kRemoved = 0x20000;
inline constexpr uint32_t kFirstChild = 0x80000;
inline constexpr uint32_t kUnended = 0x100000;     // start tag without a matching end tag
inline constexpr uint32_t kErrorInside = 0x200000;  // a parse error directly inside
inline constexpr uint32_t kErrorBelow = 0x800000;   // a parse error somewhere below
}  // namespace xmlflags

struct ElementRecord {
  uint32_t start = 0;       // offset of the start tag's '<'
  uint32_t length = 0;      // to the end of the end tag (start tag alone when there is none)
  uint32_t tagLengths = 0;  // start-tag length in the low 22 bits, end-tag length in the high 10
  uint32_t flags = 0;
  int32_t parent = 0;
  int32_t firstChild = 0;
  int32_t next = 0;
  int32_t previous = 0;  // for a first child: the last child

  static constexpr uint32_t kMaxStartTag = 0x3FFFFF;
  static constexpr uint32_t kMaxEndTag = 0x3FF;
  uint32_t StartTagLength() const { return tagLengths & kMaxStartTag; }
  uint32_t EndTagLength() const { return tagLengths >> 22; }
  void SetStartTagLength(uint32_t value) { tagLengths = (tagLengths & ~kMaxStartTag) | (value & kMaxStartTag); }
  void SetEndTagLength(uint32_t value) { tagLengths = (tagLengths & kMaxStartTag) | ((value & kMaxEndTag) << 22); }
  uint32_t End() const { return start + length; }
};
static_assert(sizeof(ElementRecord) == 32);

class ElementIndex {
 public:
  static constexpr uint32_t kSegmentSize = 65536;

  // Room for at least count records (numbers below count).
  void Reserve(uint32_t count);
  // A fresh number at the next free place, growing by half (at most one new
  // segment at a time) when the index is full.
  int32_t Take();
  // Empties the index for a new parse: next free number 1, root zeroed.
  void Reset(uint32_t reserve);
  // Releases every segment (an empty document).
  void Release();

  ElementRecord& operator[](int32_t number) { return segments_[number / kSegmentSize][number % kSegmentSize]; }
  const ElementRecord& operator[](int32_t number) const {
    return segments_[number / kSegmentSize][number % kSegmentSize];
  }
  uint32_t NextFree() const { return nextFree_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t RemovedCount() const { return removedCount_; }
  void NoteRemoved(uint32_t count) { removedCount_ += count; }

 private:
  void GrowTo(uint32_t count);

  std::vector<std::unique_ptr<ElementRecord[]>> segments_;
  uint32_t capacity_ = 0;
  uint32_t lastSegmentSize_ = 0;
  uint32_t nextFree_ = 1;
  uint32_t removedCount_ = 0;
};
