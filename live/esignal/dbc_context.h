// dbc_context.h — what the client's connections, message threads and
// translators share: the client library, the four request events with the
// awaited request id and the last server message, the stream manager, and
// the way lines reach the log.
//
// Every log line goes to the log on the main thread. A message thread never
// calls the log: it posts the line (and, for a connect or disconnect, the
// connection's new state) to a small locked queue and goes on at once; the
// main thread's poll (DrainNotices) writes what is pending. Nothing the
// thread does can wait for the main thread, so joining it never deadlocks.
#pragma once
#include "live/esignal/dbc_api.h"
#include "live/esignal/dbc_event.h"
#include "live/esignal/stream_manager.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Where the client's log lines go: level (TLogLevel) and text.
using TDbcLogSink = std::function<void(int level, const std::string& text)>;

// The request events, all manual-reset and initially clear.
struct TDbcRequestEvents {
    TDbcEvent file_ready;     // "QVFileReady": a bar or history request finished, well or badly
    TDbcEvent snap_ready;     // "QVSnapReady": a quote snapshot was read
    TDbcEvent tick_ready;     // "QVTickReady": a tick request finished
    TDbcEvent server_error;   // "QVServerError": the server refused the current request
    std::atomic<int32_t> awaited_id{-1};
    std::string last_server_message;
    std::string last_snapshot_symbol;

    // The event of that name; null for another name.
    TDbcEvent* Find(std::string_view name);
};

// One line or state change posted by a message thread.
struct TDbcNotice {
    enum Kind { kLine, kConnected, kDisconnected } kind = kLine;
    int level = 0;
    std::string text;
    int32_t connection_type = 0;
};

class TDbcContext {
public:
    explicit TDbcContext(IDbcApi& api);
    TDbcContext(const TDbcContext&) = delete;
    TDbcContext& operator=(const TDbcContext&) = delete;

    IDbcApi& Api() { return api_; }
    TDbcRequestEvents& Events() { return events_; }
    TStreamManager& Streams() { return streams_; }

    // Replaces the program's log (null: the program's log again).
    void SetLogSink(TDbcLogSink sink);
    // Replaces what a lost connection tells (null: the listener list through
    // NotifyFeedConnectionLost for the data-manager feed).
    void SetConnectionLostSink(std::function<void()> sink);

    // Main thread: a line straight to the log.
    void Log(int level, const std::string& text);
    // Any thread: queued for the main thread; never waits on it.
    void Post(TDbcNotice notice);
    // Main thread: writes what the threads posted, in order, and tells the
    // listener list when the feed stops working: the data-manager or the tick
    // connection goes down while both were up. Answers how many were pending.
    int DrainNotices();

private:
    IDbcApi& api_;
    TDbcRequestEvents events_;
    TStreamManager streams_;
    TDbcLogSink sink_;
    std::function<void()> lost_sink_;
    std::mutex notices_mutex_;
    std::vector<TDbcNotice> notices_;
    // The live connections' state as their threads last told it.
    bool data_manager_down_ = false;
    bool tick_down_ = false;
};
