// tws_wire.cpp — see tws_wire.h.
//
// Layouts at the server versions kTwsMinServerVersion..kTwsMaxServerVersion
// (fields in order; "v" is the message's own version number):
//
//   requests
//     start API            71, v2, client id, optional capabilities ""
//     reqHistoricalData    20, id, contract*, include expired, end date-time,
//                          bar size, duration, regular hours, what to show,
//                          date format, keep up to date 0, chart options ""
//     cancelHistoricalData 25, v1, id
//     reqRealTimeBars      50, v3, id, contract*, bar size, what to show,
//                          regular hours, options ""
//     cancelRealTimeBars   51, v1, id
//     reqMktData            1, v11, id, contract*, delta-neutral 0, generic
//                          ticks, snapshot, regulatory snapshot 0, options ""
//     cancelMktData         2, v2, id
//   contract*: contract id, symbol, security type, expiry, strike, right,
//              multiplier, exchange, primary exchange, currency, local
//              symbol, trading class ""
//
//   messages
//     tickPrice       1, v, id, tick type, price [, size when v >= 2]
//                     [, attribute mask when v >= 3]
//     tickSize        2, v, id, tick type, size
//     errMsg          4, v, id, code, text
//     nextValidId     9, v, order id
//     historicalData 17, id, start, end, n, n x (date, open, high, low,
//                    close, volume, average price, trade count)
//     realTimeBars   50, v, id, time, open, high, low, close, volume,
//                    average price, count
//   Every other message (option computations, account, order and news
//   messages, ids this client has never heard of) is taken whole and skipped.
//   Volumes and sizes may come as decimals ("1520.0"); a price may come as
//   "Infinity" or "NaN", which is no price.
#include "live/tws_wire.h"

#include "live/ib_connection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>

namespace tws_wire {

// Text of the longest field the program keeps (error texts, dates).
constexpr std::size_t kMaxTextField = 4096;

std::string StrikeText(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

void AppendContract(std::vector<std::string>& f, const TTwsContract& c) {
    f.push_back(std::to_string(c.contract_id));
    f.push_back(c.symbol);
    f.push_back(c.security_type);
    f.push_back(c.expiry);
    f.push_back(StrikeText(c.strike));
    f.push_back(c.right);
    f.push_back(c.multiplier);
    f.push_back(c.exchange);
    f.push_back(c.primary_exchange);
    f.push_back(c.currency);
    f.push_back(c.local_symbol);
    f.push_back("");   // trading class
}

// The fields of one message, read front to back; every read checks its field.
class TFieldReader {
public:
    explicit TFieldReader(const std::vector<std::string>& fields) : fields_(fields) {}

    const std::string& Next(const char* what) {
        if (pos_ >= fields_.size()) throw ETwsProtocolError(std::string("message ends before its ") + what);
        return fields_[pos_++];
    }
    long long Long(const char* what) {
        const std::string& text = Next(what);
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            throw ETwsProtocolError(std::string("the ") + what + " is not a whole number: '" + Shown(text) + "'");
        return value;
    }
    int Int(const char* what) {
        const long long value = Long(what);
        if (value < -2147483647LL || value > 2147483647LL)
            throw ETwsProtocolError(std::string("the ") + what + " is out of range");
        return static_cast<int>(value);
    }
    // A number, "Infinity" and "NaN" included.
    double Double(const char* what) {
        const std::string& text = Next(what);
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A value beyond the range of a double is still a number: the
        // workstation's "no price" is its largest one.
        if (text.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
            end != text.data() + text.size())
            throw ETwsProtocolError(std::string("the ") + what + " is not a number: '" + Shown(text) + "'");
        if (ec == std::errc::result_out_of_range) {
            // Too small is 0, too large an infinity of its sign.
            const std::size_t e = text.find_first_of("eE");
            if (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') return 0;
            return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        }
        return value;
    }
    // A price; a value that is no finite number is no price (NaN), and so is
    // the largest double, the workstation's own "no price".
    double Price(const char* what) {
        const double value = Double(what);
        return std::fabs(value) < std::numeric_limits<double>::max() ? value : std::nan("");
    }
    // A volume or size, whole or decimal ("1520.0"), rounded; -1 (no
    // volume) for a value that is no finite number or beyond a whole one.
    long long Volume(const char* what) {
        const double value = Double(what);
        if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return -1;
        return std::llround(value);
    }
    std::string Text(const char* what) {
        const std::string& text = Next(what);
        if (text.size() > kMaxTextField) throw ETwsProtocolError(std::string("the ") + what + " is too long");
        return text;
    }
    void End(const char* message) const {
        if (pos_ != fields_.size())
            throw ETwsProtocolError(std::string("the ") + message + " message has " +
                                    std::to_string(fields_.size() - pos_) + " fields too many");
    }
    std::size_t Left() const { return fields_.size() - pos_; }

    // A field as a log line may show it: printable, and not too long.
    static std::string Shown(const std::string& text) {
        std::string shown;
        for (char c : text.substr(0, 40)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
        return shown;
    }

private:
    const std::vector<std::string>& fields_;
    std::size_t pos_ = 0;
};

// A bar with every price: one without any of them is left out.
bool HasPrices(const TTwsEvent& bar) {
    return !std::isnan(bar.open) && !std::isnan(bar.high) && !std::isnan(bar.low) && !std::isnan(bar.close);
}

// A bar's open, high, low, close, volume and average price, in that order;
// an average that is no price is 0.
void ReadBarValues(TFieldReader& r, TTwsEvent& bar) {
    bar.open = r.Price("open");
    bar.high = r.Price("high");
    bar.low = r.Price("low");
    bar.close = r.Price("close");
    bar.size = r.Volume("volume");
    const double wap = r.Price("average price");
    bar.wap = std::isnan(wap) ? 0 : wap;
}

void RequireVersion(int version, const char* message) {
    if (version < 1 || version > 100)
        throw ETwsProtocolError(std::string("the ") + message + " message has version " + std::to_string(version));
}

}  // namespace tws_wire

// ---- frames ----

std::string TwsFrame(const std::vector<std::string>& fields) {
    std::string body;
    for (const std::string& f : fields) {
        body += f;
        body += '\0';
    }
    const auto n = static_cast<uint32_t>(body.size());
    std::string frame;
    frame += static_cast<char>((n >> 24) & 0xFF);
    frame += static_cast<char>((n >> 16) & 0xFF);
    frame += static_cast<char>((n >> 8) & 0xFF);
    frame += static_cast<char>(n & 0xFF);
    return frame + body;
}

std::string TwsHandshakeBytes() {
    const std::string range =
        "v" + std::to_string(kTwsMinServerVersion) + ".." + std::to_string(kTwsMaxServerVersion);
    std::string bytes("API\0", 4);
    const auto n = static_cast<uint32_t>(range.size());
    bytes += static_cast<char>((n >> 24) & 0xFF);
    bytes += static_cast<char>((n >> 16) & 0xFF);
    bytes += static_cast<char>((n >> 8) & 0xFF);
    bytes += static_cast<char>(n & 0xFF);
    return bytes + range;
}

bool ReadTwsFrame(const uint8_t* data, std::size_t size, std::vector<std::string>& fields, std::size_t& used) {
    used = 0;
    fields.clear();
    if (size < 4) return false;
    const std::size_t length = (static_cast<std::size_t>(data[0]) << 24) | (static_cast<std::size_t>(data[1]) << 16) |
                               (static_cast<std::size_t>(data[2]) << 8) | static_cast<std::size_t>(data[3]);
    if (length == 0) throw ETwsProtocolError("a message of length 0");
    if (length > kTwsMaxFrameLength)
        throw ETwsProtocolError("a message length of " + std::to_string(length) + " bytes, over the limit of " +
                                std::to_string(kTwsMaxFrameLength));
    if (size - 4 < length) return false;
    const char* body = reinterpret_cast<const char*>(data + 4);
    if (body[length - 1] != '\0') throw ETwsProtocolError("a message whose last field has no end");
    std::size_t start = 0;
    while (start < length) {
        const void* nul = std::memchr(body + start, '\0', length - start);
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - body);
        fields.emplace_back(body + start, end - start);
        start = end + 1;
    }
    used = 4 + length;
    return true;
}

TTwsServerHello ReadTwsServerHello(const std::vector<std::string>& fields) {
    tws_wire::TFieldReader r(fields);
    TTwsServerHello hello;
    hello.server_version = r.Int("server version");
    if (hello.server_version < kTwsMinServerVersion || hello.server_version > kTwsMaxServerVersion)
        throw ETwsProtocolError("the workstation speaks server version " + std::to_string(hello.server_version) +
                                "; this program reads versions " + std::to_string(kTwsMinServerVersion) + " to " +
                                std::to_string(kTwsMaxServerVersion));
    hello.connection_time = r.Text("connection time");
    r.End("handshake");
    return hello;
}

// ---- requests ----

std::string TwsStartApi(int client_id) {
    return TwsFrame({std::to_string(kTwsStartApi), std::to_string(kTwsStartApiVersion), std::to_string(client_id), ""});
}

std::string TwsReqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                                 const std::string& duration, const std::string& bar_size,
                                 const std::string& what_to_show, int use_rth, int format_date) {
    std::vector<std::string> f{std::to_string(kTwsReqHistoricalData), std::to_string(id)};
    tws_wire::AppendContract(f, contract);
    f.push_back(std::to_string(contract.include_expired));
    f.push_back(end_date_time);
    f.push_back(bar_size);
    f.push_back(duration);
    f.push_back(std::to_string(use_rth));
    f.push_back(what_to_show);
    f.push_back(std::to_string(format_date));
    f.push_back("0");   // keep up to date
    f.push_back("");    // chart options
    return TwsFrame(f);
}

std::string TwsCancelHistoricalData(int id) {
    return TwsFrame({std::to_string(kTwsCancelHistoricalData), "1", std::to_string(id)});
}

std::string TwsReqRealTimeBars(int id, const TTwsContract& contract, int bar_size, const std::string& what_to_show,
                               int use_rth) {
    std::vector<std::string> f{std::to_string(kTwsReqRealTimeBars), "3", std::to_string(id)};
    tws_wire::AppendContract(f, contract);
    f.push_back(std::to_string(bar_size));
    f.push_back(what_to_show);
    f.push_back(std::to_string(use_rth));
    f.push_back("");   // options
    return TwsFrame(f);
}

std::string TwsCancelRealTimeBars(int id) {
    return TwsFrame({std::to_string(kTwsCancelRealTimeBars), "1", std::to_string(id)});
}

std::string TwsReqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks, int snapshot) {
    std::vector<std::string> f{std::to_string(kTwsReqMktData), "11", std::to_string(id)};
    tws_wire::AppendContract(f, contract);
    f.push_back("0");   // no delta-neutral contract
    f.push_back(generic_ticks);
    f.push_back(std::to_string(snapshot));
    f.push_back("0");   // regulatory snapshot
    f.push_back("");    // options
    return TwsFrame(f);
}

std::string TwsCancelMktData(int id) { return TwsFrame({std::to_string(kTwsCancelMktData), "2", std::to_string(id)}); }

// ---- messages ----

void DecodeTwsMessage(const std::vector<std::string>& fields, int server_version, std::vector<TTwsEvent>& events) {
    using tws_wire::HasPrices;
    using tws_wire::ReadBarValues;
    using tws_wire::RequireVersion;
    if (server_version < kTwsMinServerVersion || server_version > kTwsMaxServerVersion)
        throw ETwsProtocolError("no messages are read at server version " + std::to_string(server_version));
    tws_wire::TFieldReader r(fields);
    const int message_id = r.Int("message id");
    TTwsEvent e;
    switch (message_id) {
    case kTwsTickPrice: {
        const int version = r.Int("version");
        RequireVersion(version, "tickPrice");
        e.kind = TTwsEvent::TKind::kTickPrice;
        e.id = r.Int("request id");
        e.code = r.Int("tick type");
        e.price = r.Price("price");
        if (version >= 2) e.size = r.Volume("size");
        if (version >= 3) e.can_auto_execute = r.Int("attributes") & 1;
        r.End("tickPrice");
        if (!std::isnan(e.price)) events.push_back(std::move(e));
        return;
    }
    case kTwsTickSize: {
        RequireVersion(r.Int("version"), "tickSize");
        e.kind = TTwsEvent::TKind::kTickSize;
        e.id = r.Int("request id");
        e.code = r.Int("tick type");
        e.size = r.Volume("size");
        r.End("tickSize");
        events.push_back(std::move(e));
        return;
    }
    case kTwsErrMsg: {
        RequireVersion(r.Int("version"), "errMsg");
        e.kind = TTwsEvent::TKind::kErrMsg;
        e.id = r.Int("request id");
        e.code = r.Int("error code");
        e.text = r.Text("error text");
        r.End("errMsg");
        events.push_back(std::move(e));
        return;
    }
    case kTwsNextValidId: {
        RequireVersion(r.Int("version"), "nextValidId");
        e.kind = TTwsEvent::TKind::kNextValidId;
        e.id = r.Int("order id");
        r.End("nextValidId");
        events.push_back(std::move(e));
        return;
    }
    case kTwsHistoricalData: {
        const int id = r.Int("request id");
        const std::string start = r.Text("start date");
        const std::string end = r.Text("end date");
        const int count = r.Int("bar count");
        if (count < 0 || count > kTwsMaxHistoryBars || static_cast<std::size_t>(count) * 8 != r.Left())
            throw ETwsProtocolError("the historicalData message claims " + std::to_string(count) + " bars in " +
                                    std::to_string(r.Left()) + " fields");
        std::vector<TTwsEvent> bars;
        bars.reserve(static_cast<std::size_t>(count) + 1);
        for (int i = 0; i < count; ++i) {
            TTwsEvent bar;
            bar.kind = TTwsEvent::TKind::kHistoricalData;
            bar.id = id;
            bar.text = r.Text("bar date");
            ReadBarValues(r, bar);
            bar.count = r.Int("trade count");
            if (HasPrices(bar)) bars.push_back(std::move(bar));
        }
        r.End("historicalData");
        TTwsEvent finished;
        finished.kind = TTwsEvent::TKind::kHistoricalData;
        finished.id = id;
        finished.text = "finished-" + start + "-" + end;
        finished.open = finished.high = finished.low = finished.close = finished.wap = -1;
        finished.size = -1;
        finished.count = -1;
        bars.push_back(std::move(finished));
        events.insert(events.end(), std::make_move_iterator(bars.begin()), std::make_move_iterator(bars.end()));
        return;
    }
    case kTwsRealTimeBars: {
        RequireVersion(r.Int("version"), "realTimeBars");
        e.kind = TTwsEvent::TKind::kRealtimeBar;
        e.id = r.Int("request id");
        e.time = r.Long("bar time");
        ReadBarValues(r, e);
        e.count = r.Int("count");
        r.End("realTimeBars");
        if (HasPrices(e)) events.push_back(std::move(e));
        return;
    }
    default:
        // A whole frame of a message this client does not read: skipped, and
        // said once by the receiver.
        if (message_id <= 0) throw ETwsProtocolError("a message id of " + std::to_string(message_id));
        e.kind = TTwsEvent::TKind::kSkipped;
        e.code = message_id;
        events.push_back(std::move(e));
        return;
    }
}

std::size_t DecodeTwsMessages(const uint8_t* data, std::size_t size, int server_version,
                              std::vector<TTwsEvent>& events) {
    std::size_t offset = 0;
    std::vector<std::string> fields;
    while (offset < size) {
        std::size_t used = 0;
        if (!ReadTwsFrame(data + offset, size - offset, fields, used)) break;
        DecodeTwsMessage(fields, server_version, events);
        offset += used;
    }
    return offset;
}
