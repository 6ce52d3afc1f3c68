// alert_groups.cpp — see alert_groups.h.
#include "live/alert_groups.h"

#include "core/text_utils.h"
#include "live/alerts.h"

// Gathers the alerts into display groups in one walk over the list: an alert joins the group that
// has its key and its whole-chart nature, or opens a new group at the end.
std::string AlertGroupKey(const TAlert& alert) {
    if (alert.Live && alert.IsWholeChartKind()) return alert.Symbol + ":" + alert.Interval;
    return alert.Symbol;
}

std::vector<TAlertGroup> GroupAlerts(const TAlertList& list) {
    std::vector<TAlertGroup> groups;
    for (int i = 0; i < list.Count(); ++i) {
        TAlert* alert = list.Item(i);
        const std::string key = AlertGroupKey(*alert);
        const bool whole_chart = alert->IsWholeChartKind();
        TAlertGroup* found = nullptr;
        for (TAlertGroup& g : groups)
            if (SameText(g.key, key) && (g.state != kAlertGroupPlain) == whole_chart) {
                found = &g;
                break;
            }
        if (!found) {
            groups.push_back({key, whole_chart ? kAlertGroupChartOpen : kAlertGroupPlain, {}});
            // push_back may move the groups in memory, so the pointer is taken after it.
            found = &groups.back();
        }
        found->alerts.push_back(alert);
    }
    return groups;
}

void RefreshAlertGroupState(TAlertGroup& group) {
    // An empty group has no front() to ask.
    if (group.state == kAlertGroupPlain || group.alerts.empty()) return;
    group.state = group.alerts.front()->IsChartOpen() ? kAlertGroupChartOpen : kAlertGroupChartClosed;
}
