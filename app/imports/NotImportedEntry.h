#pragma once
// One line of an import's end message for a file it did not import: the
// name as it came, then "：" and why. Control characters of the name show as
// "\xNN", so one name stays one line; the lines of a cause after the reason
// are indented under it.

#include <QString>

#include <string_view>

QString NotImportedEntry(std::string_view name, const QString& why);
