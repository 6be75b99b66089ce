#pragma once
// Fonts of the report. The Windows faces the report names are mapped once to
// fixed Debian fonts (as the start-up does; the renderer also runs without
// it), so a page never depends on what fontconfig picks:
// "Meiryo" -> IPAexGothic (loaded by path), "MS Gothic" -> IPAGothic.

#include <QFont>
#include <QString>

// Installs the substitutions and loads IPAexGothic; safe to call again.
// Needs a QGuiApplication.
void EnsureReportFonts();

// A font of the face whose text cell (ascent + descent) is cellHeight
// logical units high, as a Windows font of that positive height.
QFont ReportFont(const QString& face, int cellHeight);
