// charts_lock.h — one holder of the charts lock. Whatever confines the user
// to the active chart holds one: a window while it shows (a report, a
// rhythm-zone window, a measuring window, a label palette, the Fib price
// window) or a command while it runs (the automatic workspace flip). The
// host keeps the lock while any holder holds it and lifts it when the last
// lets go; a holder releases only what it took, so no command ends another's
// hold. Whatever else ends a window (destroyed with its chart window or its
// workspace, or at the program's end) lets it go with the window, so the
// main window is never left locked by a window that is gone. Let go once,
// whatever the order.
//
// A holder that works on the chart it locked to says how it ends
// (EndWithChart): when that chart's window closes (closed by the user, with
// its workspace, by a flip) the holder ends, and its hold goes whatever the
// end did, so no window is left holding the charts over a chart that is gone.
#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class IShellHost;

class TChartsLock {
public:
    // Whether a drawing tool still armed goes as the lock is taken (the
    // tool buttons are dim meanwhile), or stays: a window of the armed tool
    // itself keeps it.
    enum TArmedTool { kDisarmTool, kKeepTool };

    explicit TChartsLock(TArmedTool tool = kDisarmTool);
    ~TChartsLock();
    TChartsLock(const TChartsLock&) = delete;
    TChartsLock& operator=(const TChartsLock&) = delete;

    // Confines the user to the active chart through `host` (the program's
    // host when none is given), unless this holder holds already. Nothing
    // without a host.
    void Take(IShellHost* host = nullptr);
    // Lets go of this holder's hold, when it has one; the confinement ends
    // when no other holder keeps it. Nothing when the host has gone meanwhile.
    void Release();
    bool Held() const { return held_; }
    // Whether the host leaves an armed drawing tool armed as this holder takes the lock.
    bool KeepsArmedTool() const { return tool_ == kKeepTool; }
    // What ends the holder when the chart window that was active at its
    // take closes; from then on each take watches that chart.
    void EndWithChart(std::function<void()> end);

private:
    class TChartWatch;
    void ChartClosed(bool ended);
    TArmedTool tool_;
    bool held_ = false;
    IShellHost* host_ = nullptr;
    // The host as an object, watched: it may go before the window does.
    QPointer<QObject> host_object_;
    bool watched_ = false;
    std::function<void()> end_with_chart_;
    std::unique_ptr<TChartWatch> chart_watch_;
};
