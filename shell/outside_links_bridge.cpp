// outside_links_bridge.cpp — see outside_links_bridge.h.
#include "shell/outside_links_bridge.h"

#include "common/civil_date.h"
#include "core/log.h"
#include "core/text_utils.h"

#include <cstring>

namespace {

// A text field up to its first zero byte or its end, trimmed, in upper case.
std::string BridgeText(const char* field, std::size_t size) {
    const void* zero = std::memchr(field, 0, size);
    // A text that fills its field has no zero byte, so the length then comes from the field's size
    // and the next field is not read.
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    return UpperCase(Trim(std::string(field, length)));
}

// Each byte is widened to unsigned before its shift, because a plain byte would become a signed
// int and a high bit shifted by 24 would reach its sign. The bytes 64 00 00 00 in hex give 100 on
// a host of either byte order.
uint32_t BridgeLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float BridgeFloat(const unsigned char* p) {
    const uint32_t bits = BridgeLittleEndian32(p);
    float value;
    // Copies the bits rather than casting the pointer, which would break the aliasing rules; the
    // bits 0x3F800000 become 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double BridgeDouble(const unsigned char* p) {
    // The low half comes first in the table. The high half must be 64 bits wide before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    const uint64_t bits = BridgeLittleEndian32(p) | static_cast<uint64_t>(BridgeLittleEndian32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Slot 3 starts at byte 3 * 104 = 312, and slot 50 ends at byte 5304, the table's size. The number
// is not checked here; BarUpdate does that before it calls.
TBridgeSlot ReadBridgeSlot(const unsigned char* table, int slot) {
    // Byte by byte from the layout: the table's alignment and byte order are the library's.
    const unsigned char* p = table + static_cast<std::size_t>(slot) * kBridgeSlotSize;
    auto at = [p](std::size_t offset) { return p + offset; };
    TBridgeSlot out;
    out.symbol = BridgeText(reinterpret_cast<const char*>(at(offsetof(TBridgeSlotRecord, symbol))),
                            sizeof(TBridgeSlotRecord::symbol));
    out.interval = BridgeText(reinterpret_cast<const char*>(at(offsetof(TBridgeSlotRecord, interval))),
                              sizeof(TBridgeSlotRecord::interval));
    out.chart_key = BridgeText(reinterpret_cast<const char*>(at(offsetof(TBridgeSlotRecord, chart_key))),
                               sizeof(TBridgeSlotRecord::chart_key));
    out.bar.Open = BridgeFloat(at(offsetof(TBridgeSlotRecord, open)));
    out.bar.High = BridgeFloat(at(offsetof(TBridgeSlotRecord, high)));
    out.bar.Low = BridgeFloat(at(offsetof(TBridgeSlotRecord, low)));
    out.bar.Close = BridgeFloat(at(offsetof(TBridgeSlotRecord, close)));
    out.bar.Volume = BridgeFloat(at(offsetof(TBridgeSlotRecord, volume)));
    out.bar.OpenInterest = BridgeFloat(at(offsetof(TBridgeSlotRecord, open_interest)));
    out.date = static_cast<int32_t>(BridgeLittleEndian32(at(offsetof(TBridgeSlotRecord, date))));
    out.time = static_cast<int32_t>(BridgeLittleEndian32(at(offsetof(TBridgeSlotRecord, time))));
    // For kinds 0 to 2 BarUpdate replaces this value with the one decoded from the two integers.
    out.bar.Date = BridgeDouble(at(offsetof(TBridgeSlotRecord, date_time)));
    return out;
}

// Splits the integers by decimal digits: 1240315 gives year 124 + 1900 = 2024, month 3, day 15,
// and 1435 gives 14:35. On failure date_time keeps its old value.
bool DecodeBridgeDateTime(int32_t date, int32_t time, double& date_time) {
    const int year = date / 10000 + 1900;
    const int month = (date % 10000) / 100;
    const int day = date % 100;
    const int hour = time / 100;
    const int minute = time % 100;
    if (date < 0 || time < 0 || !civil::IsValidDate(year, month, day) || hour > 23 || minute > 59) {
        Log().LogError("Error decoding Tradestation date/time");
        return false;
    }
    date_time = static_cast<double>(civil::SerialFromYmd(year, month, day)) + civil::SerialTime(hour, minute);
    return true;
}

void TBridgeReceiver::BarUpdate(int kind, int slot) {
    const unsigned char* table = host_.table ? host_.table() : nullptr;
    if (!table) {
        // The message box shows once per receiver; later bars are dropped silently while the
        // library is missing, yet the table is asked for again each time, so bars start to flow
        // once it appears.
        if (!missing_library_told_) {
            missing_library_told_ = true;
            if (host_.show_message) host_.show_message("Unable to locate Relaybox.dll");
        }
        return;
    }
    if (slot > kBridgeMaxSlot || slot < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Tradestation index of ouf range. Is %d, Max %d ", slot, kBridgeMaxSlot);
        Log().LogError(text);
        return;
    }
    // The table is read only under the mutex; any other outcome drops the bar.
    const TBridgeWait wait = host_.wait_mutex ? host_.wait_mutex(kMutexWaitMs) : TBridgeWait::kFailed;
    // An empty wait_mutex counts as a failed wait. Returning here also skips the release, which is
    // allowed only after kTaken.
    if (wait != TBridgeWait::kTaken) {
        Log().LogDebug(wait == TBridgeWait::kTimedOut ? "TradeStation Mutex Time OUT"
                                                      : "TradeStation Mutex wait failed");
        return;
    }
    TBridgeSlot copy;
    try {
        copy = ReadBridgeSlot(table, slot);
    } catch (...) {
        // Copying the texts allocates memory and can throw; without this release the mutex would
        // stay held.
        if (host_.release_mutex) host_.release_mutex();
        throw;
    }
    // Released before the bar is handed on, so the chart windows and alerts work from the copy and
    // do not hold up the bridge.
    if (host_.release_mutex) host_.release_mutex();

    TBar bar = copy.bar;
    // Other kinds skip the decoding and keep the slot's double. A failed decoding sets the open to
    // 0, which the next test treats as no bar, just as it does a slot whose open is 0.
    if (kind >= 0 && kind <= kBridgeKindCompleted && !DecodeBridgeDateTime(copy.date, copy.time, bar.Date))
        bar.Open = 0;
    if (bar.Open == 0) return;
    const bool taken = host_.distribute_bar && host_.distribute_bar(copy.chart_key, bar);
    // The alerts see a bar only when no chart window took it; kinds other than 2 are passed on as
    // still forming.
    if (!taken && host_.check_bar_update)
        host_.check_bar_update(kind != kBridgeKindCompleted, copy.symbol, copy.interval, bar);
}

void TBridgeReceiver::ChannelMessage(const std::string& message) {
    if (message.size() != 8) {
        Log().LogWarning("Bar update message of " + std::to_string(message.size()) + " bytes ignored");
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(message.data());
    BarUpdate(static_cast<int32_t>(BridgeLittleEndian32(p)), static_cast<int32_t>(BridgeLittleEndian32(p + 4)));
}

// The inverse of ChannelMessage: kind 2 and slot 5 become the bytes 02 00 00 00 05 00 00 00. The
// unsigned casts let negative numbers survive the round trip.
std::string BridgeChannelMessage(int32_t kind, int32_t slot) {
    std::string out(8, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((static_cast<uint32_t>(kind) >> (8 * i)) & 0xFF);
        out[4 + i] = static_cast<char>((static_cast<uint32_t>(slot) >> (8 * i)) & 0xFF);
    }
    return out;
}
