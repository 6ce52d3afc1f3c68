// connection.h — one connection to the data manager: its event, its queue
// with the message thread, and the library's handle. Opening it connects;
// a service the data manager does not offer (-108) leaves it unconnected
// without a word, any other refusal raises "<type name> Connection failed:
// error#<result>".
#pragma once
#include "live/esignal/dbc_context.h"
#include "live/esignal/dbc_event.h"
#include "live/esignal/dbc_messages.h"
#include "live/esignal/message_handler.h"

#include <memory>
#include <string>

class TTimeConverter;

// "Data Manager", "Tick Server", ... ; "Unknown Server" for other types.
std::string ConnectionTypeName(int32_t type);

class TConnection {
public:
    // The history connection's queue grows from `capacity`; the others drop
    // their oldest messages when full.
    TConnection(TDbcContext& context, int32_t type, const std::string& host, const std::string& user,
                const std::string& password, int capacity, TDBCMessages::Pacing pacing);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    bool Connected() const { return connected_; }
    int32_t Type() const { return type_; }
    int32_t Handle() const { return handle_; }
    TDbcEvent& Event() { return event_; }
    // Null while unconnected.
    TMessageHandler* Handler() { return handler_.get(); }

    // Asks a connected tick connection for its trading-day segments (request
    // 99, from Unix time 0 to now).
    void RequestSegments(TTimeConverter& start, TTimeConverter& end);
    // Stops and joins the message thread.
    void Stop();

private:
    TDbcContext& context_;
    int32_t type_;
    TDbcEvent event_;
    int32_t handle_ = 0;
    bool connected_ = false;
    std::unique_ptr<TMessageHandler> handler_;
};
