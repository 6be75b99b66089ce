#pragma once
// The colour page's preview: a piece of ECG paper with a sine trace in the
// chosen colours.

#include "app/settings/ColorRef.h"

#include <QRect>

class QPainter;

struct PreviewColours {
  ColorRef background, wave, wideGrid, thinGrid, text;
};

// Draws the preview inside area (in the painter's coordinates, which are the
// page's): the area less 2 pixels on every side is filled, ruled every 5
// pixels (thin) and every 25 pixels (wide), crossed by the trace
// y = middle + trunc(sin(x / 10) * height / 4) and labelled at its top right.
void DrawColourPreview(QPainter& painter, const QRect& area, const PreviewColours& colours);
