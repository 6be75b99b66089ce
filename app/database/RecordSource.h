#pragma once
// Where an imported record came from: the ecg_file row's record_source, a
// text that names the outside entry the record was made of (for a tablet:
// the tablet and its entry). A record saved at this workstation has none.
// Kept in the database, so that every workstation sharing it knows which
// record an outside entry already became, whatever name the file took.

#include <QString>

#include <cstdint>
#include <vector>

namespace tavrin::database {

class CDatabase;

struct SourcedRow {
  int32_t id = 0;
  QString path;  // the row's ecg_file_path, as stored
};

// The rows whose record_source is exactly this text, oldest first; false
// when the table cannot be read. An empty source matches nothing.
bool RowsFromSource(const QString& source, std::vector<SourcedRow>& rows, CDatabase* database = nullptr);

}  // namespace tavrin::database
