#pragma once
// ECG paper on screen: the millimetre grid, the trace segments (the shaded
// two-pixel strips of colour schemes 0 to 2, the plain line of scheme 3 and
// above) and the red strip that marks a pacemaker spike. The main window and
// the stored-record views draw with the same pieces.

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include "app/settings/ColorRef.h"

// Thin lines every gridStep pixels and wide ones every 5 gridSteps, from the
// area's top-left corner; the last line of each kind stays inside the area.
void DrawEcgGrid(QPainter& painter, const QRect& area, int gridStep, ColorRef thin, ColorRef wide);

// A segment from the previous point to the next: the strip stands at from.x()
// and covers that column and the next, at most maxHeight rows high. A negative
// scheme draws nothing; scheme 3 and above draws a line with the painter's pen.
void DrawShadedSegment(QPainter& target, QPoint from, QPoint to, int colourScheme, QRgb wave, int maxHeight);

// The marker bar: red shades RGB(r, 60, 60), at most maxHeight rows high; a
// one-row bar is one red pixel and one pixel of the wave colour.
void DrawMarkerStrip(QPainter& target, QPoint from, QPoint to, QRgb wave, int maxHeight);
