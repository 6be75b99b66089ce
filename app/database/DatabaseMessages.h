#pragma once
// How the record database reports to the user. The program installs a sink
// that shows a message box; without one the text goes to the warning log.
// Messages never carry the data-source password.

#include <QString>

#include <functional>

namespace tavrin::database {

using MessageSink = std::function<void(const QString& text)>;

// Replaces the sink (an empty function restores the warning log). Thread-safe.
void SetDatabaseMessageSink(MessageSink sink);
void ShowDatabaseMessage(const QString& text);

}  // namespace tavrin::database
