// es_timers.cpp — single-shot QTimers on the main thread for the feed's
// symbol manager; each timer belongs to the object that asked for it, so a
// freed manager leaves no timer behind that could call it.
#include "live/ui/es_timers.h"

#include "core/repeat_timer.h"
#include "live/es_symbol_manager.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace es_timers {

class TESignalQtTimer final : public TRepeatTimer {
public:
    explicit TESignalQtTimer(std::function<void()> tick) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }
    void Start(int milliseconds) override { timer_.start(milliseconds); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

}  // namespace es_timers

void InstallESignalTimers() {
    ESignalTimerMaker() = [](std::function<void()> tick) -> std::unique_ptr<TRepeatTimer> {
        return std::make_unique<es_timers::TESignalQtTimer>(std::move(tick));
    };
}
