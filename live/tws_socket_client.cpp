// tws_socket_client.cpp — see tws_socket_client.h.
#include "live/tws_socket_client.h"

#include "core/log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

// What the reader thread hands to the program's thread.
struct TTwsInbox {
    // One piece of news from the reader. An event fills `event`, an error line fills `text`, and a
    // close carries neither. `generation` names the connection it came from, so that DeliverEvents
    // can tell old news from new.
    struct TItem {
        enum class TKind { kEvent, kLogError, kClosed };
        TKind kind = TKind::kEvent;
        int generation = 0;
        TTwsEvent event;
        std::string text;
    };
    std::mutex lock;
    std::deque<TItem> items;
    // True while a posted DeliverEvents has yet to empty the queue. It keeps a burst of items down
    // to one posted call.
    bool post_pending = false;
    // Program's thread only: the client the events go to (null once freed).
    TTwsSocketClient* owner = nullptr;
};

namespace tws_socket_client {

std::mutex poster_lock;
TTwsMainThreadPoster installed_poster;

// Returns a copy, so the poster is called without poster_lock. connect takes this copy for its
// reader, and a poster installed later takes effect from the next connection.
TTwsMainThreadPoster CurrentPoster() {
    std::lock_guard<std::mutex> guard(poster_lock);
    return installed_poster;
}

// The bytes read at once.
constexpr std::size_t kReadChunk = 65536;
// How often the reader looks at its stop flag while nothing comes.
constexpr int kReaderPollMs = 100;

// Queues the item and, if no delivery is outstanding, asks the poster for one. Three items pushed
// before the program's thread gets round to them cost one post. Without a poster the items stay
// queued until DeliverEvents is called directly.
void Push(const std::shared_ptr<TTwsInbox>& inbox, const TTwsMainThreadPoster& poster, TTwsInbox::TItem item) {
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(inbox->lock);
        inbox->items.push_back(std::move(item));
        if (!inbox->post_pending && poster) {
            inbox->post_pending = true;
            post = true;
        }
    }
    // The poster is called after the inbox lock is released, because DeliverEvents takes that lock
    // too.
    if (!post) return;
    // The posted call may run after the client is gone. The weak pointer keeps it from prolonging
    // the inbox's life, and the owner check covers an inbox that outlives its client.
    std::weak_ptr<TTwsInbox> weak = inbox;
    poster([weak] {
        const std::shared_ptr<TTwsInbox> in = weak.lock();
        if (in && in->owner) in->owner->DeliverEvents();
    });
}

// The reader: frames in, events out, until the peer closes, a message is
// malformed, or the client stops it.
void ReadLoop(int fd, int server_version, int generation, std::string pending,
              std::shared_ptr<TTwsInbox> inbox, TTwsMainThreadPoster poster,
              std::shared_ptr<std::atomic<bool>> stop) {
    using TItem = TTwsInbox::TItem;
    // Starts with the bytes that ReadHello read past the hello. They are decoded before the first
    // poll; otherwise messages that had already arrived would wait until the workstation sent
    // more.
    std::vector<uint8_t> buffer(pending.begin(), pending.end());
    std::vector<uint8_t> chunk(kReadChunk);
    // The error goes in ahead of the close, so it is logged before the sink hears
    // connectionClosed. The socket is only shut down here; StopReader closes it after joining this
    // thread.
    auto closed = [&](const std::string& error) {
        if (!error.empty()) Push(inbox, poster, TItem{TItem::TKind::kLogError, generation, {}, error});
        Push(inbox, poster, TItem{TItem::TKind::kClosed, generation, {}, {}});
        ::shutdown(fd, SHUT_RDWR);
    };
    while (!stop->load()) {
        if (!buffer.empty()) {
            std::vector<TTwsEvent> events;
            std::size_t used = 0;
            try {
                used = DecodeTwsMessages(buffer.data(), buffer.size(), server_version, events);
            } catch (const ETwsProtocolError& e) {
                // The events before the bad frame still count.
                for (TTwsEvent& event : events) Push(inbox, poster, TItem{TItem::TKind::kEvent, generation, std::move(event), {}});
                closed(std::string("Interactive Brokers: a malformed message from the workstation (") + e.what() +
                       "); the connection is closed");
                return;
            }
            // Only the bytes of decoded messages go; the start of an incomplete one stays at the
            // front and is completed by later reads.
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
            for (TTwsEvent& event : events) Push(inbox, poster, TItem{TItem::TKind::kEvent, generation, std::move(event), {}});
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kReaderPollMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            closed(std::string("Interactive Brokers: reading the connection failed: ") + std::strerror(errno));
            return;
        }
        // Nothing came within the poll time: go round and look at the stop flag.
        if (ready == 0) continue;
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            // StopReader sets the flag before it shuts the socket down, so an end that the client
            // itself caused is not reported as a lost connection. The same holds for the end of
            // the stream below.
            if (!stop->load())
                closed(std::string("Interactive Brokers: reading the connection failed: ") + std::strerror(errno));
            return;
        }
        if (n == 0) {
            // Bytes still in the buffer are a message cut short, which is worth an error line;
            // with an empty buffer the close is reported without one.
            if (!stop->load()) closed(buffer.empty() ? "" : "Interactive Brokers: the workstation closed the connection "
                                                            "in the middle of a message");
            return;
        }
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + n);
    }
}

// Rounds down to whole milliseconds and never goes below 0: with 0.4 ms left the result is 0,
// which ReadHello takes as time up.
int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A connected TCP socket to host:port, or -1 with `error` set.
int OpenSocket(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    // Tries each address the name resolves to until one connects. The connect time-out applies to
    // each address separately, so a name with two silent addresses can take twice as long. A
    // failed attempt leaves its text in `error` even when a later one succeeds.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Non-blocking during the connect so that poll can limit the wait. The flag is taken off
        // again afterwards, since SendAll counts on a blocking socket.
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, TTwsSocketClient::kConnectTimeoutMs);
            int so_error = 0;
            socklen_t len = sizeof so_error;
            // A writable socket means only that the attempt has ended; SO_ERROR tells whether it
            // succeeded. A refused connection, for one, also wakes the poll.
            if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) == 0 && so_error == 0) {
                rc = 0;
            } else {
                error = rc == 0 ? "no answer in time" : std::strerror(so_error ? so_error : errno);
                rc = -1;
            }
        } else if (rc < 0) {
            error = std::strerror(errno);
        }
        if (rc != 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Turns off Nagle's algorithm, so that small requests are not held back to be joined with
        // later ones.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ::freeaddrinfo(found);
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    // A send may take only part of the bytes, so the loop goes on from where it stopped. False can
    // therefore come after some of the message has already left.
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The server's hello: the first frame, read within the time-out. Bytes read
// past it stay in `buffer`. Raises ETwsProtocolError for a bad frame; false
// with `error` set when the peer went or said nothing.
bool ReadHello(int fd, std::string& buffer, TTwsServerHello& hello, std::string& error) {
    // Fixed once for the whole hello: a peer that sends a byte now and then does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TTwsSocketClient::kHandshakeTimeoutMs);
    std::vector<std::string> fields;
    char chunk[4096];
    for (;;) {
        std::size_t used = 0;
        // The buffer is tried before each wait, so a frame completed by the last read is taken
        // without another poll.
        if (ReadTwsFrame(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(), fields, used)) {
            buffer.erase(0, used);
            hello = ReadTwsServerHello(fields);
            return true;
        }
        const int wait = Remaining(deadline);
        if (wait == 0) {
            error = "no answer to the handshake in time";
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "the connection was closed during the handshake";
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace tws_socket_client

void SetTwsMainThreadPoster(TTwsMainThreadPoster poster) {
    std::lock_guard<std::mutex> guard(tws_socket_client::poster_lock);
    tws_socket_client::installed_poster = std::move(poster);
}

TTwsSocketClient::TTwsSocketClient() : inbox_(std::make_shared<TTwsInbox>()) { inbox_->owner = this; }

TTwsSocketClient::~TTwsSocketClient() {
    // Cleared first, so that a delivery still waiting on the program's thread finds no client to
    // call.
    inbox_->owner = nullptr;
    Disconnect();
}

// The order is the point. The flag marks the end as intended, the shutdown wakes a reader waiting
// in poll or recv, and the join waits for it. Closing the descriptor before the join could let its
// number be reused while the reader still reads from it. Calling this with no connection does
// nothing.
void TTwsSocketClient::StopReader() {
    if (stop_) stop_->store(true);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    stop_.reset();
}

void TTwsSocketClient::Disconnect() {
    StopReader();
    connected_ = false;
    ++generation_;   // whatever the old reader queued is dropped
}

// Ends the old connection, then connects and shakes hands on the calling thread, which blocks
// meanwhile. The members are set and the reader started only after the start of the API has been
// sent; until then the socket is the local `fd`, closed here on failure. Failing to connect is
// told to the sink, while a bad port or a failed handshake goes to the log.
TTwsConnectResult TTwsSocketClient::connect(const std::string& host, int port, int client_id) {
    using namespace tws_socket_client;
    Disconnect();
    next_valid_id_ = 0;
    const std::string address = host.empty() ? std::string("127.0.0.1") : host;
    const std::string where = address + ":" + std::to_string(port);
    if (port <= 0 || port > 65535) {
        Log().LogError("Interactive Brokers: the port " + std::to_string(port) + " is not a TCP port");
        return TTwsConnectResult::kRefused;
    }
    std::string error;
    const int fd = OpenSocket(address, port, error);
    if (fd < 0) {
        if (sink_) sink_->errMsg(-1, kTwsErrorCannotConnect, "Couldn't connect to TWS at " + where + ": " + error);
        return TTwsConnectResult::kRefused;
    }
    std::string buffer;
    TTwsServerHello hello;
    try {
        // A clean hello clears `error` because OpenSocket may have left text in it: if a name's
        // first address refuses and its second connects, the refusal is still there and would be
        // taken for a failed handshake.
        if (!SendAll(fd, TwsHandshakeBytes())) error = "the handshake could not be sent";
        else if (ReadHello(fd, buffer, hello, error)) error.clear();
        else if (error.empty()) error = "no answer to the handshake";
        if (error.empty() && !SendAll(fd, TwsStartApi(client_id))) error = "the start of the API could not be sent";
    } catch (const ETwsProtocolError& e) {
        error = e.what();
    }
    if (!error.empty()) {
        ::close(fd);
        Log().LogError("Interactive Brokers: the workstation at " + where + " did not start the API: " + error);
        return TTwsConnectResult::kHandshakeFailed;
    }
    fd_ = fd;
    server_version_ = hello.server_version;
    connected_ = true;
    // A fresh flag for each connection, shared with its reader thread.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> guard(inbox_->lock);
        // A delivery posted for the earlier connection may still be outstanding; with the flag
        // cleared, the new reader's first item posts its own. A surplus delivery just finds the
        // queue empty.
        inbox_->post_pending = false;
    }
    // The reader gets its own copies of the version and the generation, so it reads no members of
    // the client. Disconnect has already raised the generation, so this reader's items differ from
    // what the old one left queued.
    reader_ = std::thread(ReadLoop, fd_, server_version_, generation_, std::move(buffer), inbox_, CurrentPoster(), stop_);
    Log().LogTrace("Interactive Brokers: connected to " + where + " at server version " +
                   std::to_string(server_version_) + ", " + hello.connection_time);
    return TTwsConnectResult::kConnected;
}

// The caller gets no result: without a connection the sink hears an error under the request's id,
// and a failed send shows later as a close.
void TTwsSocketClient::Send(int id, const std::string& bytes) {
    if (!connected_ || fd_ < 0) {
        if (sink_) sink_->errMsg(id, kTwsErrorNotConnected, "Not connected");
        return;
    }
    // A failed send means the peer is going: the reader reports the close.
    if (!tws_socket_client::SendAll(fd_, bytes)) ::shutdown(fd_, SHUT_RDWR);
}

void TTwsSocketClient::reqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                                         const std::string& duration, const std::string& bar_size,
                                         const std::string& what_to_show, int use_rth, int format_date) {
    Send(id, TwsReqHistoricalData(id, contract, end_date_time, duration, bar_size, what_to_show, use_rth, format_date));
}

void TTwsSocketClient::reqRealTimeBars(int id, const TTwsContract& contract, int bar_size,
                                       const std::string& what_to_show, int use_rth) {
    Send(id, TwsReqRealTimeBars(id, contract, bar_size, what_to_show, use_rth));
}

void TTwsSocketClient::reqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks,
                                  int snapshot) {
    Send(id, TwsReqMktData(id, contract, generic_ticks, snapshot));
}

void TTwsSocketClient::cancelMktData(int id) {
    // Unlike the requests, a cancel without a connection is dropped silently, with no "Not
    // connected" error. The other two cancels do the same.
    if (connected_) Send(id, TwsCancelMktData(id));
}

void TTwsSocketClient::cancelHistoricalData(int id) {
    if (connected_) Send(id, TwsCancelHistoricalData(id));
}

void TTwsSocketClient::cancelRealTimeBars(int id) {
    if (connected_) Send(id, TwsCancelRealTimeBars(id));
}

// Empties the queue on the program's thread, one item at a time, and returns how many belonged to
// the current connection. The lock is let go before each callback, so the reader can go on
// queueing and a callback can disconnect or reconnect.
int TTwsSocketClient::DeliverEvents() {
    using TItem = TTwsInbox::TItem;
    int delivered = 0;
    for (;;) {
        TItem item;
        {
            std::lock_guard<std::mutex> guard(inbox_->lock);
            if (inbox_->items.empty()) {
                // Cleared under the same lock that found the queue empty: an item pushed just
                // after this sees false and posts a new delivery, so none is left lying.
                inbox_->post_pending = false;
                return delivered;
            }
            item = std::move(inbox_->items.front());
            inbox_->items.pop_front();
        }
        // A reconnect (even from a callback below) leaves the old reader's news behind.
        if (item.generation != generation_) continue;
        ++delivered;
        switch (item.kind) {
        case TItem::TKind::kLogError: Log().LogError(item.text); break;
        case TItem::TKind::kClosed:
            // Comes before the callback so that the sink may call connect from connectionClosed;
            // the other way round, this would tear down the new connection.
            Disconnect();
            if (sink_) sink_->connectionClosed();
            break;
        case TItem::TKind::kEvent: {
            const TTwsEvent& e = item.event;
            if (e.kind == TTwsEvent::TKind::kNextValidId) {
                // Kept even when no sink is set. connect resets it to 0, so it reads 0 until this
                // event has been delivered.
                next_valid_id_ = e.id;
                Log().LogTrace("Interactive Brokers: next valid id " + std::to_string(e.id));
                break;
            }
            if (e.kind == TTwsEvent::TKind::kSkipped) {
                // Every connection brings such messages: a line for the
                // curious, not a window that comes up each time.
                if (skipped_logged_.insert(e.code).second)
                    Log().LogDebug("Interactive Brokers: messages of id " + std::to_string(e.code) +
                                  " from the workstation are not used here; they are skipped");
                break;
            }
            if (!sink_) break;
            switch (e.kind) {
            case TTwsEvent::TKind::kErrMsg: sink_->errMsg(e.id, e.code, e.text); break;
            case TTwsEvent::TKind::kTickPrice: sink_->tickPrice(e.id, e.code, e.price, e.can_auto_execute); break;
            case TTwsEvent::TKind::kTickSize: sink_->tickSize(e.id, e.code, e.size); break;
            case TTwsEvent::TKind::kRealtimeBar:
                sink_->realtimeBar(e.id, e.time, e.open, e.high, e.low, e.close, e.size, e.wap, e.count);
                break;
            case TTwsEvent::TKind::kHistoricalData:
                sink_->historicalData(e.id, e.text, e.open, e.high, e.low, e.close, e.size, e.count, e.wap, 0);
                break;
            case TTwsEvent::TKind::kNextValidId:
            case TTwsEvent::TKind::kSkipped: break;
            }
            break;
        }
        }
    }
}
