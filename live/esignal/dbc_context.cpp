// dbc_context.cpp — the shared pieces of the client and the main thread's
// side of the threads' notices.
#include "live/esignal/dbc_context.h"

#include "core/log.h"
#include "live/live_feeds.h"

// Carries lines and connection changes from the message threads to the main thread, and finds a
// request event by its name. Post only appends to the queue under its mutex. DrainNotices takes
// the whole queue, passes each text to Log and then updates the down flags, which it alone
// touches. Log prefers the installed sink and otherwise uses the program's log.
TDbcEvent* TDbcRequestEvents::Find(std::string_view name) {
    if (name == "QVFileReady") return &file_ready;
    if (name == "QVSnapReady") return &snap_ready;
    if (name == "QVTickReady") return &tick_ready;
    if (name == "QVServerError") return &server_error;
    return nullptr;
}

TDbcContext::TDbcContext(IDbcApi& api) : api_(api) {}

void TDbcContext::SetLogSink(TDbcLogSink sink) { sink_ = std::move(sink); }

void TDbcContext::SetConnectionLostSink(std::function<void()> sink) { lost_sink_ = std::move(sink); }

void TDbcContext::Log(int level, const std::string& text) {
    if (sink_) {
        sink_(level, text);
        return;
    }
    switch (level) {
        case kLogError: ::Log().LogError(text); break;
        case kLogWarning: ::Log().LogWarning(text); break;
        case kLogInfo: ::Log().LogInfo(text); break;
        case kLogDebug: ::Log().LogDebug(text); break;
        default: ::Log().LogTrace(text); break;
    }
}

void TDbcContext::Post(TDbcNotice notice) {
    std::lock_guard lock(notices_mutex_);
    notices_.push_back(std::move(notice));
}

int TDbcContext::DrainNotices() {
    std::vector<TDbcNotice> pending;
    {
        std::lock_guard lock(notices_mutex_);
        // The swap empties the queue while the lock is held, and the lock ends before any logging
        // or sink call. A notice posted meanwhile waits for the next drain.
        pending.swap(notices_);
    }
    for (const TDbcNotice& n : pending) {
        if (!n.text.empty()) Log(n.level, n.text);
        const bool live_connection =
            n.connection_type == kDbcDataManager || n.connection_type == kDbcTickServer;
        if (!live_connection) continue;
        bool& down = n.connection_type == kDbcDataManager ? data_manager_down_ : tick_down_;
        if (n.kind == TDbcNotice::kConnected) down = false;
        if (n.kind != TDbcNotice::kDisconnected) continue;
        // Must be read before the flag is raised. With both up, a tick disconnect tells the
        // listeners; a data-manager disconnect after it finds tick_down_ set and stays silent.
        const bool was_working = !data_manager_down_ && !tick_down_;
        down = true;
        if (was_working) {
            if (lost_sink_)
                lost_sink_();
            else
                NotifyFeedConnectionLost(kDataFeedESignal);
        }
    }
    return static_cast<int>(pending.size());
}
