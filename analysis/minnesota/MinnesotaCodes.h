#pragma once
// Every Minnesota code the analysis can put into CEcgData::minnesotaCode, each written as its
// digits (111 is 1-1-1), in the coding order. 68 is given to paced records instead of coding.
#include <cstddef>
#include <cstdint>

namespace brennix::minnesota {

inline constexpr int32_t kMinnesotaCodes[] = {
    111, 112, 113, 114, 115, 116, 117, 121, 122, 123, 124, 125, 126, 127, 128,
    131, 132, 133, 134, 135, 136,
    21, 22, 23, 24, 25,
    31, 32, 33, 34,
    411, 412, 42, 43, 44,
    51, 52, 53, 54, 55,
    61, 621, 622, 623, 63, 65,
    711, 721, 73, 74, 75, 76, 77, 78,
    811, 812, 813, 831, 832, 841, 87, 88, 8911, 8912, 892, 897, 898,
    921, 922, 91, 931, 932, 95, 97,
    10,
    68,
};

inline constexpr std::size_t kMinnesotaCodeCount = sizeof(kMinnesotaCodes) / sizeof(kMinnesotaCodes[0]);

}  // namespace brennix::minnesota
