// price_band_slots.cpp — see price_band_slots.h.
#include "studies/ui/price_band_slots.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "studies/price_band_analyses.h"
#include "studies/ui/qt_analysis_canvas.h"

#include <QObject>

#include <array>

namespace price_band_slots {

// The pane_slots of one pane and the elements it read but could not make, kept
// for writing back.
class TPaneSlots : public QObject {
public:
    // Parenting to the pane gives it ownership, so Qt deletes the slots with the pane. The object
    // name is what Find looks for.
    explicit TPaneSlots(QObject* pane) : QObject(pane) { setObjectName(kName); }
    static constexpr const char* kName = "qvPricePaneAnalyses";
    TPriceAnalysisSlots pane_slots;
    // Indexed by slot number. An entry is filled only for an element that had a tag but no maker
    // when it was read, and it is null otherwise.
    std::array<std::unique_ptr<pugi::xml_document>, kPriceSlotCount> kept;
    // Declared last, so it goes first: an analysis freed with the slots
    // finds it expired and leaves the dying pane alone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// The table is a local static, built on the first call, so a maker can be registered from any
// start-up code whatever the order. An empty entry means that the slot has no maker.
std::array<TPriceAnalysisMaker, kPriceSlotCount>& Makers() {
    static std::array<TPriceAnalysisMaker, kPriceSlotCount> makers;
    return makers;
}

// Searches the pane's direct children by name and returns null when there is none. The class has
// no Q_OBJECT, so the name is what tells this child from others and has to stay unique among them.
TPaneSlots* Find(const TQvChartBox& box) {
    return box.findChild<TPaneSlots*>(TPaneSlots::kName, Qt::FindDirectChildrenOnly);
}

// The values at a bar from the pane's top.
void ShowValues(TQvChartBox& box, const TPriceAnalysisSlots& pane_slots, TCanvas& canvas, int bar) {
    // Without a chart there is no last bar to measure against, so nothing is drawn.
    const TChart* chart = box.GetChart();
    if (!chart) return;
    TQtAnalysisCanvas c(canvas);
    int y = box.GetDrawTop();
    pane_slots.ShowValues(bar, chart->LastBarIndex(), c, y);
}

// The steps are set only when the slots are created, since later calls return at Find. They hold a
// plain pointer to the slots, which keeps its address because the child object sits on the heap
// until the pane deletes it.
TPaneSlots& Get(TQvChartBox& box) {
    if (TPaneSlots* p = Find(box)) return *p;
    auto* p = new TPaneSlots(&box);
    const TPriceAnalysisSlots* pane_slots = &p->pane_slots;
    box.SetPaintStep(TPaintStage::kAnalyses, [pane_slots](TCanvas& canvas) {
        TQtAnalysisCanvas c(canvas);
        pane_slots->Paint(c);
    });
    // The chart is asked for at each paint, not captured, so the step follows whatever chart the
    // pane holds then.
    box.SetPaintStep(TPaintStage::kLastValues, [&box, pane_slots](TCanvas& canvas) {
        if (const TChart* chart = box.GetChart()) ShowValues(box, *pane_slots, canvas, chart->LastBarIndex());
    });
    box.SetBarsUpdatedStep(TBarsUpdatedStep::kAnalyses, [pane_slots] { pane_slots->Recompute(); });
    return *p;
}

// Each slot with a tag takes one of three ways: no element empties it, an element with a maker
// becomes a new analysis, and one without a maker is copied into kept. An empty element still goes
// through the loop if the pane has slots, because the old analyses must be cleared.
void ReadIndicators(TQvChartBox& box, const pugi::xml_node& indicators) {
    // A pane that shows none and is given none stays without pane_slots.
    if (!Find(box) && !indicators.first_child()) return;
    TPaneSlots& p = Get(box);
    for (int i = 0; i < kPriceSlotCount; ++i) {
        const auto slot = static_cast<TPriceSlot>(i);
        // Cleared first, so that an element kept from an earlier read is not written back after
        // this one.
        p.kept[static_cast<size_t>(i)].reset();
        const char* tag = PriceSlotTag(slot);
        // A slot whose tag is empty has no element to look for. It falls into the branch below and
        // its analysis is left as it was.
        const pugi::xml_node e = *tag ? indicators.child(tag) : pugi::xml_node();
        if (!e) {
            if (*tag) p.pane_slots.Set(slot, nullptr);
            continue;
        }
        if (const TPriceAnalysisMaker& make = Makers()[static_cast<size_t>(i)]) {
            p.pane_slots.Set(slot, make(&box.View(), e));
            continue;
        }
        // A pugi node belongs to its document, so the element is copied into a document of its own
        // that can outlive the one being read.
        auto doc = std::make_unique<pugi::xml_document>();
        doc->append_copy(e);
        p.kept[static_cast<size_t>(i)] = std::move(doc);
    }
    box.Invalidate();
}

void WriteIndicators(TQvChartBox& box, pugi::xml_node indicators) {
    TPaneSlots* p = Find(box);
    if (!p) return;
    p->pane_slots.WriteXml(indicators);
    // A kept element is written only while its slot is empty. Once an analysis fills the slot,
    // WriteXml speaks for it, and writing both would store the slot twice.
    for (int i = 0; i < kPriceSlotCount; ++i)
        if (const auto& doc = p->kept[static_cast<size_t>(i)];
            doc && !p->pane_slots.Get(static_cast<TPriceSlot>(i)))
            indicators.append_copy(doc->document_element());
}

// Draws the values of the marked bar at once through DrawOnImage, where the kLastValues step shows
// those of the last bar.
void MarkBar(TQvChartBox& box, int bar) {
    TPaneSlots* p = Find(box);
    if (!p || p->pane_slots.Empty() || !box.isVisible()) return;
    box.DrawOnImage([&](TCanvas& canvas) { ShowValues(box, p->pane_slots, canvas, bar); });
}

template <class T>
void MakerOf(TPriceSlot slot) {
    SetPriceAnalysisMaker(slot, [](TChartView* view, const pugi::xml_node& e) -> std::unique_ptr<TQvAnalysis> {
        return MakePriceBandFromXml<T>(view, e);
    });
}

}  // namespace price_band_slots

TPriceAnalysisSlots& PanePriceAnalyses(TQvChartBox& box) { return price_band_slots::Get(box).pane_slots; }

TPriceAnalysisSlots* FindPanePriceAnalyses(const TQvChartBox& box) {
    // Uses Find, not Get, so a mere query does not give the pane slots and paint steps.
    auto* p = price_band_slots::Find(box);
    return p ? &p->pane_slots : nullptr;
}

TQvAnalysis* PanePriceAnalysis(const TQvChartBox& box, TPriceSlot slot) {
    const TPriceAnalysisSlots* pane_slots = FindPanePriceAnalyses(box);
    return pane_slots ? pane_slots->Get(slot) : nullptr;
}

// Dropping the kept element matters most when the slot is emptied: otherwise WriteIndicators would
// find the slot free and write the old element back. The pane gets its slots here even if the
// analysis is null.
void SetPanePriceAnalysis(TQvChartBox& box, TPriceSlot slot, std::unique_ptr<TQvAnalysis> analysis) {
    price_band_slots::TPaneSlots& p = price_band_slots::Get(box);
    p.pane_slots.Set(slot, std::move(analysis));
    p.kept[static_cast<size_t>(slot)].reset();
    box.Invalidate();
}

// Goes through Get, so the token refers to a live object even on a pane that had no slots. Holders
// test it for expiry before they touch the pane.
std::weak_ptr<void> PanePriceAnalysesToken(TQvChartBox& box) { return price_band_slots::Get(box).alive; }

// Replaces any earlier maker of the slot. ReadIndicators looks makers up as it reads, so a change
// affects later reads only.
void SetPriceAnalysisMaker(TPriceSlot slot, TPriceAnalysisMaker maker) {
    price_band_slots::Makers()[static_cast<size_t>(slot)] = std::move(maker);
}

void RegisterPriceBandSlots() {
    using namespace price_band_slots;
    MakerOf<TTIMovingAverageLineAnalysis>(TPriceSlot::kMovingAverageLines);
    MakerOf<TTITrueRangeMovingAverageAnalysis>(TPriceSlot::kKeltnerBands);
    MakerOf<TTIDynamicMovingAverageAnalysis>(TPriceSlot::kDynamicBands);
    MakerOf<TTIMovingAveragePercentAnalysis>(TPriceSlot::kPercentBands);
    MakerOf<TTIBollingerAnalysis>(TPriceSlot::kBollingerBands);
    RegisterChartBoxIndicators({ReadIndicators, WriteIndicators, MarkBar});
}
