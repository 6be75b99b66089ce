#pragma once
// A record of the handheld ECG recorder turned into a record of the
// workstation: a version-'0' record file in the records folder (three
// seconds of lead-in before the device's samples), analysed by the analysis
// library within a time limit, and a row in ecg_file, stored together
// through the one import store (ImportedRecord.h).

#include "app/imports/ImportRows.h"

#include <chrono>
#include <filesystem>

inline constexpr std::chrono::milliseconds kDeviceAnalysisTimeLimit{10000};

enum class DeviceImport {
  Imported,         // record file and row stored
  AlreadyImported,  // a device file of that name was imported, or a row lists the records
                    // folder's file of that name: nothing added
  NotADeviceFile,   // missing, unreadable, without the '@' mark, or sizes it cannot hold
  NotStored,        // the record file or the row could not be stored (nothing is left half-made)
};

// Imports one device record file; the record file in the records folder and
// the row take the file's name, or the first free one after it ("-2" ...)
// when a file that no row lists has that name; the row keeps the device
// file's name as where it came from. The analysis is given `limit` and runs
// before anything is stored; when it fails or runs longer, the row is stored
// without measurements. addRow is called once the record and its row are
// both stored.
DeviceImport ImportDeviceRecord(const std::filesystem::path& deviceFile, const ListRowSink& addRow,
                                std::chrono::milliseconds limit = kDeviceAnalysisTimeLimit);

// Why a device record was not imported, for the user; empty for Imported.
QString DescribeDeviceImport(DeviceImport result);

// The age the analysis is given for a device record's age text: its leading
// integer, 25 when that is below 1 or above 100.
uint32_t DeviceAnalysisAge(const QString& ageText);

// True when the record and its row are in place afterwards (newly imported or
// found imported before), for callers that delete their source only then.
bool ImportDeviceRecordFile(const std::filesystem::path& deviceFile, const ListRowSink& addRow);
