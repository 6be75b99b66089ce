#pragma once
// Fixed positions of the ZRV header (1024 bytes) and its records.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zrv {

inline constexpr size_t kHeaderSize = 1024;
inline constexpr size_t kRecordSize = 16;  // I, II, V1-V6 as int16
inline constexpr size_t kSpaceFillEnd = 900;

// A text field: its first byte and width.
struct Field {
    size_t offset;
    size_t width;
};

inline constexpr Field kPatientId{0, 40};
inline constexpr Field kCheckDate{40, 8};
inline constexpr Field kCheckTime{48, 6};
inline constexpr Field kBirthday{56, 8};
inline constexpr Field kLastName{66, 30};
inline constexpr Field kWeight{96, 3};
inline constexpr Field kHeight{99, 3};
inline constexpr Field kAge{102, 3};
inline constexpr size_t kSexLetter = 105;
inline constexpr Field kName{106, 16};
inline constexpr Field kSecondLastName{122, 16};
inline constexpr size_t kSpikeMark = 138;  // "p?R0"; 'P' when the side file was written
inline constexpr Field kRace{149, 3};
inline constexpr size_t kWeightUnit = 152;
inline constexpr size_t kHeightUnit = 153;
inline constexpr size_t kAgeUnit = 159;
inline constexpr Field kAuditDate{176, 8};
inline constexpr Field kAuditTime{184, 6};
inline constexpr Field kHospitalName{198, 16};
inline constexpr Field kOutpatientNumber{220, 16};
inline constexpr Field kFileName{252, 32};
inline constexpr Field kLowPressure{321, 3};
inline constexpr Field kHighPressure{324, 3};
inline constexpr Field kDeviceId{400, 6};
inline constexpr Field kProductModel{410, 5};
inline constexpr Field kProgramVersion{431, 16};
inline constexpr Field kDeviceVersion{447, 2};
inline constexpr Field kManufacturer{467, 20};
inline constexpr Field kCheckDoctor{487, 13};
inline constexpr Field kKindNumber{500, 6};
inline constexpr Field kProductModel2{510, 5};
inline constexpr Field kProgramVersion2{531, 16};
inline constexpr Field kAnalysisVersion{547, 3};
inline constexpr Field kManufacturer2{567, 20};
inline constexpr Field kAuditDoctor{587, 13};
inline constexpr Field kDepartment{606, 16};
inline constexpr Field kHospitalizationNumber{628, 16};
inline constexpr Field kStatement{644, 56};

inline constexpr size_t kSampleInterval = 992;  // uint16 microseconds
inline constexpr size_t kRecordCount = 1002;    // uint32
inline constexpr size_t kMainsFilter = 1006;    // uint16 filter numbers
inline constexpr size_t kHighPassFilter = 1008;
inline constexpr size_t kLowPassFilter = 1010;

// The spike side file of a record file: one per record file, beside it.
inline std::string SideFilePath(const std::string& recordPath) { return recordPath + ".pm"; }

}  // namespace zrv
