// connection.cpp — opening a connection and starting its message thread.
#include "live/esignal/connection.h"

#include "core/time_converter.h"

#include <stdexcept>

// Opens one connection through the library and, if that succeeds, gives it a message handler whose
// thread waits on the connection's event. The type chosen at opening decides the name in error
// texts, whether the queue may grow, and whether trading-day segments can be requested. Stopping
// goes through the handler, so a connection that never opened has nothing to stop.
std::string ConnectionTypeName(int32_t type) {
    switch (type) {
        case kDbcDataManager: return "Data Manager";
        case kDbcTickServer: return "Tick Server";
        case kDbcHistoryServer: return "History Server";
        case kDbcNewsServer: return "News Server";
        case kDbcLevel2Server: return "Level-2 Server";
        case kDbcIntlTickServer: return "Intl. Tick Server";
        default: return "Unknown Server";
    }
}

TConnection::TConnection(TDbcContext& context, int32_t type, const std::string& host, const std::string& user,
                         const std::string& password, int capacity, TDBCMessages::Pacing pacing)
    : context_(context), type_(type) {
    IDbcApi& api = context_.Api();
    // Without the library entry the object stays unconnected and has no handler, just as when the
    // service is not offered.
    if (!api.Bound(TDbcEntry::OpenConnection)) return;
    const int32_t result =
        api.DbcOpenConnection(host.c_str(), user.c_str(), password.c_str(), type, &handle_, event_.Handle());
    if (result == kDbcServiceNotOffered) return;
    if (result != 0)
        throw std::runtime_error(ConnectionTypeName(type) + " Connection failed: error#" + std::to_string(result));
    // The handler needs the handle that the open call has just filled in.
    handler_ = std::make_unique<TMessageHandler>(context_, handle_, capacity, type == kDbcHistoryServer);
    handler_->StartThread(event_, type, pacing.cpu_sharing, pacing.cpu_sleep);
    connected_ = true;
}

TConnection::~TConnection() { Stop(); }

void TConnection::Stop() {
    if (handler_) handler_->StopThread();
}

void TConnection::RequestSegments(TTimeConverter& start, TTimeConverter& end) {
    if (!connected_ || !handler_) return;
    if (type_ != kDbcTickServer && type_ != kDbcIntlTickServer) return;
    // Emptied before asking, so the new answer does not mix with segments from an earlier request.
    handler_->ClearSegmentBlock();
    // The caller's converters are overwritten here and keep this range afterwards.
    start.SetUnixTime(0);
    end.SetTime(NowSerial());
    IDbcApi& api = context_.Api();
    if (api.Bound(TDbcEntry::RequestTicDataEx))
        api.DbcRequestTicDataEx(handle_, "$TSDAYS", start.GetZonedUnixTime(), end.GetZonedUnixTime(), "SEGMENT=T",
                                99);
}
