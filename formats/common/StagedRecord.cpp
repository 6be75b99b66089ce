#include "formats/common/StagedRecord.h"

#include <algorithm>

StagedRecord::StagedBuffer::StagedBuffer(DataStoreInfo* info, int16_t* buffer)
    : callerInfo_(info), callerBuffer_(buffer) {
    if (info == nullptr) {
        callerBuffer_ = nullptr;
        return;
    }
    info_ = *info;
    // Every index a reader may address lies below the capacity.
    if (buffer != nullptr && info->capacity > 0) {
        copy_.assign(buffer, buffer + info->capacity);
    } else {
        callerBuffer_ = nullptr;
    }
}

void StagedRecord::StagedBuffer::commit() {
    if (callerInfo_ == nullptr) return;
    *callerInfo_ = info_;
    if (callerBuffer_ != nullptr) std::copy(copy_.begin(), copy_.end(), callerBuffer_);
}

StagedRecord::StagedRecord(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                           int16_t* beats)
    : callerData_(data), data_(data), rhythm_(rhythmInfo, rhythm), beats_(beatInfo, beats) {}

void StagedRecord::commit() {
    callerData_ = data_;
    rhythm_.commit();
    beats_.commit();
}
