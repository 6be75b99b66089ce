#pragma once
// The page renderer behind printing, the preview and the PDF and JPEG
// exports: the paper, the page and its drawing rectangle, and one page of a
// print format drawn by CECGPrint.
//
// Print formats: 0-4 portrait and 5-9 landscape pages of the layouts 12x1,
// one lead continuous, 3x4+1, 3x4+3 and 6x2+1; 10 draws nothing (the
// handheld print-file manager); 11 and 12 the portrait and landscape
// template-beat pages.

#include "app/print/ECGPrint.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;

inline constexpr int kPaperA4 = 9;   // 210 x 297 mm
inline constexpr int kPaperB5 = 13;  // JIS B5, 182 x 257 mm

// Draws one page of a format onto target (unit 0.1 mm, y growing down the
// page) inside info's drawing rectangle.
using ReportPageRenderer = std::function<void(QPainter& target, const ReportPageInfo& info, int format, bool toImage)>;

// What every page of one report is drawn from. The record's page windows,
// spans, lead names and templates are prepared before (PageData.h).
struct ReportSource {
  CECGInfo* record = nullptr;
  const CGainSpeed* gainSpeed = nullptr;
  QString filterCaption;       // the sample object's three filter texts
  bool currentFormat = false;  // the record file carries template beats
  // The main window's page renderer (CTavrinDlg::RenderReportPage), through
  // which printing, the preview and the exports draw every page; when empty
  // the pages are drawn from the fields above.
  ReportPageRenderer renderPage{};
  // When the report was asked for: every page of it shows this time.
  QDateTime printTime{};
};

// A page W x H and its centred drawing rectangle, in 0.1 mm.
struct PageGeometry {
  int width = 0;
  int height = 0;
  PageRect drawingRect;
};

bool IsPortraitFormat(int format);          // 0-4 and 11
int TemplateFormatFor(int format);          // 11 after a portrait format, 12 after a landscape one
bool IsDrawnFormat(int format);             // 0-9, 11, 12

// The fixed page of an image or preview: A4 2100 x 2970, B5 1820 x 2570;
// another paper code draws on A4.
PageGeometry ImagePageGeometry(int paperCode);
// A page of the given size: the content area of A4 (1900 x 2800) or B5
// (1650 x 2400) centred on it; another paper gets the A4 area centred.
PageGeometry CentredPageGeometry(int paperCode, int width, int height);

// The default printer's paper code; A4 when there is no default printer.
int DefaultPaperCode();
bool HasDefaultPrinter();

// One layout of the print formats 0-9, 11 and 12 with the print object ("Print
// Lead" and the three rhythm leads are read here); sixByTwoLead, when given,
// is format 9's rhythm lead instead of "Print Lead". Other formats draw nothing.
void DrawReportLayout(CECGPrint& print, int format, std::optional<int16_t> sixByTwoLead = std::nullopt);

// Draws format onto a painter whose unit is 0.1 mm with y growing down the
// page ("Print Lead" and the three rhythm leads are read here).
void DrawReportPage(QPainter& painter, const ReportPageInfo& info, const ReportSource& source, int format,
                    bool toImage);

// One page through the source's page renderer, or DrawReportPage without one.
void RenderSourcePage(QPainter& painter, const ReportPageInfo& info, const ReportSource& source, int format,
                      bool toImage);

// A white page image of one pixel per 0.1 mm with format drawn on it;
// landscape formats lie across the portrait page as drawn.
QImage RenderReportImage(const ReportSource& source, int format, int paperCode, bool preview, bool toImage = true);

// A landscape page drawn across the portrait image, turned a quarter turn
// counter-clockwise so that it reads upright.
QImage TurnLandscapeImage(const QImage& page);
