// tws_wire_fuzz.cpp — any bytes as the workstation's side of the socket,
// read as the socket client reads it: the handshake's answer as the first
// frame, then frames decoded at server version 151, every decoded event
// handed to the connection a live chart of the broker listens to, and a
// malformed message closing the connection after the events before it.
// Nothing crashes, the decoder refuses only with its protocol error, and the
// chart's bars stay in date order.
//
// Input: one byte choosing the bar size and whether a chart window takes the
// merged bars, then the bytes the workstation sends. A request id of 1 in
// the bytes stands for the chart's own requests (whose numbers the
// connection chooses): its history, and its market data for ticks.
#include "fuzz/quiet_core.h"
#include "live/fuzz/ib_fuzz_chart.h"
#include "live/tws_wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kServerVersion = 151;
constexpr int kOwnIdInBytes = 1;

void DeliverTwsEvent(ITwsEvents& sink, const TTwsEvent& e, int own, int market) {
    const int id = e.id == kOwnIdInBytes ? own : e.id;
    const int tick_id = e.id == kOwnIdInBytes ? market : e.id;
    switch (e.kind) {
    case TTwsEvent::TKind::kErrMsg: sink.errMsg(id, e.code, e.text); break;
    case TTwsEvent::TKind::kTickPrice: sink.tickPrice(tick_id, e.code, e.price, e.can_auto_execute); break;
    case TTwsEvent::TKind::kTickSize: sink.tickSize(tick_id, e.code, e.size); break;
    case TTwsEvent::TKind::kRealtimeBar:
        sink.realtimeBar(id, e.time, e.open, e.high, e.low, e.close, e.size, e.wap, e.count);
        break;
    case TTwsEvent::TKind::kHistoricalData:
        sink.historicalData(id, e.text, e.open, e.high, e.low, e.close, e.size, e.count, e.wap, 0);
        break;
    case TTwsEvent::TKind::kNextValidId:   // kept by the client, not the sink
    case TTwsEvent::TKind::kSkipped: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzLog log;
    if (size < 1) return 0;
    ib_fuzz::TFuzzChart fuzz_chart(data[0]);
    ITwsEvents* sink = fuzz_chart.tws->Sink();
    fuzz::Check(sink != nullptr);
    const uint8_t* bytes = data + 1;
    size_t left = size - 1;

    // The handshake's answer: a peer whose first frame is no answer is left.
    std::vector<std::string> fields;
    size_t used = 0;
    try {
        if (!ReadTwsFrame(bytes, left, fields, used)) return 0;
        ReadTwsServerHello(fields);
    } catch (const ETwsProtocolError&) {
        return 0;
    }
    bytes += used;
    left -= used;

    std::vector<TTwsEvent> events;
    bool malformed = false;
    try {
        used = DecodeTwsMessages(bytes, left, kServerVersion, events);
        fuzz::Check(used <= left);
    } catch (const ETwsProtocolError&) {
        malformed = true;   // the events before the bad frame still count
    }
    for (const TTwsEvent& e : events) DeliverTwsEvent(*sink, e, fuzz_chart.own, fuzz_chart.market);
    if (malformed) sink->connectionClosed();

    fuzz_chart.CheckBarsInOrder();
    return 0;
}
