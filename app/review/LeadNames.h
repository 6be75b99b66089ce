#pragma once
// The lead names on screen ECG paper: each lead box's name written from the
// box's left edge, one grid step below its top. The main window, its sweep
// pictures and the stored-record views write them alike, and the measuring
// tools keep their read-outs off the rectangles the names take.

#include "app/review/LeadLayouts.h"

#include <QFont>
#include <QPainter>
#include <QRect>

#include <vector>

// The font lead names are written in.
QFont LeadNameFont();

// Where the box's name stands: its advance wide and a line of the font high,
// in the boxes' coordinates. Empty for a lead without a name.
QRect LeadNameRect(const LeadBox& box, int gridStep);
// The rectangles of every box's name; boxes without a name give none.
std::vector<QRect> LeadNameRects(const std::vector<LeadBox>& boxes, int gridStep);

// Writes every box's name in LeadNameFont with the painter's pen, in the
// painter's coordinates; the painter keeps that font afterwards.
void DrawLeadNames(QPainter& painter, const std::vector<LeadBox>& boxes, int gridStep);
