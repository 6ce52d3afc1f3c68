// main_tool_host.cpp — see main_tool_host.h.
#include "shell/base/main_tool_host.h"

namespace {
// Not owned: the pointer is only stored, so whoever sets it must set it back to null before the
// object is destroyed.
IMainToolHost* g_host = nullptr;
}

IMainToolHost* MainToolHost() { return g_host; }
void SetMainToolHost(IMainToolHost* host) { g_host = host; }

#include "shell/base/main_chart_services.h"

namespace {
IMainChartServices* g_chart_services = nullptr;
}

IMainChartServices* MainChartServices() { return g_chart_services; }
void SetMainChartServices(IMainChartServices* services) { g_chart_services = services; }
