#pragma once
// Texts typed by a user or read from a record (a patient ID, an instrument
// number) become one safe file-name component before they name a file.

#include <QString>

// Path separators, control characters and characters Windows file systems
// refuse become "_"; "", "." and ".." become "_". Never leaves the folder it
// is joined to.
QString SafeFileNameComponent(const QString& text);
