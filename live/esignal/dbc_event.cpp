// dbc_event.cpp — manual-reset events over a mutex and a condition variable.
#include "live/esignal/dbc_event.h"

// Keeps one flag under a mutex and wakes waiters when it turns true. The handle's two functions
// cast context back to this object, so library calls end in the same Set and Reset.
TDbcEvent::TDbcEvent() {
    handle_.context = this;
    handle_.set = [](void* self) { static_cast<TDbcEvent*>(self)->Set(); };
    handle_.reset = [](void* self) { static_cast<TDbcEvent*>(self)->Reset(); };
}

void TDbcEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void TDbcEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool TDbcEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool TDbcEvent::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so an event already set returns at once.
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}
