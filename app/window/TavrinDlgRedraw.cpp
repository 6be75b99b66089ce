// The full redraw into the window image, the review load and scrolling.

#include "app/window/TavrinDlg.h"

#include "app/measure/RectEdges.h"
#include "app/print/PageData.h"
#include "app/review/EcgPaper.h"
#include "app/review/LeadNames.h"
#include "app/review/ReportPanel.h"
#include "app/review/ReviewLoad.h"
#include "app/review/ScreenStyle.h"
#include "app/review/StringTable.h"

#include <QAbstractSlider>
#include <QPainter>
#include <QScrollBar>

void CTavrinDlg::Redraw() {
  if (!initialised_) return;
  LayoutWaveArea();
  UpdateReviewRange();
  if (buffersReady) PrepareSweepBuffers();
  if (windowImage.size() != m_clientRect.size()) windowImage = QImage(m_clientRect.size(), QImage::Format_RGB32);

  QPainter image(&windowImage);
  image.setRenderHint(QPainter::Antialiasing, false);
  image.translate(-m_clientRect.topLeft());  // draw in client coordinates
  image.fillRect(m_clientRect, kColor3dFace);
  QRect framed = m_clientRect;
  if (!panelHidden) framed.setWidth(framed.width() - panelWidth);
  DrawPanelFrame(image, framed);
  image.fillRect(m_clientRect.adjusted(5, 5, -5, -5), ToQColor(m_backColor));
  DrawEcgGrid(image, m_waveRect, gridStep, m_thinGridColor, m_wideGridColor);

  // A full redraw repaints every header box.
  LastDrawnRecordSeconds = -1;
  heartRateChanged_ = true;
  DrawPatientInfoBox(image, m_statusRect.left(), m_statusRect.top());
  DrawRecordTimeBox(image, m_statusRect.left(), m_statusRect.top());
  DrawHeartRateBox(image, m_statusRect.left(), m_statusRect.top());

  image.setFont(LeadNameFont());
  if (!m_leadBoxes.empty() && reviewSeconds != 0) DrawReviewTraces(image);

  image.setPen(ToQColor(m_textColor));
  DrawLeadNames(image, m_leadBoxes, gridStep);

  image.resetTransform();
  DrawReportPanel(image);
  if (!panelHidden) {
    image.translate(-m_clientRect.topLeft());
    DrawPanelFrame(image, framed);
    const int borderX = RightOf(m_clientRect) - panelWidth - 4;
    image.fillRect(QRect(borderX, m_clientRect.top() + 5, 3, m_clientRect.height() - 10), kColor3dFace);
  }
  image.end();
  CopyToScreen(windowImage, m_clientRect.topLeft());
}

void CTavrinDlg::DrawReviewTraces(QPainter& image) {
  image.save();
  image.setPen(QPen(ToQColor(m_waveColor), 1));
  image.setClipRect(m_waveRect);
  const int speed = gainSpeed.GetSpeed(), gain = gainSpeed.GetGain();
  const int W = m_waveRect.width();
  SampleWindow window;
  ReadSampleWindow(window, scrollBar->value() * 1000, ((W * 10) / (gridStep * speed) + 1) * 1000);
  const double perPixel = 10.0 * reviewRate / (gridStep * speed);
  const double b = gridStep * gain * 350 / 1000.0;
  for (LeadBox& box : m_leadBoxes) {
    const std::vector<int16_t>& samples = window[box.lead];
    const int centre = box.top + (box.bottom - box.top) / 2;
    QPoint previous(box.left, centre);
    for (int x = box.left; x < box.right; ++x) {
      const auto first = static_cast<size_t>((x - box.left) * perPixel);
      const auto end = static_cast<size_t>((x - box.left + 1) * perPixel);
      if (end > samples.size() || end <= first) break;
      const int16_t value = PickPeakSample(samples.data() + first, static_cast<int>(end - first), box.rising,
                                           static_cast<int16_t>(box.lastValue));
      if (value != kPaceMarker) {
        box.lastValue = value;
        const int y = static_cast<int>(centre - gridStep * gain * static_cast<double>(value) / 1000.0);
        if (x != box.left) DrawTraceSegment(image, previous, QPoint(x, y));
        if (y < previous.y()) box.rising = 1;
        else if (y > previous.y()) box.rising = 0;
        previous = QPoint(x, y);
      } else {
        if (x != box.left)
          DrawMarkerBar(image, QPoint(previous.x(), static_cast<int>(previous.y() - b)),
                        QPoint(x, static_cast<int>(previous.y() + b)));
        previous.setX(x);
      }
    }
  }
  image.setPen(ToQColor(m_textColor));
  const QDateTime& time = record.m_examTime;
  const QString stamp = QString::asprintf("%.4d/%.2d/%.2d %.2d:%.2d:%.2d ", time.date().year(), time.date().month(),
                                          time.date().day(), time.time().hour(), time.time().minute(),
                                          time.time().second());
  const int bottom = BottomOf(m_waveRect) - gridStep;
  image.drawText(QRect(RightOf(m_waveRect) - 400, bottom - 40, 400, 40), Qt::AlignRight | Qt::AlignBottom, stamp);
  image.restore();
}

void CTavrinDlg::DrawReportPanel(QPainter& image) {
  if (panelHidden) return;
  // The window image's origin is the drawing rectangle's top-left.
  DrawReportPanelInto(image, m_resultsRect.translated(-m_clientRect.topLeft()), record);
}

bool CTavrinDlg::ReadSampleWindow(SampleWindow& out, int startMs, int lengthMs) {
  return ReadRecordWindow(TempRecordFile(), startMs, lengthMs, out, record);
}

void CTavrinDlg::LoadTempRecord() {
  const ReviewedRecord loaded = LoadReviewRecord(TempRecordFile(), record);
  reviewSeconds = loaded.loaded ? loaded.seconds : 0;
  if (loaded.loaded) {
    const RecordFileContents& contents = loaded.contents;
    reviewRate = contents.header.sampleRate;
    // Only version 0x70 numbers its filters as a recording does; an older
    // record's labels are read with the legacy numbering, also where its
    // file holds no codes, so it never shows the previous record's filters.
    const bool current = contents.header.version == kRecordVersion70;
    int lowPass = 0, highPass = 0, mains = 0;
    sample.GetFilterIndices(lowPass, highPass, mains);
    if (contents.hasFilterCodes) {
      highPass = static_cast<int>(contents.filterCodes[0]);
      lowPass = static_cast<int>(contents.filterCodes[1]);
      mains = static_cast<int>(contents.filterCodes[2]);
    }
    sample.SetStoredFilterCodes(highPass, lowPass, mains, current);
  }
  panelHidden = 0;
  LayoutWaveArea();
  UpdateReviewRange();
  scrollBar->setPageStep(std::max(1, (m_waveRect.width() * 10) / (gridStep * gainSpeed.GetSpeed())));
  scrollBar->setValue(std::min(std::max(reviewSeconds - 10, 0), scrollBar->maximum()));
  Redraw();
}

int CTavrinDlg::SecondsOnScreen() const {
  return SecondsInWidestBox(m_leadBoxes, m_waveRect.width(), gridStep, gainSpeed.GetSpeed());
}

void CTavrinDlg::UpdateReviewRange() {
  // Only a review scrolls: a recording and an empty screen keep 0..0. A page
  // starts at the scroll position, so the range also reaches the place from
  // which the shortest page ends at the record's end.
  const int maximum =
      sample.IsIdle()
          ? ReviewScrollMaximum(reviewSeconds, SecondsOnScreen(), ShortestPageWindowMs(gainSpeed.GetSpeed()))
          : 0;
  if (scrollBar->maximum() != maximum || scrollBar->minimum() != 0) scrollBar->setRange(0, maximum);
}

void CTavrinDlg::OnHScroll(int code, int position) {
  const int page = (m_waveRect.width() * 10) / (gridStep * gainSpeed.GetSpeed());
  ScrollCode scroll = ScrollCode::Other;
  switch (code) {
    case QAbstractSlider::SliderSingleStepSub: scroll = ScrollCode::LineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: scroll = ScrollCode::LineRight; break;
    case QAbstractSlider::SliderPageStepSub: scroll = ScrollCode::PageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: scroll = ScrollCode::PageRight; break;
    case QAbstractSlider::SliderMove: scroll = ScrollCode::ThumbTrack; break;
    case QAbstractSlider::SliderToMinimum: scroll = ScrollCode::Left; break;
    case QAbstractSlider::SliderToMaximum: scroll = ScrollCode::Right; break;
    default: break;
  }
  const int target = ScrollTarget(scroll, position, scrollBar->value(), scrollBar->minimum(), scrollBar->maximum(), page);
  scrollBar->setSliderPosition(target);
  scrollBar->setValue(target);
  Redraw();
}
