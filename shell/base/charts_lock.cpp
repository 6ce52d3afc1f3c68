// charts_lock.cpp — see charts_lock.h.
#include "shell/base/charts_lock.h"

#include "shell/base/mdi_base_form.h"
#include "shell/base/program_host.h"
#include "shell/base/shell_host.h"

#include <QEvent>

#include <utility>

// Watches the chart window a holder locked to: its close (it hides once it
// has agreed to close) ends the holder; its end without a close (the
// program's end) lets go only, as nothing is left to end it for.
class TChartsLock::TChartWatch : public QObject {
public:
    explicit TChartWatch(TChartsLock& lock) : lock_(lock) {}
    void Watch(TQVMDIBaseForm* chart) {
        Stop();
        chart_ = chart;
        if (!chart) return;
        chart->installEventFilter(this);
        gone_ = connect(chart, &QObject::destroyed, this, [this] {
            chart_ = nullptr;
            lock_.ChartClosed(false);
        });
    }
    void Stop() {
        disconnect(gone_);
        if (chart_) chart_->removeEventFilter(this);
        chart_ = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == chart_ && chart_->IsClosed()) lock_.ChartClosed(true);
        return false;
    }

private:
    TChartsLock& lock_;
    QPointer<TQVMDIBaseForm> chart_;
    QMetaObject::Connection gone_;
};

TChartsLock::TChartsLock(TArmedTool tool) : tool_(tool) {}

TChartsLock::~TChartsLock() {
    Release();
    chart_watch_.reset();
}

void TChartsLock::EndWithChart(std::function<void()> end) { end_with_chart_ = std::move(end); }

void TChartsLock::ChartClosed(bool ended) {
    if (!held_) return;
    chart_watch_->Stop();
    // The hold goes first, so the commands follow the chart's close at
    // once; then the holder ends as its own way out ends it. (The end may
    // free the holder, and this lock with it: nothing here is touched after.)
    if (!ended || !end_with_chart_) {
        Release();
        return;
    }
    const std::function<void()> end = end_with_chart_;
    Release();
    end();
}

void TChartsLock::Take(IShellHost* host) {
    if (held_) return;
    if (!host) host = ProgramHost();
    if (!host) return;
    host_ = host;
    host_object_ = dynamic_cast<QObject*>(host);
    watched_ = !host_object_.isNull();
    held_ = true;
    if (end_with_chart_) {
        if (!chart_watch_) chart_watch_ = std::make_unique<TChartWatch>(*this);
        chart_watch_->Watch(host->GetActiveChild());
    }
    host->LockToActiveChart(*this);
}

void TChartsLock::Release() {
    if (!std::exchange(held_, false)) return;
    if (chart_watch_) chart_watch_->Stop();
    IShellHost* host = std::exchange(host_, nullptr);
    // A host that is no object is the program's for as long as it is set.
    const bool alive = watched_ ? !host_object_.isNull() : host == ProgramHost();
    host_object_ = nullptr;
    if (!alive) return;
    try {
        host->UnlockCharts(*this);
    } catch (...) {
        // Let go while the window goes: nothing is left to tell.
    }
}
