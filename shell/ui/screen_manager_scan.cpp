// screen_manager_scan.cpp — what the scan windows ask of the shell: charts
// opened or shown with a result row's swings, the scan-chart messages 1028
// and 1035 as events posted to the main window, and the scan host that
// binds the scan windows to the main window.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "live/ui/scan_host.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "swings/swings_manager.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace {

// 1024 + n in the message numbers is QEvent::User + n here.
constexpr QEvent::Type kShowScanChartEvent = static_cast<QEvent::Type>(QEvent::User + 4);         // 1028
constexpr QEvent::Type kShowScanManualChartEvent = static_cast<QEvent::Type>(QEvent::User + 11);  // 1035

// The two message parameters: the chart number and the degree (1028) or
// the manual swing file number (1035).
class TScanChartEvent final : public QEvent {
public:
    TScanChartEvent(Type type, int32_t chart_no, int32_t value) : QEvent(type), chart_no(chart_no), value(value) {}
    const int32_t chart_no;
    const int32_t value;
};

class TMainScanHost final : public IScanHost {
public:
    explicit TMainScanHost(TQuovaneMainForm& form) : form_(form) {}
    void GetOpenCharts(std::vector<TChart*>& charts) override { form_.ScreenManager()->GetOpenCharts(charts); }
    void BringChartToFront(const TChart* chart) override { form_.ScreenManager()->ShowChartForScan(chart); }
    // Once more after the swings: a question about them took the keyboard.
    void ShowScanSwings(TChart* chart, int degree, bool ask, int swings_no) override {
        form_.ScreenManager()->ShowScanSwings(chart, degree, ask, swings_no);
        form_.ScreenManager()->ShowChartForScan(chart);
    }
    void PostScanChart(int chart_no, int degree) override {
        QCoreApplication::postEvent(&form_, new TScanChartEvent(kShowScanChartEvent, chart_no, degree));
    }
    void PostScanManualChart(int chart_no, int swings_no) override {
        QCoreApplication::postEvent(&form_, new TScanChartEvent(kShowScanManualChartEvent, chart_no, swings_no));
    }
    // Queued behind a posted 1028 or 1035, so the chart that opens is the active one.
    void ShowWaveBand(int pattern) override {
        QMetaObject::invokeMethod(&form_, [form = &form_, pattern] { form->ShowWaveBand(pattern); },
                                  Qt::QueuedConnection);
    }
    TQvState* ActiveState() override {
        TQvChartBox* box = form_.ActiveChartBox();
        return box ? &box->GetState() : nullptr;
    }

private:
    TQuovaneMainForm& form_;
};

std::unique_ptr<TMainScanHost> g_main_scan_host;

}  // namespace

void InstallScanHost(TQuovaneMainForm& main_form) {
    g_main_scan_host = std::make_unique<TMainScanHost>(main_form);
    SetScanHost(g_main_scan_host.get());
    // A window may not outlive the application object.
    qAddPostRoutine([] {
        SetScanHost(nullptr);
        g_main_scan_host.reset();
    });
}

void TQuovaneMainForm::customEvent(QEvent* event) {
    if (event->type() == kShowScanChartEvent) {
        const auto* e = static_cast<TScanChartEvent*>(event);
        if (auto* window = qobject_cast<TChartChildWindow*>(screen_manager_->OpenScanChart(e->chart_no, e->value, 0)))
            screen_manager_->ShowChartForScan(window->GetChart());
    } else if (event->type() == kShowScanManualChartEvent) {
        const auto* e = static_cast<TScanChartEvent*>(event);
        if (auto* window = qobject_cast<TChartChildWindow*>(screen_manager_->OpenScanChart(e->chart_no, 0, e->value)))
            screen_manager_->ShowChartForScan(window->GetChart());
    } else {
        QMainWindow::customEvent(event);
    }
}

TQVMDIBaseForm* TScreenManager::OpenScanChart(int32_t chart_no, int degree, int32_t swings_no) {
    TChartOpenRequest request;
    try {
        const TChartRec rec = TChartRec::CreateByKey(GetDbFolder(), chart_no);
        request.chart_no = chart_no;
        request.bar_type = rec.Type ? rec.Type : 'D';
        request.name = rec.GetName();
        request.vendor = rec.Vendor;
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        return nullptr;
    }
    TChartChildWindow* window = OpenChartWindow(*this, request);
    if (!window) return nullptr;
    ShowScanSwings(window->GetChart(), degree, false, swings_no);
    AddWindowTab(window);
    UpdateMainCaption();
    return window;
}

void TScreenManager::ShowChartForScan(const TChart* chart) {
    auto* window = qobject_cast<TChartChildWindow*>(FindChartWindow(chart));
    if (!window) return;
    BringWindowToFront(window->Handle());
    // The main window takes the keyboard; the scan window, which it owns,
    // stays up beside it.
    main_form_->raise();
    main_form_->activateWindow();
    if (TQvChartBox* box = window->ChartBox()) box->setFocus(Qt::ActiveWindowFocusReason);
}

void TScreenManager::ShowScanSwings(TChart* chart, int degree, bool ask, int32_t swings_no) {
    auto* window = qobject_cast<TChartChildWindow*>(FindChartWindow(chart));
    if (!window || !window->ChartBox()) return;
    TQvChartBox& box = *window->ChartBox();
    if (ask) {
        TChartBoxSwings* swings = box.SwingsManager();
        const int kind = swings ? swings->GetKind() : 0;
        std::string change;
        if (swings_no <= 0) {
            if (kind == 1) change = "to auto swings";
            else if (swings && swings->GetPrimaryDegree() != degree) change = "the swing degree";
        } else {
            auto* manager = dynamic_cast<TSwingsManager*>(swings);
            const int32_t shown = kind == 1 && manager ? manager->GetPrimarySwingsNo() : 0;
            if (kind >= 2) change = "to manual swings";
            else if (shown > 0 && shown != swings_no) change = "the manual swing file";
        }
        if (!change.empty() && !ConfirmYesNo("Do you want to change " + change + " to view results of the EOW Scan?"))
            return;
    }
    // Whatever the scan asked, unsaved edits of the swings it replaces are
    // asked about (automatic swings replace both manual sets).
    if (!box.MayReplaceSwings(true, swings_no <= 0)) return;
    if (swings_no > 0) {
        box.UseManualSwings();
        box.GetState().ShowSwings();
        box.SelectPrimarySwings(swings_no);
        window->RepaintChart();
    } else if (degree > 0) {
        window->ShowAutoSwingDegree(degree);
    }
}
