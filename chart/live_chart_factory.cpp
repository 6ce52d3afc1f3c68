// live_chart_factory.cpp — the installed live chart factory.
#include "chart/live_chart_factory.h"

namespace {
TLiveChartFactory* g_factory = nullptr;
}

TLiveChartFactory* LiveChartFactory() { return g_factory; }
void SetLiveChartFactory(TLiveChartFactory* factory) { g_factory = factory; }
