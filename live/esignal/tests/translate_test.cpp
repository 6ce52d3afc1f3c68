// The translators, driven as the main thread drives them: a message queued on
// a connection's handler, then GetNextPriceRecord.
#include "core/time_converter.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/dbc_translate.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/esignal/message_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace translate_test {

// Runs hand-built vendor payloads through a message handler and checks the price record, bar
// streams, events and log lines that come out. The fixture joins a fake API, a context and a
// handler: Translate queues one message and takes one record, while StreamBars and StreamKeys read
// back what the context stored under a symbol followed by a request id. Tests that expect stored
// bars set awaited_id first, since bar data for another id is dropped. Events and streams last for
// a whole test, so tests with several steps reset events or take a new id in between.
class EsigTranslate : public ::testing::Test {
protected:
    // The default offset lives outside the fixture, so it is saved here and put back in TearDown;
    // a test that sets it, as one does with -5, would otherwise leave it changed for the tests
    // after it.
    void SetUp() override {
        saved_offset_ = GetDefaultOffsetHours();
        SetDefaultOffsetHours(0);
        context_.SetLogSink([this](int level, const std::string& text) {
            lines_.push_back(text);
            levels_.push_back(level);
        });
    }
    void TearDown() override { SetDefaultOffsetHours(saved_offset_); }

    // Takes exactly one record per queued message, so a payload that yields nothing shows up as
    // kPriceNothingLeft. The payload and the symbol stay alive until both calls are done.
    TPriceRecord Translate(int32_t type, const std::string& symbol, const std::vector<uint8_t>& payload) {
        handler_.Enqueue(type, payload.data(), static_cast<int32_t>(payload.size()), symbol.c_str(),
                         static_cast<int32_t>(symbol.size()));
        TPriceRecord r;
        handler_.GetNextPriceRecord(r);
        return r;
    }
    // An unknown name gives an empty list, so a missing stream reads as zero bars. Next takes no
    // argument, which means the stream itself holds the position, so two walks of one stream must
    // not overlap.
    std::vector<TBarStreamRecord> StreamBars(const std::string& name) {
        std::vector<TBarStreamRecord> all;
        TSymbolStream* s = context_.Streams().FindStream(name);
        if (!s) return all;
        for (TPacketStream* p = s->First(); p; p = s->Next()) all.insert(all.end(), p->records.begin(), p->records.end());
        return all;
    }
    std::vector<std::string> StreamKeys(const std::string& name) {
        std::vector<std::string> keys;
        if (TSymbolStream* s = context_.Streams().FindStream(name))
            for (TPacketStream* p = s->First(); p; p = s->Next()) keys.push_back(p->key);
        return keys;
    }
    // The streams, awaited_id and snap_ready are left as they are; a loop that calls this has to
    // set awaited_id itself.
    void ClearEvents() {
        context_.Events().file_ready.Reset();
        context_.Events().server_error.Reset();
        context_.Events().tick_ready.Reset();
        context_.Events().last_server_message.clear();
    }

    // Members are built in the order they are declared, and context_ takes api_ while handler_
    // takes context_, so these three must stay in this order.
    FakeDbcApi api_;
    TDbcContext context_{api_};
    TMessageHandler handler_{context_, 1, 100, false};
    std::vector<std::string> lines_;
    std::vector<int> levels_;
    int saved_offset_ = 0;
};

TEST_F(EsigTranslate, ThreeTradesNewestFirstMakeOneSuperTick) {
    // Prices are in hundredths here. The first trade is the newest and gives the close 10.00 and
    // the time, the last gives the open 10.25, and the sizes 100 + 200 + 300 make 600. Counting
    // the flagless entry would give a low of 9.90 and a size of 607.
    const std::vector<TDbcTradeValues> trades = {
        {true, 1765800003, 1000, 100}, {false, 1765800002, 990, 7}, {true, 1765800001, 1050, 200},
        {true, 1765800000, 1025, 300}};
    const TPriceRecord r = Translate(kDbcMsgTicks, "IBM", MakeDbcTicks({.request_id = 99}, trades, 0x5A));
    EXPECT_EQ(r.kind, kPriceLiveSuperTick);
    EXPECT_EQ(r.request_id, 99);
    EXPECT_FLOAT_EQ(r.close, 10.00f);
    EXPECT_FLOAT_EQ(r.open, 10.25f);
    EXPECT_FLOAT_EQ(r.high, 10.50f);
    EXPECT_FLOAT_EQ(r.low, 10.00f);
    EXPECT_FLOAT_EQ(r.size, 600.0f) << "the quote tick without the trade flag is skipped";
    EXPECT_DOUBLE_EQ(r.time, TTimeConverter::FromUnixSeconds(1765800003));
    EXPECT_EQ(r.more_packets, 0);
    EXPECT_TRUE(context_.Events().tick_ready.IsSet());
    // The filler byte passed to MakeDbcTicks must reach the handler's segment block; both ends,
    // bytes 0 and 255, are looked at.
    EXPECT_EQ(handler_.SegmentBlock()[0], 0x5A);
    EXPECT_EQ(handler_.SegmentBlock()[255], 0x5A);

    // The first packet left this event set, so without the reset the check below could not show
    // that a packet with more to follow leaves it alone.
    context_.Events().tick_ready.Reset();
    const TPriceRecord more =
        Translate(kDbcMsgTicks, "IBM", MakeDbcTicks({.request_id = 99, .last_packet = false}, {trades[0]}));
    EXPECT_EQ(more.more_packets, 1);
    EXPECT_FALSE(context_.Events().tick_ready.IsSet());
}

TEST_F(EsigTranslate, BarDataForAnotherRequestGivesNoStreamAndNoEvent) {
    context_.Events().awaited_id = 12;
    const TDbcTimedBar bar{1765800000, 100, 110, 90, 105, 50};
    const TPriceRecord r = Translate(kDbcMsgBarData, "IBM", MakeDbcBarData({.request_id = 11}, 1, {bar}));
    // The kind is the same as for bars that were stored; only the missing stream, the silent
    // events and the log line show that the packet was dropped.
    EXPECT_EQ(r.kind, kPriceBarDataStored);
    EXPECT_EQ(context_.Streams().Count(), 0);
    EXPECT_FALSE(context_.Events().file_ready.IsSet());
    EXPECT_FALSE(context_.Events().server_error.IsSet());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "TranslateBarData: request 11 is not the awaited 12");
}

TEST_F(EsigTranslate, RefusedRequestsSetTheServerMessageAndBothEvents) {
    // The message is compared byte for byte, so the line feed stands before the carriage return
    // and the symbol leads the text.
    const std::string failed = "IBM: Bar Data Request Failed at Server.\n\rCheck symbol and try again.";
    struct Case { int32_t type; int32_t status; bool last; const char* message; };   // null: read like success
    // The no-data status depends on the message type. For bar data it is a refusal while more
    // packets are due, but on the last packet the bars are stored; for history it is a failure
    // even on the last packet; for history by date the last packet is stored.
    const Case cases[] = {
        {kDbcMsgBarData, kDbcStatusNotEntitled, true, "NOT ENTITLED TO THIS DATA"},
        {kDbcMsgBarData, kDbcStatusInvalidSymbol, true, "IBM : INVALID SYMBOL"},
        {kDbcMsgBarData, kDbcStatusNoData, false, "NO DATA"},
        {kDbcMsgBarData, kDbcStatusNoData, true, nullptr},
        {kDbcMsgBarData, -3, true, failed.c_str()},
        {kDbcMsgHistory, kDbcStatusNoData, true, failed.c_str()},
        {kDbcMsgHistory, -15, true, failed.c_str()},
        {kDbcMsgHistoryByDate, kDbcStatusNoData, true, nullptr},
        {kDbcMsgHistoryByDate, -14, true, failed.c_str()},
    };
    int id = 20;
    for (const Case& c : cases) {
        ClearEvents();
        // A new id per row gives a new stream name, IBM21 for the first row and IBM22 for the
        // next, so a stream stored by an earlier row cannot be mistaken for this one's.
        context_.Events().awaited_id = ++id;
        const TDbcPacketInfo info{.request_id = id, .status = c.status, .last_packet = c.last};
        std::vector<uint8_t> payload;
        // Refused rows carry a readable bar too, so a missing stream is due to the status and not
        // to an empty payload.
        if (c.type == kDbcMsgBarData) payload = MakeDbcBarData(info, 1, {{1765800000, 1, 2, 3, 4, 5}});
        if (c.type == kDbcMsgHistory) payload = MakeDbcHistory(info, {{1765800000, 1, 2, 3, 4, 5}});
        if (c.type == kDbcMsgHistoryByDate) payload = MakeDbcHistoryByDate(info, {{20261201, 1, 2, 3, 4, 5}});
        const TPriceRecord r = Translate(c.type, "IBM", payload);
        const std::string row = "type " + std::to_string(c.type) + " status " + std::to_string(c.status);
        // Refusal and success return the same kind; a caller tells them apart by server_error and
        // the message.
        EXPECT_EQ(r.kind, kPriceBarDataStored) << row;
        const bool stored = context_.Streams().FindStream("IBM" + std::to_string(id)) != nullptr;
        if (c.message) {
            EXPECT_EQ(context_.Events().last_server_message, c.message) << row;
            EXPECT_TRUE(context_.Events().server_error.IsSet()) << row;
            EXPECT_TRUE(context_.Events().file_ready.IsSet()) << row;
            EXPECT_FALSE(stored) << row;
        } else {
            EXPECT_EQ(context_.Events().last_server_message, "") << row;
            EXPECT_FALSE(context_.Events().server_error.IsSet()) << row;
            EXPECT_TRUE(stored) << row;
        }
    }
}

TEST_F(EsigTranslate, PacketsGoToTheRequestsStreamUnderTheirKeys) {
    SetDefaultOffsetHours(-5);
    context_.Events().awaited_id = 7;
    // 20000 days after 1 January 1970, 03:00: serial 45569.125; five hours
    // earlier in the zone it is still the 45568th day.
    const int64_t t = 20000LL * 86400 + 3 * 3600;
    // The blanks around the symbol are trimmed, giving the stream ES7. Base code A means
    // ten-thousandths, so 45000000 reads as 4500.0. More packets are due, so the key is kept and
    // file_ready stays unset.
    Translate(kDbcMsgBarData, " ES ", MakeDbcBarData({.request_id = 7, .last_packet = false, .base_code = 'A'}, 1,
                                                   {{t, 45000000, 45010000, 44990000, 45005000, 12}}));
    EXPECT_EQ(handler_.StreamKey(), "455680000");
    EXPECT_FALSE(context_.Events().file_ready.IsSet());
    // This packet arrives second but is a day older, so its key 455670000 comes before 455680000
    // in the stream.
    Translate(kDbcMsgBarData, " ES ", MakeDbcBarData({.request_id = 7, .base_code = 'A'}, 1,
                                                   {{t - 86400, 1, 1, 1, 1, 1}, {t - 86340, 2, 2, 2, 2, 2}}));
    EXPECT_TRUE(context_.Events().file_ready.IsSet());
    EXPECT_EQ(handler_.StreamKey(), "") << "the last packet ends the stream key";
    EXPECT_EQ(StreamKeys("ES7"), (std::vector<std::string>{"455670000", "455680000"}));
    const auto bars = StreamBars("ES7");
    ASSERT_EQ(bars.size(), 3u);
    // Index 2 is the bar of the packet sent first, behind the two older ones. The offset of -5
    // hours moved only the key's day; the bar's time is still 03:00 plus the one minute.
    EXPECT_DOUBLE_EQ(bars[2].time, 45569.125 + kOneMinute) << "bar data stamps the end of its minute";
    EXPECT_DOUBLE_EQ(bars[2].open, 4500.0);
    EXPECT_DOUBLE_EQ(bars[2].close, 4500.5);
    EXPECT_DOUBLE_EQ(bars[2].volume, 12);

    context_.Events().awaited_id = 8;
    // Plain history is keyed by the Unix seconds of its bar, 1728010800 here, and its time gets no
    // extra minute.
    Translate(kDbcMsgHistory, "IBM", MakeDbcHistory({.request_id = 8}, {{t, 100, 100, 100, 100, 1}}));
    EXPECT_EQ(StreamKeys("IBM8"), (std::vector<std::string>{std::to_string(t)}));
    EXPECT_DOUBLE_EQ(StreamBars("IBM8")[0].time, 45569.125);
    context_.Events().awaited_id = 9;
    // History by date uses the date number itself as the key.
    Translate(kDbcMsgHistoryByDate, "IBM", MakeDbcHistoryByDate({.request_id = 9}, {{20261214, 1, 1, 1, 1, 1}}));
    EXPECT_EQ(StreamKeys("IBM9"), (std::vector<std::string>{"20261214"}));
}

TEST_F(EsigTranslate, LondonHistoryOfThoseTwoYearsIsScaledUp) {
    struct Case { const char* symbol; int32_t date; double close; };
    // A raw 100 reads as 1.0 and becomes 100.0 when scaled. The first four rows pin both ends of
    // the range: 19991230 and 20011230 are inside, the days next to them outside. The last two
    // show that a date inside the range is not enough: BP-LON and BARC-LONX keep 1.0.
    const Case cases[] = {
        {"BARC-LON", 19991229, 1.0},  {"BARC-LON", 19991230, 100.0}, {"BARC-LON", 20011230, 100.0},
        {"BARC-LON", 20011231, 1.0},  {"BP-LON", 20000615, 1.0},     {"BARC-LONX", 20000615, 1.0},
    };
    int id = 40;
    for (const Case& c : cases) {
        // BARC-LON comes up four times, so each row needs its own id to get a stream holding just
        // one bar.
        context_.Events().awaited_id = ++id;
        Translate(kDbcMsgHistoryByDate, c.symbol,
                  MakeDbcHistoryByDate({.request_id = id}, {{c.date, 100, 100, 100, 100, 5}}));
        const auto bars = StreamBars(std::string(c.symbol) + std::to_string(id));
        ASSERT_EQ(bars.size(), 1u) << c.symbol << " " << c.date;
        EXPECT_DOUBLE_EQ(bars[0].close, c.close) << c.symbol << " " << c.date;
        EXPECT_DOUBLE_EQ(bars[0].high, c.close) << c.symbol << " " << c.date;
        EXPECT_DOUBLE_EQ(bars[0].volume, 5) << "the volume is not scaled";
    }
}

TEST_F(EsigTranslate, LiveUpdateKinds) {
    struct Case { const char* name; bool trade, quote; char base, letter; uint8_t kind; float last; };
    // A combined record needs a trade, a quote, base code F and letter H together; its last price
    // is then the bid, 1230 or 12.30, instead of the trade's 12.34. The G row with letter T and
    // the C row with letter H both fall back to a plain trade.
    const Case cases[] = {
        {"trade", true, false, 'C', 'T', kPriceTrade, 12.34f},
        {"quote only: bid and ask are off", false, true, 'C', 'T', kPriceNothingLeft, 0},
        {"futures trade with quote", true, true, 'F', 'H', kPriceTradeAndQuote, 12.30f},
        {"trade with quote, not futures", true, true, 'C', 'H', kPriceTrade, 12.34f},
        {"futures trade with quote, not an H update", true, true, 'G', 'T', kPriceTrade, 12.34f},
        {"nothing", false, false, 'C', 'T', kPriceNothingLeft, 0},
    };
    for (const Case& c : cases) {
        TDbcLiveValues v{.has_trade = c.trade, .has_quote = c.quote, .has_time = true, .quote_flag = 9,
                         .year = 2026, .month = 12, .day = 14, .hour = 9, .minute = 30, .second = 36,
                         .last = 1234, .net_change = -15, .size = 300, .day_open = 1200, .day_high = 1250,
                         .day_low = 1190, .bid = 1230, .ask = 1240, .bid_size = 5, .ask_size = 6};
        const TPriceRecord r = Translate(kDbcMsgLiveUpdateAlt, "IBM",
                                         MakeDbcLiveUpdate({.base_code = c.base, .message_letter = c.letter}, v));
        EXPECT_EQ(r.kind, c.kind) << c.name;
        if (r.kind == kPriceNothingLeft) continue;
        EXPECT_STREQ(r.symbol, "IBM") << c.name;
        EXPECT_FLOAT_EQ(r.last, c.last) << c.name;
        EXPECT_FLOAT_EQ(r.net_change, -0.15f) << c.name;
        EXPECT_FLOAT_EQ(r.size, 300) << c.name;
        EXPECT_FLOAT_EQ(r.day_open, 12.0f) << c.name;
        EXPECT_FLOAT_EQ(r.day_high, 12.5f) << c.name;
        EXPECT_FLOAT_EQ(r.day_low, 11.9f) << c.name;
        EXPECT_EQ(r.quote_flag, 9) << c.name;
        // The payload does hold a bid of 1230 and an ask size of 6, yet the record keeps zeros,
        // even in the row whose last price comes from the bid.
        EXPECT_FLOAT_EQ(r.bid, 0) << c.name;
        EXPECT_FLOAT_EQ(r.ask_size, 0) << c.name;
        // Serial day 46370 is 14 December 2026, and 09:30:36 is 34236 seconds, or 0.39625 of a
        // day.
        EXPECT_NEAR(r.time, 46370.0 + (9 * 3600 + 30 * 60 + 36) / 86400.0, 1e-9) << c.name;
    }
}

TEST_F(EsigTranslate, SnapshotFieldsThroughTheRecordWalker) {
    TDbcSnapshotWriter w({});
    // The fifth character of the flags decides the kind: the 3 is odd, so this is a trade.
    w.Byte(kSnapUpdateType, 'T').Text(kSnapSymbol, "MSFT").DWord(kSnapTime, 1765800000).Text(kSnapFlags, "00003000");
    w.Long(kSnapLast, 41234).Long(kSnapBid, 41230).Long(kSnapAsk, 41240).Long(kSnapDayHigh, 41500);
    w.Long(kSnapDayLow, 41000).Long(kSnapDayOpen, 41100).Long(kSnapNetChange, -250).DWord(kSnapSize, 900);
    w.DWord(kSnapBidSize, 11).DWord(kSnapAskSize, 12).Text(kSnapBaseText, "C").Byte(kSnapQuoteFlag, 4);
    // Field 99 has no name among those used here; the values expected below must hold with it in
    // the record.
    w.Byte(99, 1).Byte(kSnapBaseCode, 'C');
    // The message is queued without a symbol, so MSFT can only come from the record's own field.
    const TPriceRecord r = Translate(kDbcMsgSnapshot, "", w.Bytes());
    EXPECT_EQ(r.kind, kPriceTrade) << "an odd fifth flag";
    EXPECT_STREQ(r.symbol, "MSFT");
    EXPECT_EQ(context_.Events().last_snapshot_symbol, "MSFT");
    EXPECT_DOUBLE_EQ(r.time, TTimeConverter::FromUnixSeconds(1765800000));
    EXPECT_FLOAT_EQ(r.last, 412.34f);
    EXPECT_FLOAT_EQ(r.bid, 412.30f);
    EXPECT_FLOAT_EQ(r.ask, 412.40f);
    EXPECT_FLOAT_EQ(r.day_high, 415.0f);
    EXPECT_FLOAT_EQ(r.day_low, 410.0f);
    EXPECT_FLOAT_EQ(r.day_open, 411.0f);
    EXPECT_FLOAT_EQ(r.net_change, -2.5f);
    EXPECT_FLOAT_EQ(r.size, 900);
    EXPECT_FLOAT_EQ(r.bid_size, 11);
    EXPECT_FLOAT_EQ(r.ask_size, 12);
    EXPECT_EQ(r.quote_flag, 4);
    EXPECT_TRUE(context_.Events().snap_ready.IsSet());

    struct Case { const char* flags; char type, second; uint8_t kind; float last; };
    // The 2 is even and gives a quote. The 5 is odd and gives a trade, but with update type H and
    // second type F it becomes a combined record whose last price is the bid, 412.30; second type
    // X leaves it a trade at 412.34.
    const Case kinds[] = {{"00002000", 'T', 0, kPriceQuote, 412.34f},
                          {"00005000", 'H', 'F', kPriceTradeAndQuote, 412.30f},
                          {"00005000", 'H', 'X', kPriceTrade, 412.34f}};
    for (const Case& c : kinds) {
        TDbcSnapshotWriter k({});
        k.Byte(kSnapUpdateType, static_cast<uint8_t>(c.type)).Text(kSnapFlags, c.flags).Long(kSnapLast, 41234);
        k.Long(kSnapBid, 41230).Byte(kSnapSecondType, static_cast<uint8_t>(c.second)).Byte(kSnapBaseCode, 'C');
        const TPriceRecord s = Translate(kDbcMsgSnapshot, "MSFT", k.Bytes());
        EXPECT_EQ(s.kind, c.kind) << c.flags << c.type << c.second;
        EXPECT_FLOAT_EQ(s.last, c.last) << c.flags << c.type << c.second;
    }
}

TEST_F(EsigTranslate, ASnapshotWithoutTheRecordWalkerIsAnError) {
    // Each test has its own api_, so the entry point is gone for this test alone. The payload that
    // follows has an odd fifth flag and a price, so nothing but the missing entry point stands in
    // the way of a trade.
    api_.Unbind(TDbcEntry::LrtCreate);
    TDbcSnapshotWriter w({});
    w.Text(kSnapFlags, "00003000").Long(kSnapLast, 100);
    const TPriceRecord r = Translate(kDbcMsgSnapshot, "MSFT", w.Bytes());
    EXPECT_EQ(r.kind, kPriceNothingLeft);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], std::string("GetNPR: ") + kLrtCreateFailed);
    EXPECT_EQ(levels_[0], 0);
}

TEST_F(EsigTranslate, BadPayloadsAreSkippedWithADebugLine) {
    // The awaited id matches the one in the packets, so none of them is turned away for its id
    // before its sizes are checked.
    context_.Events().awaited_id = 3;
    const TDbcPacketInfo info{.request_id = 3};
    // Both helpers take the payload by value, so one good payload can be spoiled in several ways
    // without the rows affecting each other.
    auto cut = [](std::vector<uint8_t> bytes, std::size_t n) {
        bytes.resize(n);
        return bytes;
    };
    auto with_count = [](std::vector<uint8_t> bytes, std::size_t offset, int32_t count) {
        std::memcpy(bytes.data() + offset, &count, 4);
        return bytes;
    };
    // One bar makes 52 bytes: 20 up to the end of the count at offset 16, and 32 for the bar. A
    // count of 2 would need 84, and a cut to 19 bytes splits the count itself.
    const auto bars = MakeDbcBarData(info, 5, {{1765800000, 1, 2, 3, 4, 5}});
    const auto hist = MakeDbcHistory(info, {{1765800000, 1, 2, 3, 4, 5}});
    const auto dated = MakeDbcHistoryByDate(info, {{20261201, 1, 2, 3, 4, 5}});
    const auto ticks = MakeDbcTicks(info, {{true, 1765800000, 100, 1}});
    TDbcLiveValues trade;
    trade.has_trade = true;
    struct Case { const char* name; int32_t type; std::vector<uint8_t> payload; const char* line; };
    // Each row breaks one thing: a length, a count or a date, such as 20261399 with its month 13
    // and day 99. The unknown type carries good bars and must pass without a log line, hence its
    // null.
    const Case cases[] = {
        {"live update cut short", kDbcMsgLiveUpdate, cut(MakeDbcLiveUpdate(info, trade), 63),
         "TranslateIntLong: payload of 63 bytes too short"},
        {"bar data header cut", kDbcMsgBarData, cut(bars, 19), "TranslateBarData: payload of 19 bytes too short"},
        {"bar count beyond the payload", kDbcMsgBarData, with_count(bars, 16, 2),
         "TranslateBarData: response size 52, bar count 2, bar size 5"},
        {"negative bar count", kDbcMsgBarData, with_count(bars, 16, -1),
         "TranslateBarData: response size 52, bar count -1, bar size 5"},
        {"history count beyond", kDbcMsgHistory, with_count(hist, 12, 1000000),
         "TranslateHistoryData: bar count 1000000"},
        {"dated count negative", kDbcMsgHistoryByDate, with_count(dated, 12, -7), "TranslateHistoryData2: bar count -7"},
        {"dated bar no date", kDbcMsgHistoryByDate, MakeDbcHistoryByDate(info, {{20261399, 1, 1, 1, 1, 1}}),
         "TranslateHistoryData2: bad date 20261399"},
        {"tick header cut", kDbcMsgTicks, cut(ticks, 100), "TranslateTicData: payload of 100 bytes too short"},
        {"trade count beyond", kDbcMsgTicks, with_count(ticks, 268, 3), "TranslateTicData: trade count 3"},
        {"snapshot shorter than its header", kDbcMsgSnapshot, cut(TDbcSnapshotWriter(info).Bytes(), 5),
         "TranslateSnapshot: payload of 5 bytes too short"},
        {"unknown type", 55, bars, nullptr},
    };
    for (const Case& c : cases) {
        lines_.clear();
        const TPriceRecord r = Translate(c.type, "IBM", c.payload);
        EXPECT_EQ(r.kind, kPriceNothingLeft) << c.name;
        if (c.line) {
            // An ASSERT, not an EXPECT, because lines_[0] below must not be read when nothing was
            // logged; it ends the whole test, so later rows do not run.
            ASSERT_EQ(lines_.size(), 1u) << c.name;
            EXPECT_EQ(lines_[0], c.line) << c.name;
            EXPECT_EQ(levels_[0], 3) << c.name;
        } else {
            EXPECT_TRUE(lines_.empty()) << c.name;
        }
    }
    // Checked once after all rows: none of the spoiled bar or history payloads may leave even an
    // empty stream behind.
    EXPECT_EQ(context_.Streams().Count(), 0);
}

}  // namespace translate_test
