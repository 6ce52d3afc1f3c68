// dbc_payload_writer.cpp — payloads built from the packed layouts.
#include "live/esignal/dbc_payload_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds message payloads as byte vectors by filling the packed records and appending their raw
// bytes. Each Make function fills a header through PayloadHeader, sets the count from the vector
// it was given, and lets HeaderAndBars lay the records behind it; the live update is a single
// record without a list. TDbcSnapshotWriter instead starts with the bare packet header and grows
// by one tagged field per call, in call order. Records are value-initialised first, so reserved
// bytes go out as zero.
TDbcPacketHeader PayloadHeader(const TDbcPacketInfo& info) {
    TDbcPacketHeader h{};
    h.request_id = info.request_id;
    h.status = info.status;
    h.last_packet = info.last_packet ? 1 : 0;
    h.base_code = info.base_code;
    h.message_letter = info.message_letter;
    return h;
}

template <typename T>
void AppendRecord(std::vector<uint8_t>& bytes, const T& record) {
    // The object's memory is the wire format, which holds because the layouts are packed and the
    // host is little-endian; a type with padding or pointers must not be passed.
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

template <typename Header, typename Bar>
std::vector<uint8_t> HeaderAndBars(const Header& header, const std::vector<Bar>& bars) {
    std::vector<uint8_t> bytes;
    // Three timed bars behind a bar data header take 20 + 3 * 32 = 116 bytes, reserved in one go.
    bytes.reserve(sizeof(Header) + bars.size() * sizeof(Bar));
    AppendRecord(bytes, header);
    for (const Bar& b : bars) AppendRecord(bytes, b);
    return bytes;
}

}  // namespace

std::vector<uint8_t> MakeDbcLiveUpdate(const TDbcPacketInfo& info, const TDbcLiveValues& v) {
    TDbcLiveUpdate u{};
    u.packet = PayloadHeader(info);
    u.has_trade = v.has_trade;
    u.has_quote = v.has_quote;
    u.has_time = v.has_time;
    u.quote_flag = v.quote_flag;
    // The casts keep the low bits alone, so callers must give values that fit: 16 bits for the
    // year, 8 for the other parts.
    u.year = static_cast<uint16_t>(v.year);
    u.month = static_cast<uint8_t>(v.month);
    u.day = static_cast<uint8_t>(v.day);
    u.hour = static_cast<uint8_t>(v.hour);
    u.minute = static_cast<uint8_t>(v.minute);
    u.second = static_cast<uint8_t>(v.second);
    u.last = v.last;
    u.net_change = v.net_change;
    u.size = v.size;
    u.day_open = v.day_open;
    u.day_high = v.day_high;
    u.day_low = v.day_low;
    u.bid = v.bid;
    u.ask = v.ask;
    u.bid_size = v.bid_size;
    u.ask_size = v.ask_size;
    std::vector<uint8_t> bytes;
    AppendRecord(bytes, u);
    return bytes;
}

std::vector<uint8_t> MakeDbcBarData(const TDbcPacketInfo& info, int32_t bar_size,
                                    const std::vector<TDbcTimedBar>& bars) {
    TDbcBarDataHeader h{};
    h.packet = PayloadHeader(info);
    h.bar_size = bar_size;
    h.bar_count = static_cast<int32_t>(bars.size());
    return HeaderAndBars(h, bars);
}

std::vector<uint8_t> MakeDbcHistory(const TDbcPacketInfo& info, const std::vector<TDbcTimedBar>& bars) {
    TDbcHistoryHeader h{};
    h.packet = PayloadHeader(info);
    h.bar_count = static_cast<int32_t>(bars.size());
    return HeaderAndBars(h, bars);
}

std::vector<uint8_t> MakeDbcHistoryByDate(const TDbcPacketInfo& info, const std::vector<TDbcDatedBar>& bars) {
    TDbcHistoryHeader h{};
    h.packet = PayloadHeader(info);
    h.bar_count = static_cast<int32_t>(bars.size());
    return HeaderAndBars(h, bars);
}

std::vector<uint8_t> MakeDbcTicks(const TDbcPacketInfo& info, const std::vector<TDbcTradeValues>& trades,
                                  uint8_t segment_fill) {
    TDbcTickHeader h{};
    h.packet = PayloadHeader(info);
    // Every byte of the segment block gets the same value, so a reader can check that the block
    // came through whole.
    std::memset(h.segments, segment_fill, sizeof h.segments);
    h.trade_count = static_cast<int32_t>(trades.size());
    std::vector<TDbcTrade> records;
    // The order is kept as given, so the caller must pass the newest trade first, as the layout
    // asks.
    for (const TDbcTradeValues& t : trades) {
        TDbcTrade r{};
        r.trade_flag = t.trade ? 1 : 0;
        r.unix_seconds = t.unix_seconds;
        r.price = t.price;
        r.size = t.size;
        records.push_back(r);
    }
    return HeaderAndBars(h, records);
}

TDbcSnapshotWriter::TDbcSnapshotWriter(const TDbcPacketInfo& info) { AppendRecord(bytes_, PayloadHeader(info)); }

TDbcSnapshotWriter& TDbcSnapshotWriter::Byte(uint8_t id, uint8_t value) {
    // A field is its id, its length and its value; here the length is 1.
    bytes_.insert(bytes_.end(), {id, 1, value});
    return *this;
}

TDbcSnapshotWriter& TDbcSnapshotWriter::DWord(uint8_t id, uint32_t value) {
    bytes_.insert(bytes_.end(), {id, 4});
    // Four bytes in host order. Long comes through here too, its cast keeping the bit pattern, so
    // -1 is written as four bytes of 0xFF.
    AppendRecord(bytes_, value);
    return *this;
}

TDbcSnapshotWriter& TDbcSnapshotWriter::Text(uint8_t id, const std::string& value) {
    // The length has one byte, so a text of 300 characters is cut to 255. "ABC" under id 13
    // becomes 13, 3, 'A', 'B', 'C', without a terminator.
    const std::size_t n = std::min<std::size_t>(value.size(), 255);
    bytes_.insert(bytes_.end(), {id, static_cast<uint8_t>(n)});
    bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
}
