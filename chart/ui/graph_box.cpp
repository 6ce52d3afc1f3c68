// graph_box.cpp — double-buffered painting, drawing-state stacks and drawing
// at chart points for every pane.
#include "chart/ui/graph_box.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/point_drawing.h"
#include "core/log.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <exception>

TQVGraphBox::TQVGraphBox(QWidget* parent) : QWidget(parent), PaneFont("Tahoma") {
    PaneFont.setPointSize(7);
    PaneFont.setStyleStrategy(QFont::NoAntialias);
    SetControlSize(width(), height());
}

TQVGraphBox::~TQVGraphBox() = default;

TPaintContext TQVGraphBox::ScreenContext() const {
    TPaintContext c;
    c.target = TPaintContext::kScreen;
    c.dpi_x = logicalDpiX();
    c.dpi_y = logicalDpiY();
    c.screen_dpi = c.dpi_x;
    return c;
}

void TQVGraphBox::PrepareCanvas(TCanvas& canvas) {
    canvas.font = PaneFont;
    canvas.font_color = PaneFontColor;
    canvas.pen = QPen(Qt::black, 1);
    canvas.brush = QBrush(Qt::SolidPattern);
    if (chart_box_) {
        const QColor bg = chart_box_->BackgroundColor();
        canvas.brush = QBrush(bg);
        canvas.pen = QPen(bg, 1);
        // The pane's own rectangle: on a printer page the pane covers its print
        // rectangle, and painting the control's size at the page's corner would
        // wipe what other panes printed there.
        canvas.Rectangle(GetDrawLeft(), GetDrawTop(), GetDrawLeft() + GetDrawWidth(), GetDrawTop() + GetDrawHeight());
        canvas.pen = QPen(chart_box_->ForegroundColor(), 1);
        canvas.brush = QBrush(Qt::NoBrush);
    }
}

void TQVGraphBox::PaintBuffered() {
    const int w = GetDrawWidth(), h = GetDrawHeight();
    if (w <= 0 || h <= 0) return;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    try {
        QPainter painter(&image);
        TCanvas canvas(painter, ScreenContext());
        PrepareCanvas(canvas);
        DrawContent(canvas);
    } catch (const std::exception&) {
        return;  // the pane keeps its previous picture
    } catch (...) {
        return;
    }
    image_ = std::move(image);
}

void TQVGraphBox::Paint() {
    if (GetPriceSpan() != 0 && GetXSpan() != 0) PaintBuffered();
}

void TQVGraphBox::Invalidate() {
    dirty_ = true;
    update();
}

void TQVGraphBox::RepaintNow() {
    if (!isVisible()) return;
    dirty_ = false;
    Paint();
    update();
}

void TQVGraphBox::FlushPendingPaint() {
    if (dirty_ && isVisible()) {
        dirty_ = false;
        Paint();
    }
}

namespace {

// A pane prints over its print rectangle for as long as this lives. The
// chart pane it takes its scale from prints over the same rectangle with it:
// what is drawn into the pane through the chart's view (the drawn objects'
// labels in the price-label column, anything of an indicator pane placed
// by bar) then lands on the page's rows and columns, not the screen's.
class TPrintingScope {
public:
    TPrintingScope(TGraphScale& pane, TGraphScale* chart) : pane_(pane), chart_(chart) {
        if (chart_ == &pane_) chart_ = nullptr;
        if (chart_) {
            chart_was_printing_ = chart_->Printing();
            chart_rect_ = chart_->PrintRect();
            const TPixelRect& r = pane_.PrintRect();
            chart_->SetPrintRect(r.left, r.top, r.right, r.bottom);
            chart_->SetPrinting(true);
        }
        pane_.SetPrinting(true);
    }
    ~TPrintingScope() {
        pane_.SetPrinting(false);
        if (!chart_) return;
        chart_->SetPrintRect(chart_rect_.left, chart_rect_.top, chart_rect_.right, chart_rect_.bottom);
        chart_->SetPrinting(chart_was_printing_);
    }
    TPrintingScope(const TPrintingScope&) = delete;
    TPrintingScope& operator=(const TPrintingScope&) = delete;

private:
    TGraphScale& pane_;
    TGraphScale* chart_;
    bool chart_was_printing_ = false;
    TPixelRect chart_rect_;
};

}  // namespace

void TQVGraphBox::PrintTo(QPainter& painter, const TPaintContext& context) {
    TPrintingScope scope(*this, chart_box_);
    try {
        TCanvas canvas(painter, context);
        canvas.font = PaneFont;
        canvas.font_color = PaneFontColor;
        DrawContent(canvas);
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
}

void TQVGraphBox::DrawOnImage(const std::function<void(TCanvas&)>& draw) {
    FlushPendingPaint();
    if (image_.isNull()) return;
    {
        QPainter painter(&image_);
        TCanvas canvas(painter, ScreenContext());
        canvas.font = PaneFont;
        canvas.font_color = PaneFontColor;
        try {
            draw(canvas);
        } catch (const std::exception& e) {
            Log().LogDebug(e.what());
        }
    }
    update();
}

void TQVGraphBox::paintEvent(QPaintEvent*) {
    if (dirty_) {
        dirty_ = false;
        Paint();
    }
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void TQVGraphBox::resizeEvent(QResizeEvent* event) {
    SetControlSize(event->size().width(), event->size().height());
    Invalidate();
    QWidget::resizeEvent(event);
}

void TQVGraphBox::PopPen(TCanvas& canvas) {
    if (pens_.empty()) return;
    canvas.pen = pens_.back();
    pens_.pop_back();
}

void TQVGraphBox::PopBrush(TCanvas& canvas) {
    if (brushes_.empty()) return;
    canvas.brush = brushes_.back();
    brushes_.pop_back();
}

int32_t TQVGraphBox::PopValue() {
    if (values_.empty()) return 0;
    const int32_t v = values_.back();
    values_.pop_back();
    return v;
}

void TQVGraphBox::SetPenStyleColor(TCanvas& canvas, Qt::PenStyle style, const QColor& color) {
    canvas.pen.setStyle(style);
    canvas.pen.setColor(color);
}

bool TQVGraphBox::MoveToTimePrice(TCanvas& canvas, double x, double price) {
    return DrawAtPoint(*this, x, price, [&](int px, int py) { canvas.MoveTo(px, py); });
}

bool TQVGraphBox::LineToTimePrice(TCanvas& canvas, double x, double price) {
    return DrawAtPoint(*this, x, price, [&](int px, int py) { canvas.LineTo(px, py); });
}

void TQVGraphBox::SetPixelAt(TCanvas& canvas, double x, double price) {
    DrawAtPoint(*this, x, price, [&](int px, int py) { canvas.SetPixel(px, py, canvas.pen.color()); });
}

bool TQVGraphBox::TextOutAt(TCanvas& canvas, const QString& text, double x, double price, int lines) {
    return DrawAtPoint(*this, x, price,
                   [&](int px, int py) { canvas.TextOut(px, py + lines * canvas.TextHeight("Xg"), text); });
}
