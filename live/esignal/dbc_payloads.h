// dbc_payloads.h — the layouts of the data manager's message payloads as this
// program reads them: fixed-width packed records, little-endian, one per
// message type. The client library hands each payload over as bytes; the
// translators read them only through these records and only after checking
// that the payload is long enough for what a record and its counts claim.
// A vendor library with other layouts changes this header and the
// translators' reading of it, nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

// Message types of DbcGetMessageEx.
enum TDbcMessageType : int32_t {
    kDbcMsgConnect = 0,
    kDbcMsgDisconnect = 1,
    kDbcMsgHistory = 3,         // history bars with Unix seconds
    kDbcMsgTicks = 6,           // trades of a tick request, newest first
    kDbcMsgBarData = 7,         // bars of a bar request
    kDbcMsgLiveUpdate = 19,
    kDbcMsgLiveUpdateAlt = 23,
    kDbcMsgSnapshot = 28,       // tagged fields walked with the Lrt calls
    kDbcMsgHistoryByDate = 38,  // history bars with a yyyymmdd date
    kDbcMsgIgnored = -1,
};

// Request statuses of a packet.
enum TDbcPacketStatus : int32_t {
    kDbcStatusOk = 0,
    kDbcStatusNoData = -11,
    kDbcStatusInvalidSymbol = -14,
    kDbcStatusNotEntitled = -15,
};

#pragma pack(push, 1)

// What every packet starts with.
struct TDbcPacketHeader {
    int32_t request_id;
    int32_t status;
    uint8_t last_packet;   // non-zero on the request's last packet
    char base_code;        // the symbol's base-code letter: how its prices are scaled
    char message_letter;   // the update's kind letter ('T', 'H', ...)
    uint8_t reserved;
};
static_assert(sizeof(TDbcPacketHeader) == 12);
static_assert(offsetof(TDbcPacketHeader, status) == 4);
static_assert(offsetof(TDbcPacketHeader, last_packet) == 8);
static_assert(offsetof(TDbcPacketHeader, base_code) == 9);
static_assert(offsetof(TDbcPacketHeader, message_letter) == 10);

// A bar stamped with Unix seconds (bar data, history).
struct TDbcTimedBar {
    int64_t unix_seconds;
    int32_t open, high, low, close;  // base-code prices
    int64_t volume;
};
static_assert(sizeof(TDbcTimedBar) == 32);
static_assert(offsetof(TDbcTimedBar, open) == 8);
static_assert(offsetof(TDbcTimedBar, volume) == 24);

// A bar stamped with a date (history by date).
struct TDbcDatedBar {
    int32_t yyyymmdd;
    int32_t open, high, low, close;
    int64_t volume;
};
static_assert(sizeof(TDbcDatedBar) == 28);
static_assert(offsetof(TDbcDatedBar, close) == 16);
static_assert(offsetof(TDbcDatedBar, volume) == 20);

// Bar data (7): the header, then bar_count TDbcTimedBar.
struct TDbcBarDataHeader {
    TDbcPacketHeader packet;
    int32_t bar_size;   // minutes
    int32_t bar_count;
};
static_assert(sizeof(TDbcBarDataHeader) == 20);
static_assert(offsetof(TDbcBarDataHeader, bar_count) == 16);

// History (3: TDbcTimedBar; 38: TDbcDatedBar): the header, then the bars.
struct TDbcHistoryHeader {
    TDbcPacketHeader packet;
    int32_t bar_count;
};
static_assert(sizeof(TDbcHistoryHeader) == 16);

// Ticks (6): the header, then trade_count TDbcTrade, newest first.
inline constexpr std::size_t kDbcSegmentBlockSize = 256;
struct TDbcTickHeader {
    TDbcPacketHeader packet;
    uint8_t segments[kDbcSegmentBlockSize];
    int32_t trade_count;
};
static_assert(sizeof(TDbcTickHeader) == 272);
static_assert(offsetof(TDbcTickHeader, segments) == 12);
static_assert(offsetof(TDbcTickHeader, trade_count) == 268);

struct TDbcTrade {
    uint8_t trade_flag;  // zero: a quote tick, which the tick translation skips
    uint8_t reserved[3];
    int64_t unix_seconds;
    int32_t price;
    int32_t size;
};
static_assert(sizeof(TDbcTrade) == 20);
static_assert(offsetof(TDbcTrade, unix_seconds) == 4);
static_assert(offsetof(TDbcTrade, price) == 12);
static_assert(offsetof(TDbcTrade, size) == 16);

// Live update (19 and 23).
struct TDbcLiveUpdate {
    TDbcPacketHeader packet;
    uint8_t has_trade;
    uint8_t has_quote;
    uint8_t has_time;
    uint8_t quote_flag;
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t reserved;
    int32_t last;
    int32_t net_change;
    int32_t size;
    int32_t day_open, day_high, day_low;
    int32_t bid, ask;
    int32_t bid_size, ask_size;
};
static_assert(sizeof(TDbcLiveUpdate) == 64);
static_assert(offsetof(TDbcLiveUpdate, has_trade) == 12);
static_assert(offsetof(TDbcLiveUpdate, quote_flag) == 15);
static_assert(offsetof(TDbcLiveUpdate, year) == 16);
static_assert(offsetof(TDbcLiveUpdate, second) == 22);
static_assert(offsetof(TDbcLiveUpdate, last) == 24);
static_assert(offsetof(TDbcLiveUpdate, day_open) == 36);
static_assert(offsetof(TDbcLiveUpdate, bid) == 48);
static_assert(offsetof(TDbcLiveUpdate, ask_size) == 60);

// Snapshot (28): the header, then fields one after the other, each a
// TDbcSnapshotField followed by `length` bytes of value. Integers are
// little-endian 32-bit; texts are not terminated.
struct TDbcSnapshotField {
    uint8_t id;
    uint8_t length;
};
static_assert(sizeof(TDbcSnapshotField) == 2);

#pragma pack(pop)

// Snapshot field ids.
enum TDbcSnapshotId : uint8_t {
    kSnapUpdateType = 1,    // byte: letter
    kSnapSymbol = 13,       // text
    kSnapTime = 15,         // dword: Unix seconds
    kSnapFlags = 17,        // text of eight characters
    kSnapLast = 19,         // long prices, base code ...
    kSnapBid = 20,
    kSnapAsk = 21,
    kSnapDayHigh = 22,
    kSnapDayLow = 23,
    kSnapDayOpen = 24,
    kSnapNetChange = 26,
    kSnapSize = 28,         // dword
    kSnapBidSize = 30,
    kSnapAskSize = 31,
    kSnapBaseText = 35,     // text
    kSnapBaseCode = 36,     // byte: letter
    kSnapQuoteFlag = 47,    // byte
    kSnapSecondType = 48,   // byte: letter
};

// The largest fixed header any translator reads: the buffer a payload is
// copied into is never smaller.
inline constexpr std::size_t kDbcTranslationBufferSize = 328;
static_assert(sizeof(TDbcTickHeader) <= kDbcTranslationBufferSize);
static_assert(sizeof(TDbcLiveUpdate) <= kDbcTranslationBufferSize);
