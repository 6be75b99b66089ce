#pragma once
// A paint device that keeps the texts drawn on it, and where each was put, so
// a test can read what a page says without reading pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <vector>

class DrawnTexts : public QPaintDevice {
 public:
  struct Placed {
    QString text;
    QPointF at;  // the start of the text's base line, in device units
    QRectF box;  // the text's cell (advance by ascent + descent), in device units
  };

  DrawnTexts() : engine_(this) {}
  ~DrawnTexts() override = default;

  QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }
  const QStringList& Texts() const { return texts_; }
  const std::vector<Placed>& Positions() const { return placed_; }
  // The texts joined by line ends, for a readable failure message.
  QString All() const { return texts_.join(QLatin1Char('\n')); }
  bool Contains(const QString& text) const { return texts_.contains(text); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 2100;
      case PdmHeight: return 2970;
      case PdmWidthMM: return 210;
      case PdmHeightMM: return 297;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 254;
      case PdmDepth: return 32;
      case PdmNumColors: return 0x7fffffff;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(DrawnTexts* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    // Everything but text is dropped (the base class would turn each shape
    // into another and back without end).
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      owner_->texts_ << item.text();
      const QRectF cell(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
      owner_->placed_.push_back({item.text(), transform_.map(at), transform_.mapRect(cell)});
    }
    Type type() const override { return QPaintEngine::User; }

   private:
    DrawnTexts* owner_;
    QTransform transform_;
  };

  Engine engine_;
  QStringList texts_;
  std::vector<Placed> placed_;
};
