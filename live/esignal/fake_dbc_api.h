// fake_dbc_api.h — a scripted data manager behind the client library's entry
// points, for tests, the benchmark and the fuzz target: connections with
// handles and events, a queue of messages per connection kept by the rules of
// IDbcApi (event set while one waits, -4 keeps the message), status records,
// every request recorded, and a record walker over the snapshot layout of
// dbc_payloads.h. Any entry point can be unbound to act like a library that
// lacks it. Safe to call from the message threads and the main thread at once.
#pragma once
#include "live/esignal/dbc_api.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct TFakeDbcMessage {
    int32_t type = 0;
    int32_t status = 0;
    std::string text;             // the symbol
    std::vector<uint8_t> payload;
};

// One request as the library saw it.
struct TFakeDbcRequest {
    std::string entry;            // "DbcRequestBarData", "DbcAddDMSymbol", ...
    int32_t handle = 0;
    std::string symbol;
    int64_t start = 0, end = 0;   // Unix seconds, or yyyymmdd for history
    int32_t size_or_period = 0;   // bar size, history period, add flag
    int32_t flags = 0;
    std::string option;
    bool option_null = false;
    int32_t request_id = 0;
};

class FakeDbcApi : public IDbcApi {
public:
    FakeDbcApi();

    // ---- script ----
    void Unbind(TDbcEntry entry);
    void SetInitializeResult(int32_t result);
    // The result DbcOpenConnection answers for a connection type (0 by default).
    void SetOpenResult(int32_t type, int32_t result);
    // The state DbcGetStatus reports for connections of a type (3 by default).
    void SetConnectionState(int32_t type, int32_t state);
    void SetDataManagerStatus(int32_t status);
    // Which texts DbcIsInternationalSymbol answers 0 for.
    void SetInternationalSymbol(const std::string& symbol);

    // Queues a message on the open connection of a type (false: none open).
    bool Post(int32_t connection_type, TFakeDbcMessage message);
    bool PostToHandle(int32_t handle, TFakeDbcMessage message);

    // ---- what happened ----
    int32_t HandleOf(int32_t connection_type) const;   // 0 when not open
    int Waiting(int32_t handle) const;                  // messages not yet taken
    std::vector<TFakeDbcRequest> Requests() const;
    std::vector<int32_t> OpenedTypes() const;           // in the order opened
    std::string LastVersionTag() const;
    int CleanupCalls() const;
    int CloseConnectionCalls() const;

    // ---- IDbcApi ----
    bool Bound(TDbcEntry entry) const override;
    int32_t DbcInitializeEx(int32_t version, const QvDbcAppRecord* app, char* version_text,
                            int16_t* version_number) override;
    int32_t DbcOpenConnection(const char* host, const char* user, const char* password, int32_t type,
                              int32_t* handle, QvDbcEvent* event) override;
    int32_t DbcGetMessageEx(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                            int32_t* size) override;
    int32_t DbcGetStatus(int32_t handle, uint8_t* record) override;
    int32_t DbcAddDMSymbol(int32_t handle, const char* symbol, int32_t flag) override;
    int32_t DbcDeleteDMSymbol(int32_t handle, const char* symbol) override;
    int32_t DbcRequestBarData(int32_t handle, const char* symbol, int64_t start, int64_t end, int32_t bar_size,
                              const char* option, int32_t request_id) override;
    int32_t DbcRequestTicDataEx(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                const char* option, int32_t request_id) override;
    int32_t DbcRequestHistDataEx(int32_t handle, const char* symbol, int32_t start_yyyymmdd, int32_t end_yyyymmdd,
                                 int32_t period, int32_t flags, const char* option, int32_t request_id) override;
    int32_t DbcIsInternationalSymbol(const uint8_t* symbol) override;
    double DbcLongBaseToDouble(int32_t price, char base_code) override;
    int32_t DbcCleanup() override;
    int32_t DbcCloseConnection(int32_t handle) override;
    int32_t LrtCreate(int32_t* record) override;
    int32_t LrtLoadData(int32_t record, const uint8_t* data, int32_t length) override;
    int32_t LrtMoveFirst(int32_t record) override;
    int32_t LrtMoveNext(int32_t record) override;
    int32_t LrtGetType(int32_t record, int32_t* field_id) override;
    int32_t LrtGetByte(int32_t record, uint8_t* value) override;
    int32_t LrtGetDWord(int32_t record, uint32_t* value) override;
    int32_t LrtGetLong(int32_t record, int32_t* value) override;
    int32_t LrtGetString(int32_t record, char* buffer, int32_t size) override;

    // The scale of a base-code letter: A 4 decimals, B 3, C 2, D 1, E none,
    // any other letter 2.
    static double BaseDivisor(char base_code);

private:
    struct Connection {
        int32_t type = 0;
        QvDbcEvent* event = nullptr;
        std::deque<TFakeDbcMessage> queue;
    };
    struct LrtRecord {
        std::vector<uint8_t> data;
        std::size_t field = 0;   // offset of the current field
        bool on_field = false;
    };
    void Record(TFakeDbcRequest request);
    // The current field's value, or null when there is none.
    const uint8_t* FieldValue(const LrtRecord& r, std::size_t* length) const;
    // The current field as a little-endian number of T's size.
    template <typename T>
    int32_t LrtGetNumber(int32_t record, T* value);

    mutable std::mutex mutex_;
    std::array<std::atomic<bool>, kDbcEntryCount> bound_;   // read without the lock: asked per price
    int32_t init_result_ = 0;
    std::map<int32_t, int32_t> open_results_;
    std::map<int32_t, int32_t> states_;
    int32_t dm_status_ = 0;
    std::vector<std::string> international_;
    std::map<int32_t, Connection> connections_;   // by handle
    std::vector<int32_t> opened_;
    int32_t next_handle_ = 101;
    std::vector<TFakeDbcRequest> requests_;
    std::string version_tag_;
    int cleanup_calls_ = 0;
    int close_calls_ = 0;
    std::map<int32_t, LrtRecord> lrt_;
    int32_t next_lrt_ = 1;
};
