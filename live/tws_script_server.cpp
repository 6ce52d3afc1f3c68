// tws_script_server.cpp — see tws_script_server.h.
#include "live/tws_script_server.h"

#include "common/number_text.h"
#include "live/tws_wire.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace tws_script_server {

// This is the longest a poll in Run sleeps before the loop looks at stop_ again, so it also bounds
// how long the destructor waits on an idle server.
constexpr int kPollMs = 50;
// Serve moves a connection forward through these states in the order written, and Run sets it back
// to the first one for each accepted client.
enum TState { kAwaitHandshake, kAwaitStartApi, kServing };

std::string Number(double value) { return numtext::General(value, 10); }

}  // namespace tws_script_server

int ClosedTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 stays the result when the socket, the bind or the name lookup fails, so a caller can
    // tell failure from a real port.
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

TTwsScriptServer::TTwsScriptServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("scripted workstation: no socket");
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads the choice back into the
    // same address for port_.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("scripted workstation: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last because Run polls listen_fd_ at once. A client that connects before
    // the first accept waits in the listen backlog.
    thread_ = std::thread([this] { Run(); });
}

TTwsScriptServer::~TTwsScriptServer() {
    // The order matters: the flag ends the loop in Run, the join waits for it, and only then are
    // the descriptors closed, since Run uses both without holding the lock.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CloseClient();
    ::close(listen_fd_);
}

void TTwsScriptServer::SetHistory(std::vector<TScriptBar> bars) {
    std::lock_guard<std::mutex> guard(lock_);
    history_ = std::move(bars);
}

void TTwsScriptServer::HoldHistory() {
    std::lock_guard<std::mutex> guard(lock_);
    hold_history_ = true;
}

// Clearing the flag and taking the held answers happen under one lock, so Serve either adds its
// answer before the swap or sees the flag cleared and sends it itself. The sending comes after the
// lock is let go, because SendBytes takes the same lock. With nothing held the result is true.
bool TTwsScriptServer::ReleaseHistory() {
    std::vector<std::vector<std::string>> answers;
    {
        std::lock_guard<std::mutex> guard(lock_);
        hold_history_ = false;
        answers.swap(held_answers_);
    }
    bool sent = true;
    // SendFrame stands on the left of && so that each answer is still tried after an earlier one
    // failed.
    for (const auto& answer : answers) sent = SendFrame(answer) && sent;
    return sent;
}

std::vector<std::vector<std::string>> TTwsScriptServer::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

// Polls the record every 10 ms, letting go of the lock between looks so that Serve can add to it.
// The count starts at the first request ever recorded, not at the time of the call: with n = 2 and
// one match already there, the next match is returned. The record is looked at once even with a
// time-out of 0.
std::vector<std::string> TTwsScriptServer::WaitForRequest(int message_id, int n, int timeout_ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string id = std::to_string(message_id);
    do {
        {
            std::lock_guard<std::mutex> guard(lock_);
            int seen = 0;
            for (const auto& fields : requests_)
                if (!fields.empty() && fields[0] == id && ++seen == n) return fields;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

bool TTwsScriptServer::ClientConnected() const {
    std::lock_guard<std::mutex> guard(lock_);
    return client_fd_ >= 0;
}

bool TTwsScriptServer::SendBytes(const std::string& bytes) {
    // Held for the whole message: the test's thread and the server's thread both send, and their
    // frames must not mix. It also keeps CloseClient from closing the descriptor in the middle of
    // a send.
    std::lock_guard<std::mutex> guard(lock_);
    if (client_fd_ < 0) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take part of the bytes: if 300 of 1000 go, the next turn sends 700 from
        // offset 300. MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(client_fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool TTwsScriptServer::SendFrame(const std::vector<std::string>& fields) { return SendBytes(TwsFrame(fields)); }

bool TTwsScriptServer::SendTickPrice(int id, int tick_type, double price) {
    using tws_script_server::Number;
    return SendFrame({"1", "6", std::to_string(id), std::to_string(tick_type), Number(price), "1", "0"});
}

bool TTwsScriptServer::SendError(int id, int code, const std::string& text) {
    return SendFrame({"4", "2", std::to_string(id), std::to_string(code), text});
}

bool TTwsScriptServer::SendMessage(const std::vector<std::string>& fields) { return SendFrame(fields); }

bool TTwsScriptServer::SendRaw(const std::string& bytes) { return SendBytes(bytes); }

void TTwsScriptServer::DropConnection() {
    std::lock_guard<std::mutex> guard(lock_);
    // Shut down but not closed: Run may be polling this descriptor. Its recv then returns 0, and
    // Run closes it through CloseClient and goes back to accepting.
    if (client_fd_ >= 0) ::shutdown(client_fd_, SHUT_RDWR);
}

void TTwsScriptServer::CloseClient() {
    std::lock_guard<std::mutex> guard(lock_);
    if (client_fd_ >= 0) ::close(client_fd_);
    client_fd_ = -1;
}

// One client is served at a time: the listening socket is polled only while client_fd_ is -1.
// Bytes gather in buffer across reads, and Serve takes off the front what it can use.
void TTwsScriptServer::Run() {
    using namespace tws_script_server;
    std::string buffer;
    int state = kAwaitHandshake;
    char chunk[4096];
    while (!stop_) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> guard(lock_);
            fd = client_fd_;
        }
        if (fd < 0) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) != 1) continue;
            const int accepted = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted < 0) continue;
            std::lock_guard<std::mutex> guard(lock_);
            client_fd_ = accepted;
            // A half message or a later state left by the previous client would make the new
            // handshake fail.
            buffer.clear();
            state = kAwaitHandshake;
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) != 1) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // Covers the peer's close, a read error and the shutdown made by DropConnection alike.
        if (n <= 0) {
            CloseClient();
            continue;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        // An exception that left the thread's function would terminate the whole test program.
        try {
            Serve(buffer, state);
        } catch (const std::exception&) {
            CloseClient();   // a client that speaks nonsense is dropped
        }
    }
}

// Called after every read with all bytes not yet used. It returns when the next piece is
// incomplete, and buffer and state, both owned by Run, let the next call go on from there.
void TTwsScriptServer::Serve(std::string& buffer, int& state) {
    using namespace tws_script_server;
    if (state == kAwaitHandshake) {
        if (buffer.size() < 4) return;
        // The length is given because a string built from the bare literal would end at the NUL
        // and hold three characters.
        if (buffer.compare(0, 4, std::string("API\0", 4)) != 0) throw std::runtime_error("no API prefix");
        // The version range is a frame of bare text, no NUL of its own.
        if (buffer.size() < 8) return;
        // Big-endian length: the bytes 0, 0, 1, 2 give 258. The casts keep a byte of 0x80 or more
        // from being sign-extended where char is signed.
        const std::size_t length = (static_cast<unsigned char>(buffer[4]) << 24) |
                                   (static_cast<unsigned char>(buffer[5]) << 16) |
                                   (static_cast<unsigned char>(buffer[6]) << 8) | static_cast<unsigned char>(buffer[7]);
        // Checked before waiting for the body, so a nonsense length drops the client instead of
        // leaving it waiting for bytes that may not come.
        if (length > 1000) throw std::runtime_error("handshake too long");
        if (buffer.size() < 8 + length) return;
        {
            std::lock_guard<std::mutex> guard(lock_);
            requests_.push_back({"API", buffer.substr(8, length)});
        }
        buffer.erase(0, 8 + length);
        SendFrame({std::to_string(server_version_.load()), "20240105 14:42:00 EST"});
        // There is no return here: a start message that arrived in the same read is handled by the
        // loop below.
        state = kAwaitStartApi;
    }
    std::vector<std::string> fields;
    std::size_t used = 0;
    while (ReadTwsFrame(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(), fields, used)) {
        buffer.erase(0, used);
        // The code below reads fields[0], so an empty frame must not get there; it is not recorded
        // either.
        if (fields.empty()) continue;
        std::vector<TScriptBar> history;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Recorded before the state is checked, so a message that gets the client dropped
            // still shows in Requests().
            requests_.push_back(fields);
            // A copy, so the answer is built without the lock while the test may call SetHistory.
            history = history_;
        }
        if (state == kAwaitStartApi) {
            if (fields[0] != std::to_string(kTwsStartApi)) throw std::runtime_error("no start of the API");
            state = kServing;
            SendFrame({"9", "1", "1"});
            SendFrame({"15", "1", "DU0000000"});
            ++started_;
            continue;
        }
        // fields[1] is echoed in the answer, hence the size check. Other requests are recorded and
        // get no answer.
        if (fields[0] == std::to_string(kTwsReqHistoricalData) && fields.size() > 1) {
            // Five leading fields, then eight for each bar: two bars make 5 + 2 * 8 = 21 fields.
            // Without bars both dates are empty and the count is "0".
            std::vector<std::string> message{"17", fields[1], history.empty() ? "" : history.front().date,
                                             history.empty() ? "" : history.back().date,
                                             std::to_string(history.size())};
            for (const TScriptBar& bar : history) {
                message.insert(message.end(),
                               {bar.date, Number(bar.open), Number(bar.high), Number(bar.low), Number(bar.close),
                                bar.volume_text.empty() ? std::to_string(bar.volume) : bar.volume_text,
                                Number(bar.close), "1"});
            }
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The flag is tested and the answer stored under one lock; otherwise
                // ReleaseHistory could run in between and leave the answer held.
                if (hold_history_) {
                    held_answers_.push_back(std::move(message));
                    continue;
                }
            }
            SendFrame(message);
        }
    }
}
