// price_band_slots.h — the price-pane analyses on a chart pane: each pane
// gets its slots on first use (kept as a child object of the pane, so they
// go with it), and with them its steps for painting the analyses, showing
// their values at the last bar, recomputing them after new bars, and the
// chart window's "indicators" element. The chart pane knows none of this;
// it runs the steps it was given.
#pragma once
#include "studies/price_analysis_slots.h"

#include <functional>
#include <memory>
#include <string>

class TChartView;
class TQvChartBox;

// The pane's slots, made (with the pane's steps) when it has none.
TPriceAnalysisSlots& PanePriceAnalyses(TQvChartBox& box);
// The pane's slots; none while nothing was put into them.
TPriceAnalysisSlots* FindPanePriceAnalyses(const TQvChartBox& box);
// The analysis in a pane's slot; none when the slot is empty.
TQvAnalysis* PanePriceAnalysis(const TQvChartBox& box, TPriceSlot slot);
// Replaces the analysis of a slot (none empties it) and repaints the pane.
void SetPanePriceAnalysis(TQvChartBox& box, TPriceSlot slot, std::unique_ptr<TQvAnalysis> analysis);

// Expires as soon as the pane's slots begin to be destroyed (with the
// pane): an analysis told of its own end from there must not reach the pane.
std::weak_ptr<void> PanePriceAnalysesToken(TQvChartBox& box);

// How the analysis of a slot's tag is made from its workspace element; the
// five bands and lines are registered by RegisterPriceBandSlots, the
// trailing stop by its own part. An element whose tag has no maker is kept
// and written back as read.
using TPriceAnalysisMaker = std::function<std::unique_ptr<TQvAnalysis>(TChartView* view, const pugi::xml_node& e)>;
void SetPriceAnalysisMaker(TPriceSlot slot, TPriceAnalysisMaker maker);

// Registers the "indicators" reader and writer and the marked bar's values
// with the chart pane, and the makers of the five bands and lines.
void RegisterPriceBandSlots();
