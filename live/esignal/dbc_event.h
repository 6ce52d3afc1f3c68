// dbc_event.h — the manual-reset events of the data-manager client: one per
// connection, which the client library sets while a message waits, and the
// four request events that tell a waiting request its answer is in. An event
// stays set until reset and wakes every waiter; Wait never blocks longer than
// asked, so a thread that waits on one can always see its stop flag soon.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

extern "C" {
// How the client library sees one of our events: it sets the event while a
// message waits on the connection and resets it when none does.
struct QvDbcEvent {
    void* context;
    void (*set)(void* context);
    void (*reset)(void* context);
};
}

class TDbcEvent {
public:
    TDbcEvent();
    TDbcEvent(const TDbcEvent&) = delete;
    TDbcEvent& operator=(const TDbcEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is or becomes set within `timeout`.
    bool Wait(std::chrono::milliseconds timeout);

    // The handle handed to the client library; lives as long as the event.
    QvDbcEvent* Handle() { return &handle_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
    QvDbcEvent handle_;
};
