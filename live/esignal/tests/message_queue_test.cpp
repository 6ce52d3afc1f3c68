// The connection's queue: order, the live queue's drop-oldest rule, the
// history queue's growth, a payload larger than the first buffer, and a
// writer thread racing the reader.
#include "live/esignal/dbc_messages.h"
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/esignal/message_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace message_queue_test {

// The sink captures this, so the object must stay where it is for as long as the context can still
// log.
struct QueueLines {
    std::vector<std::string> lines;
    void Attach(TDbcContext& context) {
        context.SetLogSink([this](int, const std::string& text) { lines.push_back(text); });
    }
};

// A trade whose size tells which message it was.
std::vector<uint8_t> QueueTrade(int n) {
    TDbcLiveValues v;
    v.has_trade = true;
    v.last = 10000 + n;
    v.size = n;
    return MakeDbcLiveUpdate({}, v);
}

// Message 7 carries symbol S7, size 7 and last 10007. The payload and the symbol are locals that
// end with this call, so the later reads also depend on the handler not keeping these pointers.
void QueueEnqueueTrade(TMessageHandler& handler, int n) {
    const auto payload = QueueTrade(n);
    const std::string symbol = "S" + std::to_string(n);
    handler.Enqueue(kDbcMsgLiveUpdate, payload.data(), static_cast<int32_t>(payload.size()), symbol.c_str(),
                    static_cast<int32_t>(symbol.size()));
}

// Reads until the queue answers kPriceNothingLeft, so it leaves the handler empty. Symbol and size
// both come from the same n, and comparing them catches a payload that was paired with another
// message's text.
std::vector<int> QueueDrainSizes(TMessageHandler& handler) {
    std::vector<int> sizes;
    TPriceRecord r;
    for (handler.GetNextPriceRecord(r); r.kind != kPriceNothingLeft; handler.GetNextPriceRecord(r)) {
        EXPECT_EQ(std::string(r.symbol), "S" + std::to_string(static_cast<int>(r.size)));
        sizes.push_back(static_cast<int>(r.size));
    }
    return sizes;
}

TEST(EsigMessageQueue, KeepsTheOrderOfMessages) {
    FakeDbcApi api;
    TDbcContext context(api);
    TMessageHandler handler(context, 1, 10, false);
    for (int n = 1; n <= 5; ++n) QueueEnqueueTrade(handler, n);
    EXPECT_EQ(handler.Pending(), 5);
    EXPECT_EQ(QueueDrainSizes(handler), (std::vector<int>{1, 2, 3, 4, 5}));
    TPriceRecord r;
    handler.GetNextPriceRecord(r);
    EXPECT_EQ(r.kind, kPriceNothingLeft);
}

TEST(EsigMessageQueue, ALiveQueueDropsItsOldestMessageWhenFull) {
    FakeDbcApi api;
    TDbcContext context(api);
    QueueLines log;
    log.Attach(context);
    TMessageHandler handler(context, 1, 3, false);
    // With capacity 3 the queue has room for two unread messages. Writing 3 while 1 and 2 wait
    // pushes out 1, which leaves 2 and 3.
    for (int n = 1; n <= 3; ++n) QueueEnqueueTrade(handler, n);
    context.DrainNotices();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"*Overrun* 0"}));
    EXPECT_EQ(handler.Pending(), 2) << "a queue holds at most its capacity minus one unread messages";
    EXPECT_EQ(QueueDrainSizes(handler), (std::vector<int>{2, 3}));
    // Reading in step with writing loses nothing, wherever the indexes stand.
    for (int n = 4; n <= 9; ++n) {
        // Never more than one message is unread here, so nothing is dropped, while six rounds take
        // the indexes past the end of a three-slot ring more than once.
        QueueEnqueueTrade(handler, n);
        EXPECT_EQ(QueueDrainSizes(handler), (std::vector<int>{n}));
    }
}

TEST(EsigMessageQueue, TheHistoryQueueGrowsInsteadOfDropping) {
    FakeDbcApi api;
    TDbcContext context(api);
    QueueLines log;
    log.Attach(context);
    TMessageHandler handler(context, 1, 3, true);
    QueueEnqueueTrade(handler, 1);
    QueueEnqueueTrade(handler, 2);
    // Reading 1 and 2 first moves the read index away from the start, so the growth below has to
    // keep the order of messages that wrap around the ring's end.
    EXPECT_EQ(QueueDrainSizes(handler), (std::vector<int>{1, 2}));
    std::vector<int> expected;
    for (int n = 3; n <= 40; ++n) {   // written with the read index mid-ring
        QueueEnqueueTrade(handler, n);
        expected.push_back(n);
    }
    context.DrainNotices();
    EXPECT_TRUE(log.lines.empty());
    // The 38 messages from 3 to 40 are all unread, and one slot stays free, hence at least 39.
    EXPECT_GE(handler.Capacity(), 39);
    EXPECT_EQ(QueueDrainSizes(handler), expected);
}

TEST(EsigMessageQueue, APayloadLargerThanTheFirstBufferComesThroughMinus4) {
    FakeDbcApi api;
    TDbcContext context(api);
    TDbcEvent event;
    int32_t handle = 0;
    ASSERT_EQ(api.DbcOpenConnection("h", "u", "p", kDbcHistoryServer, &handle, event.Handle()), 0);
    TMessageHandler handler(context, handle, 3, true);
    TDBCMessages thread(context, handle, event, kDbcHistoryServer,
                        [&](int32_t type, int32_t, const uint8_t* p, int32_t n, const char* t, int32_t tn) {
                            handler.Enqueue(type, p, n, t, tn);
                        },
                        {});
    // The count of 178 is chosen to make the payload exactly 5000 bytes, which the assert below
    // holds fast. With fewer bars the message might fit at the first try and the retry would go
    // untested.
    std::vector<TDbcDatedBar> bars(178, TDbcDatedBar{20261201, 100, 110, 90, 105, 7});
    TFakeDbcMessage m{kDbcMsgHistoryByDate, 0, "IBM", MakeDbcHistoryByDate({.request_id = 5}, bars)};
    ASSERT_EQ(m.payload.size(), 5000u);
    api.Post(kDbcHistoryServer, m);
    // PullOne runs on the test's own thread, so the message is queued when it returns and no
    // waiting is needed.
    thread.PullOne();
    ASSERT_EQ(handler.Pending(), 1);

    // Set before the read, because the history is translated when the record is fetched. The id
    // matches request_id 5, and the stream is found under symbol plus id, IBM5. The bars go there
    // and the record only reports that they were stored; a close of 105 becomes 1.05.
    context.Events().awaited_id = 5;
    TPriceRecord r;
    handler.GetNextPriceRecord(r);
    EXPECT_EQ(r.kind, kPriceBarDataStored);
    TSymbolStream* stream = context.Streams().FindStream("IBM5");
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->First(), nullptr);
    EXPECT_EQ(stream->First()->records.size(), 178u);
    EXPECT_DOUBLE_EQ(stream->First()->records.back().close, 1.05);
}

// Run under ThreadSanitizer while developing: the writer thread and the
// reader change the indexes only under the queue's lock.
TEST(EsigMessageQueue, AWriterThreadRacingTheReaderLosesAndRepeatsNothingOnTheHistoryQueue) {
    FakeDbcApi api;
    TDbcContext context(api);
    // Starting at capacity 3 makes the queue grow while the reader is at work, which is where a
    // message could be lost or read twice.
    TMessageHandler handler(context, 1, 3, true);
    constexpr int kCount = 20000;
    std::thread writer([&] {
        for (int n = 1; n <= kCount; ++n) QueueEnqueueTrade(handler, n);
    });
    std::vector<int> got;
    got.reserve(kCount);
    // The loop ends by count alone and has no time limit: a lost message shows as a test that
    // hangs, a repeated one as a wrong size or order below.
    while (static_cast<int>(got.size()) < kCount) {
        const std::vector<int> sizes = QueueDrainSizes(handler);
        got.insert(got.end(), sizes.begin(), sizes.end());
        if (sizes.empty()) std::this_thread::yield();
    }
    // Joined before the first ASSERT, since a failed one returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    writer.join();
    ASSERT_EQ(static_cast<int>(got.size()), kCount);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i + 1) << "at " << i;
    EXPECT_EQ(handler.Pending(), 0);
}

}  // namespace message_queue_test
