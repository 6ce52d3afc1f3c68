// Any bytes as a queued message: the first byte picks the message type, the
// rest is the payload, read through the connection's queue and translators
// against the scripted data manager. Nothing may crash or read past the
// payload; refused payloads are only logged.
#include "live/esignal/dbc_payloads.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/esignal/message_handler.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t kTypes[] = {kDbcMsgHistory,    kDbcMsgTicks,         kDbcMsgBarData,
                                     kDbcMsgLiveUpdate, kDbcMsgLiveUpdateAlt, kDbcMsgSnapshot,
                                     kDbcMsgHistoryByDate, 99};
    const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const uint8_t* payload = data + 1;
    const auto length = static_cast<int32_t>(size - 1);

    FakeDbcApi api;
    TDbcContext context(api);
    context.SetLogSink([](int, const std::string&) {});
    context.SetConnectionLostSink([] {});
    // Bar packets of the awaited request go on to the stream writing.
    int32_t request_id = 0;
    if (size >= 1 + sizeof(int32_t)) std::memcpy(&request_id, payload, sizeof request_id);
    context.Events().awaited_id = request_id;
    TMessageHandler handler(context, 1, 4, false);
    handler.Enqueue(type, payload, length, "FUZZ-LON", 8);
    TPriceRecord record;
    handler.GetNextPriceRecord(record);
    context.DrainNotices();
    return 0;
}
