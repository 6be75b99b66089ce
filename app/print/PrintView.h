#pragma once
// The print preview: a dialog over the screen's whole available area
// (CPrintView) with a zoomable, scrollable page view (CPaperView). It opens
// with the whole page in sight, shows the first page and, when a
// template-beat page will be printed, lets the user switch to it; "印刷"
// ends it with Accepted (the caller prints), "終了" with Rejected.

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>

#include <functional>

class QPushButton;

class CPaperView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CPaperView(bool portrait, QWidget* parent = nullptr);

  // The page drawn across the top-left of the 2970 x 2970 page image.
  QImage& PageImage() { return m_image; }
  void SetPortrait(bool portrait) { m_portrait = portrait; }
  // Turns a landscape page drawn across the portrait area upright in place.
  void TurnLandscapePage();
  // To be called after drawing into PageImage(): the view shows the new page.
  void PageChanged();
  void ZoomIn();
  void ZoomOut();
  int ZoomLevel() const { return m_zoom; }
  double Scale() const;
  QSize PageSize() const { return m_portrait ? QSize(2100, 2970) : QSize(2970, 2100); }
  void InitialUpdate();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The largest scale at which the whole page shows in the view, once the
  // view is shown at its size. Zoom level 0 shows the page at this scale.
  void TakeFitScale();
  void UpdateScrollSizes();

  QImage m_image;
  // The page reduced to the view's scale, area-averaged so that thin trace
  // lines stay whole; empty until needed and after every change.
  QImage m_shown;
  bool m_portrait;
  double m_fitScale = 0;
  int m_zoom = 0;
};

class CPrintView : public QDialog {
  Q_OBJECT
 public:
  // renderPage draws a format into the page image (filling its page area white first).
  using PageRenderer = std::function<void(QImage& pageImage, int format)>;
  CPrintView(bool currentFormat, bool portrait, int format, int printDom, PageRenderer renderPage,
             QWidget* parent = nullptr);

  CPaperView* PaperView() const { return m_view; }
  QPushButton* Button(int id) const;
  void ShowFirstPage();
  void ShowTemplatePage();

 private:
  void DrawFormat(int format);
  void UpdateZoomButtons();
  // Places the dialog over the available area of the parent's screen.
  void OpenOverAvailableArea(QWidget* parent);

  CPaperView* m_view;
  bool m_currentFormat;
  bool m_portrait;
  int m_format;
  PageRenderer m_renderPage;
  QPushButton* m_print;
  QPushButton* m_zoomIn;
  QPushButton* m_zoomOut;
  QPushButton* m_close;
  QPushButton* m_previous;
  QPushButton* m_next;
};
