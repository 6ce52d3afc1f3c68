// text_recorder.h — a paint device of a printer's page that keeps every text
// drawn on it with its place, its width and its height above and below the
// baseline, and every straight line with its pen width, and draws nothing
// else; tests read what a printout holds and where.
#pragma once
#include <QPaintDevice>
#include <QPaintEngine>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <string>
#include <vector>

struct TRecordedText {
    std::string text;
    double x = 0, y = 0;  // the start of its baseline
    double width = 0;
    double ascent = 0, descent = 0;
    // The box the text covers: from its ascent above the baseline to its descent below.
    QRectF Box() const { return QRectF(x, y - ascent, width, ascent + descent); }
};

struct TRecordedLine {
    QLineF line;
    double pen_width = 1;
};

class TTextRecorder : public QPaintDevice {
public:
    // A page of the given pixels at `dpi` dots per inch (letter paper at 300 dpi by default).
    explicit TTextRecorder(int width = 2400, int height = 3200, int dpi = 300)
        : width_(width), height_(height), dpi_(dpi) {}
    const std::vector<TRecordedText>& Drawn() const { return engine_.drawn; }
    const std::vector<TRecordedLine>& Lines() const { return engine_.lines; }
    QRect PageRect() const { return QRect(0, 0, width_, height_); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const TRecordedText& t : engine_.drawn) out.push_back(t.text);
        return out;
    }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        case PdmWidthMM: return width_ * 254 / dpi_ / 10;
        case PdmHeightMM: return height_ * 254 / dpi_ / 10;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class TEngine : public QPaintEngine {
    public:
        TEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & QPaintEngine::DirtyTransform) transform = state.transform();
            if (state.state() & QPaintEngine::DirtyPen) pen_width = state.pen().widthF();
        }
        // Every figure is dropped (the defaults would call one another).
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawRects(const QRect*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLine* l, int n) override {
            for (int i = 0; i < n; ++i) lines.push_back({transform.map(QLineF(l[i])), pen_width});
        }
        void drawLines(const QLineF* l, int n) override {
            for (int i = 0; i < n; ++i) lines.push_back({transform.map(l[i]), pen_width});
        }
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QPointF at = transform.map(p);
            drawn.push_back({item.text().toStdString(), at.x(), at.y(), item.width(), item.ascent(), item.descent()});
        }
        Type type() const override { return QPaintEngine::User; }
        QTransform transform;
        double pen_width = 1;
        std::vector<TRecordedText> drawn;
        std::vector<TRecordedLine> lines;
    };
    int width_, height_, dpi_;
    mutable TEngine engine_;
};
