#pragma once
// Fonts of the report, each made from the installed family that stands in
// for the face the report names (app/fonts), so a page never depends on
// what fontconfig picks.

#include <QFont>
#include <QString>

// A font of the face whose text cell (ascent + descent) is cellHeight
// logical units high.
QFont ReportFont(const QString& face, int cellHeight);
