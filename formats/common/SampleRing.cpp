#include "formats/common/SampleRing.h"

#include <algorithm>

SampleRing::SampleRing(const DataStoreInfo* info, int32_t leadCount) {
    leadCount_ = std::clamp(leadCount, 0, kMaxLeads);
    if (info == nullptr || leadCount_ == 0 || info->capacity < leadCount_) return;
    capacity_ = info->capacity;
    interleaved_ = info->layout == 0;
    if (!interleaved_) blockSize_ = capacity_ / leadCount_;
    // A start outside the ring is brought into it, as the wrap would.
    const int64_t span = interleaved_ ? capacity_ : blockSize_;
    start_ = ((static_cast<int64_t>(info->start) % span) + span) % span;
    usable_ = true;
}

int64_t SampleRing::wrapped(int32_t lead, int64_t sample) const {
    if (!usable_ || lead < 0 || lead >= leadCount_ || sample < 0) return -1;
    if (interleaved_) return (start_ + lead + sample * leadCount_) % capacity_;
    const int64_t blockStart = lead * capacity_ / leadCount_;
    return blockStart + (start_ + sample) % blockSize_;
}

int64_t SampleRing::straight(int32_t lead, int64_t sample) const {
    if (!usable_ || lead < 0 || lead >= leadCount_ || sample < 0) return -1;
    if (interleaved_) {
        const int64_t index = start_ + lead + sample * leadCount_;
        return index < capacity_ ? index : -1;
    }
    const int64_t blockStart = lead * capacity_ / leadCount_;
    const int64_t index = blockStart + start_ + sample;
    return index < blockStart + blockSize_ ? index : -1;
}

int16_t SampleRing::read(const int16_t* buffer, int32_t lead, int64_t sample) const {
    if (buffer == nullptr) return 0;
    const int64_t index = wrapped(lead, sample);
    return index < 0 ? 0 : buffer[index];
}

void FitCapacityToFile(DataStoreInfo& info, int64_t sampleCount, int32_t leadCount) {
    const int64_t fileValues = std::max<int64_t>(sampleCount, 0) * std::clamp(leadCount, 0, kMaxLeads);
    if (fileValues < info.capacity) info.capacity = static_cast<int32_t>(fileValues);
}
