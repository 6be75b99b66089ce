#pragma once
// What the imports share: the record manager's list sink and the records folder.

#include "app/database/ECGFileRS.h"

#include <QString>

#include <filesystem>
#include <functional>

// Called with each row an import stores, for the record manager's list
// (its AddListRow); may be empty.
using ListRowSink = std::function<void(const tavrin::database::CECGFileRS& row)>;

// The records folder ("Data Path"), created when missing.
std::filesystem::path RecordsFolder();
