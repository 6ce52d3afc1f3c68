// date_tools.cpp — see date_tools.h.
#include "swings/ui/date_tools.h"

#include "chart/ui/chart_child_window.h"
#include "shell/base/pending_forms.h"
#include "swings/ui/calendar_form.h"
#include "swings/ui/date_tool_forms.h"

#include <QPointer>

namespace {

// Holds the one instance of each tool window and routes picked bars to them. The pointers turn
// null when a window is destroyed, so MakeDateToolWindows can make it again. The lookups and the
// click handler read them when called, so InstallDateTools may run before the windows exist.
QPointer<TCompareTwoSwingsForm> g_compare;
QPointer<TTimeBetweenDatesForm> g_between;
QPointer<TfrmFuturePastDates> g_dates;
QPointer<TCalendarForm> g_calendar;

TMeasuringWindow* WindowOfMode(int mode) {
    switch (mode) {
        case kMousePickCompare: return g_compare;
        case kMousePickBetween: return g_between;
        case kMousePickDates: return g_dates;
        default: return nullptr;
    }
}

}  // namespace

void InstallDateTools() {
    TPendingForms& forms = PendingForms();
    forms.CompareTwoSwings.Fill([]() -> QWidget* { return g_compare; });
    forms.TimeBetweenDates.Fill([]() -> QWidget* { return g_between; });
    forms.FuturePastDates.Fill([]() -> QWidget* { return g_dates; });
    forms.Calendar.Fill([]() -> QWidget* { return g_calendar; });
    // Other modes (the swing update's pick) stay with whoever took them before.
    TChartMouseServices& services = ChartMouseServices();
    // The earlier handler is copied into the capture before the assignment replaces it, which is
    // what keeps the chain intact.
    services.bar_picked = [previous = services.bar_picked](int mode, int bar) {
        if (mode == kMousePickCompare || mode == kMousePickBetween || mode == kMousePickDates) {
            // A click in one of the three modes ends here even if its window is missing or hidden;
            // the earlier handler does not see it.
            if (TMeasuringWindow* w = WindowOfMode(mode); w && w->isVisible()) w->ClickBar(bar);
            return;
        }
        if (previous) previous(mode, bar);
    };
}

void MakeDateToolWindows(QWidget* owner) {
    if (!g_compare) g_compare = new TCompareTwoSwingsForm(owner);
    if (!g_between) g_between = new TTimeBetweenDatesForm(owner);
    if (!g_dates) g_dates = new TfrmFuturePastDates(owner);
    if (!g_calendar) g_calendar = new TCalendarForm(owner);
}
