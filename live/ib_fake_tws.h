// ib_fake_tws.h — a workstation client for tests: it records every call with
// its arguments, answers `connect` as told, and fires the events a test
// scripts, as the workstation would on the main thread.
#pragma once
#include "live/ib_connection.h"

#include <functional>
#include <string>
#include <vector>

struct TFakeTwsCall {
    std::string name;   // "connect", "reqHistoricalData", ...
    int id = 0;         // the request id (the client id for connect)
    TTwsContract contract;
    std::vector<std::string> args;   // the other arguments as texts, in order
    // "name id arg|arg|..." — the contract is left out.
    std::string Text() const;
};

class FakeTws : public ITwsClient {
public:
    // What `connect` answers.
    TTwsConnectResult connect_result = TTwsConnectResult::kConnected;
    std::vector<TFakeTwsCall> calls;
    // Called after each recorded call, e.g. to answer a request with history.
    std::function<void(const TFakeTwsCall&)> on_call;

    void SetEventSink(ITwsEvents* sink) override { sink_ = sink; }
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

    // The call texts in order; those named `name` only when given.
    std::vector<std::string> CallTexts(const std::string& name = "") const;

    // Scripted events (nothing happens while no sink is attached).
    void FireHistoricalData(int id, const std::string& date, double open, double high, double low, double close,
                            long long volume = 0);
    void FireTickPrice(int id, int tick_type, double price);
    void FireTickSize(int id, int tick_type, long long size);
    void FireRealtimeBar(int id, long long time, double open, double high, double low, double close,
                         long long volume);
    void FireErrMsg(int id, int code, const std::string& message);
    void FireConnectionClosed();
    ITwsEvents* Sink() const { return sink_; }

private:
    void Record(TFakeTwsCall call);
    ITwsEvents* sink_ = nullptr;
};

// Makes the program's connection over a FakeTws (replacing any connection
// there was), connects it and answers the fake, which the connection owns.
// The client maker in use is put back before returning.
FakeTws* InstallFakeTwsConnection(TTwsConnectResult connect_result = TTwsConnectResult::kConnected);
