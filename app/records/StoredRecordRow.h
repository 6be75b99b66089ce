#pragma once
// The ecg_file row of a listed record, found again by its stored path, and
// what moves between that row and the in-memory record.

#include "app/database/ECGFileRS.h"
#include "app/storage/ECGInfo.h"

#include <QString>

// Opens rs on the rows whose ecg_file_path equals path (a bound value),
// ordered by row id. True when a row was found; rs then stands on the first.
bool FindStoredRow(tavrin::database::CECGFileRS& rs, const QString& path);

// The one rule for the record a stored row starts: everything of the previous
// record goes (patient texts, results, dates), and the row id is the found
// row's, or -1 when no row was found, so nothing later can write into another
// record's row.
void StartRecordFromRow(CECGInfo& record, int32_t foundRowId);

// The row's patient texts, and its birth date when it is valid.
void CopyRowPatient(const tavrin::database::CECGFileRS& rs, CECGInfo& record);
// The row's results, examination time and patient data.
void CopyRowIntoRecord(const tavrin::database::CECGFileRS& rs, CECGInfo& record);

// A stored date is valid when the column is not null and holds a date.
bool StoredDateValid(const tavrin::database::DateField& field);

// A stored P duration above this is taken for a misreading and replaced.
inline constexpr int32_t kLongestPDuration = 300;
inline constexpr int32_t kReplacedPDuration = 100;
