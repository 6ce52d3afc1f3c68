// indicator_analyses.cpp — see indicator_analyses.h.
#include "studies/indicator_analyses.h"

#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/volatility_analyses.h"

namespace indicator_analyses {
// Wraps MakeIndicatorFromXml<T> in the exact signature of TIndicatorXmlMaker, so that the address
// of each instance can stand in the tag table whatever the concrete type T is.
template <class T>
std::unique_ptr<TTITimeStudyAnalysis> Make(TChartView* view, const pugi::xml_node& element, TTimeStudyPaneLink* pane) {
    return MakeIndicatorFromXml<T>(view, element, pane);
}
}  // namespace indicator_analyses

const std::vector<TIndicatorTag>& IndicatorTags() {
    using indicator_analyses::Make;
    // Built on the first call and kept until the program ends, so references to it stay good.
    // TTiStochRSIAnalysis has two rows with one maker, which lets elements saved under either name
    // load. An indicator without a row here cannot be rebuilt from its element.
    static const std::vector<TIndicatorTag> tags = {
        {TTiSTOCHAnalysis::kTag, &Make<TTiSTOCHAnalysis>},
        {TQVStochastic::kTag, &Make<TQVStochastic>},
        {TTiStochRSIAnalysis::kTag, &Make<TTiStochRSIAnalysis>},
        {TTiStochRSIAnalysis::kOldTag, &Make<TTiStochRSIAnalysis>},
        {TTiRSIAnalysis::kTag, &Make<TTiRSIAnalysis>},
        {TTiCCIAnalysis::kTag, &Make<TTiCCIAnalysis>},
        {TTiBollingerPositionAnalysis::kTag, &Make<TTiBollingerPositionAnalysis>},
        {TTiMACDAnalysis::kTag, &Make<TTiMACDAnalysis>},
        {TTiMAOSCAnalysis::kTag, &Make<TTiMAOSCAnalysis>},
        {TTiRocAnalysis::kTag, &Make<TTiRocAnalysis>},
        {TTiDTFAnalysis::kTag, &Make<TTiDTFAnalysis>},
        {TTIADXAnalysis::kTag, &Make<TTIADXAnalysis>},
        {TTIDIAnalysis::kTag, &Make<TTIDIAnalysis>},
        {TTiECOAnalysis::kTag, &Make<TTiECOAnalysis>},
        {TTIForceIndexAnalysis::kTag, &Make<TTIForceIndexAnalysis>},
        {TTIATRAnalysis::kTag, &Make<TTIATRAnalysis>},
        {TTiHVRAnalysis::kTag, &Make<TTiHVRAnalysis>},
        {TTiBollingerWidthAnalysis::kTag, &Make<TTiBollingerWidthAnalysis>},
        {TTiVOLAnalysis::kTag, &Make<TTiVOLAnalysis>},
        {TTiOpIntAnalysis::kTag, &Make<TTiOpIntAnalysis>},
    };
    return tags;
}

std::unique_ptr<TTITimeStudyAnalysis> MakeIndicatorAnalysis(const std::string& tag, TChartView* view,
                                                            const pugi::xml_node& element, TTimeStudyPaneLink* pane) {
    // The tag is a std::string, so == compares text and case matters. The first matching row wins
    // and its maker's result is returned as it is, even if that is null.
    for (const TIndicatorTag& t : IndicatorTags())
        if (tag == t.tag) return t.make(view, element, pane);
    return nullptr;
}
