#pragma once
// The ecg_file rows a record list shows, read newest first.
//
// Each row arrives from the driver as one packed value: through ODBC every
// value read costs a round of driver calls, and a list of ten thousand rows
// would otherwise spend most of its time there.

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <vector>

namespace tavrin::database {

class CDatabase;

struct EcgFileListRow {
  int32_t id = 0;
  QString path;  // as stored: a full path, or a bare name in the records folder
  QString name, age, gender, patientId;
  QString date;  // "yyyy/MM/dd hh:mm:ss"; empty when the stored date is missing or unreadable
  bool analysed = false;
};

// Appends the rows matching the condition (one '?' per value, as for a
// recordset's filter; empty for every row), at most rowLimit of them when it
// is above 0. False with error set when the database cannot be read.
bool ReadEcgFileList(CDatabase& database, const QString& condition, const QVariantList& values, int rowLimit,
                     std::vector<EcgFileListRow>& rows, QString& error);

}  // namespace tavrin::database
