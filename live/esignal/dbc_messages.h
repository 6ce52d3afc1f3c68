// dbc_messages.h — one connection's message thread: it waits on the
// connection's event in steps of 30 milliseconds, pulls each waiting message
// out of the client library (growing its data buffer when the library asks
// for more room) and hands it to the queue. Connects and disconnects become
// trace lines for the log, and the thread's own failures error lines, posted
// to the main thread without waiting. It stops on its stop flag: Stop sets
// the flag, wakes the wait through the event and joins.
#pragma once
#include "live/esignal/dbc_context.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// type, status, payload, payload length, text, text length.
using TDbcEnqueue = std::function<void(int32_t, int32_t, const uint8_t*, int32_t, const char*, int32_t)>;

// The text shown for a connection status (0 "Connection has been established.", ...).
std::string DbcStatusText(int32_t status);

class TDBCMessages {
public:
    struct Pacing {
        int cpu_sharing = 5;   // steps between two rests
        int cpu_sleep = 1;     // milliseconds of a rest
    };
    // The largest message the thread takes; a library asking for more is failing.
    static constexpr int32_t kMaxMessageSize = 64 * 1024 * 1024;

    TDBCMessages(TDbcContext& context, int32_t handle, TDbcEvent& event, int32_t connection_type,
                 TDbcEnqueue enqueue, Pacing pacing);
    ~TDBCMessages();   // stops the thread
    TDBCMessages(const TDBCMessages&) = delete;
    TDBCMessages& operator=(const TDBCMessages&) = delete;

    void Start();
    void Stop();
    int32_t LastStatus() const { return last_status_.load(); }

    // One step of the loop, for tests: pulls one message when one waits.
    void PullOne();

private:
    void Execute();

    TDbcContext& context_;
    int32_t handle_;
    TDbcEvent& event_;
    int32_t connection_type_;
    TDbcEnqueue enqueue_;
    Pacing pacing_;
    std::vector<uint8_t> data_;
    std::atomic<int32_t> last_status_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
