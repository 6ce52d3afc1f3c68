// tws_socket_client.h — the workstation client the program ships: it speaks
// the socket interface of Trader Workstation or IB Gateway over TCP
// (live/tws_wire.h holds the bytes).
//
// `connect` runs on the program's thread: it opens the socket, sends the
// handshake, reads the server's version and starts the API, each step bounded
// in time. A reader thread then takes the workstation's messages, decodes
// them and queues the events; the program's thread delivers them to the sink
// when the installed poster runs it (the windows install one that queues onto
// the event loop). A malformed message is logged and ends the connection as
// the workstation closing it would; a well-framed message the program does
// not use is skipped, with one log line for each message id.
#pragma once
#include "live/ib_connection.h"
#include "live/tws_wire.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Runs a function on the program's thread, later; callable from any thread.
// None installed: queued events wait for DeliverEvents.
using TTwsMainThreadPoster = std::function<void(std::function<void()>)>;
void SetTwsMainThreadPoster(TTwsMainThreadPoster poster);

struct TTwsInbox;

class TTwsSocketClient : public ITwsClient {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kHandshakeTimeoutMs = 10000;

    TTwsSocketClient();
    ~TTwsSocketClient() override;
    TTwsSocketClient(const TTwsSocketClient&) = delete;
    TTwsSocketClient& operator=(const TTwsSocketClient&) = delete;

    void SetEventSink(ITwsEvents* sink) override { sink_ = sink; }
    // An empty host is this computer (127.0.0.1).
    TTwsConnectResult connect(const std::string& host, int port, int client_id) override;
    void reqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                           const std::string& duration, const std::string& bar_size, const std::string& what_to_show,
                           int use_rth, int format_date) override;
    void reqRealTimeBars(int id, const TTwsContract& contract, int bar_size, const std::string& what_to_show,
                         int use_rth) override;
    void reqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks, int snapshot) override;
    void cancelMktData(int id) override;
    void cancelHistoricalData(int id) override;
    void cancelRealTimeBars(int id) override;

    // Program's thread: hands the queued events to the sink; answers how many.
    int DeliverEvents();
    bool Connected() const { return connected_; }
    int ServerVersion() const { return server_version_; }
    int NextValidId() const { return next_valid_id_; }
    // Closes the socket and stops the reader; no connectionClosed event.
    void Disconnect();

private:
    void Send(int id, const std::string& bytes);
    void StopReader();

    ITwsEvents* sink_ = nullptr;
    std::shared_ptr<TTwsInbox> inbox_;
    std::thread reader_;
    std::shared_ptr<std::atomic<bool>> stop_;
    int fd_ = -1;
    int generation_ = 0;
    bool connected_ = false;
    int server_version_ = 0;
    int next_valid_id_ = 0;
    // The ids of skipped messages already logged.
    std::set<int> skipped_logged_;
};
