// qt_repeat_timer.h — the repeat timer of the windows on the event loop: a
// single-shot QTimer owned by `parent` whose tick runs in `parent`'s thread.
#pragma once
#include "core/repeat_timer.h"

#include <QObject>
#include <QTimer>

#include <functional>

class TQtRepeatTimer : public TRepeatTimer {
public:
    TQtRepeatTimer(QObject* parent, std::function<void()> tick) : timer_(new QTimer(parent)) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, parent, std::move(tick));
    }
    void Start(int milliseconds) override { timer_->start(milliseconds); }
    void Stop() override { timer_->stop(); }

private:
    QTimer* timer_;
};
