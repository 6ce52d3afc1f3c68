// ib_fake_tws.cpp — see ib_fake_tws.h.
#include "live/ib_fake_tws.h"

#include "common/number_text.h"

#include <cstdio>

namespace ib_fake_tws_detail {

// Integer arguments are kept as plain decimal text, so a test compares a port or a flag with
// strings such as "4000" or "0".
std::string IntText(long long value) { return std::to_string(value); }

std::string DoubleText(double value) {
    return numtext::General(value);
}

}  // namespace ib_fake_tws_detail

// A space goes before the first argument and "|" before the later ones, so a call without
// arguments ends at its id: "cancelMktData 5". An empty first argument still holds its place:
// reqMktData with id 5, no generic ticks and snapshot 0 reads "reqMktData 5 |0".
std::string TFakeTwsCall::Text() const {
    std::string text = name + " " + std::to_string(id);
    for (std::size_t i = 0; i < args.size(); ++i) text += (i == 0 ? " " : "|") + args[i];
    return text;
}

// The call is taken by value and on_call gets this local copy, not the stored element. A callback
// that makes further calls grows `calls`, which may move its elements, yet the reference it was
// given stays valid.
void FakeTws::Record(TFakeTwsCall call) {
    calls.push_back(call);
    if (on_call) on_call(call);
}

// The client id takes the id slot and the contract stays empty. connect_result is read after
// Record, so an on_call handler can still change the answer to this very call.
TTwsConnectResult FakeTws::connect(const std::string& host, int port, int client_id) {
    Record({"connect", client_id, {}, {host, ib_fake_tws_detail::IntText(port)}});
    return connect_result;
}

void FakeTws::reqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                                const std::string& duration, const std::string& bar_size,
                                const std::string& what_to_show, int use_rth, int format_date) {
    using namespace ib_fake_tws_detail;
    Record({"reqHistoricalData", id, contract,
            {end_date_time, duration, bar_size, what_to_show, IntText(use_rth), IntText(format_date)}});
}

void FakeTws::reqRealTimeBars(int id, const TTwsContract& contract, int bar_size, const std::string& what_to_show,
                              int use_rth) {
    using namespace ib_fake_tws_detail;
    Record({"reqRealTimeBars", id, contract, {IntText(bar_size), what_to_show, IntText(use_rth)}});
}

void FakeTws::reqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks, int snapshot) {
    Record({"reqMktData", id, contract, {generic_ticks, ib_fake_tws_detail::IntText(snapshot)}});
}

void FakeTws::cancelMktData(int id) { Record({"cancelMktData", id, {}, {}}); }

void FakeTws::cancelHistoricalData(int id) { Record({"cancelHistoricalData", id, {}, {}}); }

void FakeTws::cancelRealTimeBars(int id) { Record({"cancelRealTimeBars", id, {}, {}}); }

// The name must match in full: "req" finds nothing, while an empty name matches every call.
std::vector<std::string> FakeTws::CallTexts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const auto& call : calls)
        if (name.empty() || call.name == name) texts.push_back(call.Text());
    return texts;
}

// The sink runs directly on the caller's stack. The script cannot vary the arguments after the
// volume: they are 1, the close again and 0.
void FakeTws::FireHistoricalData(int id, const std::string& date, double open, double high, double low, double close,
                                 long long volume) {
    if (sink_) sink_->historicalData(id, date, open, high, low, close, volume, 1, close, 0);
}

void FakeTws::FireTickPrice(int id, int tick_type, double price) {
    if (sink_) sink_->tickPrice(id, tick_type, price, 0);
}

void FakeTws::FireTickSize(int id, int tick_type, long long size) {
    if (sink_) sink_->tickSize(id, tick_type, size);
}

void FakeTws::FireRealtimeBar(int id, long long time, double open, double high, double low, double close,
                              long long volume) {
    if (sink_) sink_->realtimeBar(id, time, open, high, low, close, volume, close, 1);
}

void FakeTws::FireErrMsg(int id, int code, const std::string& message) {
    if (sink_) sink_->errMsg(id, code, message);
}

void FakeTws::FireConnectionClosed() {
    if (sink_) sink_->connectionClosed();
}

FakeTws* InstallFakeTwsConnection(TTwsConnectResult connect_result) {
    FakeTws* fake = nullptr;
    // The maker writes through a reference to the local `fake`, so it must not stay installed once
    // this function returns; that is why `previous` goes back below. The raw pointer is taken
    // before ownership leaves with the returned unique_ptr.
    TTwsClientMaker previous = SetTwsClientMaker([&fake, connect_result] {
        auto client = std::make_unique<FakeTws>();
        client->connect_result = connect_result;
        fake = client.get();
        return client;
    });
    // The old connection is freed first so that ConnectToIB builds a new one through the maker
    // just installed.
    FreeIBConnection();
    ConnectToIB();
    SetTwsClientMaker(std::move(previous));
    return fake;
}
