#pragma once
// A reader's output held apart from the caller's record and buffers until the
// whole file has been accepted, so that a refused file leaves the caller's
// data exactly as it was.
#include <cstdint>
#include <vector>

#include "formats/FormatApi.h"

class StagedRecord {
public:
    StagedRecord(GenerateData& data, DataStoreInfo* rhythmInfo, int16_t* rhythm, DataStoreInfo* beatInfo,
                 int16_t* beats);

    // What the reader fills: copies of the caller's record, descriptors and
    // buffers (null where the caller gave none or a descriptor addresses nothing).
    GenerateData& data() { return data_; }
    DataStoreInfo* rhythmInfo() { return rhythm_.info(); }
    int16_t* rhythm() { return rhythm_.samples(); }
    DataStoreInfo* beatInfo() { return beats_.info(); }
    int16_t* beats() { return beats_.samples(); }

    // Hands everything over to the caller.
    void commit();

private:
    class StagedBuffer {
    public:
        StagedBuffer(DataStoreInfo* info, int16_t* buffer);
        DataStoreInfo* info() { return callerInfo_ != nullptr ? &info_ : nullptr; }
        int16_t* samples() { return callerBuffer_ != nullptr ? copy_.data() : nullptr; }
        void commit();

    private:
        DataStoreInfo* callerInfo_;
        int16_t* callerBuffer_;
        DataStoreInfo info_{};
        std::vector<int16_t> copy_;
    };

    GenerateData& callerData_;
    GenerateData data_;
    StagedBuffer rhythm_;
    StagedBuffer beats_;
};
