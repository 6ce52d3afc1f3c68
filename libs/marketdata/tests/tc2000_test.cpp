// The TC2000 link and the TC4 reader against a stand-in server, and against
// no server at all (the only one on this system).
#include "common/civil_date.h"
#include "fixture_bytes.h"
#include "libs/marketdata/tc2000_link.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

double Tc2000Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }

// A server holding two chart lists and the prices of a few symbols.
class StandInServer : public mkt::ITC2000Server {
public:
    static inline int connects = 0;
    static inline bool answers = true;

    bool Connect() override {
        ++connects;
        return answers;
    }
    bool GetAllChartLists(std::vector<std::string>& names, std::vector<int32_t>& kinds) override {
        names = {"Favourites", "Scan A", "Odd"};
        kinds = {7, 1, 42};
        return true;
    }
    bool GetSymbolsForChartList(int32_t list, std::vector<std::string>& symbols, std::vector<int32_t>& numbers) override {
        if (list != 1) return false;
        symbols = {"IBM", "MSFT", "XOM"};
        numbers = {11, 12, 13};
        return true;
    }
    bool WordenNumFromSymbol(const std::string& symbol, int32_t& number) override {
        if (symbol == "IBM") number = 11;
        else if (symbol == "NEW") number = 14;
        else if (symbol == "BAD") number = 15;
        else if (symbol == "FEB30") number = 16;
        else if (symbol == "HUGE") number = 17;
        else return false;
        return true;
    }
    bool GetPrices(int32_t number, std::vector<float>& o, std::vector<float>& h, std::vector<float>& l,
                   std::vector<float>& c, std::vector<int32_t>& v, std::vector<int32_t>& d) override {
        if (number == 15) return false;
        if (number == 14) {
            d.clear();
            return true;
        }
        if (number == 16 || number == 17) {
            // Three days, newest first; the middle one dated 30 February, or
            // with an infinite high.
            d = {60104, number == 16 ? 60230 : 60103, 60102};
            o = {1, 1, 1};
            h = {2, number == 17 ? std::numeric_limits<float>::infinity() : 2.0f, 2};
            l = {0.5f, 0.5f, 0.5f};
            c = {1.5f, 1.5f, 1.5f};
            v = {1, 1, 1};
            return true;
        }
        // 250 days, newest first, the newest 2 January 2006 written YYMMDD.
        o.clear(); h.clear(); l.clear(); c.clear(); v.clear(); d.clear();
        for (int i = 0; i < 250; ++i) {
            const auto ymd = civil::YmdFromSerial(Tc2000Day(2006, 1, 2) - i);
            d.push_back((ymd.year % 100) * 10000 + ymd.month * 100 + ymd.day);
            o.push_back(100.0f + i);
            h.push_back(101.0f + i);
            l.push_back(99.0f + i);
            c.push_back(100.5f + i);
            v.push_back(1000 + i);
        }
        v.resize(249);  // the server left the oldest volume out
        return true;
    }
};

class TC2000 : public ::testing::Test {
protected:
    void SetUp() override {
        StandInServer::connects = 0;
        StandInServer::answers = true;
        mkt::SetTC2000ServerMaker([] { return std::make_unique<StandInServer>(); });
    }
    void TearDown() override { mkt::SetTC2000ServerMaker({}); }
    static inline std::vector<std::string> lists;
    static int32_t CollectList(const char* text) {
        lists.emplace_back(text);
        return 0;
    }
};

TEST_F(TC2000, ChartListsAndTheChosenListsSymbols) {
    ASSERT_EQ(MktTC2000Open(), 1);
    EXPECT_EQ(MktTC2000Open(), 1);
    EXPECT_EQ(StandInServer::connects, 1);  // a connected client is kept
    lists.clear();
    EXPECT_EQ(MktTC2000GetChartLists(CollectList), 1);
    EXPECT_EQ(lists, (std::vector<std::string>{"Favourites - Manually Created Chart List", "Scan A - Chart Scans",
                                               "Odd - Other List"}));

    EXPECT_EQ(MktTC2000SetListNumber(0), 0);
    EXPECT_EQ(fixture::List("TC4", ""), MKT_ERR_NO_READER);
    EXPECT_EQ(MktTC2000SetListNumber(1), 1);
    EXPECT_EQ(fixture::List("TC4S", "", 1), MKT_ERR_LIST_STOPPED);  // stopped, yet every symbol reported
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"IBM", "IBM"}, {"MSFT", "MSFT"}, {"XOM", "XOM"}}));
    EXPECT_EQ(MktTC2000SetListNumber(2), 2);
    EXPECT_EQ(fixture::List("TC4", ""), 0);  // a list the server cannot give: no items
    EXPECT_TRUE(fixture::Listed().empty());
    EXPECT_EQ(MktTC2000Close(), 1);
}

TEST_F(TC2000, ASymbolsDaysOldestFirst) {
    const auto item = fixture::ReadItem("TC4", "", "IBM");
    ASSERT_EQ(item.result, 250);
    ASSERT_EQ(item.bars.size(), 250u);
    EXPECT_EQ(item.info.BarCount, 250);
    EXPECT_EQ(item.info.PriceFormat, 2);
    EXPECT_EQ(item.info.Periodicity, 'D');
    EXPECT_EQ(fixture::Flags(item.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(item.info.LastDate, Tc2000Day(2006, 1, 2));  // YYMMDD 060102 is in 2006
    EXPECT_EQ(item.info.FirstDate, Tc2000Day(2006, 1, 2) - 249);
    EXPECT_EQ(item.bars[0].DateTime, Tc2000Day(2006, 1, 2) - 249);
    EXPECT_FLOAT_EQ(item.bars[0].Open, 349);
    EXPECT_FLOAT_EQ(item.bars[0].Volume, 0);  // left out by the server
    EXPECT_FLOAT_EQ(item.bars[249].Close, 100.5f);
    EXPECT_FLOAT_EQ(item.bars[249].Volume, 1000);

    EXPECT_EQ(fixture::ReadItem("TC4", "", "NEW").result, 0);
    EXPECT_EQ(fixture::ReadItem("TC4", "", "BAD").result, MKT_ERR_OPEN);
    EXPECT_EQ(fixture::ReadItem("TC4S", "", "NONE").result, MKT_ERR_OPEN);
}

// A day the server dates on a day that is not, or gives a price that is no
// price, ends the bars there, as a damaged record does in a file.
TEST_F(TC2000, ADayThatIsNoBarEndsTheBars) {
    for (const char* symbol : {"FEB30", "HUGE"}) {
        const auto item = fixture::ReadItem("TC4", "", symbol);
        EXPECT_EQ(item.result, 3) << symbol;
        ASSERT_EQ(item.bars.size(), 1u) << symbol;
        EXPECT_EQ(item.bars[0].DateTime, Tc2000Day(2006, 1, 2)) << symbol;
        EXPECT_EQ(item.damaged, 2) << symbol;
    }
}

TEST_F(TC2000, AFailedConnectionTriesAgainNextTime) {
    StandInServer::answers = false;
    EXPECT_EQ(MktTC2000Open(), 0);
    EXPECT_EQ(MktTC2000GetChartLists(CollectList), 0);
    StandInServer::answers = true;
    EXPECT_EQ(MktTC2000Open(), 1);
    EXPECT_EQ(StandInServer::connects, 2);
    MktTC2000Close();
}

TEST(TC2000WithoutServer, EveryCallAnswersNoServer) {
    mkt::SetTC2000ServerMaker({});
    EXPECT_EQ(MktTC2000Open(), 0);
    EXPECT_EQ(MktTC2000GetChartLists(nullptr), 0);
    EXPECT_EQ(MktTC2000SetListNumber(1), 1);
    EXPECT_EQ(fixture::List("TC4", ""), MKT_ERR_NO_READER);
    EXPECT_EQ(fixture::ReadItem("TC4", "", "IBM").result, MKT_ERR_BAD_TYPE);
    EXPECT_EQ(fixture::ReadItem("TC4S", "", "IBM").result, MKT_ERR_BAD_TYPE);
    EXPECT_EQ(MktTC2000Close(), 1);
}

}  // namespace
