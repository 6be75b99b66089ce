// Record files of every version: layout, round trips, in-place updates and
// files from outside with bad headers.

#include "app/storage/recordfile/LiveRecordFile.h"
#include "app/storage/recordfile/RecordFile.h"
#include "tests/paths/TempProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

fs::path TestFile(const std::string& name) {
  const fs::path folder = TempProfile::Current().Root() / "records";
  fs::create_directories(folder);
  return folder / name;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24));
}

// Instant k of lead L holds a value that names both.
int16_t SampleValue(uint32_t instant, int lead) {
  return static_cast<int16_t>((instant * 13 + static_cast<uint32_t>(lead) * 1000) % 30000 - 15000);
}

std::vector<int16_t> Frames(uint32_t instants) {
  std::vector<int16_t> values;
  for (uint32_t k = 0; k < instants; ++k)
    for (int lead = 0; lead < kLeadCount; ++lead) values.push_back(SampleValue(k, lead));
  return values;
}

RecordFileContents Contents(uint8_t version, uint16_t rate, uint16_t seconds) {
  RecordFileContents contents;
  contents.header.version = version;
  contents.header.sampleRate = rate;
  contents.header.seconds = seconds;
  SetLeadSet(contents.header.leadSet, 4, true);
  contents.header.leadSet.shown[3] = 0;
  for (int i = 0; i < kHeartRateHistoryLength; ++i) contents.heartRates[static_cast<size_t>(i)] = static_cast<uint16_t>(60 + i);
  contents.hasRecordMarks = true;
  contents.recordMarks = WaveMarks{{11, 22, 33, 44, 55}};
  contents.hasLeadMarks = true;
  for (int lead = 0; lead < kLeadCount; ++lead)
    contents.leadMarks[static_cast<size_t>(lead)] = WaveMarks{{lead, lead + 1, lead + 2, lead + 3, lead + 4}};
  contents.hasTemplates = true;
  for (int lead = 0; lead < kLeadCount; ++lead)
    for (int i = 0; i < 100 + lead; ++i) contents.templates[static_cast<size_t>(lead)].push_back(static_cast<int16_t>(i * lead - 50));
  contents.hasFilterCodes = true;
  contents.filterCodes = {15, 6, 1};
  contents.hasMeasures = true;
  for (int lead = 0; lead < kLeadCount; ++lead)
    for (int w = 0; w < kLeadMeasureWordCount; ++w)
      contents.measures[static_cast<size_t>(lead)].word[static_cast<size_t>(w)] = static_cast<int16_t>(lead * 100 + w);
  return contents;
}

}  // namespace

TEST(RecordFileLayout, BlockOffsetsOfEveryVersion) {
  struct Case {
    uint8_t version;
    uint64_t history, recordMarks, leadMarks, templates, codes, measures, frames;
  } cases[] = {
      {0x30, 0, 0, 0, 0, 0, 0, 144},
      {0x40, 144, 0, 0, 0, 0, 0, 194},
      {0x60, 144, 194, 0, 214, 24238, 0, 24250},
      {0x70, 144, 194, 214, 454, 24478, 24490, 25234},
  };
  for (const Case& c : cases) {
    RecordLayout layout;
    ASSERT_TRUE(LayoutFor(c.version, 500, layout));
    EXPECT_EQ(layout.hasHistory ? layout.history : 0, c.history);
    EXPECT_EQ(layout.hasRecordMarks ? layout.recordMarks : 0, c.recordMarks);
    EXPECT_EQ(layout.hasLeadMarks ? layout.leadMarks : 0, c.leadMarks);
    EXPECT_EQ(layout.hasTemplates ? layout.templates : 0, c.templates);
    EXPECT_EQ(layout.hasFilterCodes ? layout.filterCodes : 0, c.codes);
    EXPECT_EQ(layout.hasMeasures ? layout.measures : 0, c.measures);
    EXPECT_EQ(layout.frames, c.frames);
  }
  RecordLayout layout;
  ASSERT_TRUE(LayoutFor(0x70, 250, layout));
  EXPECT_EQ(layout.frames, 1234u + 48u * 250u);
  EXPECT_EQ(layout.templateValues, 500u);
  EXPECT_FALSE(LayoutFor(0x50, 500, layout));
  EXPECT_FALSE(LayoutFor(0x71, 500, layout));
}

TEST(RecordFile, EveryVersionIsWrittenAndReadBackWithExactSize) {
  struct Case {
    uint8_t version;
    uint64_t size;
  } cases[] = {{0x30, 144 + 120000}, {0x40, 194 + 120000}, {0x60, 144250}, {0x70, 145234}};
  for (const Case& c : cases) {
    const fs::path path = TestFile("version.tavrin");
    const RecordFileContents written = Contents(c.version, 500, 10);
    const std::vector<int16_t> frames = Frames(5000);
    ASSERT_EQ(WriteRecordFile(path, written, frames), RecordFileError::None);
    EXPECT_EQ(fs::file_size(path), c.size) << int{c.version};

    RecordFileContents read;
    ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
    EXPECT_EQ(read.header.version, c.version);
    EXPECT_EQ(read.header.sampleRate, 500);
    EXPECT_EQ(read.header.seconds, 10);
    EXPECT_EQ(read.instantCount, 5000u);
    EXPECT_EQ(read.framesOffset, c.size - 120000);
    EXPECT_EQ(LeadName(read.header.leadSet, 6), "V'1");
    EXPECT_EQ(read.header.leadSet.shown[3], 0);
    EXPECT_EQ(read.heartRates[24], c.version >= 0x40 ? 84 : 0);
    EXPECT_EQ(read.hasRecordMarks, c.version >= 0x60);
    EXPECT_EQ(read.hasLeadMarks, c.version == 0x70);
    EXPECT_EQ(read.hasTemplates, c.version >= 0x60);
    EXPECT_EQ(read.hasFilterCodes, c.version >= 0x60);
    EXPECT_EQ(read.hasMeasures, c.version == 0x70);
    if (read.hasRecordMarks) {
      EXPECT_EQ(read.recordMarks.position, written.recordMarks.position);
    }
    if (read.hasLeadMarks) {
      EXPECT_EQ(read.leadMarks[11].position, written.leadMarks[11].position);
    }
    if (read.hasTemplates) {
      EXPECT_EQ(read.templates, written.templates);
    }
    if (read.hasFilterCodes) {
      EXPECT_EQ(read.filterCodes, written.filterCodes);
    }
    if (read.hasMeasures) {
      EXPECT_EQ(read.measures[7].word, written.measures[7].word);
    }

    // Sample instant k of lead L lies at frames offset + 24k + 2L.
    const std::vector<uint8_t> bytes = FileBytes(path);
    EXPECT_EQ(static_cast<int16_t>(U16At(bytes, read.framesOffset + 24 * 1234 + 2 * 7)), SampleValue(1234, 7));
    LeadSamples leads;
    ASSERT_EQ(ReadRecordFrames(path, 4990, 100, leads), RecordFileError::None);
    ASSERT_EQ(leads[0].size(), 10u);  // cut at the recorded end
    EXPECT_EQ(leads[11][9], SampleValue(4999, 11));
  }
}

TEST(RecordFile, HeaderFieldsLieAtTheirOffsets) {
  const fs::path path = TestFile("header.tavrin");
  RecordFileContents contents = Contents(0x70, 500, 1);
  contents.header.reserved1 = 0x55;  // reserved bytes are written 0
  ASSERT_EQ(WriteRecordFile(path, contents, Frames(500)), RecordFileError::None);
  const std::vector<uint8_t> bytes = FileBytes(path);
  EXPECT_EQ(bytes[0], 0x70);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(U16At(bytes, 2), 500);
  EXPECT_EQ(U16At(bytes, 4), 1);
  EXPECT_EQ(U16At(bytes, 6), 0);
  EXPECT_EQ(I32At(bytes, 8), 4);  // the lead set block starts at byte 8
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12 + 6 * 10])), "V'1");
  EXPECT_EQ(bytes[8 + 124 + 3], 0);  // shown flag of aVR
  EXPECT_EQ(bytes[8 + 124 + 4], 1);
  EXPECT_EQ(U16At(bytes, 144), 60);                  // history
  EXPECT_EQ(I32At(bytes, 194), 11);                  // record marks
  EXPECT_EQ(I32At(bytes, 214 + 20 * 2), 2);          // lead marks of lead III
  EXPECT_EQ(U16At(bytes, 454), 100);                 // template count of lead I
  EXPECT_EQ(I32At(bytes, 24478), 15);                // high-pass code
  EXPECT_EQ(static_cast<int16_t>(U16At(bytes, 24490 + 62 * 2 + 2 * 5)), 205);  // measure word 5 of lead III
}

TEST(RecordFile, TemplateCountsAreLimitedToTheirBlock) {
  const fs::path path = TestFile("counts.tavrin");
  ASSERT_EQ(WriteRecordFile(path, Contents(0x70, 500, 1), Frames(500)), RecordFileError::None);
  std::vector<uint8_t> bytes = FileBytes(path);
  const size_t block = 2 + 2 * 1000;
  bytes[454] = 0;  // lead I: count 0
  bytes[455] = 0;
  bytes[454 + block] = static_cast<uint8_t>(1200 & 0xFF);  // lead II: 1200 in a 1000-value block
  bytes[455 + block] = static_cast<uint8_t>(1200 >> 8);
  bytes[454 + 2 * block] = 0xFF;  // lead III: 65535
  bytes[455 + 2 * block] = 0xFF;
  WriteBytes(path, bytes);
  RecordFileContents read;
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  EXPECT_TRUE(read.templates[0].empty());
  EXPECT_EQ(read.templates[1].size(), 1000u);
  EXPECT_EQ(read.templates[2].size(), 1000u);
  EXPECT_EQ(read.templates[3].size(), 103u);
  EXPECT_EQ(read.filterCodes[0], 15u);  // blocks after them are still in place
}

TEST(RecordFile, LiveRecordingHasZeroHeaderUntilStopThenDefaultBlocks) {
  const fs::path path = TestFile("temp.tavrin");
  WriteBytes(path, std::vector<uint8_t>(10, 0xEE));  // an old file is replaced
  LiveRecordFile live;
  ASSERT_EQ(live.Create(path, 500), RecordFileError::None);
  EXPECT_EQ(fs::file_size(path), 25234u);
  const std::vector<int16_t> frames = Frames(5000 + 250);  // ten seconds and a half
  ASSERT_EQ(live.AppendFrames(std::span(frames).first(12 * 3000)), RecordFileError::None);
  ASSERT_EQ(live.AppendFrames(std::span(frames).subspan(12 * 3000)), RecordFileError::None);
  RecordFileContents read;
  EXPECT_EQ(ReadRecordFile(path, read), RecordFileError::NotARecord);  // header still zero

  LeadSetInfo leadSet{};
  SetLeadSet(leadSet, 0, true);
  std::array<uint16_t, kHeartRateHistoryLength> rates{};
  rates[24] = 72;
  ASSERT_EQ(live.Finish(leadSet, rates, {14, 12, 2}), RecordFileError::None);
  EXPECT_FALSE(live.IsOpen());
  EXPECT_EQ(fs::file_size(path), 145234u);  // whole seconds only

  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  EXPECT_EQ(read.header.seconds, 10);
  EXPECT_EQ(read.heartRates[24], 72);
  EXPECT_EQ(read.filterCodes, (std::array<uint32_t, 3>{14, 12, 2}));
  const WaveMarks defaults{{20, 50, 80, 130, 180}};
  EXPECT_EQ(read.recordMarks.position, defaults.position);
  for (int lead = 0; lead < kLeadCount; ++lead) {
    EXPECT_EQ(read.leadMarks[static_cast<size_t>(lead)].position, defaults.position);
    EXPECT_EQ(read.templates[static_cast<size_t>(lead)], std::vector<int16_t>(1000, 0));
    EXPECT_EQ(read.measures[static_cast<size_t>(lead)].word[kMeasureNotMeasured1], 0);
    EXPECT_EQ(read.measures[static_cast<size_t>(lead)].word[kMeasureNotMeasured2], 0);
  }
  LeadSamples leads;
  ASSERT_EQ(ReadRecordFrames(path, 0, 5000, leads), RecordFileError::None);
  ASSERT_EQ(leads[5].size(), 5000u);
  EXPECT_EQ(leads[5][4999], SampleValue(4999, 5));
}

TEST(RecordFile, LiveRecordingRefusesPartialInstants) {
  LiveRecordFile live;
  ASSERT_EQ(live.Create(TestFile("partial.tavrin"), 500), RecordFileError::None);
  const std::vector<int16_t> values(13, 0);
  EXPECT_EQ(live.AppendFrames(values), RecordFileError::BadArgument);
  EXPECT_EQ(live.InstantsAppended(), 0u);
}

TEST(RecordFile, ResultsAndMarksAreUpdatedInPlaceWithoutMovingTheFrames) {
  const fs::path path = TestFile("update.tavrin");
  ASSERT_EQ(WriteRecordFile(path, Contents(0x70, 500, 10), Frames(5000)), RecordFileError::None);
  const std::vector<uint8_t> before = FileBytes(path);

  RecordResultsUpdate update;
  update.recordMarks = WaveMarks{{1, 2, 3, 4, 5}};
  std::array<WaveMarks, kLeadCount> leadMarks;
  leadMarks.fill(WaveMarks{{9, 8, 7, 6, 5}});
  update.leadMarks = leadMarks;
  LeadSamples templates;
  templates[0] = std::vector<int16_t>(1500, 7);  // longer than the block: cut
  templates[1] = {1, 2, 3};
  update.templates = templates;
  std::array<LeadMeasureBlock, kLeadCount> measures{};
  measures[2].word[kMeasureNotMeasured1] = kNotMeasured;
  update.measures = measures;
  ASSERT_EQ(UpdateRecordResults(path, update), RecordFileError::None);

  const std::vector<uint8_t> after = FileBytes(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin() + 25234, before.end(), after.begin() + 25234));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 194, after.begin()));
  RecordFileContents read;
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  EXPECT_EQ(read.recordMarks.position, update.recordMarks->position);
  EXPECT_EQ(read.leadMarks[11].position, leadMarks[11].position);
  EXPECT_EQ(read.templates[0], std::vector<int16_t>(1000, 7));
  EXPECT_EQ(read.templates[1], (std::vector<int16_t>{1, 2, 3}));
  EXPECT_TRUE(read.templates[2].empty());
  EXPECT_EQ(read.filterCodes[0], 15u);
  EXPECT_EQ(read.measures[2].word[kMeasureNotMeasured1], kNotMeasured);

  // Only the marks change when only the marks are given.
  RecordResultsUpdate marksOnly;
  marksOnly.recordMarks = WaveMarks{{21, 51, 81, 131, 181}};
  ASSERT_EQ(UpdateRecordResults(path, marksOnly), RecordFileError::None);
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  EXPECT_EQ(read.recordMarks.position[kTEnd], 181);
  EXPECT_EQ(read.templates[1], (std::vector<int16_t>{1, 2, 3}));
}

TEST(RecordFile, UpdateOfAnOlderVersionWritesOnlyTheBlocksItHas) {
  const fs::path path = TestFile("update60.tavrin");
  ASSERT_EQ(WriteRecordFile(path, Contents(0x60, 500, 2), Frames(1000)), RecordFileError::None);
  const std::vector<uint8_t> before = FileBytes(path);
  RecordResultsUpdate update;
  std::array<WaveMarks, kLeadCount> leadMarks;
  leadMarks.fill(WaveMarks{{-1, -1, -1, -1, -1}});
  update.leadMarks = leadMarks;  // a 0x60 file has none: its templates must survive
  update.measures = std::array<LeadMeasureBlock, kLeadCount>{};
  ASSERT_EQ(UpdateRecordResults(path, update), RecordFileError::None);
  EXPECT_EQ(FileBytes(path), before);
  RecordFileContents read;
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  EXPECT_EQ(read.templates[5].size(), 105u);

  const fs::path old = TestFile("update30.tavrin");
  ASSERT_EQ(WriteRecordFile(old, Contents(0x30, 500, 1), Frames(500)), RecordFileError::None);
  update.recordMarks = WaveMarks{{1, 1, 1, 1, 1}};
  const std::vector<uint8_t> oldBefore = FileBytes(old);
  ASSERT_EQ(UpdateRecordResults(old, update), RecordFileError::None);
  EXPECT_EQ(FileBytes(old), oldBefore);
}

TEST(RecordFile, BadFilesFromOutsideAreRefusedWithAClearError) {
  const fs::path good = TestFile("good.tavrin");
  ASSERT_EQ(WriteRecordFile(good, Contents(0x70, 500, 2), Frames(1000)), RecordFileError::None);
  const std::vector<uint8_t> bytes = FileBytes(good);

  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    RecordFileError expected;
  } cases[] = {
      {"empty file", [] { return std::vector<uint8_t>(); }, RecordFileError::TooShort},
      {"144 bytes", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 144); }, RecordFileError::TooShort},
      {"version 0x71", [&] { auto b = bytes; b[0] = 0x71; return b; }, RecordFileError::NotARecord},
      {"zero header", [&] { auto b = bytes; std::fill(b.begin(), b.begin() + 144, 0); return b; }, RecordFileError::NotARecord},
      {"version 0x50", [&] { auto b = bytes; b[0] = 0x50; return b; }, RecordFileError::UnsupportedVersion},
      {"rate 0", [&] { auto b = bytes; b[2] = b[3] = 0; return b; }, RecordFileError::NoSampleRate},
      {"absurd length", [&] { auto b = bytes; b[4] = b[5] = 0xFF; return b; }, RecordFileError::TruncatedFrames},
      {"absurd rate", [&] { auto b = bytes; b[2] = b[3] = 0xFF; return b; }, RecordFileError::TruncatedBlocks},
      {"truncated blocks", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20000); }, RecordFileError::TruncatedBlocks},
      {"truncated frames", [&] { return std::vector<uint8_t>(bytes.begin(), bytes.end() - 1); }, RecordFileError::TruncatedFrames},
  };
  for (const Case& c : cases) {
    const fs::path path = TestFile("bad.tavrin");
    WriteBytes(path, c.make());
    RecordFileContents read;
    read.header.seconds = 77;
    EXPECT_EQ(ReadRecordFile(path, read), c.expected) << c.what;
    EXPECT_EQ(read.header.seconds, 77) << c.what << ": nothing is loaded";
    const std::vector<uint8_t> inMemory = c.make();
    EXPECT_EQ(ParseRecordFile(inMemory, read), c.expected) << c.what;
    LeadSamples leads;
    leads[0] = {1};
    EXPECT_EQ(ReadRecordFrames(path, 0, 10, leads), c.expected) << c.what;
    EXPECT_TRUE(leads[0].empty());
    EXPECT_GT(std::string(DescribeRecordFileError(c.expected)).size(), 10u);
  }
  RecordFileContents read;
  EXPECT_EQ(ReadRecordFile(TestFile("missing.tavrin"), read), RecordFileError::CannotOpen);
  EXPECT_EQ(UpdateRecordResults(TestFile("missing.tavrin"), {}), RecordFileError::CannotOpen);
}

TEST(RecordFile, BytesBeyondTheFramesAreIgnored) {
  const fs::path path = TestFile("longer.tavrin");
  ASSERT_EQ(WriteRecordFile(path, Contents(0x40, 500, 1), Frames(500)), RecordFileError::None);
  std::vector<uint8_t> bytes = FileBytes(path);
  bytes.insert(bytes.end(), 100, 0xAB);
  WriteBytes(path, bytes);
  RecordFileContents read;
  ASSERT_EQ(ReadRecordFile(path, read), RecordFileError::None);
  LeadSamples leads;
  ASSERT_EQ(ReadRecordFrames(path, 0, 1000, leads), RecordFileError::None);
  EXPECT_EQ(leads[0].size(), 500u);
}

TEST(RecordFile, WritersRefuseWhatTheyCannotWriteAndLeaveNoFile) {
  const fs::path path = TestFile("refused.tavrin");
  EXPECT_EQ(WriteRecordFile(path, Contents(0x70, 500, 1), Frames(499)), RecordFileError::BadArgument);
  EXPECT_EQ(WriteRecordFile(path, Contents(0x50, 500, 1), Frames(500)), RecordFileError::UnsupportedVersion);
  EXPECT_EQ(WriteRecordFile(path, Contents(0x70, 0, 1), {}), RecordFileError::NoSampleRate);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(WriteRecordFile(TempProfile::Current().Root() / "no-such-folder" / "x.tavrin",
                            Contents(0x30, 500, 0), {}),
            RecordFileError::WriteFailed);
}
