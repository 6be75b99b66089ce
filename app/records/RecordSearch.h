#pragma once
// The record manager's search: the condition built from the search fields,
// the list rows it yields, and where a stored record's file lies.
//
// Every typed value reaches the query as a bound parameter. The name is a
// LIKE pattern with '%' around it, so '%' and '_' typed into it act as the
// pattern's wildcards; quotes, ';' and "--" are plain characters.

#include "app/database/ECGFileRS.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <filesystem>
#include <vector>

struct SearchConditions {
  QString name, age, gender, patientId, clinicNo, hospitalNo, item1, item2;
  bool dateFilter = false;
  QDate from, to;  // whole days, both included
};

struct SearchFilter {
  QString condition;  // empty: no field was set
  QVariantList values;
};

// Without any condition a search lists only the newest this many records.
inline constexpr int kUnfilteredRowLimit = 100;

SearchFilter BuildSearchFilter(const SearchConditions& conditions);

// One row of the list.
struct ListRow {
  QString date;    // column 0, orders chronologically as text
  QString id;      // column 1
  QString name;    // column 2
  QString age;     // column 3
  QString gender;  // column 4
  QString path;    // column 5: the key every command finds the row by
  bool analysed = false;
};

// "%.4d/%.2d/%.2d %.2d:%.2d:%.2d"; an invalid date gives -1 for every part.
QString FormatListDate(const QDateTime& date, bool valid);
ListRow ListRowFromRecordset(const tavrin::database::CECGFileRS& rs);

// A stored path that is a bare file name lies in the records folder; one
// that names no record file (NamesRecordFile) comes back as it is.
QString FullStoredPath(const QString& storedPath, const QString& recordsFolder);

// Runs the search newest first. Each listed row whose stored path is a bare
// name is rewritten to its full path. False when the database cannot be read
// or written (error set); the rows listed so far stay.
bool SearchRecords(const SearchConditions& conditions, const QString& recordsFolder, std::vector<ListRow>& rows,
                   QString& error);
