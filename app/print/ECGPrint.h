#pragma once
// CECGPrint draws one report page of one record with a QPainter whose
// logical unit is 0.1 mm and whose y grows down the page. The caller maps the
// surface (one pixel per unit on a page image, the printer's resolution on
// paper), constructs one CECGPrint per page, calls exactly one layout
// operation and destroys it.
//
// Landscape reports use the same portrait page turned a quarter turn: their
// top lies along the page's right edge, time runs down the page and
// amplitude toward larger page x. Rotated text reads down the page.

#include "app/controls/GainSpeed.h"
#include "app/storage/ECGInfo.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// A rectangle by its four edges, in page units (0.1 mm).
struct PageRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// What the page information carries to the renderer.
struct ReportPageInfo {
  bool preview = false;  // drawn for the preview: the report face is "Meiryo"
  PageRect drawingRect;  // (L, T, R, B)
  // When the report was asked for, shown on every page of it so that the
  // pages of one report agree; when invalid, the time the page is drawn.
  QDateTime printTime{};
};

// Reference point of a text, in the text's own frame.
enum class TextAnchor { LeftTop, RightTop, CentreTop, LeftBottom, RightBottom, CentreBottom };

class CECGPrint {
 public:
  CECGPrint(QPainter* painter, const ReportPageInfo* info, CECGInfo* record, const CGainSpeed* gainSpeed,
            const QString& filterCaption, int toImage);
  virtual ~CECGPrint();
  CECGPrint(const CECGPrint&) = delete;
  CECGPrint& operator=(const CECGPrint&) = delete;

  // Layouts: print formats 0-9, 11 and 12.
  void PrintPortrait12x1();
  void PrintPortraitRhythm(int16_t lead);
  void PrintPortrait3x4Plus1(int16_t lead);
  void PrintPortrait3x4Plus3(int16_t lead1, int16_t lead2, int16_t lead3);
  void PrintPortrait6x2Plus1(int16_t lead);
  void PrintLandscape12x1();
  void PrintLandscapeRhythm(int16_t lead);
  void PrintLandscape3x4Plus1(int16_t lead);
  void PrintLandscape3x4Plus3(int16_t lead1, int16_t lead2, int16_t lead3);
  void PrintLandscape6x2Plus1(int16_t lead);
  void PrintPortraitTemplates();
  void PrintLandscapeTemplates();

  // The pieces the layouts are built of.
  int PreparePage(bool templates);  // 0 without painter or page information
  void SetLeadScale(int16_t lead, int rowHeightUv);
  void DrawGrid(const PageRect& area, bool landscape);
  void DrawLeadStrip(int16_t lead, int x0, int x1, int y, int* pos, int start, const WaveMarks* marks);
  void DrawLeadStripLandscape(int16_t lead, int x0, int x1, int y, int* pos, int start, const WaveMarks* marks);
  void DrawHalfSpeedStrip(int16_t lead, int x0, int x1, int y, int* pos, int start);
  void DrawCalibration(int x, int y, int16_t lead);
  void DrawCalibrationLandscape(int x, int y, int16_t lead);
  void DrawHeader(bool templates);
  void DrawHeaderLandscape(bool templates);
  void DrawTemplateTable(const PageRect& gridArea);
  void DrawTemplateTableLandscape(const PageRect& gridArea);
  QString GetTemplateCell(int row, int lead) const;

  static QString FormatMeasure(int16_t value);
  static void AddSectionBrackets(QString& text);

  // Texts of the header, as the page shows them.
  // The statement text cut into lines at its blanks (each blank ends its
  // line), each line up to its first "("; at most maxLines, the last ending
  // in "......" when at least three more characters follow. Text after the
  // last blank is a line of its own.
  static QStringList StatementLines(const QString& statements, int maxLines);
  // The codes between blanks, at most maxCodes; the last one shown gets
  // "......" when a blank follows it.
  static QStringList MinnesotaLines(const QString& codes, int maxCodes);
  // The Cornell product with its thousands grouped; empty when there is none.
  static QString CornellValue(const CECGInfo& record);
  // Fridericia's QTc from QT and the rate when qtcMethod is 1, else the stored one.
  static int ShownQtc(const CECGInfo& record, int qtcMethod);
  // The text before its first "(" (the whole text without one).

  int Divisor() const { return m_divisor; }
  const QString& ScaleCaption() const { return m_scaleCaption; }
  // The filters, the speed and the gain in one line, as the page shows them.
  QString FilterAndScaleCaption() const { return m_filterCaption + QLatin1Char(' ') + m_scaleCaption; }
  const QString& LayoutCaption() const { return m_layoutCaption; }

 private:
  enum class Orientation { Portrait, Landscape };

  // Header helpers.
  void DrawMeasureLine(int labelPos, int valuePos, int rowPos, const QString& label, const QString& unit,
                       const QString& value);
  void DrawMeasureLineSub(int labelPos, int subPos, int valuePos, int rowPos, const QString& label,
                          const QString& subLabel, const QString& unit, const QString& value);
  void DrawMeasureLineLandscape(int labelPos, int valuePos, int rowPos, const QString& label,
                                const QString& unit, const QString& value);
  void DrawMeasureLineSubLandscape(int labelPos, int subPos, int valuePos, int rowPos, const QString& label,
                                   const QString& subLabel, const QString& unit, const QString& value);
  void DrawPatientLines(Orientation orientation);
  QString ExamTimeText() const;
  QString PrintTimeText() const;
  // The classification as the statements' section shows it; empty when it shows none.
  QString ShownClassification() const;
  void DrawMeasurements(Orientation orientation);
  void DrawStatements(Orientation orientation);
  void DrawMinnesotaCodes(Orientation orientation);

  // Layout helpers.
  bool BeginLayout(bool templates, const QString& caption, Orientation orientation);
  void EndLayout();
  int ShownLeadCount() const;
  void PortraitMatrix(int rows, int columns, int rowCount, int firstRow, int bottom, bool templates);
  void LandscapeMatrix(int rows, int columns, int rowCount, int firstRow, bool templates);
  void PortraitContinuous(int16_t lead, int firstRow, int rowCount, int rows);
  void LandscapeContinuous(int16_t lead, int firstRow, int rowCount, int rows);
  void StripCommon(bool landscape, bool halfSpeed, int16_t lead, int x0, int x1, int y, int* pos, int start,
                   const WaveMarks* marks);

  // A text anchored at (x, y), shortened with an ellipsis to maxWidth when
  // one is given; every drawn text's box is kept, and the traces drawn at the
  // layout's end leave those boxes clear.
  void Text(const QFont& font, bool rotated, int x, int y, TextAnchor anchor, const QString& text, int maxWidth = 0);
  // The page box a text would take (its advance by its ascent and descent).
  static QRectF TextBox(const QFont& font, bool rotated, int x, int y, TextAnchor anchor, const QString& text);
  static QString Shortened(const QFont& font, const QString& text, int maxWidth);
  static double TextWidth(const QFont& font, const QString& text);
  void Line(int x1, int y1, int x2, int y2);
  // A lead's name just after its pulse, level with the pulse's top: outside
  // it, or inside it where outside would leave the wave area.
  void DrawPulseName(int16_t lead, int pulseTop, int pulseEnd, bool landscape);
  // Trace lines are kept and drawn together when the layout ends, clipped to
  // the wave area outside every text, as a paper ECG cuts a wave at its area's edge.
  void TraceLine(const QPen& pen, QPoint from, QPoint to);
  void DrawTraces();

  QPainter* m_pDC;
  const ReportPageInfo* m_pInfo;
  QPen m_markerPen;
  int m_stepBase = 4;
  int m_divisor = 10;
  int m_unitsPerMm = 10;
  int m_stepHalver = 2;
  QString m_scaleCaption;
  QString m_filterCaption;
  CECGInfo* m_pRecord;
  QString m_layoutCaption;
  QString m_title;
  QFont m_fontLarge, m_fontNormal, m_fontFixed;
  int m_toImage;
  const CGainSpeed* m_pGainSpeed;
  std::array<QString, 24> m_rowLabels;
  std::array<QString, kLeadCount> m_leadQrsNames;
  bool m_prepared = false;
  PageRect m_waveArea;
  std::vector<QRectF> m_textBoxes;
  struct TraceInk {
    QPen pen;
    std::vector<QLine> lines;
  };
  std::vector<TraceInk> m_traces;
};
