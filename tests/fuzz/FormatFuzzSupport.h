#pragma once
// What the format fuzz targets share: the scratch file each input is written
// to, the record a reader is handed, and the check that a refused change
// leaves the file as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/FormatApi.h"

namespace formatfuzz {

// One scratch file per target and process, so parallel fuzzing jobs never share one.
inline std::string ScratchPath(const char* target, const char* extension) {
    return std::string("/tmp/fuzz_formats_") + target + "." + std::to_string(::getpid()) + "." + extension;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// What a reader is given: zeroed, every statement code -1.
inline GenerateData EmptyRecord() {
    GenerateData record{};
    for (int i = 0; i < kStatementCount; ++i) record.analysis_diagnosis[i].code = record.minnesota[i].code = -1;
    return record;
}

// Touches every entry of the rhythm spike list a reader left behind.
inline void ReadRhythmSpikes() {
    int32_t count = 0;
    const PacemakerInfo* spikes = GetPacemakerInfo(count, false);
    for (int32_t i = 0; i < count; ++i) (void)spikes[i].position;
}

// Writes the input to path and runs change on it; a change that reports
// failure must have left the file's bytes as they were.
template <typename Change>
void ExpectRefusedChangeKeepsTheFile(const std::string& path, const uint8_t* data, size_t size, Change change) {
    if (!WriteFile(path, data, size)) return;
    if (!change() && ReadFile(path) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    ::unlink(path.c_str());
}

}  // namespace formatfuzz
