// price_box.cpp — the price axis with its grid ticks and last price, the
// price-label column and the price-study columns.
#include "chart/ui/price_box.h"

#include "chart/ui/chart_box.h"
#include "common/utf8_text.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/ui/ini_controls.h"

namespace {
const QColor kNavy(0, 0, 0x80);
const QColor kGrey(0x80, 0x80, 0x80);
// The axis line's column and the gap between it and the price texts, in
// screen pixels (on paper both grow alike).
constexpr int kAxisColumn = 6;
constexpr int kTextGap = 4;

// The colour makes a round trip: the pane's present one goes into the settings before the read,
// and whatever they hold afterwards comes back to the pane. Antialiasing is switched off last
// because FontFromSettings replaces the whole font.
void LoadPaneFont(TQVGraphBox& box, const char* section) {
    TFontSettings font_settings;
    font_settings.color = WindowsFromColor(box.PaneFontColor);
    LoadFontFromIni(font_settings, section);
    box.PaneFont = FontFromSettings(font_settings);
    box.PaneFont.setStyleStrategy(QFont::NoAntialias);
    box.PaneFontColor = ColorFromWindows(font_settings.color);
}
}  // namespace

TQvPriceBox::TQvPriceBox(QWidget* parent) : TQVGraphBox(parent) {}

float TQvPriceBox::GetTopPrice() const { return chart_box_ ? chart_box_->GetTopPrice() : 0; }
// The fallback span is 1, not 0, because a span of 0 is what the DrawContent methods take as
// nothing to draw.
float TQvPriceBox::GetPriceSpan() const { return chart_box_ ? chart_box_->GetPriceSpan() : 1; }
float TQvPriceBox::GetLogTop() const { return chart_box_ ? chart_box_->GetLogTop() : 0; }
float TQvPriceBox::GetLogSpan() const { return chart_box_ ? chart_box_->GetLogSpan() : 1; }
TChart* TQvPriceBox::GetChart() const { return chart_box_ ? chart_box_->GetChart() : nullptr; }
bool TQvPriceBox::IsLogScale() const { return chart_box_ && chart_box_->IsLogScale(); }

void TQvPriceBox::LoadFont() {
    LoadPaneFont(*this, "price axis font");
    // The texts start right of the axis line: the pane holds that room and
    // the widest price text after it ("99700.0000" keeps its last digit).
    setFixedWidth(kAxisColumn + kTextGap + QFontMetrics(PaneFont).horizontalAdvance("-888.888888 "));
}

// Ticks run from column b to the axis line at column a, and each text is placed from where the pen
// stopped. On screen that means a tick from column 9 to 6 and a text from column 10.
void TQvPriceBox::DrawContent(TCanvas& canvas) {
    TChart* chart = GetChart();
    if (!chart_box_ || !chart || ControlHeight() == 0 || !isVisible() || GetPriceSpan() == 0) return;
    PrepareCanvas(canvas);
    const int h = canvas.TextHeight("0");
    const int a = chart_box_->ScaleToCanvas(canvas, kAxisColumn);
    const int b = chart_box_->ScaleToCanvas(canvas, 3) + chart_box_->ScaleToCanvas(canvas, kAxisColumn);
    // The texts start 4 screen pixels right of the axis line, clear of the tick
    // that ends 3 pixels right of it; on paper both distances grow alike.
    const int gap = chart_box_->ScaleToCanvas(canvas, kTextGap);
    TPriceGrid grid;
    // The height of a text line goes into the choice of the grid. Without a grid the axis line and
    // the last price are left out too.
    if (!GetPriceGrid(h, grid)) return;
    const QColor font_color = canvas.font_color;
    for (double g : GridPrices(grid)) {
        if (!MoveToTimePrice(canvas, b, g)) continue;
        // The tick's right end has to be kept before the line is drawn, since LineToTimePrice
        // moves the pen to the axis column, from which the text is then placed.
        const QPoint start = canvas.PenPos();
        LineToTimePrice(canvas, a, g);
        canvas.SetPixel(start.x(), start.y(), canvas.pen.color());
        // Prices below zero are written in red. The colour is set anew for each price, so red does
        // not carry over to the next one.
        canvas.font_color = g < 0 ? QColor(Qt::red) : font_color;
        const QPoint pen = canvas.PenPos();
        canvas.TextOut(pen.x() + gap, pen.y() - h / 2, QString::fromStdString(GridPriceText(*chart, g)));
    }
    canvas.font_color = font_color;
    MoveToTimePrice(canvas, a, grid.top);
    LineToTimePrice(canvas, a, grid.bottom);
    SetPixelAt(canvas, a, grid.bottom);
    // The last price comes after the grid so that its filled label lies over any grid text on the
    // same rows.
    if (GlobalOptions().LastPrice) DrawLastPrice(canvas, a);
}

// Eight blanks always follow the cut text, so the label reaches 29 characters only when the price
// fills all 21. A price written "1234.5" gives 7 characters with the leading blank and 15 in the
// end.
std::string TQvPriceBox::PriceLabelText(double price) const {
    const TChart* chart = GetChart();
    if (!chart) return {};
    return Utf8Prefix(Utf8Prefix(" " + chart->FormatPrice(false, false, price), 21) + "        ", 29);
}

// A price that cannot be placed in the pane gets no label, and the canvas is then untouched.
// Otherwise brush and font colour are put back afterwards, so callers can draw labels in the
// middle of other work; the pen position is not restored.
void TQvPriceBox::DrawPriceLabel(TCanvas& canvas, const QColor& text_color, double price, int x,
                                 const QColor& background) {
    TChart* chart = GetChart();
    if (!chart || !MoveToTimePrice(canvas, x, price)) return;
    const std::string text = PriceLabelText(price);
    const QBrush brush = canvas.brush;
    const QColor color = canvas.font_color;
    canvas.brush = QBrush(background);
    canvas.font_color = text_color;
    const QPoint pen = canvas.PenPos();
    canvas.TextOut(pen.x(), pen.y() - canvas.TextHeight("0") / 2, QString::fromStdString(text));
    canvas.brush = brush;
    canvas.font_color = color;
}

// The repaint has to come first, as it would wipe out a marker drawn before it. A price outside
// the scale therefore just removes the earlier marker. Column 6 is the axis line's column.
void TQvPriceBox::ShowPriceMarker(double price) {
    RepaintNow();
    DrawOnImage([&](TCanvas& canvas) { DrawPriceLabel(canvas, Qt::white, price, 6, kNavy); });
}

void TQvPriceBox::DrawLastPrice(TCanvas& canvas, int x) {
    TChart* chart = GetChart();
    if (!chart || !chart_box_) return;
    const int last_real = chart->LastBarIndex();
    const int last_visible = chart_box_->GetLastVisibleBar();
    // The view may reach past the last bar, so the smaller index is taken. With 500 as the last
    // bar, a view ending at 505 shows the close of bar 500 on yellow or red, and a view ending at
    // 420 shows the close of bar 420 on grey.
    const int bar = last_visible > last_real ? last_real : last_visible;
    const float close = chart->GetClose(bar);
    if (last_visible >= last_real)
        DrawPriceLabel(canvas, Qt::black, close, x, chart_box_->IsBusy() ? QColor(Qt::red) : QColor(Qt::yellow));
    else
        DrawPriceLabel(canvas, Qt::white, close, x, kGrey);
}

void TQvPriceLabelBox::LoadFont() {
    LoadPaneFont(*this, "price labels font");
    // No room is added for an axis line, since this column draws none.
    setFixedWidth(QFontMetrics(PaneFont).horizontalAdvance("999 123/256 HHexp 2.000"));
}

void TQvPriceLabelBox::DrawContent(TCanvas& canvas) {
    if (!isVisible() || !chart_box_ || !GetChart() || GetPriceSpan() == 0) return;
    PrepareCanvas(canvas);
    // The painter is optional and not owned by the column, so whoever sets it must keep it alive
    // or set null. It gets the drawing area's corner because on paper that is not 0, 0.
    if (label_painter_) label_painter_->PaintPriceLabels(canvas, GetDrawLeft(), GetDrawTop());
}

void TQvPriceStudyBox::DrawContent(TCanvas& canvas) {
    if (!isVisible() || !chart_box_ || !GetChart() || chart_box_->View().XSpan == 0 || GetPriceSpan() == 0)
        return;
    // The analysis gets the canvas without PrepareCanvas having run here, and the column itself as
    // its source of scale and position. Without an analysis the column is filled with the chart's
    // background.
    if (analysis_) {
        analysis_->Paint(canvas, *this);
        return;
    }
    const QColor bg = chart_box_->BackgroundColor();
    canvas.pen = QPen(bg, 1);
    canvas.brush = QBrush(bg);
    // Its own rectangle: on a printed page that is the column's, not the page's corner.
    canvas.Rectangle(GetDrawLeft(), GetDrawTop(), GetDrawLeft() + GetDrawWidth() - 1, GetDrawTop() + GetDrawHeight() - 1);
    canvas.pen = QPen(chart_box_->ForegroundColor(), 1, Qt::SolidLine);
}
