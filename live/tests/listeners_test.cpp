// Listeners and the listener list over recording doubles of both feeds.
#include "core/log.h"
#include "live/listeners.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace listeners_test {

// Drives a listener list against doubles of the two feeds and checks what reaches the feeds and
// the responders. A subscription makes the list place a request on the installed double, which
// keeps the callback under its handle or id. A test then fires that callback by hand to play a
// tick, and the listener passes it on to its recorders, which write their names into one shared
// vector. The fixture installs the doubles through the global setters before each test body and
// puts the earlier ones back afterwards. The last test needs none of this and checks only the
// number formatting.
class FakeESignalFeed : public IESignalFeed {
public:
    bool exists = true;
    bool confirm = true;
    int next_handle = 7;
    std::vector<TESignalRequest> requests;
    std::vector<int> cancelled;
    std::map<int, TESignalBarCallback> live;   // handle -> quote callback

    bool FeedExists() const override { return exists; }
    bool ConfirmConnection() override { return confirm; }
    TESignalRequestResult RequestData(const TESignalRequest& request) override {
        requests.push_back(request);
        TESignalRequestResult r;
        r.handle = next_handle++;
        r.price_format = 2;
        // The callback is kept so that a test can play a quote later by calling it through the
        // handle.
        live[r.handle] = request.on_quote;
        return r;
    }
    void CancelRequest(int handle) override {
        cancelled.push_back(handle);
        // Erasing destroys the stored callback, so a cancel made while that callback runs would
        // destroy the function under its own feet. The test of responders leaving during a
        // notification covers that situation.
        live.erase(handle);
    }
};

class FakeIBConnection : public IIBConnection {
public:
    bool exists = true;
    bool confirm = true;
    int next_id = 100;
    std::vector<std::string> requested;
    std::vector<int> cancelled;
    std::map<int, TIBTickCallback> ticks;

    bool ConnectionExists() const override { return exists; }
    // Needs both flags, unlike ConfirmConnection, which looks at confirm alone. With exists false
    // and confirm true the connection counts as down but can still be confirmed.
    bool IsConnected() const override { return exists && confirm; }
    bool ConfirmConnection() override { return confirm; }
    // Ids start at 100 and the fixture is built anew for each test, so the first broker request of
    // a test has id 100.
    int NextRequestId() override { return next_id++; }
    void RequestForexQuotes(int id, const std::string& pair, TIBTickCallback on_tick) override {
        requested.push_back(pair);
        ticks[id] = std::move(on_tick);
    }
    void CancelRequest(int id) override {
        cancelled.push_back(id);
        ticks.erase(id);
    }
};

class Recorder : public TResponder {
public:
    Recorder(std::string symbol, std::vector<std::string>* calls, std::string name, bool throws = false)
        : symbol_(std::move(symbol)), calls_(calls), name_(std::move(name)), throws_(throws) {}
    // The name is recorded before the hook and the throw, so a responder that fails still shows up
    // in the call order.
    void Notify() override {
        calls_->push_back(name_);
        // Calling an empty std::function throws, so the hook runs only where a test has set one.
        if (on_notify) on_notify();
        if (throws_) throw std::runtime_error("bad responder");
    }
    std::string GetSymbol() const override { return symbol_; }
    std::function<void()> on_notify;

private:
    std::string symbol_;
    std::vector<std::string>* calls_;
    std::string name_;
    bool throws_;
};

class RecordingLog : public TLog {
public:
    std::vector<std::string> lines;
    // Keeps a copy of the text, because a string_view does not own its characters. The other two
    // arguments are dropped.
    void AddLine(int, std::string_view text, bool) override { lines.emplace_back(text); }
};

class ListenersTest : public ::testing::Test {
protected:
    // Each setter hands back what was installed before, and that is kept for TearDown.
    void SetUp() override {
        previous_es_ = SetESignalFeed(&es_);
        previous_ib_ = SetIBConnection(&ib_);
        log_.SetDebugMode(true);
        previous_log_ = SetLog(&log_);
    }
    // Runs after the locals of the test body are gone, so the doubles are still the installed
    // feeds while a TListenerList is being destroyed.
    void TearDown() override {
        SetESignalFeed(previous_es_);
        SetIBConnection(previous_ib_);
        SetLog(previous_log_);
    }
    FakeESignalFeed es_;
    FakeIBConnection ib_;
    RecordingLog log_;
    std::vector<std::string> calls_;

private:
    IESignalFeed* previous_es_ = nullptr;
    IIBConnection* previous_ib_ = nullptr;
    TLog* previous_log_ = nullptr;
};

TEST_F(ListenersTest, OneListenerPerSymbolCaseSensitiveAndFreedWithTheLastResponder) {
    // The list gets its feed from a function, so each test picks a feed by the code its lambda
    // returns.
    TListenerList list([] { return kDataFeedESignal; });
    Recorder lower("es", &calls_, "a"), upper("ES", &calls_, "b"), again("es", &calls_, "c");
    TListener* l1 = list.Subscribe(lower, true);
    TListener* l2 = list.Subscribe(upper, true);
    ASSERT_TRUE(l1 && l2);
    EXPECT_NE(l1, l2);
    // The same symbol gives the same listener, so this subscription adds a responder and no
    // request.
    EXPECT_EQ(list.Subscribe(again, true), l1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(es_.requests.size(), 2u);   // one request per symbol
    EXPECT_TRUE(l1->Active());
    EXPECT_EQ(es_.requests[0].symbol, "es");
    EXPECT_EQ(es_.requests[0].interval_letter, 'D');
    EXPECT_EQ(es_.requests[0].bar_count, 0);
    EXPECT_EQ(l1->GetTitle(), "es");

    // The recorder "again" still holds "es", so the listener and its request must stay.
    list.Unsubscribe(lower);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(es_.cancelled.empty());
    list.Unsubscribe(again);
    EXPECT_EQ(list.Count(), 1);
    // "es" was requested first and got handle 7. Handle 8, the request for "ES", is not cancelled.
    EXPECT_EQ(es_.cancelled, std::vector<int>{7});
    // The listener behind l1 is freed by now, so from here on the pointer must not be followed.
    EXPECT_EQ(list.FindListener("es"), nullptr);
    // A responder whose symbol has no listener changes nothing.
    Recorder stranger("NQ", &calls_, "x");
    list.Unsubscribe(stranger);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ListenersTest, NoFeedSelectedGivesNoListener) {
    // The code 0 selects neither feed. The caller gets null and the list gains no empty entry.
    TListenerList list([] { return 0; });
    Recorder r("ES", &calls_, "a");
    EXPECT_EQ(list.Subscribe(r, true), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListenersTest, BrokerListenerRequestsOnceAndRetriesWhenInactive) {
    TListenerList list([] { return kDataFeedIB; });
    ib_.confirm = false;
    ib_.exists = false;
    Recorder first("EUR.USD", &calls_, "a"), second("EUR.USD", &calls_, "b"), third("EUR.USD", &calls_, "c");
    // Not asked and not connected: inactive, but it joins the list.
    TListener* l = list.Subscribe(first, false);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->Active());
    EXPECT_TRUE(ib_.requested.empty());
    // The next subscription retries the start.
    ib_.confirm = true;
    // The exists flag is still false, so IsConnected still answers false. Only ConfirmConnection
    // can now say yes, and the listener that failed to start before is reused.
    EXPECT_EQ(list.Subscribe(second, true), l);
    EXPECT_TRUE(l->Active());
    EXPECT_EQ(ib_.requested, std::vector<std::string>{"EUR.USD"});
    // An active listener places no second request.
    list.Subscribe(third, true);
    EXPECT_EQ(ib_.requested.size(), 1u);
    // Three responders, so the one that joined while the listener was inactive was kept.
    EXPECT_EQ(l->ResponderCount(), 3);

    // Freed with its last responder: the request is withdrawn, so no tick can
    // reach the freed listener.
    for (Recorder* r : {&first, &second, &third}) list.Unsubscribe(*r);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ib_.cancelled, std::vector<int>{100});
    EXPECT_TRUE(ib_.ticks.empty());
}

// Subscribed as a, b, c and notified as c, b, a. The exception from b is caught and logged, and a
// still gets its turn.
TEST_F(ListenersTest, NotifyAllRunsLastFirstPastAFailingResponder) {
    TListenerList list([] { return kDataFeedIB; });
    Recorder a("X", &calls_, "a"), b("X", &calls_, "b", true), c("X", &calls_, "c");
    for (Recorder* r : {&a, &b, &c}) list.Subscribe(*r, true);
    // Stops here if no request was placed, since the next line follows begin() of the map.
    ASSERT_EQ(ib_.ticks.size(), 1u);
    ib_.ticks.begin()->second(4, 46000.5, 1.25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"c", "b", "a"}));
    // The search compares whole lines, so the log text must match exactly.
    EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), "Notification exception"), log_.lines.end());
    // A tick of a type the listener does not keep notifies nobody.
    calls_.clear();
    ib_.ticks.begin()->second(99, 46000.6, 2.0);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(ListenersTest, ResponderLeavingDuringItsNotificationIsSafe) {
    TListenerList list([] { return kDataFeedESignal; });
    Recorder a("ES", &calls_, "a"), b("ES", &calls_, "b");
    list.Subscribe(a, true);
    list.Subscribe(b, true);
    // Both leave while the listener notifies: the listener must outlive its
    // own NotifyAll and go at the next list call.
    b.on_notify = [&] {
        // As the last subscriber, b is notified first. It removes itself and then a, so a is gone
        // before its turn and the calls hold only "b".
        list.Unsubscribe(b);
        list.Unsubscribe(a);
    };
    es_.live.begin()->second(TESignalQuoteView{46000, 1, 2, 0.5, 1.5, 10});
    EXPECT_EQ(calls_, std::vector<std::string>{"b"});
    // The listener has no responders left but is still counted, because it was in use when they
    // left.
    EXPECT_EQ(list.Count(), 1);
    Recorder other("NQ", &calls_, "n");
    // Subscribing to another symbol is enough to clear out the emptied "ES" listener and cancel
    // its handle 7.
    list.Subscribe(other, true);
    EXPECT_EQ(list.FindListener("ES"), nullptr);
    EXPECT_EQ(es_.cancelled, std::vector<int>{7});
}

TEST_F(ListenersTest, QuoteFieldsOfBothKinds) {
    TListenerList ib_list([] { return kDataFeedIB; });
    Recorder ib_r("EUR.USD", &calls_, "i");
    TListener* ib = ib_list.Subscribe(ib_r, true);
    // A reference to a std::map element stays valid until that element is erased, so it can be
    // used for several ticks.
    auto& tick = ib_.ticks.begin()->second;
    tick(4, 46000, 1.0875);
    tick(8, 46000, 1234567);
    struct Case {
        int code;
        const char* text;
    };
    // Open still 0: the net change is 0 and shows empty; no bid from the broker.
    for (const Case& c : {Case{kQuoteLast, "1.0875"}, Case{kQuoteVolume, "1,234,567"}, Case{kQuoteNet, ""},
                          Case{kQuoteOpen, ""}, Case{kQuoteBid, ""}, Case{kQuoteSettle, ""}})
        EXPECT_EQ(ib->GetQuoteField(c.code), c.text) << c.code;
    // Type 14 sets the open. The net change is then last minus open: 1.0875 - 1.0 = 0.0875.
    tick(14, 46000, 1.0);
    EXPECT_EQ(ib->GetQuoteField(kQuoteNet), "0.0875");
    TBar bar;
    EXPECT_TRUE(ib->GetLastBar(bar));
    EXPECT_FLOAT_EQ(bar.Close, 1.0875f);
    // Only a lower bound is checked, so this does not settle whether the date comes from the tick
    // or from the clock.
    EXPECT_GT(bar.Date, 40000);

    TListenerList es_list([] { return kDataFeedESignal; });
    Recorder es_r("ES H7", &calls_, "e");
    TListener* es = es_list.Subscribe(es_r, true);
    TBar untouched;
    // A marker value that shows later whether GetLastBar writes the volume.
    untouched.Volume = 5;
    EXPECT_FALSE(es->GetLastBar(untouched));   // no last price yet
    // The net change is the -0.75 given by the feed, not close minus open, which would be 11.25 -
    // 10 = 1.25. The bid 11 shows as "11.00", with two decimals, where the broker listener shows
    // plain digits.
    es_.live.begin()->second(TESignalQuoteView{46001.5, 10, 12, 9.5, 11.25, 1234567, 11, 11.5, 3, 4, -0.75});
    for (const Case& c : {Case{kQuoteLast, "11.25"}, Case{kQuoteVolume, "1,234,567"}, Case{kQuoteBid, "11.00"},
                          Case{kQuoteAskSize, "4.00"}, Case{kQuoteNet, "-0.75"}, Case{kQuoteOpenInterest, ""},
                          Case{kQuoteTradeTime, ""}})
        EXPECT_EQ(es->GetQuoteField(c.code), c.text) << c.code;
    EXPECT_TRUE(es->GetLastBar(untouched));
    EXPECT_FLOAT_EQ(untouched.Close, 11.25f);
    EXPECT_FLOAT_EQ(untouched.Volume, 5.0f);   // volume is left as it was
    EXPECT_DOUBLE_EQ(untouched.Date, 46001.5);
}

TEST_F(ListenersTest, ADroppedFeedTurnsItsListenersInactiveUntilTheyStartAgain) {
    TListenerList list([] { return kDataFeedESignal; });
    // NotifyFeedConnectionLost takes only a feed code, so it can reach this list only if the list
    // is registered globally.
    SetGlobalListenerList(&list);
    Recorder a("ES", &calls_, "a"), b("ES", &calls_, "b");
    TListener* l = list.Subscribe(a, true);
    ASSERT_TRUE(l->Active());
    NotifyFeedConnectionLost(kDataFeedIB);   // the other feed: nothing changes
    EXPECT_TRUE(l->Active());
    NotifyFeedConnectionLost(kDataFeedESignal);
    EXPECT_FALSE(l->Active());
    EXPECT_EQ(list.Count(), 1);   // nothing is lost
    // The next subscription places a fresh request.
    list.Subscribe(b, false);
    // The subscription did not ask to connect, yet the listener starts, because the double still
    // reports an existing feed.
    EXPECT_TRUE(l->Active());
    EXPECT_EQ(es_.requests.size(), 2u);
    // The list is a local, so the global pointer is cleared before the list goes out of scope.
    SetGlobalListenerList(nullptr);
}

TEST(QuoteTextTest, VolumeAndPlainFloats) {
    struct Case {
        double value;
        const char* volume;
        const char* plain;
    };
    // Zero is "0" as a volume but empty as a plain number. The volume form drops fractions, so 0.1
    // becomes "0" and 1234567.4 becomes "1,234,567".
    for (const Case& c : {Case{0, "0", ""}, Case{999, "999", "999"}, Case{1000, "1,000", "1000"},
                          Case{1234567.4, "1,234,567", "1234567.4"}, Case{0.1, "0", "0.1"}})
        EXPECT_EQ(FormatQuoteVolume(c.value), c.volume) << c.value;
    // The volume column is not read in this loop. As a float, 1.0875 is really about 1.08749998,
    // so FormatQuoteSingle must not print digits beyond single precision.
    for (const Case& c : {Case{0, "0", ""}, Case{1.0875, "", "1.0875"}, Case{-2.5, "", "-2.5"}}) {
        EXPECT_EQ(FormatQuoteFloat(c.value), c.plain) << c.value;
        EXPECT_EQ(FormatQuoteSingle(static_cast<float>(c.value)), c.plain) << c.value;
    }
}

}  // namespace listeners_test
