// studies_plugin.cpp — see studies_plugin.h.
#include "studies/ui/studies_plugin.h"

#include "chart/ui/histogram_makers.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "studies/histogram_analysis.h"
#include "studies/indicator_analyses.h"
#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/ui/formula_lists.h"
#include "studies/ui/indicator_panel_table.h"
#include "studies/ui/monotonic_atr_form.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/price_band_forms.h"
#include "studies/ui/price_band_slots.h"
#include "studies/ui/setup_form_support.h"
#include "studies/ui/setup_studies_plugin.h"
#include "studies/ui/time_study_adapter.h"

namespace studies_plugin {

// Builds an indicator from its workspace element. The adapter supplies the pane link that the
// analysis needs, so the analysis is made through a callback and not beforehand. If no analysis
// came of it, the adapter is dropped and the caller gets null instead of an empty shell.
std::unique_ptr<TTimeStudyAnalysis> MakeFromElement(const std::string& tag, const pugi::xml_node& element,
                                                    TChartView& view, TQvTimeStudyBox& pane) {
    auto make = [&](TTimeStudyPaneLink* link) { return MakeIndicatorAnalysis(tag, &view, element, link); };
    auto adapter = std::make_unique<TTimeStudyAnalysisAdapter>(pane, make);
    if (!adapter->Analysis()) return nullptr;
    return adapter;
}

}  // namespace studies_plugin

// Connects the studies to the chart program by filling its tables of makers, dialogs and panels;
// no analysis is created here. The lambdas run later, when a workspace is read or a command asks
// for a histogram.
void RegisterStudies() {
    RegisterPriceBandSlots();
    InstallPriceBandForms();
    InstallMonotonicATR();
    InstallPaneStudies();
    InstallFormulaServices();
    // The stored histograms: from a workspace element, and by number for the
    // main window's stored-histogram command.
    RegisterTimeStudyAnalysisMaker(
        THistogramAnalysis::kTag,
        [](const std::string&, const pugi::xml_node& element, TChartView& view, TQvTimeStudyBox& pane) {
            // The explicit base-class pointer fixes the lambda's return type. GetDbFolder() is
            // called when a histogram is made, not at registration, so the folder is the one valid
            // at that moment.
            return std::unique_ptr<TTimeStudyAnalysis>(
                std::make_unique<TTimeStudyAnalysisAdapter>(pane, [&](TTimeStudyPaneLink* link) {
                    return THistogramAnalysis::CreateForXml(&view, element, link, GetDbFolder());
                }));
        });
    // Here the histogram is chosen by its number alone, with no workspace element to read from.
    SetHistogramAnalysisMaker([](TChartView& view, int number, TQvTimeStudyBox& pane) {
        return std::unique_ptr<TTimeStudyAnalysis>(
            std::make_unique<TTimeStudyAnalysisAdapter>(pane, [&](TTimeStudyPaneLink* link) {
                return std::make_unique<THistogramAnalysis>(&view, link, GetDbFolder(), number);
            }));
    });
    // All indicator tags share one maker function, which receives the tag and passes it on to
    // MakeIndicatorAnalysis. A row with the old StochRSI tag is passed over, so this loop
    // registers no maker for it.
    for (const TIndicatorTag& t : IndicatorTags())
        if (std::string(t.tag) != TTiStochRSIAnalysis::kOldTag)
            RegisterTimeStudyAnalysisMaker(t.tag, &studies_plugin::MakeFromElement);
    // Every indicator's option panel, by its tag.
    InstallIndicatorPanels();
    RegisterExpansionAndTrendStudyForms();
    RegisterSetupStudies();
}
