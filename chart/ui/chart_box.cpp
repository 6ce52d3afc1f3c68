// chart_box.cpp — the chart pane's scale, colours, paint order and cross-hair.
#include "chart/ui/chart_box.h"

#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "common/civil_date.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/ui/ini_controls.h"

#include <QApplication>
#include <QPainter>

#include <charconv>

TQvChartBox::TQvChartBox(QWidget* parent) : TQVGraphBox(parent) {
    SetChartBox(this);
    state_.Reset(false);
    LoadColors();
}

TQvChartBox::~TQvChartBox() = default;

void TQvChartBox::SetChart(std::unique_ptr<TChart> chart) {
    chart_ = std::move(chart);
    Invalidate();
}

// ---- colours ----

void TQvChartBox::LoadColors() {
    const TChartColors d;
    auto read = [](const char* key, int32_t def) { return ReadMainIniInteger("Colors", key, def); };
    colors_.SwingUp = read("SwingUp", d.SwingUp);
    colors_.SwingDown = read("SwingDown", d.SwingDown);
    colors_.ReferenceSwing = read("ReferenceSwing", d.ReferenceSwing);
    colors_.ColorBarBackground = read("ColorBarBackground", d.ColorBarBackground);
    colors_.ColorBarIncreasing = read("ColorBarIncreasing", d.ColorBarIncreasing);
    colors_.ColorBarDecreasing = read("ColorBarDecreasing", d.ColorBarDecreasing);
    colors_.Period1 = read("Period1", d.Period1);
    colors_.Period2 = read("Period2", d.Period2);
    colors_.CandleDown = read("CandleDown", d.CandleDown);
    colors_.CandleUp = read("CandleUp", d.CandleUp);
    colors_.Box = read("Box", d.Box);
    colors_.ChartBackground = read("ChartBackground", d.ChartBackground);
    colors_.Foreground = read("Foreground", d.Foreground);
}

void TQvChartBox::SetColors(int32_t background, int32_t foreground, int32_t swing_up, int32_t swing_down,
                            int32_t reference_swing, int32_t increasing, int32_t decreasing,
                            int32_t color_bar_background) {
    colors_.ChartBackground = background;
    colors_.Foreground = foreground;
    colors_.SwingUp = swing_up;
    colors_.SwingDown = swing_down;
    colors_.ReferenceSwing = reference_swing;
    colors_.ColorBarIncreasing = increasing;
    colors_.ColorBarDecreasing = decreasing;
    colors_.ColorBarBackground = color_bar_background;
    QWidget* owner = parentWidget();
    const QColor bg = BackgroundColor();
    if (owner && owner->palette().color(QPalette::Window) != bg) {
        QPalette pal = owner->palette();
        pal.setColor(QPalette::Window, bg);
        owner->setPalette(pal);
        owner->setAutoFillBackground(true);
    }
    Invalidate();
}

QColor TQvChartBox::BackgroundColor() const { return ColorFromWindows(colors_.ChartBackground); }
QColor TQvChartBox::ForegroundColor() const { return ColorFromWindows(colors_.Foreground); }

// ---- queries ----

int TQvChartBox::BarsPerDay() const {
    if (!IsIntraday()) return 1;
    const int n = chart_->TotalBarCount();
    auto day = [&](int i) { return civil::SerialDay(chart_->GetBar(i).Date); };
    int s = 3;
    while (s < n - 1 && day(s) == day(s - 1)) ++s;
    int e = s + 1;
    while (e < n - 1 && day(e) == day(e - 1)) ++e;
    return std::max(1, e - s);
}

int TQvChartBox::BarsPerHour() const {
    if (!chart_) return 1;
    const std::string text = chart_->GetIntervalText();
    int minutes = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (ec != std::errc() || end != text.data() + text.size() || minutes <= 0) return 1;
    return 60 / minutes;
}

int TQvChartBox::ScaleToCanvas(const TCanvas& canvas, int n) const {
    const int own = logicalDpiX();
    if (own <= 0 || canvas.Context().dpi_x <= 0) {
        Log().LogDebug(" ScaleToGivenCanvas " + (chart_ ? chart_->GetName() : std::string()));
        return n;
    }
    return RoundOr0(static_cast<double>(n) * canvas.Context().dpi_x / own);
}

void TQvChartBox::GetPriceRange(int first, int last, float& low, float& high) {
    if (!chart_) {
        low = high = 0;
        return;
    }
    TakePriceRange(*chart_, first, last, FreezeScale, FrozenLow, FrozenHigh, low, high);
}

void TQvChartBox::Beep() { QApplication::beep(); }

// ---- painting ----

void TQvChartBox::SetPaintStep(TPaintStage stage, std::function<void(TCanvas&)> step) {
    const int i = static_cast<int>(stage);
    if (i >= 0 && i < static_cast<int>(steps_.size())) steps_[i] = std::move(step);
}

void TQvChartBox::Paint() {
    if (!chart_ || chart_->LastBarIndex() < 1) return;
    if (view_.XSpan > 0) PaintBuffered();
    if (OnAfterPaint) OnAfterPaint();
}

void TQvChartBox::DrawContent(TCanvas& canvas) {
    view_.ClearMarginRequests();
    if (!chart_ || view_.XSpan == 0) return;
    canvas.font.setBold(false);
    view_.Recalculate();
    auto run = [&](TPaintStage stage) {
        if (const auto& step = steps_[static_cast<int>(stage)]) step(canvas);
    };
    run(TPaintStage::kClampHotBar);
    if (price_label_box_) price_label_box_->RepaintNow();
    if (price_box_) price_box_->RepaintNow();
    for (TPaintStage stage : {TPaintStage::kWaveBands, TPaintStage::kBacktestHits, TPaintStage::kSwings,
                              TPaintStage::kAnalyses, TPaintStage::kDrawnObjects, TPaintStage::kMatrixCycles,
                              TPaintStage::kFurtherSets, TPaintStage::kBars, TPaintStage::kOverlays})
        run(stage);
    if (steps_[static_cast<int>(TPaintStage::kGrid)])
        run(TPaintStage::kGrid);
    else if (grid_)
        DrawGrid(canvas);
    run(TPaintStage::kMarker);
    run(TPaintStage::kLastValues);
    for (TQvPriceStudyBox* box : price_study_box_)
        if (box) box->RepaintNow();
    if (time_box_) time_box_->RepaintNow();
    view_.InvalidateIfMarginsGrew();
}

void TQvChartBox::DrawGrid(TCanvas& canvas) {
    TPriceGrid grid;
    if (!GetPriceGrid(canvas.TextHeight("0"), grid)) return;
    const int left = GetDrawLeft(), right = GetDrawLeft() + GetDrawWidth();
    for (float g : GridPrices(grid)) {
        const QPen saved = canvas.pen;
        canvas.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine);
        canvas.brush = QBrush(Qt::NoBrush);
        const int y = PriceToPixel(g);
        canvas.MoveTo(left, y);
        canvas.LineTo(right, y);
        canvas.pen = saved;
    }
}

// ---- cross-hair ----

void TQvChartBox::XorCrosshairLines() {
    const int x = crosshair_.x(), y = crosshair_.y();
    Overlay().Draw([&](QPainter& p) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.drawLine(x, 0, x, ControlHeight() - 1);
        p.drawLine(0, y, ControlWidth() - 1, y);
    });
}

void TQvChartBox::DrawCrosshair() {
    XorCrosshairLines();
    if (price_box_) price_box_->ShowPriceMarker(CrosshairPrice());
    if (time_box_) time_box_->ShowDateMarker(CrosshairBar());
    crosshair_shown_ = true;
}

void TQvChartBox::MoveCrosshair(int x, int y) {
    if (!crosshair_not_placed_) HideCrosshair();
    crosshair_ = {x, y};
    crosshair_not_placed_ = false;
    DrawCrosshair();
}

void TQvChartBox::RedrawCrosshair() {
    if (crosshair_shown_) DrawCrosshair();
}

void TQvChartBox::HideCrosshair() {
    if (crosshair_shown_) XorCrosshairLines();
    crosshair_shown_ = false;
}

void TQvChartBox::ShowPriceMarker(double price) {
    if (price_box_) price_box_->ShowPriceMarker(price);
}
