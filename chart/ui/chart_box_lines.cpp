// chart_box_lines.cpp — the chart pane's drawn objects: its top-level set
// and the three optional sets painted at their stages, the price labels of
// the price-label column, the hint under the mouse, the undo snapshot and
// the "lineSet" element of a workspace.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/pane_surface.h"
#include "chart/ui/price_box.h"
#include "core/global_options.h"
#include "core/log.h"

#include <exception>

namespace {

// A hit is at most 10 pixels away.
constexpr int kHintDistance = 11;

// The price-label column writes the labels of the pane's drawn objects.
class TLinesLabelPainter : public TPriceLabelPainter {
public:
    explicit TLinesLabelPainter(const TQvChartBox& box) : box_(box) {}
    void PaintPriceLabels(TCanvas& canvas, int left, int top) override {
        TPaneSurface surface(canvas, box_);
        box_.Lines().DrawPriceLabel(surface, left, top);
    }

private:
    const TQvChartBox& box_;
};

// A painter never raises: a failing object leaves the picture as drawn so far.
void PaintSet(TLineSet& set, TCanvas& canvas, const TQvChartBox& box) {
    try {
        TPaneSurface surface(canvas, box);
        set.Paint(surface);
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("Drawn objects not painted: ") + e.what());
    }
}

}  // namespace

void TQvChartBox::SetPriceLabelBox(TQvPriceLabelBox* box) {
    if (price_label_box_) price_label_box_->SetLabelPainter(nullptr);
    price_label_box_ = box;
    if (!box) return;
    if (!label_painter_) label_painter_ = std::make_unique<TLinesLabelPainter>(*this);
    box->SetLabelPainter(label_painter_.get());
}

void TQvChartBox::SetFurtherSet(TFurtherSet which, std::unique_ptr<TLineSet> set) {
    further_sets_[static_cast<size_t>(which)] = std::move(set);
}

TLineSet* TQvChartBox::FurtherSet(TFurtherSet which) const { return further_sets_[static_cast<size_t>(which)].get(); }

void TQvChartBox::PaintDrawnObjects(TCanvas& canvas) { PaintSet(*lines_, canvas, *this); }

void TQvChartBox::PaintFurtherSets(TCanvas& canvas) {
    for (const auto& set : further_sets_)
        if (set) PaintSet(*set, canvas, *this);
}

std::string TQvChartBox::GetHintAt(int x, int y) const {
    const TLine* hit = ObjectAt(x, y);
    return hit ? hit->HintText() : std::string();
}

TLine* TQvChartBox::ObjectAt(int x, int y) const {
    int best = kHintDistance;
    return lines_->HitTest(x, y, best);
}

// The snapshot holds the set's own attributes too: read back without them,
// the set would take the defaults of an element that lacks them, and a save
// would then write a set that differs from the one before the change.
void TQvChartBox::WriteUndo(pugi::xml_node node) const {
    lines_->WriteAttributes(node);
    lines_->WriteChildren(node);
}

void TQvChartBox::ReadUndo(const pugi::xml_node& element) {
    lines_->Clear();
    lines_->ReadElement(element);
}

void TQvChartBox::ReadLineSet(const pugi::xml_node& element) {
    lines_->ReadElement(element);
    if (GlobalOptions().AutoDeleteOutOfRangeLines) lines_->RemoveOutside();
}

void TQvChartBox::WriteLineSet(pugi::xml_node chartbox) const { lines_->WriteElement(chartbox); }

void RegisterChartBoxLines() {
    RegisterChartBoxPart("lineSet", {[](TQvChartBox& box, const pugi::xml_node& e) { box.ReadLineSet(e); },
                                     [](TQvChartBox& box, pugi::xml_node chartbox) { box.WriteLineSet(chartbox); }});
    ChartMouseServices().hint_at = [](TQvChartBox& box, int x, int y) { return box.GetHintAt(x, y); };
}
