// time_study_pane.cpp — see time_study_pane.h.
#include "chart/ui/time_study_pane.h"

#include "chart/ui/chart_box.h"
#include "common/utf8_text.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/xml_attr.h"

#include <QPainter>

#include <algorithm>
#include <exception>

// Shows one analysis under the chart, with an optional time band and a cross-hair line, on the
// chart's x axis but with a value scale of its own. DrawContent first computes that scale, then
// draws band, analysis, values and caption inside a clip, and the frame last. Everything that
// turns a value into a row depends on the top and span which ComputeScale leaves behind. An
// analysis can be replaced on trial, between BeginTrial and EndTrial, and the former one brought
// back. The cross-hair line is kept apart from this painting, as an XOR line on the overlay.
TQvTimeStudyBox::TQvTimeStudyBox(QWidget* parent) : TQvTimeBox(parent) {
    PaneFont.setPointSize(8);
}

TQvTimeStudyBox::~TQvTimeStudyBox() = default;

void TQvTimeStudyBox::SetAnalysis(std::unique_ptr<TTimeStudyAnalysis> analysis) {
    // Only the first replacement in a trial sets something aside. If the pane held A and the
    // dialog tries B and then C, B is freed and A is still the one held. The flag is needed
    // because an empty held_analysis_ may also mean that the pane had no analysis to begin with.
    if (on_trial_ && !set_aside_) {
        held_analysis_ = std::move(analysis_);
        held_unread_ = unread_;
        set_aside_ = true;
    }
    analysis_ = std::move(analysis);
    // A null analysis leaves the unread element in place, so emptying the pane does not lose it.
    if (analysis_) unread_.Clear();
}

void TQvTimeStudyBox::BeginTrial() {
    // A trial still open is closed first, keeping what it built, so that the new trial starts with
    // nothing set aside.
    EndTrial(false);
    on_trial_ = true;
}

void TQvTimeStudyBox::EndTrial(bool put_back) {
    // If nothing was replaced during the trial there is nothing to put back, and the pane's
    // analysis must stay rather than be overwritten by the empty held one.
    if (put_back && set_aside_) {
        analysis_ = std::move(held_analysis_);
        unread_ = held_unread_;
    }
    on_trial_ = false;
    set_aside_ = false;
    held_analysis_.reset();
    held_unread_.Clear();
}

// The draw top is not added here because SetScale has already worked it into value_top_. With a
// height of 106, a draw top of 0 and values 0 to 100, the top is 103 and the span 106, so 100
// lands on row 2 and 0 on row 102.
int TQvTimeStudyBox::ValueToY(double v) const {
    if (value_span_ == 0) return 0;
    return RoundOr0(GetDrawHeight() * (value_top_ - v) / value_span_) - 1;
}

void TQvTimeStudyBox::SetScale(float low, float high) {
    // A flat range would give no scale, so 0 to 100 takes its place.
    if (high - low == 0) {
        low = 0;
        high = 100;
    }
    // Three rows are kept free at the top and three at the bottom, and f is the value of one row.
    // A height of 6 or less, or a high under the low, ends with f at 0; the span is then 0 and
    // ValueToY answers 0 for every value. The result holds for the present drawing area only, so
    // it has to be computed again when that changes.
    const int rows = GetDrawHeight() - 6;
    float f = rows != 0 ? (high - low) / static_cast<float>(rows) : 0;
    if (f < 0) f = 0;
    value_top_ = high + static_cast<float>(GetDrawTop() + 3) * f;
    value_span_ = static_cast<float>(GetDrawHeight()) * f;
}

void TQvTimeStudyBox::ComputeScale() {
    // Without an indicator the scale runs from 105 at the top down to -105, which puts 0 in the
    // middle.
    value_top_ = 105;
    value_span_ = 210;
    if (analysis_ && analysis_->IsIndicator() && chart_box_) {
        float low = 0, high = 0;
        analysis_->GetLowHigh(chart_box_->GetFirstVisibleBar(), chart_box_->GetLastVisibleBar(), low, high);
        SetScale(low, high);
    }
}

// ---- time band ----

void TQvTimeStudyBox::SetTimeBand(bool is_high, double time, double previous_time, int32_t top_left,
                                  int32_t top_right, int32_t bottom_left, int32_t bottom_right,
                                  const std::string& name) {
    // The values are matched to TTimeBand's members by position, so a member added or moved there
    // must be added or moved here. The leading true makes the band shown.
    band_ = {true, is_high, time, previous_time, top_left, top_right, bottom_left, bottom_right, name};
}

// One reference date outside the first to last bar is enough to hide the band; dates equal to
// either end are inside. Its other values are kept.
void TQvTimeStudyBox::ValidateTimeBand() {
    TChart* chart = GetChart();
    if (!band_.shown || !chart) return;
    const double first = chart->GetBar(1).Date, last = chart->GetLastBar().Date;
    auto outside = [&](double d) { return d < first || d > last; };
    if (outside(band_.time) || outside(band_.previous_time)) band_.shown = false;
}

// Whether the band is shown is neither tested nor written, so that decision is the caller's.
void TQvTimeStudyBox::WriteTimeBand(pugi::xml_node parent) const {
    pugi::xml_node n = parent.append_child("timeBand");
    WriteXmlFloat(n, "timeF", band_.time);
    WriteXmlFloat(n, "prevTimeF", band_.previous_time);
    WriteXmlBool(n, "isHigh", band_.is_high);
    n.append_attribute("topLeft") = band_.top_left;
    n.append_attribute("topRight") = band_.top_right;
    n.append_attribute("bottomLeft") = band_.bottom_left;
    n.append_attribute("bottomRight") = band_.bottom_right;
    n.append_attribute("name") = band_.name.c_str();
}

void TQvTimeStudyBox::DrawTimeBand(TCanvas& canvas) {
    TChart* chart = GetChart();
    if (!chart || !chart_box_ || GetXSpan() == 0) return;
    const int top = GetDrawTop(), h = GetDrawHeight();
    // The two lines lie 3 rows apart, near the bottom edge for a high and near the top edge for a
    // low. In a pane 100 rows high from row 0 that is rows 94 and 97, or 3 and 6.
    const int y1 = band_.is_high ? top + h - 6 : top + 3;
    const int y2 = band_.is_high ? top + h - 3 : top + 6;
    const int t = chart->FindBarIndex(band_.time);
    const int p = chart->FindBarIndex(band_.previous_time);
    const QPen saved = canvas.pen;
    auto column = [&](int bar) { return XToPixel(chart_box_->BarXValue(bar)); };
    // The ends are offsets in bars from the bar of the reference date; equal ends mean that there
    // is no line to draw.
    if (band_.top_left != band_.top_right) {
        canvas.pen = QPen(QColor(128, 0, 128), 3);
        canvas.MoveTo(column(t + band_.top_left), y1);
        canvas.LineTo(column(t + band_.top_right), y1);
    }
    if (band_.bottom_left != band_.bottom_right) {
        canvas.pen.setColor(QColor(0, 128, 128));
        canvas.MoveTo(column(p + band_.bottom_left), y2);
        canvas.LineTo(column(p + band_.bottom_right), y2);
    }
    canvas.pen = saved;
}

void TQvTimeStudyBox::DrawTimeBandText(TCanvas& canvas) {
    TChart* chart = GetChart();
    if (!chart) return;
    const int t = chart->FindBarIndex(band_.time);
    const int p = chart->FindBarIndex(band_.previous_time);
    const int a1 = t + band_.top_left, a2 = t + band_.top_right;
    const int b1 = p + band_.bottom_left, b2 = p + band_.bottom_right;
    auto range = [&](int first, int last) {
        const std::string s = Utf8Prefix(chart->FormatBarDateLabel(first) + "--", 22);
        return QString::fromStdString(Utf8Prefix(s + chart->FormatBarDateLabel(last), 42));
    };
    const QString a = (band_.top_left || band_.top_right) ? range(a1, a2) : QString();
    const QString b = (band_.bottom_left || band_.bottom_right) ? range(b1, b2) : QString();
    // The overlap runs from the later start to the earlier end: 10 to 20 and 15 to 30 give 15 to
    // 20. Ranges that share a single bar do not count. A range left at 0, 0 starts and ends on the
    // same bar, so it can never produce an overlap.
    const int o1 = std::max(a1, b1), o2 = std::min(a2, b2);
    const QString overlap = o1 < o2 ? range(o1, o2) : QString();
    canvas.font = QFont("Tahoma", 8);
    canvas.brush = QBrush(Qt::white);
    const QPen saved = canvas.pen;
    // Without a pen the white box behind the caption gets no outline.
    canvas.pen = Qt::NoPen;
    const QString name = QString::fromStdString(band_.name) + "  ";
    const int th = canvas.TextHeight("X");
    const int tw = canvas.TextWidth(name + a + b);
    const int h = GetDrawHeight(), top = GetDrawTop(), left = GetDrawLeft();
    // The caption's box sits in the drawing area; on a printed page that is
    // the pane's rectangle, not the page's corner where other panes print.
    canvas.Rectangle(left + 8, top + h - th, left + tw + 18, top + h);
    const int row = top + h - th;
    int x = left + 8;
    auto write = [&](const QString& text, const QColor& color) {
        canvas.font_color = color;
        canvas.TextOut(x, row, text);
        // Each text moves x on by its own width, so the order of the write calls is the order on
        // the row.
        x += canvas.TextWidth(text);
    };
    write(name, Qt::black);
    write(a, QColor(128, 0, 128));
    if (!overlap.isEmpty()) {
        x += 8;
        write(overlap, Qt::black);
    }
    x += 8;
    write(b, QColor(0, 128, 128));
    canvas.pen = saved;
    canvas.brush = Qt::NoBrush;
}

// ---- painting ----

void TQvTimeStudyBox::Paint() {
    if (GetChart() && GetXSpan() != 0) PaintBuffered();
}

void TQvTimeStudyBox::PaintValues(int bar, TCanvas& canvas) {
    if (analysis_) analysis_->PaintValues(bar, canvas, GetDrawTop());
}

namespace {

// Limits a painter to a rectangle for as long as it lives; the clip it had
// comes back after.
class TPaneClip {
public:
    TPaneClip(QPainter& painter, const QRect& rect)
        : painter_(painter), had_(painter.hasClipping()), old_(painter.clipRegion()) {
        // An existing clip is narrowed, never widened, so the pane cannot draw outside what its
        // caller allowed.
        painter_.setClipRect(rect, had_ ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    ~TPaneClip() {
        // Setting a region switches clipping on in QPainter, so the flag has to be restored after
        // the region.
        painter_.setClipRegion(old_);
        painter_.setClipping(had_);
    }
    TPaneClip(const TPaneClip&) = delete;
    TPaneClip& operator=(const TPaneClip&) = delete;

private:
    QPainter& painter_;
    const bool had_;
    const QRegion old_;
};

}  // namespace

void TQvTimeStudyBox::DrawContent(TCanvas& canvas) {
    TChart* chart = GetChart();
    if (!isVisible() || !chart_box_ || !chart || chart->LastBarIndex() < chart_box_->GetFirstVisibleBar()) return;
    PrepareCanvas(canvas);
    // Runs one stage and turns an exception into a debug log line and false. The caller returns on
    // false, so a failed stage also drops the later ones and the frame.
    auto step = [&](const char* what, const std::function<void()>& run) {
        try {
            run();
            return true;
        } catch (const std::exception& e) {
            Log().LogDebug(std::string(what) + e.what());
            return false;
        }
    };
    // The scale comes first because the analysis and its values are placed by it.
    if (!step("Error computing indicator price scale: ", [&] { ComputeScale(); })) return;
    {
        // What the band and the analysis draw and write stays inside the
        // pane's frame, however small the pane is.
        TPaneClip clip(canvas.Painter(), QRect(GetDrawLeft(), GetDrawTop(), GetDrawWidth(), GetDrawHeight()));
        if (band_.shown && !step("Error drawing time band: ", [&] { DrawTimeBand(canvas); })) return;
        if (analysis_ && !step("Error drawing indicator: ", [&] { analysis_->Paint(canvas, *this); })) return;
        if (GlobalOptions().ShowIndicatorValues &&
            !step("Error on indicator values: ", [&] { PaintValues(chart->LastBarIndex(), canvas); }))
            return;
        if (band_.shown && !step("Error on time band text: ", [&] { DrawTimeBandText(canvas); })) return;
    }
    // The clip has ended with the block above, so the frame's right and bottom edges, which lie at
    // the limit of the area, are not cut off.
    const QPen saved = canvas.pen;
    const QBrush saved_brush = canvas.brush;
    canvas.pen = QPen(Qt::black, 1);
    canvas.brush = Qt::NoBrush;
    canvas.Rectangle(GetDrawLeft(), GetDrawTop(), GetDrawLeft() + GetDrawWidth(), GetDrawTop() + GetDrawHeight());
    canvas.pen = saved;
    canvas.brush = saved_brush;
}

// ---- cross-hair line ----

void TQvTimeStudyBox::DrawCrosshairLine() {
    Overlay().XorLine(crosshair_x_, 0, crosshair_x_, height() - 1, 0x808080, false);
    crosshair_shown_ = true;
}

void TQvTimeStudyBox::HideCrosshairLine() {
    if (!crosshair_shown_) return;
    // The line is removed by drawing it once more in the same column, so crosshair_x_ must still
    // hold the old position.
    Overlay().XorLine(crosshair_x_, 0, crosshair_x_, height() - 1, 0x808080, false);
    crosshair_shown_ = false;
}

// Meant for when the line has been lost from the screen though it counts as shown. If it were
// still there, this would erase it and leave the flag set.
void TQvTimeStudyBox::RedrawCrosshairLine() {
    if (crosshair_shown_) Overlay().XorLine(crosshair_x_, 0, crosshair_x_, height() - 1, 0x808080, false);
}

void TQvTimeStudyBox::MoveCrosshairLine(int x, int y) {
    // After ResetCrosshairLine the old line is taken as gone, and XORing it again would draw it
    // instead. Otherwise a move from 120 to 125 clears column 120 before the new position is
    // stored.
    if (!crosshair_not_placed_) HideCrosshairLine();
    crosshair_x_ = x;
    crosshair_y_ = y;
    crosshair_not_placed_ = false;
    DrawCrosshairLine();
}
