// The grid buffers and the live sweep: each display step draws one pixel
// column per lead box and erases one column ahead of the trace.
#include "app/window/TavrinDlg.h"

#include "app/measure/RectEdges.h"
#include "app/review/EcgPaper.h"
#include "app/review/LeadNames.h"
#include "app/review/ScreenStyle.h"

#include <QPainter>

void CTavrinDlg::PrepareSweepBuffers() {
  if (!buffersReady) {
    const QSize size = m_waveRect.size();
    gridBuffer = QImage(size, QImage::Format_RGB32);
    matrixBuffer = QImage(size, QImage::Format_RGB32);
    rhythmBuffer = QImage(size, QImage::Format_RGB32);
    buffersReady = true;
  }
  gridBuffer.fill(ToQColor(m_backColor));
  {
    QPainter painter(&gridBuffer);
    DrawEcgGrid(painter, gridBuffer.rect(), gridStep, m_thinGridColor, m_wideGridColor);
    painter.setPen(ToQColor(m_textColor));
    painter.translate(-m_waveRect.topLeft());  // the boxes are in client coordinates
    DrawLeadNames(painter, m_leadBoxes, gridStep);
  }
  matrixBuffer = gridBuffer.copy();
  rhythmBuffer = gridBuffer.copy();
}

void CTavrinDlg::EraseColumn(QPainter& target, const QImage& source, int x) {
  // source is in wave-area coordinates; target's transform places it.
  target.drawImage(QPoint(x, m_waveRect.top()), source, QRect(x - m_waveRect.left(), 0, 1, source.height()));
}

void CTavrinDlg::OnNewSamples() {
  if (!initialised_ || sample.IsIdle()) return;
  QPainter screen(&screen_);
  screen.setRenderHint(QPainter::Antialiasing, false);
  screen.setPen(QPen(ToQColor(m_waveColor), 1));
  DrawRecordTimeBox(screen, m_statusRect.left(), m_statusRect.top());
  DrawHeartRateBox(screen, m_statusRect.left(), m_statusRect.top());
  screen.setClipRect(m_waveRect);

  const bool buffered = displayMode >= 2 && displayMode <= 4;
  QPainter matrix, rhythm;
  if (buffered) {
    matrix.begin(&matrixBuffer);
    rhythm.begin(&rhythmBuffer);
    for (QPainter* buffer : {&matrix, &rhythm}) {
      buffer->setRenderHint(QPainter::Antialiasing, false);
      buffer->setPen(QPen(ToQColor(m_waveColor), 1));
      buffer->translate(-m_waveRect.left(), -m_waveRect.top());
    }
  }
  bool drew = false;
  while (sample.IsDisplayDataReady()) {
    sample.ReadDisplayPoint(0, 0, 0, true);
    SweepStep(screen, matrix, rhythm, buffered);
    drew = true;
  }
  screen.setClipping(false);
  update(m_statusRect);
  if (drew) update(m_waveRect);
}

void CTavrinDlg::SweepStep(QPainter& screen, QPainter& matrix, QPainter& rhythm, bool buffered) {
  const int W = m_waveRect.width();
  const int waveLeft = m_waveRect.left(), waveRight = RightOf(m_waveRect);
  const bool matrixLayout = displayMode >= 3 && displayMode <= 4;
  const bool sixByTwoPlusOne = displayMode == 2;

  // Erasing before the boxes.
  if (displayMode < 1 || displayMode > 4) {
    EraseColumn(screen, gridBuffer, sweepX[0]);
  } else if (sixByTwoPlusOne || matrixLayout) {
    for (int c = 0; c < 4; ++c)
      if (matrixLayout || c == 0 || c == 3) EraseColumn(matrix, gridBuffer, sweepX[c]);
    EraseColumn(rhythm, gridBuffer, sweepX[4]);
  }

  const int gain = gainSpeed.GetGain();
  for (LeadBox& box : m_leadBoxes) {
    const int16_t p = sample.ReadDisplayPoint(box.lead, box.rising, static_cast<int16_t>(box.lastValue), false);
    QPainter& buffer = box.inMatrix ? matrix : rhythm;
    if (p != kPaceMarker) {
      box.lastValue = p;
      const int y = (box.top + box.bottom) / 2 - static_cast<int>(gridStep * gain * static_cast<double>(p) / 1000.0);
      const QPoint previous(box.traceX, box.traceY);
      box.traceX += 1;
      QPoint from = previous;
      if (box.newSegment) {
        box.newSegment = 0;
        from = QPoint(box.traceX, y);
      }
      if (box.traceX < box.right) {
        DrawTraceSegment(screen, from, QPoint(box.traceX, y));
        if (buffered) DrawTraceSegment(buffer, from, QPoint(box.traceX, y));
      } else {
        box.traceX = box.left;
      }
      if (y < box.traceY) box.rising = 1;
      else if (y > box.traceY) box.rising = 0;
      box.traceY = y;
    } else {
      box.newSegment = 0;
      const double b = gridStep * gain * 350 / 1000.0;
      int x = box.traceX;
      box.traceX += 1;
      if (box.traceX >= box.right) {
        box.traceX = box.left;
        x = box.left;
      }
      const QPoint from(x, static_cast<int>(box.traceY - b));
      const QPoint to(x + 1, static_cast<int>(box.traceY + b));
      DrawMarkerBar(screen, from, to);
      if (buffered) DrawMarkerBar(buffer, from, to);
    }
  }

  // Erasing after the boxes, then the cursors move on within their columns.
  if (displayMode == 1) {
    EraseColumn(screen, gridBuffer, sweepX[0]);
    EraseColumn(screen, gridBuffer, sweepX[3]);
  } else if (sixByTwoPlusOne || matrixLayout) {
    for (int c = 0; c < 4; ++c)
      if (matrixLayout || c == 0 || c == 3) EraseColumn(screen, rhythmBuffer, sweepX[c]);
    EraseColumn(screen, matrixBuffer, sweepX[4]);
  }

  auto advance = [](int32_t& cursor, int from, int to) {
    cursor += 1;
    if (cursor >= to) cursor = from;
  };
  if (displayMode < 1 || displayMode > 4) {
    advance(sweepX[0], waveLeft, waveRight);
  } else if (displayMode <= 2) {
    advance(sweepX[0], waveLeft, waveLeft + W / 2);
    advance(sweepX[3], waveRight - W / 2, waveRight);
    if (sixByTwoPlusOne) advance(sweepX[4], waveLeft, waveRight);
  } else {
    for (int c = 0; c < 4; ++c) advance(sweepX[c], waveLeft + c * (W / 4), waveLeft + (c + 1) * (W / 4));
    advance(sweepX[4], waveLeft, waveRight);
  }
}
