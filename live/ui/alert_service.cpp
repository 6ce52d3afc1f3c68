// alert_service.cpp — see alert_service.h.
#include "live/ui/alert_service.h"

#include "chart/ui/chart_window_services.h"
#include "core/alert_interval.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/log.h"
#include "live/alert_email.h"
#include "live/alerts.h"
#include "live/listeners.h"
#include "live/ui/setup_alert_form.h"
#include "live/ui/sound_player.h"
#include "studies/ui/monotonic_atr_form.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

// What the chart windows hand the alert list: their bar changes, and new
// alerts through their setup dialogs.
class TChartAlertsAdapter final : public IChartAlertList {
public:
    // Chart windows add alerts through AddChartAlert, with no list check here; only bar checks
    // look the list up themselves.
    void AddAlert(const TNewAlert& alert) override { AddChartAlert(alert); }
    void CheckBar(TChart& chart, bool forming) override {
        // The adapter is a static object that outlives the list, so the list is looked up at each
        // bar change and the bar is dropped when there is none.
        if (TAlertList* list = ProgramAlertList())
            list->CheckBarUpdate(forming, chart.GetSymbol(), AlertIntervalOf(chart), chart.GetLastBar(), &chart);
    }
};

// Statics are destroyed in reverse order, so at exit the alerts go before the listeners, as in
// StopAlertService.
std::unique_ptr<TListenerList> g_listeners;
std::unique_ptr<TAlertList> g_alerts;
TChartAlertsAdapter g_chart_adapter;

}  // namespace

void StartAlertService(TAlertHost host, bool ask_to_connect) {
    // A second start first frees the lists of the one before.
    StopAlertService();
    // Entries the caller filled are kept. The defaults must be in place before the host is moved
    // into the alert list below.
    if (!host.play_sound) host.play_sound = PlaySoundFile;
    if (!host.create_setup_form) host.create_setup_form = CreateAlertSetupForm;
    SetAtrAlertSoundPlayer(host.play_sound);
    if (!host.send_email) host.send_email = SendAlertEmail;
    if (!host.alert_popup) host.alert_popup = [] { return GlobalOptions().AlertPopUp; };
    // A zero timer on qApp runs the call from the main thread's event loop, never inside post
    // itself.
    if (!host.post)
        host.post = [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); };
    // The listeners are installed before the alert list is made and loaded, so code reached from
    // there already finds them.
    g_listeners = std::make_unique<TListenerList>();
    SetGlobalListenerList(g_listeners.get());
    g_alerts = std::make_unique<TAlertList>(std::move(host));
    SetIndicatorAlertList(g_alerts.get());
    ChartWindowServices().AlertList = &g_chart_adapter;
    // If loading throws a std::exception, it is logged and the list stays installed.
    try {
        g_alerts->LoadFromFile(ask_to_connect);
    } catch (const std::exception& e) {
        Log().LogError(std::string("Error loading alert list: ") + e.what());
    }
}

void StopAlertService() {
    // Each global pointer is cleared only while it still points at this service's object, so a
    // replacement set by others survives. With nothing started this does no harm.
    if (ChartWindowServices().AlertList == &g_chart_adapter) ChartWindowServices().AlertList = nullptr;
    // No analysis may reach the list once it is gone.
    if (IndicatorAlertList() == g_alerts.get()) SetIndicatorAlertList(nullptr);
    g_alerts.reset();
    if (GlobalListenerList() == g_listeners.get()) SetGlobalListenerList(nullptr);
    g_listeners.reset();
}

TAlertList* ProgramAlertList() { return g_alerts.get(); }
TListenerList* ProgramListenerList() { return g_listeners.get(); }

void LoadAlertFormulas() {
    const std::string folder = GetFormulasFolder();
    if (!folder.empty()) LoadAlertFormulaFolder(folder);
}
