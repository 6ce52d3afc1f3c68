// alert_groups.h — how the Alerts window groups the alert list: by symbol,
// and live whole-chart alerts by symbol and interval ("ES:D"). A group of
// last-bar and base alerts has state 0; a whole-chart group has state 1
// while a chart window with its symbol and interval is open, else 2. Whole-
// chart alerts never share a group with the others, even under the same key.
#pragma once
#include <string>
#include <vector>

class TAlert;
class TAlertList;

enum TAlertGroupState : int { kAlertGroupPlain = 0, kAlertGroupChartOpen = 1, kAlertGroupChartClosed = 2 };

struct TAlertGroup {
    std::string key;
    int state = kAlertGroupPlain;
    std::vector<TAlert*> alerts;   // in list order; never empty
};

std::string AlertGroupKey(const TAlert& alert);
// The groups in the order their first alerts come in the list; whole-chart
// groups made with state 1 (see RefreshAlertGroupStates).
std::vector<TAlertGroup> GroupAlerts(const TAlertList& list);
// A whole-chart group's state from its first alert's chart window.
void RefreshAlertGroupState(TAlertGroup& group);
