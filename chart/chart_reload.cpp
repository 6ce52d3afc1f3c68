// chart_reload.cpp — see chart_reload.h.
#include "chart/chart_reload.h"

#include "core/chart.h"
#include "core/log.h"

#include <exception>
#include <functional>
#include <string>

namespace {

// Both reloads run through one wrapper that turns a false result or an exception into a false
// return and at most one log line, taking the reason from the exception or else from the bar
// list's load error.
bool Reload(TChart& chart, bool quiet, const std::function<bool()>& read) {
    std::string why;
    try {
        if (read()) return true;
        why = chart.BarList() ? chart.BarList()->LoadError() : std::string();
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    if (quiet) return false;
    if (why.empty()) why = "no bars were read";
    Log().LogError("Unable to reload \"" + chart.GetName() + "\": " + why + ". The bars shown are kept.");
    return false;
}

}  // namespace

bool ReloadChartBars(TChart& chart, bool quiet) {
    // A read that leaves the last bar index below 1 counts as a failure, even when ReloadBars
    // itself reports success.
    return Reload(chart, quiet, [&] { return chart.ReloadBars() && chart.LastBarIndex() >= 1; });
}

bool ReloadChartBarCount(TChart& chart, int count) {
    return Reload(chart, false, [&] { return chart.ReloadBarCount(count) && chart.LastBarIndex() >= 1; });
}
