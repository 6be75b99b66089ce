#include "app/records/RecordSearch.h"

#include "app/database/Database.h"
#include "app/database/EcgFileList.h"
#include "app/settings/FolderSettings.h"

#include <QStringList>

SearchFilter BuildSearchFilter(const SearchConditions& conditions) {
  QStringList parts;
  SearchFilter filter;
  auto equals = [&](const char* column, const QString& value) {
    if (value.isEmpty()) return;
    parts << QLatin1String(column) + QStringLiteral(" = ?");
    filter.values << value;
  };
  if (!conditions.name.isEmpty()) {
    parts << QStringLiteral("patient_name LIKE ?");
    filter.values << QLatin1Char('%') + conditions.name + QLatin1Char('%');
  }
  equals("patient_age", conditions.age);
  equals("patient_gender", conditions.gender);
  equals("patient_id", conditions.patientId);
  equals("patient_clinic_no", conditions.clinicNo);
  equals("patient_hospital_no", conditions.hospitalNo);
  equals("patient_item1", conditions.item1);
  equals("patient_item2", conditions.item2);
  if (conditions.dateFilter) {
    parts << QStringLiteral("check_date >= ? AND check_date <= ?");
    filter.values << QDateTime(conditions.from, QTime(0, 0, 0)) << QDateTime(conditions.to, QTime(23, 59, 59));
  }
  filter.condition = parts.join(QStringLiteral(" AND "));
  return filter;
}

QString FormatListDate(const QDateTime& date, bool valid) {
  if (!valid) return QStringLiteral("-0001/-01/-01 -01:-01:-01");
  return QString::asprintf("%.4d/%.2d/%.2d %.2d:%.2d:%.2d", date.date().year(), date.date().month(), date.date().day(),
                           date.time().hour(), date.time().minute(), date.time().second());
}

ListRow ListRowFromRecordset(const tavrin::database::CECGFileRS& rs) {
  ListRow row;
  const bool dateValid = !rs.m_check_date.IsNull() && rs.m_check_date.Value().isValid();
  row.date = FormatListDate(rs.m_check_date.Value(), dateValid);
  row.id = rs.m_patient_id.Value();
  row.name = rs.m_patient_name.Value();
  row.age = rs.m_patient_age.Value();
  row.gender = rs.m_patient_gender.Value();
  row.path = rs.m_ecg_file_path.Value();
  row.analysed = rs.m_ecg_para_valid.Value() != 0;
  return row;
}

QString FullStoredPath(const QString& storedPath, const QString& recordsFolder) {
  if (!IsBareFileName(storedPath) || !NamesRecordFile(storedPath)) return storedPath;
  return QString::fromStdString((std::filesystem::path(recordsFolder.toStdString()) / storedPath.toStdString()).string());
}

bool SearchRecords(const SearchConditions& conditions, const QString& recordsFolder, std::vector<ListRow>& rows,
                   QString& error) {
  const SearchFilter filter = BuildSearchFilter(conditions);
  tavrin::database::CDatabase database;
  if (!database.Open()) {
    error = database.LastError();
    return false;
  }
  // Without a condition only the rows that can be listed are read.
  const int limit = filter.condition.isEmpty() ? kUnfilteredRowLimit : 0;
  std::vector<tavrin::database::EcgFileListRow> read;
  if (!tavrin::database::ReadEcgFileList(database, filter.condition, filter.values, limit, read, error)) return false;
  for (tavrin::database::EcgFileListRow& stored : read) {
    if (IsBareFileName(stored.path) && NamesRecordFile(stored.path)) {
      const QString full = FullStoredPath(stored.path, recordsFolder);
      if (!database.ExecuteSQL(QStringLiteral("UPDATE ecg_file SET ecg_file_path = ? WHERE ecg_file_id = ?"),
                               {full, stored.id})) {
        error = database.LastError();
        return false;
      }
      stored.path = full;
    }
    ListRow row;
    row.date = stored.date.isEmpty() ? FormatListDate(QDateTime(), false) : stored.date;
    row.id = std::move(stored.patientId);
    row.name = std::move(stored.name);
    row.age = std::move(stored.age);
    row.gender = std::move(stored.gender);
    row.path = std::move(stored.path);
    row.analysed = stored.analysed;
    rows.push_back(std::move(row));
  }
  return true;
}
