#pragma once
// The measurement report panel: the 200-pixel column at the right of the main
// window listing the record's measurements, its interpretation and its
// Minnesota codes, laid out as one column growing downward. Each painter
// draws at the top of its area and returns the height it used.

#include "app/storage/ECGInfo.h"

#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

// A section heading bar in a bold 17-pixel "IPAexGothic".
int DrawPanelHeading(const QString& text, const QRect& area, QPainter& painter);
// Bullet, label and right-aligned value in "Times New Roman" 16; 20 pixels.
int DrawPanelRow(const QString& label, const QString& value, const QRect& area, QPainter& painter);
// Bullet and word-wrapped text in an 18-pixel "IPAexGothic"; the text's height + 5.
int DrawPanelTextBlock(const QString& text, const QRect& area, QPainter& painter);

// The whole panel into panelRect (frame, white face, measurements, diagnosis,
// Minnesota codes), reading "QTc Method", "Enable Minnesota" and "Enable Classify".
void DrawReportPanelInto(QPainter& painter, const QRect& panelRect, const CECGInfo& record);

// The measurement rows, label and value text, in the panel's order. A value
// that is not shown (not analysed, no P wave, no rate) is its unit alone; the
// QTc row is "QTcF:" for qtcMethod 1 (Fridericia), "QTcB:" otherwise.
struct PanelRow {
  QString label, value;
};
std::vector<PanelRow> MeasurementRows(const CECGInfo& record, int qtcMethod);

// The value text of the Cornell row: the product with its thousands grouped,
// followed by "mm*ms"; the unit alone when there is nothing to show.
QString CornellText(const CECGInfo& record);
// The QTc shown: the stored one, or Fridericia's from QT and the rate.
int ShownQtc(const CECGInfo& record, int qtcMethod);
