// bar_drawing.cpp — the chart pane's bars: OHLC bars, candlesticks, a line
// through the closes, colour bars and bars coloured by period; day lines on
// intraday charts, the day study's hit markers, and chart overlays drawn in
// their own price scale. Every size is a screen pixel count scaled to the
// canvas, so printed pictures keep their proportions. A bar that cannot be
// drawn is skipped and the next one drawn.
#include "chart/chart_scale_context.h"
#include "chart/ui/bar_columns.h"
#include "chart/ui/chart_box.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/ui/ini_controls.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

bool IsHighlight(const QPen& pen) { return pen.color() == kHotBarColor; }

// The pen in `color` unless it carries the hot bar's highlight.
void TakeColor(QPen& pen, const QColor& color) {
    if (!IsHighlight(pen)) pen.setColor(color);
}

// Rounds a pixel coordinate; a point too far outside the pane is no point.
int PixelOrThrow(double v) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxPixelMagnitude) throw EOutOfRange();
    return RoundOr0(v);
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

}  // namespace

void FillBlock(TCanvas& canvas, int left, int row1, int right, int row2, const QColor& color) {
    const QPen saved = canvas.pen;
    canvas.pen = QPen(color, 1, Qt::SolidLine);
    for (int y = std::min(row1, row2); y <= std::max(row1, row2); ++y) Line(canvas, left, y, right, y);
    canvas.pen = saved;
}

// ---- pixels of a bar ----

TQvChartBox::TBarPixels TQvChartBox::PixelsOf(const TBar& bar) const {
    TBarPixels p{};
    p.x = PixelOrThrow(XToPixelF(BarXValue(bar.Number)));
    p.open = PriceToPixel(bar.Open);
    p.high = PriceToPixel(bar.High);
    p.low = PriceToPixel(bar.Low);
    p.close = PriceToPixel(bar.Close);
    return p;
}

TQvChartBox::TBarPixels TQvChartBox::PixelsWith(const TScaleSnapshot& scale, const TBar& bar) const {
    TBarPixels p{};
    p.x = PixelOrThrow(scale.XToPixelF(BarXValue(bar.Number)));
    p.open = RoundOr0(scale.PriceToPixelF(bar.Open));
    p.high = RoundOr0(scale.PriceToPixelF(bar.High));
    p.low = RoundOr0(scale.PriceToPixelF(bar.Low));
    p.close = RoundOr0(scale.PriceToPixelF(bar.Close));
    return p;
}

TQvChartBox::TBarPixels TQvChartBox::PixelsIn(const TChartScaleContext& scale, const TBar& bar) const {
    TBarPixels p{};
    p.x = PixelOrThrow(scale.XToPixelF(BarXValue(bar.Number)));
    p.open = scale.PriceToPixel(bar.Open);
    p.high = scale.PriceToPixel(bar.High);
    p.low = scale.PriceToPixel(bar.Low);
    p.close = scale.PriceToPixel(bar.Close);
    return p;
}

void TQvChartBox::ApplyLastBarColor(QPen& pen, int bar) const {
    if (IsHighlight(pen) || !chart_ || !chart_->HasProvisionalBar()) return;
    if (bar == chart_->LastBarIndex()) pen.setColor(Qt::red);
}

// ---- the bar styles at pixels ----

void TQvChartBox::OHLCAt(TCanvas& canvas, const TBarPixels& p, int number) {
    const QPen saved = canvas.pen;
    canvas.pen.setStyle(Qt::SolidLine);
    if (state_.IsThickBars()) canvas.pen.setWidth(2);
    ApplyLastBarColor(canvas.pen, number);
    const int tick = Px(canvas, 3);
    Line(canvas, p.x, p.high, p.x, p.low);
    Line(canvas, p.x - tick, p.open, p.x, p.open);
    Line(canvas, p.x, p.close, p.x + tick, p.close);
    canvas.pen = saved;
}

void TQvChartBox::CandleAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar, bool outline_black) {
    if (GetPriceSpan() == 0) return;
    const QPen saved = canvas.pen;
    canvas.pen.setStyle(Qt::SolidLine);
    if (outline_black) TakeColor(canvas.pen, Qt::black);
    ApplyLastBarColor(canvas.pen, bar.Number);
    canvas.brush = QBrush(ColorFromWindows(bar.Close >= bar.Open ? colors_.CandleUp : colors_.CandleDown));
    const int half = Px(canvas, 3);
    Line(canvas, p.x, p.high, p.x, p.low);
    // The body is 2 * half pixels wide: its right and bottom edges are not drawn.
    if (p.open == p.close)
        Line(canvas, p.x - half, p.open, p.x + half - 1, p.open);
    else
        canvas.Rectangle(p.x - half, std::min(p.open, p.close), p.x + half, std::max(p.open, p.close));
    canvas.brush = QBrush(Qt::NoBrush);
    canvas.pen = saved;
}

void TQvChartBox::ColorBarAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar) {
    const QPen saved = canvas.pen;
    canvas.pen.setStyle(Qt::SolidLine);
    canvas.pen.setWidth(2);
    TakeColor(canvas.pen, ColorFromWindows(colors_.ColorBarBackground));
    ApplyLastBarColor(canvas.pen, bar.Number);
    Line(canvas, p.x, p.high, p.x, p.low);
    canvas.SetPixel(p.x, p.low, canvas.pen.color());
    TakeColor(canvas.pen, ColorFromWindows(bar.Close > bar.Open ? colors_.ColorBarIncreasing
                                                                 : colors_.ColorBarDecreasing));
    const int tick = Px(canvas, 3);
    Line(canvas, p.x - tick, p.open, p.x, p.open);
    Line(canvas, p.x, p.close, p.x + tick, p.close);
    Line(canvas, p.x, p.open, p.x, p.close);
    canvas.SetPixel(p.x, p.close, canvas.pen.color());
    canvas.pen = saved;
}

void TQvChartBox::PeriodBarAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar, char interval) {
    const QPen saved = canvas.pen;
    canvas.pen.setStyle(Qt::SolidLine);
    if (state_.IsThickBars()) canvas.pen.setWidth(2);
    // Odd weeks (daily charts) or odd days (intraday charts) in the first colour.
    int parity = -1;
    if (interval == 'D')
        parity = WeekIndex(bar.Date) & 1;
    else if (interval == 'I')
        parity = static_cast<int>(std::floor(bar.Date)) & 1;
    CurrentPeriodColor = parity < 0  ? QColor(Qt::black)
                         : parity    ? ColorFromWindows(colors_.Period1)
                                     : ColorFromWindows(colors_.Period2);
    TakeColor(canvas.pen, CurrentPeriodColor);
    ApplyLastBarColor(canvas.pen, bar.Number);
    Line(canvas, p.x, p.high, p.x, p.low);
    canvas.SetPixel(p.x, p.close, canvas.pen.color());
    const int tick = Px(canvas, 3);
    Line(canvas, p.x - tick, p.open, p.x, p.open);
    Line(canvas, p.x, p.close, p.x + tick, p.close);
    canvas.pen = saved;
}

void TQvChartBox::CloseLineAt(TCanvas& canvas, const TBarPixels& a, const TBarPixels& b, int number) {
    const QPen saved = canvas.pen;
    canvas.pen.setStyle(Qt::SolidLine);
    ApplyLastBarColor(canvas.pen, number);
    Line(canvas, a.x, a.close, b.x, b.close);
    canvas.pen = saved;
}

// ---- single bars of the pane's chart ----

void TQvChartBox::DrawOHLCBar(TCanvas& canvas, const TBar& bar) { OHLCAt(canvas, PixelsOf(bar), bar.Number); }
void TQvChartBox::DrawCandle(TCanvas& canvas, const TBar& bar) { CandleAt(canvas, PixelsOf(bar), bar, false); }
void TQvChartBox::DrawColorBar(TCanvas& canvas, const TBar& bar) { ColorBarAt(canvas, PixelsOf(bar), bar); }

void TQvChartBox::DrawPeriodBar(TCanvas& canvas, const TBar& bar) {
    PeriodBarAt(canvas, PixelsOf(bar), bar, GetIntervalCode());
}

void TQvChartBox::DrawCloseLine(TCanvas& canvas, const TBar& previous, const TBar& bar) {
    CloseLineAt(canvas, PixelsOf(previous), PixelsOf(bar), bar.Number);
}

void TQvChartBox::DrawDayLine(TCanvas& canvas, const TBar& bar) {
    const int x = PixelsOf(bar).x;
    QPainter& p = canvas.Painter();
    const QPainter::CompositionMode mode = p.compositionMode();
    const QPen saved = canvas.pen;
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::SolidLine);
    // From half the visible low to twice the visible high: across the whole pane.
    Line(canvas, x, PriceToPixel(FrozenLow / 2), x, PriceToPixel(FrozenHigh * 2));
    p.setCompositionMode(mode);
    canvas.pen = saved;
}

void TQvChartBox::DrawHitMarker(TCanvas& canvas, const TBar& bar, int kind) {
    if (!chart_ || bar.Number < 1 || bar.Number > chart_->LastBarIndex() || kind < 0 || kind > 4) return;
    const TBarPixels p = PixelsOf(bar);
    const bool at_high = kind == 0 || kind == 2 || kind == 4;
    const int x = p.x, y = at_high ? p.high : p.low;
    const int w = Px(canvas, 5) / 2, h = Px(canvas, 4), g = h / 2;
    const QColor fuchsia = kHotBarColor;
    const QPen saved = canvas.pen;
    switch (kind) {
    case 1:
        FillBlock(canvas, x - w, y + g, x + w, y + g + h, fuchsia);
        break;
    case 3:
    case 4: {
        const int d = kind == 3 ? 1 : -1;  // below the low, or mirrored above the high
        canvas.pen = QPen(Qt::blue, 1);
        canvas.MoveTo(x - w, y + d * (h + g));
        canvas.LineTo(x, y + d * g);
        canvas.LineTo(x + w, y + d * (h + g));
        canvas.SetPixel(x + w, y + d * (h + g), Qt::blue);
        break;
    }
    default:  // 0 and 2
        FillBlock(canvas, x - w, y - h - g, x + w, y - g, fuchsia);
        break;
    }
    canvas.pen = saved;
}

void TQvChartBox::DrawBarInStyle(TCanvas& canvas, int n) {
    if (!chart_ || n < 1 || n > chart_->LastBarIndex()) return;
    const TBar& bar = chart_->GetBar(n);
    try {
        if (state_.IsColorBars())
            DrawColorBar(canvas, bar);
        else if (state_.IsColorByPeriod())
            DrawPeriodBar(canvas, bar);
        else if (state_.IsOHLCBars())
            DrawOHLCBar(canvas, bar);
        else if (state_.IsCandlesticks())
            DrawCandle(canvas, bar);
    } catch (const std::exception& e) {
        Log().LogDebug(e.what());
    }
}

void TQvChartBox::DrawBar(int n) {
    if (!chart_ || n < 1 || n > chart_->LastBarIndex()) return;
    DrawOnImage([&](TCanvas& canvas) {
        canvas.pen = QPen(ForegroundColor(), 1);
        DrawBarInStyle(canvas, n);
    });
}

// ---- all visible bars ----

void TQvChartBox::DrawBars(TCanvas& canvas, const TChart& chart) {
    canvas.pen = QPen(ForegroundColor(), 1);
    CurrentPeriodColor = ColorFromWindows(colors_.Period1);
    const int last_real = chart.LastBarIndex();
    const int first = std::max(view_.FirstVisibleBar, 1);
    const int last = std::min(view_.LastVisibleBar, chart.TotalBarCount());
    const bool day_lines = state_.DayLinesShown() && chart.GetIntervalCode() == 'I';
    bool have_day = false;
    long long previous_day = 0;
    // Which bar type draws, tested in the order colour bars, colour by period, OHLC, candles, closes.
    const bool color = state_.IsColorBars(), period = state_.IsColorByPeriod(), ohlc = state_.IsOHLCBars(),
               candles = state_.IsCandlesticks(), closes = state_.IsLineOnClose();
    const auto day_of = [](const TBar& bar) { return static_cast<long long>(std::floor(bar.Date)); };
    const auto draw_one = [&](int i) {
        try {
            const TBar& bar = chart.GetBar(i);
            const long long day = day_of(bar);
            if (day_lines && have_day && day != previous_day) DrawDayLine(canvas, bar);
            previous_day = day;
            have_day = true;
            if (color) {
                if (i <= last_real) DrawColorBar(canvas, bar);
            } else if (period) {
                if (i <= last_real) DrawPeriodBar(canvas, bar);
            } else if (ohlc) {
                if (i <= last_real) DrawOHLCBar(canvas, bar);
            } else if (candles) {
                if (i <= last_real) DrawCandle(canvas, bar);
            } else if (closes) {
                if (i > last_real) canvas.pen.setColor(Qt::white);
                if (i > 1) DrawCloseLine(canvas, chart.GetBar(i - 1), bar);
            }
            int kind = 0;
            if (study_hits_ && study_hits_->FindBar(i, kind)) DrawHitMarker(canvas, bar, kind);
        } catch (const std::exception& e) {
            Log().LogDebug(e.what());
        }
    };

    // Where it gives the same pixels (a one-pixel pen on the screen), OHLC
    // bars and candlesticks are gathered as the pixels they cover and painted
    // as one picture, and a run of close-line segments within one pixel
    // column as one line. A bar with a hit marker, a day line or the
    // provisional colour is drawn alone, after what came before it is
    // painted, so the order of every mark is kept.
    const bool one_pixel = canvas.pen.width() <= 1 && !canvas.Context().IsPrinter() &&
                           canvas.pen.color() != kHotBarColor;
    const bool by_columns = merge_columns_ && one_pixel && !color && !period &&
                            ((ohlc && !state_.IsThickBars()) || candles || closes) &&
                            !(candles && (GetPriceSpan() == 0 || Px(canvas, 3) < 1));
    const int merge_last = chart.HasProvisionalBar() ? last_real - 1 : last_real;
    // What a bar brings to a column, worked out once: the loop looks one bar
    // ahead, and that bar is the next one it starts from.
    const TScaleSnapshot scale = Snapshot();
    struct TLook {
        int bar = -1;
        bool drawable = false;  // in range, no mark of its own, pixels known
        TBarPixels p{};
        long long day = 0;
    } memo;
    const auto look = [&](int i) -> const TLook& {
        if (memo.bar == i) return memo;
        memo = TLook{};
        memo.bar = i;
        int kind = 0;
        if (i > merge_last || (study_hits_ && study_hits_->FindBar(i, kind))) return memo;
        try {
            const TBar& bar = chart.GetBar(i);
            memo.day = day_of(bar);
            memo.p = PixelsWith(scale, bar);
            memo.drawable = true;
        } catch (const std::exception&) {
            // drawn alone, which logs and skips it
        }
        return memo;
    };
    // A bar that can join a column after a bar of day `before`.
    const auto joins = [&](int i, bool day_known, long long before, TBarPixels& p, long long& day) {
        const TLook& l = look(i);
        if (!l.drawable || (day_lines && day_known && l.day != before)) return false;
        p = l.p;
        day = l.day;
        return true;
    };
    const QColor pen = canvas.pen.color();
    const bool masking = by_columns && column_painter_.Begin(canvas.Painter(), pen);
    const int tick = Px(canvas, 3);
    const QColor candle_up = ColorFromWindows(colors_.CandleUp), candle_down = ColorFromWindows(colors_.CandleDown);
    const auto alone = [&](int k) {
        column_painter_.Flush(canvas.Painter());
        draw_one(k);
    };
    int i = first;
    while (i <= last) {
        TBarPixels p{};
        long long day = 0;
        if (!by_columns || (candles && !masking) || !joins(i, have_day, previous_day, p, day)) {
            alone(i++);
            continue;
        }
        if (ohlc || candles) {
            // Gathered bar by bar in drawing order, painted as one picture.
            if (ohlc) {
                column_painter_.OHLC(p.x, {p.open, p.high, p.low, p.close}, tick);
            } else {
                const TBar& bar = chart.GetBar(i);
                column_painter_.Candle(p.x, {p.open, p.high, p.low, p.close}, tick,
                                       bar.Close >= bar.Open ? candle_up : candle_down);
            }
            previous_day = day;
            have_day = true;
            ++i;
            continue;
        }
        // The line through the closes: the segment into bar i lies in its
        // column when the bar before shares it, and a run of such segments
        // is one line from the lowest close to the highest.
        TBarPixels before{};
        long long before_day = 0;
        if (i == 1 || !joins(i - 1, false, 0, before, before_day) || before.x != p.x) {
            alone(i++);
            continue;
        }
        int low = std::min(before.close, p.close), high = std::max(before.close, p.close);
        int j = i + 1;
        long long run_day = day;
        TBarPixels q{};
        long long q_day = 0;
        while (j <= last && joins(j, true, run_day, q, q_day) && q.x == p.x) {
            low = std::min(low, q.close);
            high = std::max(high, q.close);
            run_day = q_day;
            ++j;
        }
        TBarColumnPainter::CloseRun(canvas.Painter(), p.x, low, high, pen);
        previous_day = run_day;
        have_day = true;
        i = j;
    }
    column_painter_.Flush(canvas.Painter());
}

// ---- overlays ----

void TQvChartBox::InitOverlayScale(TChartScaleContext& scale, float high, float low) const {
    const int top = view_.TopMarginPixels(), bottom = view_.BottomMarginPixels();
    // In log scale as in linear the overlay's own high and low span the room
    // between the margins; the pane's log range belongs to the pane's prices.
    // An overlay with prices at or below 0 has no logarithm and stays linear.
    const bool log = log_scale_ && high > 0 && low > 0;
    const float log_top = log ? std::log(high) : 0.0f;
    const float log_span = log ? log_top - std::log(low) : 0.0f;
    scale.Init(GetDrawWidth(), GetDrawHeight() - top - bottom, GetDrawLeft(), GetDrawTop() + top, view_.XSpan,
               high - low, view_.XOrigin, high, log, log_top, log_span);
}

void TQvChartBox::DrawOverlay(TCanvas& canvas, const TOverlayBars& overlay) {
    if (!overlay.chart || !overlay.scale || !chart_) return;
    canvas.pen = QPen(ForegroundColor(), 1);
    CurrentPeriodColor = ColorFromWindows(colors_.Period1);
    const int main_last = chart_->LastBarIndex();
    const char interval = chart_->GetIntervalCode();
    const TChartScaleContext& scale = *overlay.scale;
    TBar previous;
    bool have_previous = false;
    const int first = std::max(overlay.first, 1);
    const int last = std::min(overlay.last, overlay.chart->TotalBarCount());
    for (int c = first; c <= last; ++c) {
        try {
            TBar copy = overlay.chart->GetBar(c);
            copy.Number = chart_->FindBarIndex(copy.Date) + overlay.bar_offset;
            copy.Open += overlay.price_offset;
            copy.High += overlay.price_offset;
            copy.Low += overlay.price_offset;
            copy.Close += overlay.price_offset;
            const TBar before = previous;
            const bool had_before = have_previous;
            previous = copy;
            have_previous = true;
            if (copy.Number > main_last) continue;
            const TBarPixels p = PixelsIn(scale, copy);
            switch (overlay.bar_type) {
            case kBarCandles:
                CandleAt(canvas, p, copy, true);
                break;
            case kBarCloseLine:
                if (had_before && before.Open > 0) CloseLineAt(canvas, PixelsIn(scale, before), p, copy.Number);
                break;
            case kBarOHLC:
                OHLCAt(canvas, p, copy.Number);
                break;
            case kBarColor:
                ColorBarAt(canvas, p, copy);
                break;
            case kBarPeriod:
                PeriodBarAt(canvas, p, copy, interval);
                break;
            default:
                break;
            }
        } catch (const std::exception& e) {
            Log().LogDebug(e.what());
        }
    }
}
