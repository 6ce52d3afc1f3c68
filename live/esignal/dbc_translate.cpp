// dbc_translate.cpp — the translators of the queued messages. Every read of
// a payload goes through PayloadRecord, which checks the payload's length
// first; counts are checked against what the payload holds before a bar or a
// trade is read.
#include "live/esignal/dbc_translate.h"

#include "core/log.h"
#include "core/text_utils.h"
#include "core/time_converter.h"
#include "live/esignal/dbc_payloads.h"
#include "live/esignal/message_handler.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns message payloads into price records and bar streams. TranslateMessage picks a translator
// by type; each reads its header with PayloadRecord and converts prices through TBasePrices. The
// three bar translators share one path: AcceptBarPacket filters by request id and status,
// CheckCount bounds the bars, WriteBarPacket stores them as one packet, and FinishBarPacket
// signals the end of the request. Live updates, ticks and snapshots fill the caller's record
// instead. Results are announced through the context's events, raised after the data is in place,
// and malformed payloads throw TDbcTranslateError.
template <typename T>
T PayloadRecord(const uint8_t* data, std::size_t length, std::size_t offset, const char* translator) {
    // The offset is compared first because length - offset is unsigned and would wrap to a huge
    // number if the offset lay past the end.
    if (offset > length || length - offset < sizeof(T))
        throw TDbcTranslateError(std::string(translator) + ": payload of " + std::to_string(length) +
                                 " bytes too short");
    T value;
    // Copied rather than cast, since a record may start at any address in the payload.
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// Whether `count` records of `size` bytes fit after `offset`.
void CheckCount(int64_t count, std::size_t size, std::size_t offset, std::size_t length, const std::string& what) {
    // The offset must not exceed the length, which the callers ensure by reading the header first.
    // Dividing avoids the overflow that count * size could have: a payload of 84 bytes with a
    // 20-byte header holds (84 - 20) / 32 = 2 timed bars, so a count of 3 throws.
    if (count < 0 || static_cast<uint64_t>(count) > (length - offset) / size) throw TDbcTranslateError(what);
}

// Prices of a message in its base code; 0 when the library cannot convert.
class TBasePrices {
public:
    // The binding is asked for once here, not for each price. The library is kept by reference and
    // must outlive this object.
    TBasePrices(IDbcApi& api, char base_code)
        : api_(api), base_(base_code), bound_(api.Bound(TDbcEntry::LongBaseToDouble)) {}
    double operator()(int32_t price) const { return bound_ ? api_.DbcLongBaseToDouble(price, base_) : 0.0; }

private:
    IDbcApi& api_;
    char base_;
    bool bound_;
};

std::string PacketKeyText(int64_t key) {
    char text[32];
    // Pads to at least eight digits: 42 becomes "00000042", while 20240105 stays as it is.
    std::snprintf(text, sizeof text, "%.8lld", static_cast<long long>(key));
    return text;
}

std::string RecordSymbol(const TPriceRecord& record) {
    // A symbol that fills its field has no terminator, hence the bounded length.
    return std::string(record.symbol, strnlen(record.symbol, sizeof record.symbol));
}

// The steps every bar packet shares: the kind, the awaited id, and the
// failure statuses. Answers false when the packet ends here.
enum class TBarPacketKind { kBarData, kHistory, kHistoryByDate };

bool AcceptBarPacket(TMessageHandler& handler, const TDbcPacketHeader& packet, TBarPacketKind kind,
                     TPriceRecord& record) {
    TDbcRequestEvents& events = handler.Context().Events();
    record.kind = kPriceBarDataStored;
    events.server_error.Reset();
    // Read once, so that the comparison and the log line speak of the same id even if another
    // thread starts a new request meanwhile.
    const int32_t awaited = events.awaited_id.load();
    // An answer to another request is dropped without a message or an event, so it cannot end the
    // wait for the current one. Bar data alone leaves a debug line.
    if (packet.request_id != awaited) {
        if (kind == TBarPacketKind::kBarData)
            handler.Context().Log(kLogDebug, "TranslateBarData: request " + std::to_string(packet.request_id) +
                                                 " is not the awaited " + std::to_string(awaited));
        return false;
    }
    const std::string symbol = RecordSymbol(record);
    const std::string failed = symbol + ": Bar Data Request Failed at Server." + "\n\r" + "Check symbol and try again.";
    std::string message;
    if (kind == TBarPacketKind::kBarData) {
        switch (packet.status) {
            case kDbcStatusOk: break;
            case kDbcStatusNotEntitled: message = "NOT ENTITLED TO THIS DATA"; break;
            case kDbcStatusInvalidSymbol: message = symbol + " : INVALID SYMBOL"; break;
            case kDbcStatusNoData:
                // On the last packet this status is no failure: the packet is accepted, and
                // FinishBarPacket then ends the request normally. On an earlier packet it ends the
                // request with a message.
                if (!packet.last_packet) message = "NO DATA";
                break;
            default: message = failed; break;
        }
        // These three outcomes also drop the key of the stream being written; the general failure
        // leaves it.
        if (packet.status == kDbcStatusNotEntitled || packet.status == kDbcStatusInvalidSymbol ||
            (packet.status == kDbcStatusNoData && !packet.last_packet))
            handler.StreamKey().clear();
    } else if (packet.status != kDbcStatusOk &&
               !(kind == TBarPacketKind::kHistoryByDate && packet.status == kDbcStatusNoData)) {
        message = failed;
    }
    if (message.empty()) return true;
    // The text is stored before the events are raised, so a thread woken by either finds it.
    // file_ready is raised on failure too, which ends a wait for the data.
    events.last_server_message = message;
    events.file_ready.Set();
    events.server_error.Set();
    return false;
}

// Must run after WriteBarPacket, so that whoever waits on file_ready finds the last bars stored.
// Earlier packets of a request leave the key and the event alone.
void FinishBarPacket(TMessageHandler& handler, const TDbcPacketHeader& packet) {
    if (!packet.last_packet) return;
    handler.StreamKey().clear();
    handler.Context().Events().file_ready.Set();
}

template <typename Bar>
TBarStreamRecord StreamRecord(const Bar& b, const TBasePrices& price, double time, double factor = 1.0) {
    // The factor scales the four prices and leaves the volume as sent.
    TBarStreamRecord r;
    r.time = time;
    r.open = price(b.open) * factor;
    r.high = price(b.high) * factor;
    r.low = price(b.low) * factor;
    r.close = price(b.close) * factor;
    r.volume = static_cast<double>(b.volume);
    return r;
}

std::string StreamName(const TPriceRecord& record, int32_t request_id) {
    // The request id keeps two requests for one symbol apart: "ABC" with request 17 gives "ABC17".
    return Trim(RecordSymbol(record)) + std::to_string(request_id);
}

// Where a packet's bars lie: after `offset`, `count` of them (already
// checked against the payload's length).
struct TBarSpan {
    const uint8_t* data;
    std::size_t length;
    std::size_t offset;
    int32_t count;
};

// Reads the bars of a packet into stream records and stores them as one
// packet of the request's stream, under the key its first bar gives. A bar
// that cannot be read refuses the whole packet: nothing of it is stored.
template <typename Bar, typename KeyOf, typename Make>
void WriteBarPacket(TMessageHandler& handler, const TPriceRecord& record, int32_t request_id, const TBarSpan& span,
                    const char* translator, KeyOf key_of, Make make) {
    // An empty packet makes no stream entry. The caller still goes on to FinishBarPacket, so an
    // empty last packet completes the request.
    if (span.count <= 0) return;
    std::vector<TBarStreamRecord> records;
    records.reserve(static_cast<std::size_t>(span.count));
    // All bars are converted into a local vector before the store is touched; a throw from make,
    // such as for a bad date, therefore leaves no half-written packet.
    for (int32_t i = 0; i < span.count; ++i)
        records.push_back(
            make(PayloadRecord<Bar>(span.data, span.length, span.offset + i * sizeof(Bar), translator)));
    // Worked out before NewPacketStream for the same reason, as key_of may throw too.
    const std::string key = PacketKeyText(key_of(PayloadRecord<Bar>(span.data, span.length, span.offset, translator)));
    TPacketStream& packet = handler.Context().Streams().NewPacketStream(StreamName(record, request_id), key);
    handler.StreamKey() = key;
    packet.records = std::move(records);
}

}  // namespace

// The record is both input and output: the bar translators take the symbol from it, the others
// write prices into it. Types without a case, connects among them, leave it untouched.
void TranslateMessage(TMessageHandler& handler, int32_t type, const uint8_t* data, std::size_t length,
                      TPriceRecord& record) {
    switch (type) {
        case kDbcMsgHistory: TranslateHistoryData(handler, data, length, record); break;
        case kDbcMsgTicks: TranslateTicData(handler, data, length, record); break;
        case kDbcMsgBarData: TranslateBarData(handler, data, length, record); break;
        case kDbcMsgLiveUpdate:
        case kDbcMsgLiveUpdateAlt: TranslateIntLong(handler, data, length, record); break;
        case kDbcMsgSnapshot: TranslateSnapshot(handler, data, length, record); break;
        case kDbcMsgHistoryByDate: TranslateHistoryData2(handler, data, length, record); break;
        default: break;
    }
}

// Fills in just the parts the update's flags announce; the other fields of the record keep what
// they held.
void TranslateIntLong(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record) {
    const auto u = PayloadRecord<TDbcLiveUpdate>(data, length, 0, "TranslateIntLong");
    const char base = u.packet.base_code;
    const TBasePrices price(handler.Context().Api(), base);
    // For these base codes an 'H' update with a quote carries its trade price in the bid field,
    // which is why the kind decides below where last is read from.
    const bool futures_quote = u.has_quote && u.packet.message_letter == 'H' && (base == 'F' || base == 'G');
    uint8_t kind = kPriceNothingYet;
    if (u.has_trade)
        kind = futures_quote ? kPriceTradeAndQuote : kPriceTrade;
    else if (u.has_quote)
        kind = kPriceQuote;
    // With bid and ask switched off, a pure quote has nothing to report. An update with a trade
    // keeps its kind.
    if (!kDbcBidAskEnabled && kind == kPriceQuote) kind = kPriceNothingYet;
    record.kind = kind;
    if (u.has_time) {
        // Checked here because the seconds sum would accept any numbers; month and day are left to
        // DateOf, whose exceptions are turned into a translate error.
        if (u.hour > 23 || u.minute > 59 || u.second > 59)
            throw TDbcTranslateError("TranslateIntLong: time out of range");
        try {
            // The time is the day plus a fraction: 14:30:05 is 50400 + 1800 + 5 = 52205 seconds,
            // times kOneSecond.
            record.time =
                handler.DateOf(u.year, u.month, u.day) + (u.hour * 3600 + u.minute * 60 + u.second) * kOneSecond;
        } catch (const std::exception&) {
            throw TDbcTranslateError("TranslateIntLong: date out of range");
        }
    }
    if (u.has_trade) {
        // last comes from bid when trade and quote arrive as one. It does not depend on
        // kDbcBidAskEnabled, which governs the bid and ask fields alone.
        record.last = static_cast<float>(price(kind == kPriceTradeAndQuote ? u.bid : u.last));
        record.net_change = static_cast<float>(price(u.net_change));
        record.size = static_cast<float>(u.size);
        record.quote_flag = u.quote_flag;
        record.day_open = static_cast<float>(price(u.day_open));
        record.day_high = static_cast<float>(price(u.day_high));
        record.day_low = static_cast<float>(price(u.day_low));
    }
    if (kDbcBidAskEnabled && u.has_quote) {
        record.bid = static_cast<float>(price(u.bid));
        record.ask = static_cast<float>(price(u.ask));
        record.bid_size = static_cast<float>(u.bid_size);
        record.ask_size = static_cast<float>(u.ask_size);
    }
}

void TranslateBarData(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record) {
    const auto h = PayloadRecord<TDbcBarDataHeader>(data, length, 0, "TranslateBarData");
    // Comes before the count check, so a packet of another request or with a failure status is
    // settled without judging its bars.
    if (!AcceptBarPacket(handler, h.packet, TBarPacketKind::kBarData, record)) return;
    CheckCount(h.bar_count, sizeof(TDbcTimedBar), sizeof h, length,
               "TranslateBarData: response size " + std::to_string(length) + ", bar count " +
                   std::to_string(h.bar_count) + ", bar size " + std::to_string(h.bar_size));
    const TBasePrices price(handler.Context().Api(), h.packet.base_code);
    const auto key_of = [](const TDbcTimedBar& first) {
        TTimeConverter zone = TTimeConverter::Create();
        zone.SetUnixTime(first.unix_seconds);
        const double zoned = zone.GetZonedTime();
        // Keeps the cast below defined, since converting a NaN or a huge double to an integer is
        // not. At the limit, 1e9 * 10000 = 1e13 still fits 64 bits.
        if (!std::isfinite(zoned) || std::fabs(zoned) > 1e9) throw TDbcTranslateError("TranslateBarData: bad time");
        // The key comes from the whole part of the zoned time: 45000.6 gives 450000000. Packets
        // whose first bars share that whole part get the same key.
        return static_cast<int64_t>(std::trunc(zoned)) * 10000;
    };
    // A bar is stamped with the end of its minute.
    WriteBarPacket<TDbcTimedBar>(handler, record, h.packet.request_id, {data, length, sizeof h, h.bar_count},
                                 "TranslateBarData", key_of, [&](const TDbcTimedBar& b) {
                                     return StreamRecord(b, price, TTimeConverter::FromUnixSeconds(b.unix_seconds) +
                                                                       kOneMinute);
                                 });
    FinishBarPacket(handler, h.packet);
}

// Same path as TranslateBarData with two differences: the key is the first bar's Unix seconds as
// they stand, and bars keep their own time with no minute added.
void TranslateHistoryData(TMessageHandler& handler, const uint8_t* data, std::size_t length,
                          TPriceRecord& record) {
    const auto h = PayloadRecord<TDbcHistoryHeader>(data, length, 0, "TranslateHistoryData");
    if (!AcceptBarPacket(handler, h.packet, TBarPacketKind::kHistory, record)) return;
    CheckCount(h.bar_count, sizeof(TDbcTimedBar), sizeof h, length,
               "TranslateHistoryData: bar count " + std::to_string(h.bar_count));
    const TBasePrices price(handler.Context().Api(), h.packet.base_code);
    WriteBarPacket<TDbcTimedBar>(
        handler, record, h.packet.request_id, {data, length, sizeof h, h.bar_count}, "TranslateHistoryData",
        [](const TDbcTimedBar& first) { return first.unix_seconds; },
        [&](const TDbcTimedBar& b) { return StreamRecord(b, price, TTimeConverter::FromUnixSeconds(b.unix_seconds)); });
    FinishBarPacket(handler, h.packet);
}

// Bars carry a calendar date instead of seconds, and the first bar's date is the packet's key:
// 20240105 gives "20240105".
void TranslateHistoryData2(TMessageHandler& handler, const uint8_t* data, std::size_t length,
                           TPriceRecord& record) {
    const auto h = PayloadRecord<TDbcHistoryHeader>(data, length, 0, "TranslateHistoryData2");
    if (!AcceptBarPacket(handler, h.packet, TBarPacketKind::kHistoryByDate, record)) return;
    CheckCount(h.bar_count, sizeof(TDbcDatedBar), sizeof h, length,
               "TranslateHistoryData2: bar count " + std::to_string(h.bar_count));
    const TBasePrices price(handler.Context().Api(), h.packet.base_code);
    // London prices of those two years came a hundredth too small.
    const std::string symbol = Trim(RecordSymbol(record));
    // The length test asks for at least three characters before the suffix: "ABC-LON" has seven
    // and passes, "AB-LON" has six and does not.
    const bool london = symbol.size() > 6 && symbol.ends_with("-LON");
    const auto make = [&](const TDbcDatedBar& b) {
        double day = 0;
        try {
            day = DateFromYyyymmdd(b.yyyymmdd);
        } catch (const std::exception&) {
            // Names the offending number in the error. It is thrown while the bars are still being
            // collected, so the packet is refused whole.
            throw TDbcTranslateError("TranslateHistoryData2: bad date " + std::to_string(b.yyyymmdd));
        }
        // The range is half open: day 36524 is scaled and day 37256 is not. Within it a price of
        // 1.25 becomes 125. The test is made bar by bar, so one packet can hold both sorts.
        const double factor = london && day >= 36524 && day < 37256 ? 100.0 : 1.0;
        return StreamRecord(b, price, day, factor);
    };
    WriteBarPacket<TDbcDatedBar>(handler, record, h.packet.request_id, {data, length, sizeof h, h.bar_count},
                                 "TranslateHistoryData2",
                                 [](const TDbcDatedBar& first) { return static_cast<int64_t>(first.yyyymmdd); }, make);
    FinishBarPacket(handler, h.packet);
}

// Folds the trades of one packet into a single bar in the record. The request id is not compared
// with an awaited one here; it is handed on in the record.
void TranslateTicData(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record) {
    const auto h = PayloadRecord<TDbcTickHeader>(data, length, 0, "TranslateTicData");
    CheckCount(h.trade_count, sizeof(TDbcTrade), sizeof h, length,
               "TranslateTicData: trade count " + std::to_string(h.trade_count));
    const TBasePrices price(handler.Context().Api(), h.packet.base_code);
    // The handler's block must have room for all 256 bytes. It is overwritten by each tick packet.
    std::memcpy(handler.SegmentBlock(), h.segments, sizeof h.segments);
    record.request_id = h.packet.request_id;
    // Assumes more to come; cleared below on the last packet.
    record.more_packets = 1;
    bool first = true;
    for (int32_t i = 0; i < h.trade_count; ++i) {
        const auto t = PayloadRecord<TDbcTrade>(data, length, sizeof h + i * sizeof(TDbcTrade), "TranslateTicData");
        // Skipped before the record is touched, so a packet of quote ticks alone leaves its kind
        // and prices as they were.
        if (!t.trade_flag) continue;
        const auto trade_price = static_cast<float>(price(t.price));
        record.kind = kPriceLiveSuperTick;
        if (first) {
            first = false;
            // The first trade met is the newest, so its time and price stay as the bar's time and
            // close. Trades of 103, 105 and 101 with sizes 2, 1 and 4 give open 101, high 105, low
            // 101, close 103 and size 7.
            record.time = TTimeConverter::FromUnixSeconds(t.unix_seconds);
            record.open = record.high = record.low = record.close = trade_price;
            record.size = static_cast<float>(t.size);
        } else {
            // Newest first: each older trade moves the open back.
            record.open = trade_price;
            record.high = std::max(record.high, trade_price);
            record.low = std::min(record.low, trade_price);
            record.size += static_cast<float>(t.size);
        }
    }
    // Raised even if the last packet held no trade, so that a waiter is released, and after the
    // record is complete.
    if (h.packet.last_packet) {
        record.more_packets = 0;
        handler.Context().Events().tick_ready.Set();
    }
}

void TranslateSnapshot(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record) {
    // The fields follow the packet header, which must be there whole.
    PayloadRecord<TDbcPacketHeader>(data, length, 0, "TranslateSnapshot");
    TDbcContext& context = handler.Context();
    IDbcApi& api = context.Api();
    // A reference into the handler, so the library's record is created on the first snapshot and
    // reused by later ones.
    int32_t& rec = handler.SnapshotRecord();
    if (rec == 0 && (!api.Bound(TDbcEntry::LrtCreate) || api.LrtCreate(&rec) != 0 || rec == 0)) {
        // Back to zero, so that the next snapshot tries the creation again instead of using a
        // handle from a failed call.
        rec = 0;
        throw std::runtime_error(kLrtCreateFailed);
    }
    const auto bound = [&api](std::initializer_list<TDbcEntry> entries) {
        for (TDbcEntry e : entries)
            if (!api.Bound(e)) return false;
        return true;
    };
    // The walk needs all four entry points. Without one of them the record is left as it is and
    // snap_ready is not raised.
    if (!bound({TDbcEntry::LrtLoadData, TDbcEntry::LrtMoveFirst, TDbcEntry::LrtMoveNext, TDbcEntry::LrtGetType}))
        return;
    const std::size_t fields = sizeof(TDbcPacketHeader);
    // The subtraction cannot wrap, as the header read above proved at least 12 bytes. With no
    // fields behind the header the length passed is 0.
    if (api.LrtLoadData(rec, data + fields, static_cast<int32_t>(length - fields)) != 0)
        throw TDbcTranslateError("TranslateSnapshot: fields not loaded");

    // Prices are gathered raw and converted after the walk, because the base code they depend on
    // may come after them.
    char type = 0, second_type = 0, base = 0;
    int32_t last = 0, bid = 0, ask = 0, high = 0, low = 0, open = 0, change = 0;
    // These getters ignore the library's result: a value that is not delivered stays at its zero
    // start.
    const auto get_long = [&](int32_t& v) {
        if (api.Bound(TDbcEntry::LrtGetLong)) api.LrtGetLong(rec, &v);
    };
    const auto get_dword = [&]() -> uint32_t {
        uint32_t v = 0;
        if (api.Bound(TDbcEntry::LrtGetDWord)) api.LrtGetDWord(rec, &v);
        return v;
    };
    const auto get_byte = [&]() -> uint8_t {
        uint8_t v = 0;
        if (api.Bound(TDbcEntry::LrtGetByte)) api.LrtGetByte(rec, &v);
        return v;
    };
    const auto get_text = [&]() -> std::string {
        char text[kDbcMessageTextSize] = {};
        if (api.Bound(TDbcEntry::LrtGetString)) api.LrtGetString(rec, text, sizeof text);
        return std::string(text, strnlen(text, sizeof text));
    };
    // A non-zero result of either move ends the walk; so does a field whose type cannot be read.
    // What was gathered until then is still used.
    for (int32_t r = api.LrtMoveFirst(rec); r == 0; r = api.LrtMoveNext(rec)) {
        int32_t id = 0;
        if (api.LrtGetType(rec, &id) != 0) break;
        switch (id) {
            case kSnapUpdateType: type = static_cast<char>(get_byte()); break;
            case kSnapSymbol: {
                const std::string symbol = get_text().substr(0, kPriceSymbolSize);
                // Zeroed first, so that a shorter symbol keeps no tail of the one before. The cut
                // to kPriceSymbolSize keeps the copy inside the field.
                std::memset(record.symbol, 0, sizeof record.symbol);
                std::memcpy(record.symbol, symbol.data(), symbol.size());
                context.Events().last_snapshot_symbol = symbol;
                break;
            }
            case kSnapTime: record.time = TTimeConverter::FromUnixSeconds(get_dword()); break;
            case kSnapFlags: {
                const std::string flags = get_text();
                // The fifth character decides the kind, and a shorter text leaves it alone. A
                // digit counts as its value, another character as its code: '0' is nothing yet,
                // '3' is odd and a trade, '2' is even and a quote.
                if (flags.size() >= 5) {
                    const auto c = static_cast<unsigned char>(flags[4]);
                    const int v = std::isdigit(c) ? c - '0' : c;
                    record.kind = v == 0 ? kPriceNothingYet : (v % 2 ? kPriceTrade : kPriceQuote);
                }
                break;
            }
            case kSnapLast: get_long(last); break;
            case kSnapBid: get_long(bid); break;
            case kSnapAsk: get_long(ask); break;
            case kSnapDayHigh: get_long(high); break;
            case kSnapDayLow: get_long(low); break;
            case kSnapDayOpen: get_long(open); break;
            case kSnapNetChange: get_long(change); break;
            case kSnapSize: record.size = static_cast<float>(get_dword()); break;
            case kSnapBidSize: record.bid_size = static_cast<float>(get_dword()); break;
            case kSnapAskSize: record.ask_size = static_cast<float>(get_dword()); break;
            case kSnapBaseText: get_text(); break;
            case kSnapBaseCode: base = static_cast<char>(get_byte()); break;
            case kSnapQuoteFlag: record.quote_flag = get_byte(); break;
            case kSnapSecondType: second_type = static_cast<char>(get_byte()); break;
            default: break;
        }
    }
    // Here the second type letter is tested, where live updates test the base code. The result
    // overrides the kind set from the flags, wherever those stood among the fields.
    const bool futures_quote = type == 'H' && (second_type == 'F' || second_type == 'G');
    if (futures_quote) record.kind = kPriceTradeAndQuote;
    const TBasePrices price(api, base);
    // All seven prices are written, so a price the snapshot did not carry becomes the conversion
    // of 0. Sizes, time and quote flag were set during the walk and keep their old values when
    // absent.
    record.last = static_cast<float>(price(futures_quote ? bid : last));
    record.bid = static_cast<float>(price(bid));
    record.ask = static_cast<float>(price(ask));
    record.day_high = static_cast<float>(price(high));
    record.day_low = static_cast<float>(price(low));
    record.day_open = static_cast<float>(price(open));
    record.net_change = static_cast<float>(price(change));
    // Raised last, once the record and last_snapshot_symbol are filled.
    context.Events().snap_ready.Set();
}
