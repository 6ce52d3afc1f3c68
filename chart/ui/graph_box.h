// graph_box.h — the base of every pane of a chart window: the chart pane,
// the price axis and price columns, the time axis and the time-study panes.
// A pane draws its content into an image of its own size and copies the
// image to the screen in one operation, so the screen never shows a
// half-drawn pane; a drawing failure keeps the previous picture. The pane
// keeps that image between paints: transient figures are combined with it
// by exclusive or (Overlay()) and markers are drawn onto it (DrawOnImage),
// each followed by a plain repaint that shows the image without redrawing
// the content. Invalidate() asks for the content to be drawn again.
// Painting for a printer goes through PrintTo with the printer's context;
// the draw size is then the print rectangle.
#pragma once
#include "chart/graph_scale.h"
#include "chart/ui/canvas.h"
#include "chart/ui/xor_overlay.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class TQvChartBox;

class TQVGraphBox : public QWidget, public TGraphScale {
    Q_OBJECT
public:
    explicit TQVGraphBox(QWidget* parent = nullptr);
    ~TQVGraphBox() override;

    // The chart pane this pane takes its scale from (a chart pane links to itself).
    void SetChartBox(TQvChartBox* box) { chart_box_ = box; }
    TQvChartBox* ChartBox() const { return chart_box_; }

    // ---- painting ----
    // The control's paint: the content drawn into a new image (Paint does it
    // only when both spans are other than 0); panes override it.
    virtual void Paint();
    virtual void PrepareCanvas(TCanvas& canvas);
    virtual void DrawContent(TCanvas&) {}
    // The content is drawn again at the next paint event.
    void Invalidate();
    // The content is drawn again now (visible panes only) and shown at the next paint event.
    void RepaintNow();
    // The content drawn straight into a printer page, in the print rectangle.
    void PrintTo(QPainter& painter, const TPaintContext& context);
    // The picture kept between paints.
    const QImage& Image() const { return image_; }
    // Draws onto the kept picture now (markers on the pane's own canvas), then shows it.
    void DrawOnImage(const std::function<void(TCanvas&)>& draw);
    // The one place where transient figures are drawn.
    TXorOverlay& Overlay() { return overlay_; }
    // A pending content redraw done now, so a figure lands on the current picture.
    void FlushPendingPaint();
    TPaintContext ScreenContext() const;

    // The pane's font; the canvas takes it in PrepareCanvas.
    QFont PaneFont;
    QColor PaneFontColor{Qt::black};

    // ---- drawing state around drawing code ----
    void PushPen(TCanvas& canvas) { pens_.push_back(canvas.pen); }
    void PopPen(TCanvas& canvas);
    void PushBrush(TCanvas& canvas) { brushes_.push_back(canvas.brush); }
    void PopBrush(TCanvas& canvas);
    void PushValue(int32_t v) { values_.push_back(v); }
    int32_t PopValue();
    void SetPenStyleColor(TCanvas& canvas, Qt::PenStyle style, const QColor& color);

    // ---- drawing at chart points; failures go to the log at debug level ----
    bool MoveToTimePrice(TCanvas& canvas, double x, double price);
    bool LineToTimePrice(TCanvas& canvas, double x, double price);
    void SetPixelAt(TCanvas& canvas, double x, double price);
    // The text at the point, `lines` text lines ("Xg") lower.
    bool TextOutAt(TCanvas& canvas, const QString& text, double x, double price, int lines);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The double-buffered drawing of the content into a new image.
    void PaintBuffered();

    TQvChartBox* chart_box_ = nullptr;

private:
    friend class TXorOverlay;
    QImage image_;
    bool dirty_ = true;
    TXorOverlay overlay_{*this};
    std::vector<QPen> pens_;
    std::vector<QBrush> brushes_;
    std::vector<int32_t> values_;
};
