// outside_links_bridge.h — bars handed over by the trading platform's bridge
// library: it keeps a table of 51 slots of 104 bytes in memory it owns and
// tells the main window (kind, slot) when a slot holds a new bar. The main
// window copies the slot while it holds the shared mutex "QV_TS", decodes its
// date and time, offers the bar to the chart windows and, when none took it,
// to the alerts. The library, the mutex, the chart windows and the alerts
// are reached through TBridgeHost, so tests script every one of them.
#pragma once
#include "core/bar.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// One slot as the bridge library lays it out: little-endian numbers, texts
// of single-byte characters ending at the first zero byte or the field's end.
#pragma pack(push, 1)
struct TBridgeSlotRecord {
    uint8_t reserved1[4];
    char symbol[26];
    char interval[6];
    char chart_key[26];
    uint8_t reserved2[2];
    float open;
    float high;
    float low;
    float close;
    float volume;
    float open_interest;
    int32_t date;       // (year - 1900) * 10000 + month * 100 + day
    int32_t time;       // hour * 100 + minute
    double date_time;   // days since 30 December 1899, the time as the fraction
};
#pragma pack(pop)
static_assert(sizeof(TBridgeSlotRecord) == 104);
static_assert(offsetof(TBridgeSlotRecord, symbol) == 4);
static_assert(offsetof(TBridgeSlotRecord, interval) == 30);
static_assert(offsetof(TBridgeSlotRecord, chart_key) == 36);
static_assert(offsetof(TBridgeSlotRecord, open) == 64);
static_assert(offsetof(TBridgeSlotRecord, high) == 68);
static_assert(offsetof(TBridgeSlotRecord, low) == 72);
static_assert(offsetof(TBridgeSlotRecord, close) == 76);
static_assert(offsetof(TBridgeSlotRecord, volume) == 80);
static_assert(offsetof(TBridgeSlotRecord, open_interest) == 84);
static_assert(offsetof(TBridgeSlotRecord, date) == 88);
static_assert(offsetof(TBridgeSlotRecord, time) == 92);
static_assert(offsetof(TBridgeSlotRecord, date_time) == 96);

inline constexpr int kBridgeSlotCount = 51;  // slots 0 to 50
inline constexpr int kBridgeMaxSlot = kBridgeSlotCount - 1;
inline constexpr std::size_t kBridgeSlotSize = sizeof(TBridgeSlotRecord);
inline constexpr std::size_t kBridgeTableSize = kBridgeSlotSize * kBridgeSlotCount;

// Bar kinds of the bridge's messages: 0 and 1 a bar still forming, 2 a
// completed bar (each with the slot's date and time integers); any other
// kind keeps the slot's date-time double.
inline constexpr int kBridgeKindCompleted = 2;

// A slot as the main window uses it: the three texts trimmed and in upper case.
struct TBridgeSlot {
    std::string symbol, interval, chart_key;
    TBar bar;   // prices, volume, open interest and the slot's date-time double
    int32_t date = 0, time = 0;
};

// Copies slot `slot` of the table (kBridgeTableSize bytes); the slot number must be in range.
TBridgeSlot ReadBridgeSlot(const unsigned char* table, int slot);

// The date and time integers as a date-time; false (logged as an error
// "Error decoding Tradestation date/time") for an impossible date or time.
bool DecodeBridgeDateTime(int32_t date, int32_t time, double& date_time);

// How the wait for the shared mutex ended.
enum class TBridgeWait { kTaken, kTimedOut, kFailed };

// What the bridge's messages reach.
struct TBridgeHost {
    // The library's slot table, loaded (and its table asked for) on demand;
    // nullptr while there is no library, no "GetDLLData" or no table.
    std::function<const unsigned char*()> table;
    // Waits up to the milliseconds given for "QV_TS"; Release only after kTaken.
    std::function<TBridgeWait(int milliseconds)> wait_mutex;
    std::function<void()> release_mutex;
    // The message box of a missing library.
    std::function<void(const std::string& text)> show_message;
    // TScreenManager.DistributeBar: true when a chart window took the bar.
    std::function<bool(const std::string& chart_key, const TBar& bar)> distribute_bar;
    // TAlertList.CheckBarUpdate, when the alert list exists (empty: none).
    std::function<void(bool forming, const std::string& symbol, const std::string& interval, const TBar& bar)>
        check_bar_update;
};

class TBridgeReceiver {
public:
    static constexpr int kMutexWaitMs = 3;

    explicit TBridgeReceiver(TBridgeHost host) : host_(std::move(host)) {}

    // One "QV_BAR_UPDATE" message.
    void BarUpdate(int kind, int slot);
    // A message as the local channel carries it: two little-endian 32-bit
    // integers, kind then slot. Anything else is logged and ignored.
    void ChannelMessage(const std::string& message);

private:
    TBridgeHost host_;
    bool missing_library_told_ = false;
};

// The message of (kind, slot) as the bridge's local channel carries it.
std::string BridgeChannelMessage(int32_t kind, int32_t slot);
