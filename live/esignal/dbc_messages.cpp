// dbc_messages.cpp — the message thread of one connection.
#include "live/esignal/dbc_messages.h"

#include "core/log.h"
#include "live/esignal/dbc_payloads.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <stdexcept>

// Moves one connection's messages from the client library to the program on a thread of its own.
// Start launches Execute, which waits on the connection's event and calls PullOne for each signal;
// PullOne posts connects and disconnects to the context with a text from DbcStatusText and passes
// other messages to the enqueue callback. The stop flag and the last status are atomic because
// other threads touch them, while the data buffer has no lock and belongs to whoever runs PullOne.
// The context and the event are held by reference, so both must outlive the object, whose
// destructor joins the thread.
std::string DbcStatusText(int32_t status) {
    switch (status) {
        case 0: return "Connection has been established.";
        case -1:
        case -113: return "Connection to server refused, server is busy.";
        case -2: return "Connection to server refused, to many users.";
        case -3:
        case -4: return "Connection to server refused, protocol error.";
        case -5: return "Client software not compatible with server, please upgrade.";
        case -6: return "Connection to server refused, user is already connected.";
        case -7: return "Connection to server refused, invalid username or password.";
        case -8: return "Connection to server closed by administrator.";
        case -10: return "Server is not responding, connection was closed.";
        case -11: return "Not entitled for this service.";
        case -12: return "User has connected from another terminal, this connection was closed.";
        case -13: return "User is only entitled for end of day service, connection closed.";
        case -112: return "Invalid host name or IP Address.";
        case -114: return "Winsock error, connection could not be established.";
        case -115: return "Proxy server error, connection refused.";
        default: return "Unknown error";
    }
}

namespace {

std::string MessagesTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

TDBCMessages::TDBCMessages(TDbcContext& context, int32_t handle, TDbcEvent& event, int32_t connection_type,
                           TDbcEnqueue enqueue, Pacing pacing)
    : context_(context),
      handle_(handle),
      event_(event),
      connection_type_(connection_type),
      enqueue_(std::move(enqueue)),
      pacing_(pacing) {
    try {
        data_.resize(kDbcFirstDataSize);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Out of Memory in TDBMessages");
    }
}

TDBCMessages::~TDBCMessages() { Stop(); }

// A second call while the thread is joinable does nothing. The flag is cleared before the thread
// is created, so a stopped object can be started again and the new loop does not end at once.
void TDBCMessages::Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Execute(); });
}

// The flag must be set before the event, or the woken loop could go back to waiting. Must not be
// called on the message thread, which cannot join itself.
void TDBCMessages::Stop() {
    stop_ = true;
    if (!thread_.joinable()) return;
    event_.Set();   // wakes the wait at once; the flag ends the loop
    thread_.join();
}

void TDBCMessages::Execute() {
    int steps = 0;
    while (!stop_) {
        bool signalled = false;
        try {
            signalled = event_.Wait(std::chrono::milliseconds(30));
        } catch (const std::system_error& e) {
            // A failed wait leaves signalled false, so the step pulls nothing and the loop goes
            // on.
            context_.Post({TDbcNotice::kLine, kLogError,
                           "Input Message Loop Error#:" + std::to_string(e.code().value())});
        }
        try {
            if (signalled && !stop_) PullOne();
        } catch (const std::exception& e) {
            context_.Post({TDbcNotice::kLine, kLogError, std::string("INPUT DATA THREAD:") + e.what()});
        }
        // Steps that time out count as well. With the default pacing of 5 and 1, every fifth step
        // rests for one millisecond.
        if (++steps >= pacing_.cpu_sharing) {
            steps = 0;
            if (pacing_.cpu_sleep > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pacing_.cpu_sleep));
        }
    }
}

void TDBCMessages::PullOne() {
    IDbcApi& api = context_.Api();
    if (!api.Bound(TDbcEntry::GetMessageEx)) return;
    int32_t type = 0, status = 0;
    char text[kDbcMessageTextSize] = {};
    // Goes in as the room in data_ and comes back as the payload's length, or as the room wanted
    // when the buffer is too small.
    auto size = static_cast<int32_t>(data_.size());
    int32_t result = api.DbcGetMessageEx(handle_, &type, &status, text, data_.data(), &size);
    while (result == kDbcBufferTooSmall) {
        // A wanted size no larger than the present buffer would make this loop retry forever, so
        // it is refused like one above 64 MiB.
        if (size <= static_cast<int32_t>(data_.size()) || size > kMaxMessageSize)
            throw std::runtime_error("message of " + std::to_string(size) + " bytes refused");
        data_.resize(static_cast<std::size_t>(size));
        result = api.DbcGetMessageEx(handle_, &type, &status, text, data_.data(), &size);
    }
    // Ends the text even if the library filled the whole array, so the length taken below is at
    // most kDbcMessageTextSize - 1.
    text[kDbcMessageTextSize - 1] = '\0';
    if (result != 0) return;
    last_status_ = status;
    if (type == kDbcMsgConnect || type == kDbcMsgDisconnect) {
        const bool connect = type == kDbcMsgConnect;
        // Status -7 on a disconnect at five past two gives "Disconnect: 14:05:00-Connection to
        // server refused, invalid username or password."
        context_.Post({connect ? TDbcNotice::kConnected : TDbcNotice::kDisconnected, kLogTrace,
                       std::string(connect ? "Connect: " : "Disconnect: ") + MessagesTimeOfDay() + "-" +
                           DbcStatusText(status),
                       connection_type_});
        return;
    }
    if (type == -1 || !enqueue_) return;
    // The reported length goes to the callback as the payload's extent, so it must lie within
    // data_.
    if (size < 0 || size > static_cast<int32_t>(data_.size()))
        throw std::runtime_error("message size " + std::to_string(size) + " out of range");
    const auto text_length = static_cast<int32_t>(strnlen(text, kDbcMessageTextSize));
    // Both pointers hold good for this call alone: text is a local and the next pull overwrites
    // data_.
    enqueue_(type, status, data_.data(), size, text, text_length);
}
