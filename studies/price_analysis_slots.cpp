// price_analysis_slots.cpp — see price_analysis_slots.h.
#include "studies/price_analysis_slots.h"

#include "core/log.h"

#include <exception>

namespace {

// Later entries are painted over earlier ones. Recompute walks the same list, so a slot left out
// here would be neither painted nor refreshed.
constexpr TPriceSlot kPaintOrder[] = {
    TPriceSlot::kMovingAverageLines, TPriceSlot::kKeltnerBands,   TPriceSlot::kDynamicBands,
    TPriceSlot::kPercentBands,       TPriceSlot::kTrailingATRStop, TPriceSlot::kBollingerBands,
    TPriceSlot::kFurther1,           TPriceSlot::kFurther2,
};
// After the moving-average lines, for a bar not beyond the last one.
constexpr TPriceSlot kValueOrder[] = {
    TPriceSlot::kPercentBands, TPriceSlot::kKeltnerBands, TPriceSlot::kDynamicBands,    TPriceSlot::kBollingerBands,
    TPriceSlot::kFurther1,     TPriceSlot::kFurther2,     TPriceSlot::kTrailingATRStop,
};
// The further analyses are written first.
constexpr TPriceSlot kWriteOrder[] = {
    TPriceSlot::kFurther1,     TPriceSlot::kFurther2,        TPriceSlot::kMovingAverageLines,
    TPriceSlot::kKeltnerBands, TPriceSlot::kDynamicBands,    TPriceSlot::kPercentBands,
    TPriceSlot::kTrailingATRStop, TPriceSlot::kBollingerBands,
};

// The entries must follow the numbering of TPriceSlot, because PriceSlotTag indexes this table by
// slot and SlotOfTag returns the index it finds.
constexpr const char* kTags[kPriceSlotCount] = {"ma", "trma", "dma", "maPercent", "monotonicATR", "bollinger", "", ""};

// Runs one analysis's step; a failure goes to the log with the tag and the
// next analysis still runs.
template <class F>
void Guard(const TQvAnalysis& a, const char* prefix, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Log().LogError(std::string(prefix) + a.GetAnalysisTag() + " - " + e.what());
    }
}

}  // namespace

// The slot is not range-checked, so it must be below kPriceSlotCount.
const char* PriceSlotTag(TPriceSlot slot) { return kTags[static_cast<size_t>(slot)]; }

// Returns the slot number of the first matching tag, or -1 when there is none.
int TPriceAnalysisSlots::SlotOfTag(const std::string& tag) {
    if (tag.empty()) return -1;
    for (int i = 0; i < kPriceSlotCount; ++i)
        if (tag == kTags[i]) return i;
    return -1;
}

bool TPriceAnalysisSlots::Empty() const {
    for (const auto& a : slots_)
        if (a) return false;
    return true;
}

void TPriceAnalysisSlots::Paint(TAnalysisCanvas& canvas) const {
    for (TPriceSlot slot : kPaintOrder)
        if (TQvAnalysis* a = Get(slot)) a->Paint(canvas);
}

// For a bar beyond last_bar just the moving-average values are shown. The same y goes by reference
// through each analysis in turn, so the call order sets the layout.
void TPriceAnalysisSlots::ShowValues(int bar, int last_bar, TAnalysisCanvas& canvas, int& y) const {
    auto show = [&](TPriceSlot slot) {
        if (TQvAnalysis* a = Get(slot))
            Guard(*a, "Exception in Indicator Display: ", [&] { a->ShowValuesAt(bar, canvas, y); });
    };
    show(TPriceSlot::kMovingAverageLines);
    if (bar > last_bar) return;
    for (TPriceSlot slot : kValueOrder) show(slot);
}

// Each refresh is guarded separately, so one failing analysis is logged and the others are still
// brought up to date.
void TPriceAnalysisSlots::Recompute() const {
    for (TPriceSlot slot : kPaintOrder)
        if (TQvAnalysis* a = Get(slot)) Guard(*a, "Exception in Indicator: ", [a] { a->Refresh(); });
}

// An analysis without visible lines is left out of the XML, so it will not be there when the file
// is read back.
void TPriceAnalysisSlots::WriteXml(pugi::xml_node indicators) const {
    for (TPriceSlot slot : kWriteOrder)
        if (TQvAnalysis* a = Get(slot); a && a->HasVisibleLines()) a->WriteToXml(indicators);
}
