// price_analysis_slots.h — the analyses a chart pane draws over its prices,
// one slot each: the moving-average lines, the Keltner, dynamic and percent
// bands, the trailing ATR stop, the Bollinger bands and two further
// analyses. The slots own their analyses and run them in the pane's fixed
// orders: painting, the value lines at a bar, recomputing after new bars and
// the workspace's "indicators" element. A failure of one analysis is logged
// with its tag and the others still run.
#pragma once
#include "studies/qv_analysis.h"

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>

enum class TPriceSlot : int {
    kMovingAverageLines = 0,
    kKeltnerBands = 1,
    kDynamicBands = 2,
    kPercentBands = 3,
    kTrailingATRStop = 4,
    kBollingerBands = 5,
    kFurther1 = 6,
    kFurther2 = 7,
};
inline constexpr int kPriceSlotCount = 8;

class TPriceAnalysisSlots {
public:
    TQvAnalysis* Get(TPriceSlot slot) const { return slots_[Index(slot)].get(); }
    // The old analysis goes; none empties the slot.
    void Set(TPriceSlot slot, std::unique_ptr<TQvAnalysis> analysis) { slots_[Index(slot)] = std::move(analysis); }
    std::unique_ptr<TQvAnalysis> Take(TPriceSlot slot) { return std::move(slots_[Index(slot)]); }
    bool Empty() const;

    // Lines, Keltner, dynamic, percent, ATR stop, Bollinger, the two further.
    void Paint(TAnalysisCanvas& canvas) const;
    // The value lines at a bar from row y: the moving-average lines, and for
    // a bar not beyond the last one the percent, Keltner, dynamic and
    // Bollinger bands, the two further analyses and the ATR stop. A failure
    // is logged "Exception in Indicator Display: " with the tag.
    void ShowValues(int bar, int last_bar, TAnalysisCanvas& canvas, int& y) const;
    // Each analysis refreshed in the painting order; a failure is logged
    // "Exception in Indicator: " with the tag.
    void Recompute() const;

    // The analyses whose lines are visible, as children of `indicators`, the
    // further ones first.
    void WriteXml(pugi::xml_node indicators) const;
    // The slot of a price-pane tag; -1 for another tag.
    static int SlotOfTag(const std::string& tag);

private:
    static size_t Index(TPriceSlot slot) { return static_cast<size_t>(slot); }
    std::array<std::unique_ptr<TQvAnalysis>, kPriceSlotCount> slots_;
};

// The tag each price slot reads and writes (empty for the further slots,
// whose analyses name their own).
const char* PriceSlotTag(TPriceSlot slot);
