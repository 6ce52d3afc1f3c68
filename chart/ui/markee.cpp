// markee.cpp — the keyboard marker: drawing, listeners and keys.
#include "chart/ui/markee.h"

#include "chart/ui/chart_box.h"
#include "core/pivot.h"

#include <QPainter>

#include <algorithm>

namespace {
QPen MarkerPen() { return QPen(QColor(0x80, 0, 0), 1, Qt::DotLine); }
}  // namespace

bool TMarkee::IsShown() const { return pane_.GetState().MarkerShown(); }

int TMarkee::BarIndex() const {
    const TChart* chart = pane_.GetChart();
    return chart ? chart->FindBarIndex(Date) : 0;
}

int TMarkee::LineX() const { return pane_.View().DateToX(Date); }

// Draws with the same raster operation as XorLine, so a later XorLine over the same pixels takes
// the line off again. On a white channel 0xFF with pen value 0x80 the result is 0x7F ^ 0xFF =
// 0x80, the pen's own value; a second pass gives 0x7F ^ 0x80 = 0xFF.
void TMarkee::Draw(TCanvas& canvas) {
    if (pane_.View().PriceSpan == 0) return;
    const QPen saved = canvas.pen;
    QPainter& p = canvas.Painter();
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    canvas.pen = MarkerPen();
    const int x = LineX();
    const int top = pane_.GetDrawTop();
    canvas.MoveTo(x, top + 10);
    canvas.LineTo(x, top + pane_.GetDrawHeight() - 10);
    // The canvas goes on to other drawing, which would be inverted if the mode stayed set.
    p.setCompositionMode(mode);
    canvas.pen = saved;
}

void TMarkee::DrawIfShown(TCanvas& canvas) {
    if (IsShown()) Draw(canvas);
}

// A toggle: one call shows the line, the next removes it. Date and the view's scale must be
// unchanged between the two, or the second call leaves a stray line.
void TMarkee::XorLine() {
    if (pane_.View().PriceSpan == 0) return;
    pane_.Overlay().Draw([this](QPainter& p) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(MarkerPen());
        const int x = LineX();
        p.drawLine(QPoint(x, 10), QPoint(x, pane_.ControlHeight() - 10));
    });
}

void TMarkee::Erase() { XorLine(); }

// Returns a slot number from 1, the one RemoveListener takes, or -1 when all slots are taken.
int TMarkee::AddListener(TMarkerListener listener, const void* owner) {
    for (int i = 0; i < kMaxListeners; ++i) {
        if (!slots_[i].listener) {
            slots_[i] = {std::move(listener), owner};
            return i + 1;
        }
    }
    return -1;
}

void TMarkee::RemoveListener(int slot) {
    if (slot >= 1 && slot <= kMaxListeners) slots_[slot - 1] = {};
}

void TMarkee::MoveTo(const TBar* bar) {
    if (!bar || !IsShown()) return;
    // The old line goes before the bar is copied, because its column is worked out from Date.
    Erase();
    CopyBar(*this, *bar);
    XorLine();
    // A listener may remove itself or others while it is told.
    for (int i = 0; i < kMaxListeners; ++i)
        if (slots_[i].listener) {
            // Calling a copy keeps the function alive if the listener empties its own slot.
            const TMarkerListener listener = slots_[i].listener;
            listener(Number);
        }
}

void TMarkee::MoveToPivot(const std::optional<TPivot>& pivot) {
    const TChart* chart = pane_.GetChart();
    if (pivot && chart) MoveTo(&chart->GetBarNearDate(pivot->GetDate()));
}

// Changes the bar without touching the drawn line or telling listeners, so the caller has to
// repaint. Number is looked up by date in the pane's chart.
void TMarkee::SetFromPivot(const std::optional<TPivot>& pivot) {
    if (!pivot) return;
    CopyBar(*this, pivot->Bar());
    Number = BarIndex();
}

void TMarkee::ShowMarker() {
    // A second toggle here would erase the visible line.
    if (IsShown()) return;
    pane_.GetState().ShowMarker();
    XorLine();
}

void TMarkee::Hide() {
    if (IsShown()) Erase();
    pane_.GetState().HideMarker();
}

void TMarkee::HandleKey(int key_code, Qt::KeyboardModifiers shift) {
    if (key_code == kKeyM || key_code == kKeyLowerM) {
        if (IsShown())
            Hide();
        else
            ShowMarker();
        return;
    }
    TChart* chart = pane_.GetChart();
    TChartBoxSwings* swings = pane_.SwingsManager();
    // M works without swings, but every other key needs them, even the Ctrl steps from bar to bar.
    if (!IsShown() || !chart || !pane_.HasPrimarySwings() || !pane_.GetState().HasSwingsMode()) return;
    TChartView& view = pane_.View();
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    switch (key_code) {
    case kKeyEnd:
    case kKeyHome: {
        const std::optional<TPivot> pivot =
            key_code == kKeyEnd ? swings->GetLastPrimaryPivot() : swings->GetFirstPrimaryPivot();
        if (!pivot) return;
        SetFromPivot(pivot);
        view.ScrollTo(std::max(Number, 1));
        pane_.RepaintNow();
        break;
    }
    case kKeyLeft:
        if (ctrl) {
            if (Number > 1) MoveTo(&chart->GetBar(Number - 1));
        } else {
            MoveToPivot(swings->GetPrimaryPivotBefore(Date));
        }
        if (Number < view.FirstVisibleBar) {
            // A marker on bar 1 keeps bar 1 first; a range from bar 0 has no bar to show.
            view.ScrollTo(std::max(Number - 1, 1));
            pane_.RepaintNow();
        }
        break;
    case kKeyRight:
        if (ctrl) {
            if (Number < chart->TotalBarCount()) MoveTo(&chart->GetBar(Number + 1));
        } else {
            MoveToPivot(swings->GetPrimaryPivotAfter(Date));
        }
        if (Number > view.LastVisibleBar) {
            const int width = view.LastVisibleBar - view.FirstVisibleBar;
            // Leaves one bar to the right of the marker: with bars 100 to 150 visible, width is
            // 50, and a marker on 160 scrolls to 111, giving 111 to 161.
            view.ScrollTo(Number + 1 - width);
            pane_.RepaintNow();
        }
        break;
    default:
        break;
    }
}
