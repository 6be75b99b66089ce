#pragma once
// The re-analysis dialog's text rules: a record's statement text (statements
// separated by blanks) shown one statement per line, back again, the
// 255-character limit of the diagnosis text and the Fridericia QTc.

#include <QString>

inline constexpr int kDiagnosisLimit = 255;  // characters

// Every blank ends a line (CR LF); a last non-empty line ends with CR LF too.
// A result longer than the limit keeps its first 253 characters plus CR LF.
QString StatementsToLines(const QString& statements);
// CR removed and every LF turned into a blank.
QString LinesToStatements(const QString& lines);
// Whether the text with the addition and CR LF appended stays within the limit.
bool DiagnosisFits(const QString& text, const QString& addition);
// The text with the addition and CR LF appended, when that stays within the
// limit; false (text unchanged) otherwise.
bool AppendDiagnosisLine(QString& text, const QString& addition);
// QT / cube root of (60 / HR), truncated toward zero; HR must be above 0.
int FridericiaQtc(int qt, int hr);
