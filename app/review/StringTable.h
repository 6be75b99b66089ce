#pragma once
// The program's string table (resources/strings/strings.txt, carried inside
// the program). Texts are looked up by their numbers in that table.

#include <QString>

// The text of the id; empty for an id the table lacks.
QString LoadString(int id);
