#pragma once
// Fresh UIDs for one DICOM file: "1.2.826.0.1." + 9 random digits + the infix
// + 10 random digits + ".1148071." + 6 random digits, at most 64 characters.
// The digits come from the kernel's random source, so two files never share
// a UID.
#include <string>

struct DicomUids {
    std::string study;
    std::string series;
    std::string sopInstance;
    std::string instanceCreator;
};

// False when no random source could be read.
bool MakeDicomUids(DicomUids& uids);
