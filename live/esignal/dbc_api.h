// dbc_api.h — the data manager's client library as this program calls it:
// exactly the entry points the client uses, with their arguments. Each entry
// point may be missing from the library at hand; `Bound` says whether it is,
// and a caller skips the call of one that is not. Texts are zero-terminated;
// symbols are upper-cased by the caller.
//
// Two rules the client relies on, which every implementation keeps:
// - a connection's event is set while at least one message waits on that
//   connection and reset when none does;
// - DbcGetMessageEx answers 0 with one message (its text is the symbol, 33
//   characters used), -4 when the data buffer is too small (the size needed
//   is written back and the message kept for the next call), and anything
//   else when no message waits. A message of type -1 is to be ignored.
#pragma once
#include "live/esignal/dbc_event.h"

#include <cstdint>

extern "C" {
#pragma pack(push, 1)
// The application record of DbcInitializeEx.
struct QvDbcAppRecord {
    char tag[4];  // "QV4"
    int32_t version;
    int16_t day, month, year;
};
#pragma pack(pop)
}
static_assert(sizeof(QvDbcAppRecord) == 14);

inline constexpr int32_t kDbcVersion = 77;
inline constexpr int kDbcVersionTextSize = 128;
inline constexpr int kDbcMessageTextSize = 256;
inline constexpr int kDbcSymbolTextSize = 33;    // what the client keeps of a message's text
inline constexpr int32_t kDbcFirstDataSize = 2048;
// DbcGetStatus's record: the data manager's status 0..5 at byte 96 and the
// connection's state at byte 104 (3: connected), both 32-bit.
inline constexpr int kDbcStatusRecordSize = 108;
inline constexpr int kDbcStatusOffset = 96;
inline constexpr int kDbcStateOffset = 104;
inline constexpr int32_t kDbcStateConnected = 3;

inline constexpr int32_t kDbcResultOk = 0;
inline constexpr int32_t kDbcBufferTooSmall = -4;
inline constexpr int32_t kDbcServiceNotOffered = -108;

// Connection types.
enum TDbcConnectionType : int32_t {
    kDbcDataManager = 1,
    kDbcTickServer = 2,
    kDbcHistoryServer = 4,
    kDbcNewsServer = 8,
    kDbcLevel2Server = 16,
    kDbcIntlTickServer = 32,
};

// The entry points by name, in the order of the table below.
enum class TDbcEntry : int {
    InitializeEx, OpenConnection, GetMessageEx, GetStatus, AddDMSymbol, DeleteDMSymbol, RequestBarData,
    RequestTicDataEx, RequestHistDataEx, IsInternationalSymbol, LongBaseToDouble, Cleanup, CloseConnection,
    LrtCreate, LrtLoadData, LrtMoveFirst, LrtMoveNext, LrtGetType, LrtGetByte, LrtGetDWord, LrtGetLong,
    LrtGetString,
    Count
};
inline constexpr int kDbcEntryCount = static_cast<int>(TDbcEntry::Count);
// The exported name of an entry point ("DbcInitializeEx", ...).
const char* DbcEntryName(TDbcEntry entry);

class IDbcApi {
public:
    virtual ~IDbcApi() = default;

    virtual bool Bound(TDbcEntry entry) const = 0;

    // version_text: 128 bytes.
    virtual int32_t DbcInitializeEx(int32_t version, const QvDbcAppRecord* app, char* version_text,
                                    int16_t* version_number) = 0;
    virtual int32_t DbcOpenConnection(const char* host, const char* user, const char* password, int32_t type,
                                      int32_t* handle, QvDbcEvent* event) = 0;
    // text: 256 bytes; *size: the data buffer's size in, the size needed out on -4.
    virtual int32_t DbcGetMessageEx(int32_t handle, int32_t* type, int32_t* status, char* text, uint8_t* data,
                                    int32_t* size) = 0;
    // record: kDbcStatusRecordSize bytes.
    virtual int32_t DbcGetStatus(int32_t handle, uint8_t* record) = 0;
    virtual int32_t DbcAddDMSymbol(int32_t handle, const char* symbol, int32_t flag) = 0;
    virtual int32_t DbcDeleteDMSymbol(int32_t handle, const char* symbol) = 0;
    virtual int32_t DbcRequestBarData(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                      int32_t bar_size, const char* option, int32_t request_id) = 0;
    // option may be null.
    virtual int32_t DbcRequestTicDataEx(int32_t handle, const char* symbol, int64_t start, int64_t end,
                                        const char* option, int32_t request_id) = 0;
    virtual int32_t DbcRequestHistDataEx(int32_t handle, const char* symbol, int32_t start_yyyymmdd,
                                         int32_t end_yyyymmdd, int32_t period, int32_t flags, const char* option,
                                         int32_t request_id) = 0;
    // symbol: a length byte, then at most 30 characters.
    virtual int32_t DbcIsInternationalSymbol(const uint8_t* symbol) = 0;
    virtual double DbcLongBaseToDouble(int32_t price, char base_code) = 0;
    virtual int32_t DbcCleanup() = 0;
    virtual int32_t DbcCloseConnection(int32_t handle) = 0;

    // The record walker over a snapshot's fields.
    virtual int32_t LrtCreate(int32_t* record) = 0;
    virtual int32_t LrtLoadData(int32_t record, const uint8_t* data, int32_t length) = 0;
    virtual int32_t LrtMoveFirst(int32_t record) = 0;
    virtual int32_t LrtMoveNext(int32_t record) = 0;
    virtual int32_t LrtGetType(int32_t record, int32_t* field_id) = 0;
    virtual int32_t LrtGetByte(int32_t record, uint8_t* value) = 0;
    virtual int32_t LrtGetDWord(int32_t record, uint32_t* value) = 0;
    virtual int32_t LrtGetLong(int32_t record, int32_t* value) = 0;
    virtual int32_t LrtGetString(int32_t record, char* buffer, int32_t size) = 0;
};
