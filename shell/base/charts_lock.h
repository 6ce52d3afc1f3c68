// charts_lock.h — the charts lock as one window holds it. A window that
// confines the user to the active chart while it shows (a report, a
// rhythm-zone window, a measuring window, a label palette) owns one: it
// takes it as it shows and lets it go as it hides; whatever else ends the
// window (destroyed with its chart window or its workspace, or at the
// program's end) lets it go with the window, so the main window is never
// left locked by a window that is gone. Let go once, whatever the order.
#pragma once
#include <QObject>
#include <QPointer>

class IShellHost;

class TChartsLock {
public:
    // Whether a drawing tool still armed goes as the lock is taken (the
    // tool buttons are dim meanwhile), or stays: a window of the armed tool
    // itself keeps it.
    enum TArmedTool { kDisarmTool, kKeepTool };

    explicit TChartsLock(TArmedTool tool = kDisarmTool) : tool_(tool) {}
    ~TChartsLock() { Release(); }
    TChartsLock(const TChartsLock&) = delete;
    TChartsLock& operator=(const TChartsLock&) = delete;

    // Confines the user to the active chart through `host` (the program's
    // host when none is given), unless this lock is held already. Nothing
    // without a host.
    void Take(IShellHost* host = nullptr);
    // Ends the confinement when this lock holds it; nothing when the host
    // has gone meanwhile.
    void Release();
    bool Held() const { return held_; }

private:
    TArmedTool tool_;
    bool held_ = false;
    IShellHost* host_ = nullptr;
    // The host as an object, watched: it may go before the window does.
    QPointer<QObject> host_object_;
    bool watched_ = false;
};
