// The scripted data manager keeps the rules the client relies on: the
// connection's event is set exactly while messages wait, -4 keeps the message
// for the next call, status records carry state and status where the client
// reads them, and the record walker reads the snapshot layout.
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace fake_dbc_api_test {

// Fills the payload with i * 7 cut to a byte, so byte 37 holds 259 - 256 = 3. As 7 is odd, the
// pattern repeats only after 256 bytes, and a copy that is shifted or cut short compares unequal
// where zeros would not.
TFakeDbcMessage FakeApiMessage(int32_t type, const std::string& symbol, std::size_t payload_size) {
    TFakeDbcMessage m;
    m.type = type;
    m.text = symbol;
    m.payload.assign(payload_size, 0);
    for (std::size_t i = 0; i < payload_size; ++i) m.payload[i] = static_cast<uint8_t>(i * 7);
    return m;
}

TEST(FakeDbcApiContract, EventIsSetWhileMessagesWaitAndClearedWhenNone) {
    FakeDbcApi api;
    TDbcEvent event;
    int32_t handle = 0;
    // The event's handle is given to the connection at open, before anything is posted, so each
    // later change of the event comes from the queue's state.
    ASSERT_EQ(api.DbcOpenConnection("localhost", "u", "p", kDbcTickServer, &handle, event.Handle()), 0);
    EXPECT_FALSE(event.IsSet());
    ASSERT_TRUE(api.Post(kDbcTickServer, FakeApiMessage(19, "IBM", 10)));
    ASSERT_TRUE(api.Post(kDbcTickServer, FakeApiMessage(19, "MSFT", 20)));
    EXPECT_TRUE(event.IsSet());

    std::vector<uint8_t> data(2048);
    char text[kDbcMessageTextSize];
    int32_t type = 0, status = 0, size = 2048;
    ASSERT_EQ(api.DbcGetMessageEx(handle, &type, &status, text, data.data(), &size), 0);
    EXPECT_STREQ(text, "IBM");
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(event.IsSet()) << "one message still waits";
    // size goes in as the buffer's capacity and comes back as the payload's length. The first read
    // left 10 in it, so it has to be reset, or the 20-byte MSFT payload would look too large for
    // the buffer.
    size = 2048;
    ASSERT_EQ(api.DbcGetMessageEx(handle, &type, &status, text, data.data(), &size), 0);
    EXPECT_STREQ(text, "MSFT");
    EXPECT_FALSE(event.IsSet());
    size = 2048;
    EXPECT_NE(api.DbcGetMessageEx(handle, &type, &status, text, data.data(), &size), 0);
    EXPECT_FALSE(event.Wait(std::chrono::milliseconds(1)));
}

TEST(FakeDbcApiContract, TooSmallABufferAnswersMinus4AndKeepsTheMessage) {
    FakeDbcApi api;
    TDbcEvent event;
    int32_t handle = 0;
    ASSERT_EQ(api.DbcOpenConnection("h", "u", "p", kDbcHistoryServer, &handle, event.Handle()), 0);
    const TFakeDbcMessage sent = FakeApiMessage(3, "IBM", 5000);
    api.Post(kDbcHistoryServer, sent);

    std::vector<uint8_t> data(2048);
    char text[kDbcMessageTextSize];
    int32_t type = 0, status = 0, size = 2048;
    EXPECT_EQ(api.DbcGetMessageEx(handle, &type, &status, text, data.data(), &size), kDbcBufferTooSmall);
    EXPECT_EQ(size, 5000);
    EXPECT_EQ(api.Waiting(handle), 1);
    EXPECT_TRUE(event.IsSet());
    // After the refusal size holds the 5000 bytes needed, so it serves both as the new buffer
    // length and as the capacity passed to the retry. The buffer has to grow first, because the
    // call trusts the capacity it is given.
    data.resize(static_cast<std::size_t>(size));
    ASSERT_EQ(api.DbcGetMessageEx(handle, &type, &status, text, data.data(), &size), 0);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(data, sent.payload);
    EXPECT_EQ(api.Waiting(handle), 0);
}

TEST(FakeDbcApiContract, OpenResultsStatusRecordsAndUnboundEntries) {
    FakeDbcApi api;
    // The results are scripted before the opens they are meant to shape. A refused type gets no
    // handle, so HandleOf answers 0 and OpenedTypes leaves it out while keeping the other two in
    // the order they were opened.
    api.SetOpenResult(kDbcIntlTickServer, kDbcServiceNotOffered);
    api.SetConnectionState(kDbcHistoryServer, 1);
    api.SetDataManagerStatus(4);
    int32_t dm = 0, intl = 0, hist = 0;
    EXPECT_EQ(api.DbcOpenConnection("h", "u", "p", kDbcDataManager, &dm, nullptr), 0);
    EXPECT_EQ(api.DbcOpenConnection("h", "u", "p", kDbcIntlTickServer, &intl, nullptr), kDbcServiceNotOffered);
    EXPECT_EQ(api.DbcOpenConnection("h", "u", "p", kDbcHistoryServer, &hist, nullptr), 0);
    EXPECT_EQ(api.HandleOf(kDbcIntlTickServer), 0);
    EXPECT_EQ((api.OpenedTypes()), (std::vector<int32_t>{kDbcDataManager, kDbcHistoryServer}));

    struct Case { int32_t handle; int32_t state; };
    // No state was scripted for the data manager, so its 3 is what the fake reports by default,
    // while the history server shows the scripted 1. The status 4 was set once and has to appear
    // in both records.
    for (const Case& c : {Case{dm, 3}, Case{hist, 1}}) {
        uint8_t record[kDbcStatusRecordSize];
        ASSERT_EQ(api.DbcGetStatus(c.handle, record), 0);
        int32_t state = 0, status = 0;
        // The fields are copied out with memcpy because the record is a plain byte array, with no
        // promise that an int32_t at these offsets is aligned.
        std::memcpy(&state, record + kDbcStateOffset, 4);
        std::memcpy(&status, record + kDbcStatusOffset, 4);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(status, 4);
    }
    api.Unbind(TDbcEntry::LrtCreate);
    EXPECT_FALSE(api.Bound(TDbcEntry::LrtCreate));
    EXPECT_TRUE(api.Bound(TDbcEntry::LrtGetType));
    EXPECT_STREQ(DbcEntryName(TDbcEntry::RequestHistDataEx), "DbcRequestHistDataEx");
}

TEST(FakeDbcApiContract, RecordWalkerReadsTheSnapshotFieldsAndStopsAtATruncatedOne) {
    FakeDbcApi api;
    TDbcSnapshotWriter w({});
    w.Byte(kSnapUpdateType, 'H').Text(kSnapSymbol, "ESZ6").Long(kSnapLast, -12345).DWord(kSnapSize, 7);
    std::vector<uint8_t> bytes = w.Bytes();
    // Added by hand behind the writer's finished fields, which stay intact: the walk has to
    // deliver those four and then end, so kSnapBid must not show up in ids.
    bytes.insert(bytes.end(), {kSnapBid, 4, 1});   // a field cut short
    // The walker takes the fields without the packet header. The start and the length both have to
    // leave it out, or the walk would run past the end of bytes.
    const uint8_t* fields = bytes.data() + sizeof(TDbcPacketHeader);
    const auto length = static_cast<int32_t>(bytes.size() - sizeof(TDbcPacketHeader));

    int32_t rec = 0;
    ASSERT_EQ(api.LrtCreate(&rec), 0);
    ASSERT_EQ(api.LrtLoadData(rec, fields, length), 0);
    std::vector<int32_t> ids;
    for (int32_t r = api.LrtMoveFirst(rec); r == 0; r = api.LrtMoveNext(rec)) {
        int32_t id = 0;
        ASSERT_EQ(api.LrtGetType(rec, &id), 0);
        ids.push_back(id);
        if (id == kSnapSymbol) {
            char text[8];
            ASSERT_EQ(api.LrtGetString(rec, text, sizeof text), 0);
            EXPECT_STREQ(text, "ESZ6");
        }
        if (id == kSnapLast) {
            int32_t v = 0;
            ASSERT_EQ(api.LrtGetLong(rec, &v), 0);
            EXPECT_EQ(v, -12345);
        }
        if (id == kSnapUpdateType) {
            uint32_t dw = 0;
            EXPECT_NE(api.LrtGetDWord(rec, &dw), 0) << "a one-byte field is no dword";
        }
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{kSnapUpdateType, kSnapSymbol, kSnapLast, kSnapSize}));
}

}  // namespace fake_dbc_api_test
