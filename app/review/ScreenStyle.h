#pragma once
// The look the screen shares: the system colours of the dialog face and its
// 3-D frames, the fonts the screen names, and colour values as the settings
// keep them.

#include "app/settings/ColorRef.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>

inline QColor ToQColor(ColorRef colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// The system colours of the dialog face and its 3-D frames.
inline const QColor kColor3dFace(240, 240, 240);
inline const QColor kColor3dHighlight(255, 255, 255);
inline const QColor kColor3dShadow(160, 160, 160);
inline const QColor kColorButtonShadow(160, 160, 160);
inline const QColor kColorWindow(255, 255, 255);

// A font of the face's installed family (app/fonts) at a pixel height.
QFont ScreenFont(const QString& face, int pixelHeight, bool bold = false);

// A 3-D frame: highlight on the top and left edges, shadow on the bottom and right.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);
// The frame, then a sunken outer edge one step inside the 4-pixel shrunk rectangle.
void DrawPanelFrame(QPainter& painter, const QRect& rect);
