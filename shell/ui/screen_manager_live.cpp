// screen_manager_live.cpp — the screen manager's live-data roads (see
// screen_manager.h): the live-data panel's requests, the alert button's
// flash, the symbol box, and the bars the trading platform's bridge hands
// over. Live charts open through the chart pane's live-chart factory: while
// no factory serves a feed, the pane logs that and nothing opens.
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/text_utils.h"
#include "live/ib_connection.h"
#include "live/live_chart_ib.h"
#include "live/live_data_services.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

namespace {

// The template of new live charts: QV.INI [Livedata] DefaultTemplate in the templates folder.
std::string LiveChartTemplatePath() {
    const std::string name = ReadIniString("QV.INI", "Livedata", "DefaultTemplate", "");
    return name.empty() ? std::string() : GetTemplatesFolder() + "/" + name;
}

// "Daily", "Weekly" and "Monthly" exactly; every other text is intraday.
char LiveIntervalLetter(const std::string& interval) {
    if (interval == "Daily") return 'D';
    if (interval == "Weekly") return 'W';
    if (interval == "Monthly") return 'M';
    return 'I';
}

// A window that opened its live chart gets its tab.
void ShowOpenedLiveChart(TScreenManager& screens, TChartChildWindow& window) {
    screens.AddWindowTab(&window);
    screens.UpdateMainCaption();
}

}  // namespace

void TScreenManager::FlashAlertButton() {
    if (TLivePanel* panel = main_form_->LivePanel()) panel->FlashAlertButton();
}

void TScreenManager::RefreshSymbolList() {
    if (TLivePanel* panel = main_form_->LivePanel()) panel->RefreshSymbolLists();
}

void TScreenManager::SetSymbolEntry(const std::string& symbol) {
    if (TLivePanel* panel = main_form_->LivePanel()) panel->SetSymbolText(symbol);
}

bool TScreenManager::OpenLiveChartFromEntry(int data_feed, bool request_by_days, int count) {
    TLivePanel* panel = main_form_->LivePanel();
    if (!panel) return false;
    TLiveChartRequest request;
    request.symbol = panel->GetSymbolText();
    request.interval = panel->GetIntervalText();
    request.all_sessions = panel->GetAllSessions();
    request.chart_type = LiveIntervalLetter(request.interval);
    request.data_feed = data_feed;
    request.request_by_days = request_by_days;
    if (request_by_days) request.number_of_days = count;
    else request.bar_count = count;

    auto* window = new TChartChildWindow;
    AdoptWindow(window);
    if (!window->OpenLiveChart(request, LiveChartTemplatePath())) {
        window->CloseUnasked();
        return false;
    }
    ShowOpenedLiveChart(*this, *window);
    AddToIniList("Symbols", request.symbol);
    AddToIniList("Intervals", request.interval);
    return true;
}

bool TScreenManager::OpenIBChart(const TBrokerContract& contract) {
    auto* window = new TChartChildWindow;
    AdoptWindow(window);
    const std::string request = std::string(1, IBDurationLetter(contract.duration)) + " " + contract.bar_size;
    if (!window->OpenBrokerChart(contract, request, LiveChartTemplatePath())) {
        window->CloseUnasked();
        return false;
    }
    ShowOpenedLiveChart(*this, *window);
    return true;
}

bool TScreenManager::DistributeBar(const std::string& key, const TBar& bar, bool update_only) {
    bool taken = false;
    for (TQVMDIBaseForm* w : Windows())
        if (auto* chart = qobject_cast<TChartChildWindow*>(w))
            taken = chart->MergeLiveBar(key, bar, update_only, false, false) || taken;
    return taken;
}
