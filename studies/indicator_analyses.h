// indicator_analyses.h — the time-study indicators by the tag of their
// workspace element, so a pane can be rebuilt from a saved element. "storchRsi",
// the name an older workspace used, makes the QV oscillator.
#pragma once
#include "studies/ti_analysis.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

using TIndicatorXmlMaker = std::unique_ptr<TTITimeStudyAnalysis> (*)(TChartView* view, const pugi::xml_node& element,
                                                                     TTimeStudyPaneLink* pane);
struct TIndicatorTag {
    const char* tag;
    TIndicatorXmlMaker make;
};

// Every tag with its maker, the older name included.
const std::vector<TIndicatorTag>& IndicatorTags();
// The analysis of a saved element of that tag; nullptr for a tag that is no indicator.
std::unique_ptr<TTITimeStudyAnalysis> MakeIndicatorAnalysis(const std::string& tag, TChartView* view,
                                                            const pugi::xml_node& element, TTimeStudyPaneLink* pane);
