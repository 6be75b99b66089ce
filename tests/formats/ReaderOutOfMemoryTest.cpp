// A reader that runs out of memory anywhere while reading a file reports a
// failure and leaves the caller's record, buffers and spike lists as they
// were; a read that succeeds gives the whole record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/FormatApi.h"
#include "tests/formats/FormatTestSupport.h"

using namespace formattest;

namespace {

// Allocations through operator new fail once `failAfter` more have been made
// (negative: never); `made` counts them while armed.
std::atomic<bool> armed{false};
std::atomic<long> failAfter{-1};
std::atomic<long> made{0};

void* Allocate(std::size_t size) {
    if (armed.load()) {
        const long count = made.fetch_add(1);
        const long limit = failAfter.load();
        if (limit >= 0 && count >= limit) throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

struct Outcome {
    bool ok = false;
    GenerateData data = EmptyRecord();
    std::vector<int16_t> rhythm = std::vector<int16_t>(kSamples * kMaxLeads, -1);
    std::vector<int16_t> beats = std::vector<int16_t>(kBeatLength * kMaxLeads, -1);
    DataStoreInfo rhythmInfo{0, kSamples * kMaxLeads, 0};
    DataStoreInfo beatInfo{0, kBeatLength * kMaxLeads, 1};
    SpikeCounts spikes;
};

bool SameBytes(const Outcome& a, const Outcome& b) {
    return std::memcmp(&a.data, &b.data, sizeof a.data) == 0 && a.rhythm == b.rhythm && a.beats == b.beats &&
           std::memcmp(&a.rhythmInfo, &b.rhythmInfo, sizeof a.rhythmInfo) == 0 &&
           std::memcmp(&a.beatInfo, &b.beatInfo, sizeof a.beatInfo) == 0 && a.spikes == b.spikes;
}

using Reader = bool (*)(const std::string& path, Outcome& out);

bool ReadXml(const std::string& path, Outcome& out) {
    return ParseStandardXML(path.c_str(), out.data, &out.rhythmInfo, out.rhythm.data(), &out.beatInfo,
                            out.beats.data());
}
bool ReadZrv(const std::string& path, Outcome& out) {
    return ParseStandardZRV(path.c_str(), out.data, &out.rhythmInfo, out.rhythm.data());
}

// Reads the file with the k-th allocation failing, for every k the whole
// read makes; each read either fails leaving everything as it was or gives
// the whole record.
void ExpectWholeOrNothing(const std::string& path, Reader read, const SpikeCounts& spikesBefore) {
    Outcome whole;
    made = 0;
    failAfter = -1;
    armed = true;
    whole.ok = read(path, whole);
    armed = false;
    whole.spikes = CurrentSpikeCounts();
    ASSERT_TRUE(whole.ok);
    const long allocations = made.load();
    ASSERT_GT(allocations, 0);
    Outcome untouched;
    untouched.spikes = spikesBefore;
    int failures = 0;
    for (long k = 0; k < allocations; ++k) {
        // The spike lists as they were before the first read.
        ASSERT_EQ(spikesBefore, SpikesOfAPacedScpWrite(path + ".scp"));
        Outcome attempt;
        made = 0;
        failAfter = k;
        armed = true;
        attempt.ok = read(path, attempt);
        armed = false;
        failAfter = -1;
        attempt.spikes = CurrentSpikeCounts();
        if (attempt.ok) {
            EXPECT_TRUE(SameBytes(attempt, whole)) << "allocation " << k << " failed, yet the read succeeded half done";
        } else {
            ++failures;
            EXPECT_TRUE(SameBytes(attempt, untouched)) << "allocation " << k << " failed and the data changed";
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(ReaderOutOfMemory, RestingEcgXmlIsReadWholeOrNotAtAll) {
    TempDir dir;
    RecordWithSamples written;
    written.rhythm[12 * 100] = 32767;
    written.beats[40] = 32767;
    const std::string path = dir.file("record.xml");
    ASSERT_TRUE(CreateStandardXML(path.c_str(), GenerateType::PC, written.data, &written.rhythmInfo,
                                  written.rhythm.data(), &written.beatInfo, written.beats.data(), true));
    ExpectWholeOrNothing(path, ReadXml, SpikesOfAPacedScpWrite(dir.file("paced.scp")));
}

TEST(ReaderOutOfMemory, ZrvIsReadWholeOrNotAtAll) {
    TempDir dir;
    RecordWithSamples written;
    written.rhythm[12 * 100] = 32767;  // a spike: the reader also reads the side file
    const std::string path = dir.file("record.zrv");
    ASSERT_TRUE(CreateStandardZRV(path.c_str(), false, GenerateType::PC, written.data, &written.rhythmInfo,
                                  written.rhythm.data()));
    ExpectWholeOrNothing(path, ReadZrv, SpikesOfAPacedScpWrite(dir.file("paced.scp")));
}

}  // namespace
