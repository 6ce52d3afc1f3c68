// live_chart_factory.cpp — the installed live chart factory.
#include "chart/live_chart_factory.h"

#include "core/chart.h"

namespace {
// Holds the one factory pointer that the whole program shares, and gives the base class defaults
// under which a factory without broker support writes nothing, gives no reason and restores no
// chart.
TLiveChartFactory* g_factory = nullptr;
}

TLiveChartFactory* LiveChartFactory() { return g_factory; }
void SetLiveChartFactory(TLiveChartFactory* factory) { g_factory = factory; }

void TLiveChartFactory::WriteBrokerChart(TChart&, pugi::xml_node) {}

std::string TLiveChartFactory::NotConnectedReason(int) const { return {}; }

std::unique_ptr<TChart> TLiveChartFactory::RestoreBrokerChart(const pugi::xml_node&, const std::string&,
                                                              const std::string&, std::function<void()>,
                                                              TLiveChartWindow*, int& result) {
    // Zero would mean the request was placed; `attach` is not called either.
    result = -1;
    return nullptr;
}
