#pragma once
// The ecg_file rows a store adds, deletes and looks up by the file they name.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>

namespace tavrin::database {

class CDatabase;

// Adds a row of these columns (CRecordset::SetColumns) holding path; its id,
// or false with the driver's text.
bool AddRecordRow(const QVariantMap& columns, const QString& path, int32_t& id, QString& failure,
                  CDatabase* database = nullptr);
// Deletes the row; true when it is gone (or was never there).
bool DeleteRecordRow(int32_t id, CDatabase* database = nullptr);
// Whether a row holds this file: its full path, or its bare name when it lies
// in the records folder. False with the driver's text when the table cannot
// be read.
bool RowHoldsFile(const std::filesystem::path& file, bool& held, QString& failure, CDatabase* database = nullptr);

}  // namespace tavrin::database
