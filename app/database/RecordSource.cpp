#include "app/database/RecordSource.h"

#include "app/database/ECGFileRS.h"

namespace tavrin::database {

bool RowsFromSource(const QString& source, std::vector<SourcedRow>& rows, CDatabase* database) {
  rows.clear();
  if (source.isEmpty()) return true;
  CECGFileRS found(database);
  found.SetFilter(QStringLiteral("record_source = ?"), {source});
  found.SetSort(QStringLiteral("ecg_file_id"));
  if (!found.Open()) return false;
  for (; !found.IsEOF(); found.MoveNext()) rows.push_back({found.m_ecg_file_id, found.m_ecg_file_path.Value()});
  found.Close();
  return true;
}

}  // namespace tavrin::database
