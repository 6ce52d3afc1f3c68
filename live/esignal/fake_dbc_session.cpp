// fake_dbc_session.cpp — reading a recorded session.
#include "live/esignal/fake_dbc_session.h"

#include "common/number_text.h"

#include "core/text_utils.h"
#include "core/time_converter.h"
#include "live/esignal/dbc_payload_writer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Turns a recorded session text into the events to play and the records and streams expected from
// them. Each line is split at blanks into a field list with a cursor, and the loader takes the
// fields from left to right, so the order of the Take calls is the line format itself. A `date`
// line sets one running day that the live lines below it share, whatever their connection. A line
// that fails a check ends the whole load with an exception naming file and line. Once the lines
// are read, the events are sorted by time, while the expectations stay in file order.
struct TSessionLine {
    std::string where;
    std::vector<std::string> fields;
    std::size_t next = 0;

    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(where + ": " + what); }
    bool More() const { return next < fields.size(); }
    // Mandatory fields need no check by the caller, as running out raises here; optional ones ask
    // More first. The reference points into `fields`, so that list must not change while it is in
    // use.
    const std::string& Take() {
        if (!More()) Fail("line ends early");
        return fields[next++];
    }
    int64_t Number(const std::string& text) const {
        int64_t v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text has to be the number: "12x", "+5", an empty text and a value beyond 64
        // bits are refused, "-5" is read.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) Fail("not a number: " + text);
        return v;
    }
    double Float(const std::string& text) const {
        double v = 0;
        const size_t used = numtext::ReadPrefix(text, v);
        // The count of characters read must cover the text, so a number with a tail is refused;
        // the test for 0 refuses an empty text, whose size would match.
        if (used != 0 && used == text.size()) return v;
        Fail("not a number: " + text);
    }
    std::vector<int64_t> Numbers(const std::string& text, char separator) const {
        std::vector<int64_t> values;
        std::stringstream in(text);
        // An empty text gives an empty list and "1/2/" gives two values, as getline yields nothing
        // after a closing separator; "1//2" fails on its empty middle part.
        for (std::string part; std::getline(in, part, separator);) values.push_back(Number(part));
        return values;
    }
};

int32_t SessionConnection(const TSessionLine& line, const std::string& name) {
    if (name == "dm") return kDbcDataManager;
    if (name == "tick") return kDbcTickServer;
    if (name == "intl") return kDbcIntlTickServer;
    if (name == "hist") return kDbcHistoryServer;
    // Fail never returns, so this path needs no return value.
    line.Fail("no such connection: " + name);
}

double SessionTimeOfDay(const TSessionLine& line, const std::string& text) {
    const std::vector<int64_t> hms = line.Numbers(text, ':');
    // The size is tested first, which keeps the three indexes valid.
    if (hms.size() != 3 || hms[0] > 23 || hms[1] > 59 || hms[2] > 59) line.Fail("not a time: " + text);
    // A fraction of a day, as the serial dates use: 12:00:00 gives 43200 / 86400.0 = 0.5. The
    // floating divisor keeps the division from being cut to 0.
    return (hms[0] * 3600 + hms[1] * 60 + hms[2]) / 86400.0;
}

// "=> kind last size [hh:mm:ss]" or "=> none"; true when a record is expected.
bool SessionExpectation(TSessionLine& line, TFakeDbcExpected& e) {
    if (line.Take() != "=>") line.Fail("expected \"=>\"");
    const std::string kind = line.Take();
    if (kind == "none") return false;
    e.kind = static_cast<int>(line.Number(kind));
    // Last and size may be left out and then stay 0, as on the `bars` lines, which state a kind
    // alone.
    if (line.More()) e.last = line.Float(line.Take());
    if (line.More()) e.size = line.Float(line.Take());
    return true;
}

}  // namespace

TFakeDbcSession LoadFakeDbcSession(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    TFakeDbcSession session;
    int32_t date = 0;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        // Counted before blank and comment lines are skipped, so that an error names the line as
        // an editor shows it.
        ++number;
        // A comment may also follow the fields of an event; a line with nothing before the "#"
        // ends up without fields and is skipped below.
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        TSessionLine line{file.filename().string() + ":" + std::to_string(number), {}};
        std::istringstream words(text);
        for (std::string w; words >> w;) line.fields.push_back(w);
        if (line.fields.empty()) continue;

        TFakeDbcSessionEvent ev;
        ev.ms = line.Number(line.Take());
        ev.connection = SessionConnection(line, line.Take());
        const std::string what = line.Take();
        if (what == "connect" || what == "disconnect") {
            ev.message.type = what == "connect" ? kDbcMsgConnect : kDbcMsgDisconnect;
            ev.message.status = static_cast<int32_t>(line.Number(line.Take()));
        } else if (what == "date") {
            // Takes effect in file order, not by its time. The `continue` keeps it out of the
            // events, so its time and connection are read and dropped.
            date = static_cast<int32_t>(line.Number(line.Take()));
            continue;
        } else if (what == "await") {
            ev.await = true;
            ev.await_id = static_cast<int32_t>(line.Number(line.Take()));
        } else if (what == "expect-stream") {
            const std::string name = line.Take();
            session.expected_streams.emplace_back(name, static_cast<int>(line.Number(line.Take())));
            continue;
        } else if (what == "live") {
            TFakeDbcExpected e;
            e.connection = ev.connection;
            e.symbol = line.Take();
            const std::string codes = line.Take();
            if (codes.size() != 2) line.Fail("base code and letter expected: " + codes);
            TDbcPacketInfo info{.base_code = codes[0], .message_letter = codes[1]};
            TDbcLiveValues v;
            const std::string time = line.Take();
            if (time != "-") {
                v.has_time = true;
                // 0 stands for no `date` line so far. With "-" as the time no date is needed, and
                // the expected time stays 0.
                if (date == 0) line.Fail("a live update before any date");
                v.year = date / 10000;
                // For 20251215: 20251215 / 100 = 202512, and % 100 leaves month 12.
                v.month = date / 100 % 100;
                v.day = date % 100;
                const double tod = SessionTimeOfDay(line, time);
                // Half a second is added before the cut, since the fraction times 86400 may come
                // out just below the whole second and would lose one.
                const auto seconds = static_cast<int>(tod * 86400 + 0.5);
                v.hour = seconds / 3600;
                v.minute = seconds / 60 % 60;
                v.second = seconds % 60;
                e.time = DateFromYyyymmdd(date) + tod;
            }
            // Stops in front of "=>" without taking it, because SessionExpectation takes and
            // checks that mark itself.
            while (line.More() && line.fields[line.next] != "=>") {
                const std::string field = line.Take();
                if (field.size() < 3 || field[1] != '=') line.Fail("not a field: " + field);
                const std::vector<int64_t> n = line.Numbers(field.substr(2), '/');
                // Values left out at the end count as 0: "t=1234" is a trade at 1234 with size 0.
                const auto at = [&](std::size_t i) { return i < n.size() ? static_cast<int32_t>(n[i]) : 0; };
                switch (field[0]) {
                    case 't': v.has_trade = true; v.last = at(0); v.size = at(1); break;
                    case 'q':
                        v.has_quote = true;
                        v.bid = at(0), v.ask = at(1), v.bid_size = at(2), v.ask_size = at(3);
                        break;
                    case 'c': v.net_change = at(0); break;
                    case 'd': v.day_open = at(0), v.day_high = at(1), v.day_low = at(2); break;
                    case 'f': v.quote_flag = static_cast<uint8_t>(at(0)); break;
                    default: line.Fail("not a field: " + field);
                }
            }
            ev.message = {kDbcMsgLiveUpdate, 0, e.symbol, MakeDbcLiveUpdate(info, v)};
            // With "=> none" the event is still played, but no record is expected of it.
            if (SessionExpectation(line, e)) session.expected.push_back(e);
        } else if (what == "bars") {
            TFakeDbcExpected e;
            e.connection = ev.connection;
            e.symbol = line.Take();
            TDbcPacketInfo info;
            info.request_id = static_cast<int32_t>(line.Number(line.Take()));
            info.status = static_cast<int32_t>(line.Number(line.Take()));
            info.last_packet = line.Number(line.Take()) != 0;
            std::vector<TDbcDatedBar> bars;
            std::stringstream list(line.Take());
            // The bars form one field, so the list must not contain blanks;
            // 20251215:100:110:90:105:5000 is one bar of six numbers.
            for (std::string bar; std::getline(list, bar, ',');) {
                const std::vector<int64_t> n = line.Numbers(bar, ':');
                if (n.size() != 6) line.Fail("a bar has six fields: " + bar);
                bars.push_back({static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1]), static_cast<int32_t>(n[2]),
                                static_cast<int32_t>(n[3]), static_cast<int32_t>(n[4]), n[5]});
            }
            ev.message = {kDbcMsgHistoryByDate, 0, e.symbol, MakeDbcHistoryByDate(info, bars)};
            if (SessionExpectation(line, e)) session.expected.push_back(e);
        } else {
            line.Fail("unknown event: " + what);
        }
        session.events.push_back(std::move(ev));
    }
    // The sort has to be stable: events of the same millisecond, such as an `await` and the answer
    // to it, must play in the order they were written.
    std::stable_sort(session.events.begin(), session.events.end(),
                     [](const auto& a, const auto& b) { return a.ms < b.ms; });
    return session;
}
