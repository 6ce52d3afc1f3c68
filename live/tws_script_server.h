// tws_script_server.h — a workstation for tests: a small server on
// 127.0.0.1 (an ephemeral port) that speaks the socket interface from a
// script. It answers the handshake and the start of the API (next valid id,
// managed accounts), answers every history request with the fixture bars,
// records every request, and sends what the test tells it to: ticks, errors,
// any message's fields, raw bytes (malformed messages), or the end of the
// connection. After a drop
// it takes the next connection. Every wait is bounded.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TScriptBar {
    TScriptBar() = default;
    TScriptBar(std::string date_text, double o, double h, double l, double c, long long v)
        : date(std::move(date_text)), open(o), high(h), low(l), close(c), volume(v) {}

    std::string date;   // any form the workstation writes: "yyyymmdd  hh:mm:ss", ...
    double open = 0, high = 0, low = 0, close = 0;
    long long volume = 0;
    std::string volume_text;   // sent in place of `volume` when not empty ("1520.0")
};

// A port on 127.0.0.1 that nothing listens on: bound, then let go.
int ClosedTcpPort();

class TTwsScriptServer {
public:
    // Listens at once; Port() is where.
    TTwsScriptServer();
    ~TTwsScriptServer();
    TTwsScriptServer(const TTwsScriptServer&) = delete;
    TTwsScriptServer& operator=(const TTwsScriptServer&) = delete;

    int Port() const { return port_; }

    // What the server answers with; set before the client connects.
    void SetHistory(std::vector<TScriptBar> bars);
    void SetServerVersion(int version) { server_version_ = version; }
    // While held, history requests are recorded and their answers kept back
    // until ReleaseHistory sends them, in the order they were asked.
    void HoldHistory();
    bool ReleaseHistory();

    // The requests received since start (each message's fields), all
    // connections together; the start of the API included.
    std::vector<std::vector<std::string>> Requests() const;
    // Waits up to `timeout_ms` for the n-th (1-based) request of `message_id`;
    // its fields, or empty when it did not come.
    std::vector<std::string> WaitForRequest(int message_id, int n = 1, int timeout_ms = 10000) const;
    // Connections that completed the start of the API.
    int StartedConnections() const { return started_.load(); }
    bool ClientConnected() const;

    // To the connected client; false when none is connected.
    bool SendTickPrice(int id, int tick_type, double price);
    bool SendError(int id, int code, const std::string& text);
    // One message of these fields, framed.
    bool SendMessage(const std::vector<std::string>& fields);
    bool SendRaw(const std::string& bytes);
    // Closes the client's connection; the server waits for the next one.
    void DropConnection();

private:
    void Run();
    void Serve(std::string& buffer, int& state);
    bool SendFrame(const std::vector<std::string>& fields);
    bool SendBytes(const std::string& bytes);
    void CloseClient();

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> server_version_{151};
    mutable std::mutex lock_;
    int client_fd_ = -1;
    std::vector<TScriptBar> history_;
    bool hold_history_ = false;
    std::vector<std::vector<std::string>> held_answers_;
    std::vector<std::vector<std::string>> requests_;
    std::atomic<int> started_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
