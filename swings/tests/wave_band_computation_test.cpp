// Tests of the wave-band computation on hand-made pivot counts: the price
// and time bands, the inclusive band edges, the geometry and pattern rules,
// and the loaders over QV.INI [WaveBand].
#include "core/folders.h"
#include "core/table_schema.h"
#include "swings/manual_swings.h"
#include "swings/swings.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/wave_band_computation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

using namespace swing_fixtures;
namespace fs = std::filesystem;

namespace {

// The tests build small swing counts at known bars and prices and compare the bands and rule
// checks of TWaveBandComputation with figures worked out by hand. Pivots are named backwards from
// the newest, p_0, while the tables list them oldest first, so the last entry of a table is p_0.
// Count turns such a table into a flat chart with a manager attached. The fixture near the end
// gives the loaders a temporary installation folder, so they can be tested with and without usable
// settings. The last test runs the same computation on a swing set saved to and selected from the
// database.
struct P {
    int bar;
    float price;
};

// A primary degree whose pivots (oldest first, alternating from `first_high`)
// sit on flat bars at their prices, so a pivot's price is the given one.
class Count {
public:
    // Bar numbers start at 1, hence the `p.bar - 1` when writing prices. The chart gets one more
    // bar than the last pivot needs, and bars without a pivot stay flat at 50. The pivots go into
    // degree 1 before the manager is attached to the chart.
    Count(const std::vector<P>& pivots, bool first_high) {
        int bars = 1;
        for (const P& p : pivots) bars = std::max(bars, p.bar + 1);
        std::vector<HLC> prices(static_cast<size_t>(bars), HLC{50, 50, 50});
        for (const P& p : pivots) prices[static_cast<size_t>(p.bar - 1)] = {p.price, p.price, p.price};
        chart_ = ChartOf(prices);
        std::vector<int> at;
        for (const P& p : pivots) at.push_back(p.bar);
        manager_.lists[1] = PivotsAt(*chart_, at, first_high);
        manager_.AttachToChart(chart_.get());
    }
    // The destructor body runs before the members are destroyed, so the manager lets go of the
    // chart while both still exist.
    ~Count() { manager_.AttachToChart(nullptr); }
    // The computation is built on a pointer to manager_, so use it only while this Count is alive.
    TWaveBandComputation Computation() { return TWaveBandComputation(&manager_, 1); }

private:
    std::unique_ptr<TChart> chart_;
    TListManager manager_;
};

}  // namespace

TEST(WaveBandComputation, PriceBandsLieBelowAHighAndAboveALowInAscendingOrder) {
    // p_2 .. p_0; the swing p_1-p_2 is 20 long and projected from p_1.
    Count from_high({{2, 100}, {6, 120}, {9, 110}}, false);
    double low = 0, high = 0;
    // Projecting down from a high turns the percentages round: 88 % of 20 is 17.6 and gives the
    // low price 102.4, while 33 % is 6.6 and gives the high price 113.4.
    ASSERT_TRUE(from_high.Computation().GetPriceBand(MakeRange(33, 88, 1, 2, 1, 0), 0, low, high));
    EXPECT_NEAR(low, 120 - 17.6, 1e-4);
    EXPECT_NEAR(high, 120 - 6.6, 1e-4);  // the nearer end to the projecting high

    Count from_low({{2, 120}, {6, 100}, {9, 110}}, true);
    // The swing is named from p_2 to p_1 here, the other way round from the first case, and still
    // measures 20. Projected up from the low at 100, 33 % gives 106.6 and 88 % gives 117.6.
    ASSERT_TRUE(from_low.Computation().GetPriceBand(MakeRange(33, 88, 2, 1, 1, 0), 0, low, high));
    EXPECT_NEAR(low, 106.6, 1e-4);
    EXPECT_NEAR(high, 117.6, 1e-4);

    // A swing end beyond the first pivot gives no band.
    EXPECT_FALSE(from_low.Computation().GetPriceBand(MakeRange(33, 88, 2, 3, 1, 0), 0, low, high));
    // The second argument moves every pivot number back by that many pivots, so p_2 becomes p_3,
    // which a count of three pivots does not have.
    EXPECT_FALSE(from_low.Computation().GetPriceBand(MakeRange(33, 88, 2, 1, 1, 0), 1, low, high));
}

TEST(WaveBandComputation, TimeBandOffsetsRoundHalvesToEven) {
    // n = 5 bars from p_2 to p_1: 50 % is 2.5 -> 2, 70 % is 3.5 -> 4.
    Count c({{2, 100}, {7, 120}, {9, 110}}, false);
    int low = 0, high = 0;
    // The percentages are passed larger first, and the offsets must still come back in ascending
    // order, bar 9 before bar 11.
    ASSERT_TRUE(c.Computation().GetTimeBand(MakeRange(70, 50, 1, 2, 1, 0), 0, low, high));
    EXPECT_EQ(low, 7 + 2);
    EXPECT_EQ(high, 7 + 4);

    // Only an exact half goes to the even neighbour: 2.49 and 2.51 round to the nearest whole
    // number. Negative halves follow the same rule, and a whole number stays as it is.
    const std::pair<double, int> rounds[] = {{2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {2.49, 2}, {2.51, 3},
                                             {-2.5, -2}, {-3.5, -4}, {7, 7}};
    for (const auto& [x, want] : rounds) EXPECT_EQ(RoundHalfEven(x), want) << x;
}

TEST(WaveBandComputation, BandEdgesCountAsInside) {
    // Swing 20 long over 4 bars from p_1 (high 120 at bar 6): 50-75 % gives
    // prices 105..110 and bars 8..9.
    struct Case {
        P p0;
        bool price_in, time_in;
    };
    // Measured down from 120, 50 % of 20 gives 110 and 75 % gives 105. Measured on from bar 6, 50
    // % of 4 bars gives bar 8 and 75 % gives bar 9. The last two rows lie half a point and one bar
    // outside each edge.
    const Case cases[] = {
        {{9, 110}, true, true},     // both upper edges
        {{8, 105}, true, true},     // both lower edges
        {{10, 110.5f}, false, false},
        {{7, 104.5f}, false, false},
    };
    for (const Case& k : cases) {
        Count c({{2, 100}, {6, 120}, k.p0}, false);
        const TRangeParameters r = MakeRange(50, 75, 1, 2, 1, 0);
        EXPECT_EQ(c.Computation().IsPriceInBand(r, 0), k.price_in) << k.p0.bar;
        EXPECT_EQ(c.Computation().IsTimeInBand(r, 0), k.time_in) << k.p0.bar;
    }
}

TEST(WaveBandComputation, PivotGeometryNeedsEveryPivotOfTheRule) {
    // A count with p_1 a high: p_6 .. p_0.
    const std::vector<P> seven = {{1, 100}, {3, 130}, {5, 110}, {7, 140}, {9, 105}, {11, 125}, {13, 95}};
    TRangeParameterList prices, times;
    TPivotGeometryList w3;
    // The loaded pairs are {0,2}, {1,3}, {5,3} and {6,4}. In this count the first pivot of each
    // pair lies below the second: 95 < 105, 125 < 140, 130 < 140 and 100 < 110.
    LoadWave3BandRanges(prices, times, w3);

    Count full(seven, false);
    EXPECT_TRUE(full.Computation().CheckPivotGeometry(w3, 0));
    // An empty list of pairs asks for nothing, so it holds for the count.
    EXPECT_TRUE(full.Computation().CheckPivotGeometry({}, 0));
    EXPECT_FALSE(full.Computation().CheckPivotGeometry(w3, 1));  // p_6 would be before the first pivot

    // Without the oldest pivot the count begins with a high, hence `true`. The pair {6,4} now
    // names a pivot that does not exist and fails the rule, while the other three pairs alone
    // still hold below.
    Count six(std::vector<P>(seven.begin() + 1, seven.end()), true);
    EXPECT_FALSE(six.Computation().CheckPivotGeometry(w3, 0));
    EXPECT_TRUE(six.Computation().CheckPivotGeometry({{0, 2}, {1, 3}, {5, 3}}, 0));

    // One pair the wrong way round fails the rule.
    std::vector<P> broken = seven;
    broken[4].price = 90;  // p_2 below p_0
    Count bad(broken, false);
    EXPECT_FALSE(bad.Computation().CheckPivotGeometry(w3, 0));
}

TEST(WaveBandComputation, ElliottWaveRules) {
    // p_5 .. p_0 of a count with p_1 a high: wave 1 p_5-p_4 20, wave 5 p_1-p_0.
    struct Case {
        float p2, p1, p0;
        bool wave5;
        const char* what;
    };
    // With p_3 at 190, wave 3 is 190 - p_2 and wave 5 is p_1 - p_0. In the second row wave 3 is 15
    // against 20 and 28, the shortest, and fails; in the third, wave 5 is only 8, so 15 is enough.
    // The overlap is p_1 above p_4 (180) as a share of wave 1: 1.5 / 20 is 7.5 %, 0.9 / 20 is 4.5
    // %.
    const Case cases[] = {
        {160, 178, 150, true, "wave 3 the longest"},
        {175, 178, 150, false, "wave 3 shorter than waves 1 and 5"},
        {175, 178, 170, true, "wave 3 shorter than wave 1 only"},
        {160, 181.5f, 150, false, "wave 4 overlaps wave 1 by 7.5 %"},
        {160, 180.9f, 150, true, "wave 4 overlaps wave 1 by 4.5 %"},
    };
    for (const Case& k : cases) {
        Count c({{1, 200}, {3, 180}, {5, 190}, {7, k.p2}, {9, k.p1}, {11, k.p0}}, true);
        EXPECT_EQ(c.Computation().CheckWave5(0), k.wave5) << k.what;
    }
    // Wave 4 (p_0) may pass the end of wave 1 (p_3) by less than 5 % of wave 1 (p_3-p_4 = 20).
    const std::pair<float, bool> wave4[] = {{130, true}, {119.5f, true}, {118.5f, false}};
    for (const auto& [p0, holds] : wave4) {
        Count c({{1, 100}, {3, 120}, {5, 110}, {7, 140}, {9, p0}}, false);
        EXPECT_EQ(c.Computation().CheckWave4(0), holds) << p0;
    }
    // The wave 4 price of 130 would hold, but p_4 is gone, and without it wave 1 has no start to
    // measure from.
    Count short_count({{3, 120}, {5, 110}, {7, 140}, {9, 130}}, true);
    EXPECT_FALSE(short_count.Computation().CheckWave4(0));
}

TEST(WaveBandComputation, GartleyTriesTheDeeperRetracementSecond) {
    // X 100, A 200, B, C, D with C a high.
    struct Case {
        float b, c;
        bool holds;
        const char* what;
    };
    // The retracements of X-A are 138.2 (0.618) and 121.4 (0.786). Taking 85 to 115 % of A-B down
    // from C, the first row has a zone of 117.5 to 132.5, which holds only 121.4; C at 185 moves
    // it to 127.5 to 142.5, which holds 138.2; C at 180 gives 122.5 to 137.5, which holds neither.
    // The last two rows have a retracement inside the zone, so the depth of B (75 %) or of C (90
    // %) alone must fail them.
    const Case cases[] = {
        {150, 175, true, "0.618 outside the AB=CD zone, 0.786 inside"},
        {150, 185, true, "0.618 inside"},
        {150, 180, false, "neither retracement inside"},
        {125, 186, false, "B beyond two thirds of X-A"},
        {150, 195, false, "C beyond 85 % of A-B"},
    };
    for (const Case& k : cases) {
        Count c({{1, 100}, {4, 200}, {7, k.b}, {10, k.c}, {13, 120}}, false);
        EXPECT_EQ(c.Computation().CheckGartley(0), k.holds) << k.what;
    }
    // The same shape upside down.
    Count down({{1, 200}, {4, 100}, {7, 150}, {10, 125}, {13, 180}}, true);
    EXPECT_TRUE(down.Computation().CheckGartley(0));
}

TEST(WaveBandComputation, ButterflyIsDecidedByItsRetracementsAlone) {
    TRangeParameterList prices, times;
    // The list starts with a pair in it, so finding it empty afterwards proves that the loader
    // clears old content and does not merely add nothing.
    TPivotGeometryList geometry{{0, 1}};
    LoadButterflyBandRanges(prices, times, geometry);
    EXPECT_TRUE(geometry.empty());
    // X 100, A 200, B 140 (60 % of X-A), C 170 (50 % of A-B); D anywhere.
    Count holds({{1, 100}, {4, 200}, {7, 140}, {10, 170}, {13, 250}}, false);
    EXPECT_TRUE(holds.Computation().CheckButterfly(0));
    EXPECT_TRUE(holds.Computation().CheckPivotGeometry(geometry, 0));
    // B takes back only 10 % of X-A here, while C still takes back half of A-B, so the shallow B
    // decides the result.
    Count shallow({{1, 100}, {4, 200}, {7, 190}, {10, 195}, {13, 250}}, false);
    EXPECT_FALSE(shallow.Computation().CheckButterfly(0));
}

namespace {

class WaveBandLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number in the name keeps test programs running at the same time out of each
        // other's folder, and remove_all clears what an interrupted run may have left. The program
        // folder is the bin subfolder, while QV.INI is written one level above it.
        root_ = fs::temp_directory_path() / ("qv_waveband_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string());
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // The temporary stream truncates the file and closes it at the end of the statement, so each
    // call replaces the earlier settings and the text is on disk before a loader reads it.
    void Write(const std::string& text) { std::ofstream(root_ / "QV.INI") << text; }
    fs::path root_;
};

}  // namespace

TEST_F(WaveBandLoaders, DefaultsFixedPartsAndOverriddenKeys) {
    using Loader = void (*)(TRangeParameterList&, TRangeParameterList&, TPivotGeometryList&);
    struct Case {
        Loader load;
        std::vector<std::array<int, 2>> price_percents, time_percents;
        std::vector<std::string> captions;
        size_t pairs;
    };
    const Case defaults[] = {
        {LoadWave2BandRanges, {{45, 68}}, {{30, 110}}, {"Typ"}, 1},
        {LoadWave3BandRanges, {{90, 110}, {150, 175}, {250, 275}}, {{85, 167}, {95, 210}, {150, 267}},
         {"Min", "Typ", "Max"}, 4},
        {LoadWave4BandRanges, {{32, 55}}, {{30, 70}}, {"Typ"}, 3},
        {LoadWave5BandRanges, {{33, 44}, {57, 67}, {85, 115}}, {{33, 70}, {33, 80}, {60, 110}},
         {"Min", "Typ", "Max"}, 5},
        {LoadWaveCBandRanges, {{55, 70}, {85, 115}, {150, 175}}, {{55, 120}, {60, 167}, {95, 167}},
         {"Min", "Typ", "Max"}, 3},
        {LoadGartleyBandRanges, {{85, 115}}, {{60, 167}}, {"Typ"}, 3},
        {LoadButterflyBandRanges, {{120, 134}, {157, 167}}, {{57, 167}, {57, 167}}, {"Min", "Max"}, 0},
    };
    // No QV.INI at all, then a [WaveBand] section of garbage: the defaults.
    for (const char* ini : {"", "[WaveBand]\nW3PRange1Low=abc\nW5TRange2High=\nWCPRange3Low=1.5x\n"}) {
        Write(ini);
        for (const Case& k : defaults) {
            TRangeParameterList prices, times;
            TPivotGeometryList geometry;
            k.load(prices, times, geometry);
            ASSERT_EQ(prices.size(), k.price_percents.size());
            ASSERT_EQ(times.size(), prices.size());
            EXPECT_EQ(geometry.size(), k.pairs);
            for (size_t i = 0; i < prices.size(); ++i) {
                EXPECT_EQ(prices[i].LowPercent, k.price_percents[i][0]);
                EXPECT_EQ(prices[i].HighPercent, k.price_percents[i][1]);
                EXPECT_EQ(times[i].LowPercent, k.time_percents[i][0]);
                EXPECT_EQ(times[i].HighPercent, k.time_percents[i][1]);
                EXPECT_EQ(prices[i].Caption, k.captions[i]);
                // Captions belong to the price ranges alone; the time range at the same index is
                // loaded without one.
                EXPECT_EQ(times[i].Caption, "");
                EXPECT_TRUE(prices[i].Selected && times[i].Selected);
                EXPECT_EQ(prices[i].Color, 0);
            }
        }
    }

    // A value with a leading $ is read as hexadecimal: $B4 is 11 * 16 + 4 = 180. Keys that are not
    // given keep their defaults, as the checks of times[2].LowPercent and prices[0] show.
    Write("[WaveBand]\nW3PRange2Low=140\nW3PRange2High=$B4\nW3TRange3High=300\n");
    TRangeParameterList prices, times;
    TPivotGeometryList geometry;
    LoadWave3BandRanges(prices, times, geometry);
    EXPECT_EQ(prices[1].LowPercent, 140);
    EXPECT_EQ(prices[1].HighPercent, 180);
    EXPECT_EQ(times[2].HighPercent, 300);
    EXPECT_EQ(times[2].LowPercent, 150);
    EXPECT_EQ(prices[0].LowPercent, 90);
    EXPECT_EQ(geometry, (TPivotGeometryList{{0, 2}, {1, 3}, {5, 3}, {6, 4}}));
    EXPECT_EQ(prices[1].SwingStart, 2);
    EXPECT_EQ(prices[1].SwingEnd, 3);
    EXPECT_EQ(prices[1].ProjectFrom, 1);
    EXPECT_EQ(prices[1].TestPivot, 0);

    TRangeParameterList bp, bt;
    LoadButterflyBandRanges(bp, bt, geometry);
    // The price range measures p_3 to p_4 and projects from p_3, while the time range starts its
    // swing at p_2 and projects from p_1, so the two ranges at one index need not share a swing.
    EXPECT_EQ(bp[0].SwingStart, 3);
    EXPECT_EQ(bp[0].SwingEnd, 4);
    EXPECT_EQ(bp[0].ProjectFrom, 3);
    EXPECT_EQ(bt[0].SwingStart, 2);
    EXPECT_EQ(bt[0].ProjectFrom, 1);
}

TEST_F(WaveBandLoaders, AManualSwingFileCountedAsItsPrimaryDegree) {
    // The tables must exist before SaveAs can store the set below.
    CreateInstallationTables(GetDbFolder());
    // Flat bars at 120, a W3 count of seven pivots ending on the last bar.
    const std::vector<int> at = {5, 10, 15, 20, 25, 30, 35};
    const std::vector<float> price = {100, 130, 110, 140, 105, 125, 95};
    std::vector<HLC> bars(35, HLC{120, 120, 120});
    for (size_t i = 0; i < at.size(); ++i) bars[static_cast<size_t>(at[i] - 1)] = {price[i], price[i], price[i]};
    auto chart = ChartOf(bars);
    TSwingParams params;
    params.SwingPct = 5;
    params.MinBars = 2;
    params.UpdateMinBars = 2;
    params.UpdatePct = 1;
    TSwings set(*chart, TSwingsRec::Create(chart->ChartNumber(), 'D', params), PivotsAt(*chart, at, false));
    const int32_t no = set.SaveAs(chart->ChartNumber(), "count");
    ASSERT_GT(no, 0);

    TManualSwings manager(nullptr, nullptr);
    manager.AttachToChart(chart.get());
    manager.SelectPrimary(no);
    ASSERT_TRUE(manager.HasPrimary());
    // Pivot indexes start at 1, so the last index equals the number of pivots, seven.
    ASSERT_EQ(manager.LastPivotIndex(manager.PrimaryDegree), 7);
    const TWaveBandComputation c(&manager, manager.PrimaryDegree);
    TRangeParameterList prices, times;
    TPivotGeometryList geometry;
    LoadWave3BandRanges(prices, times, geometry);
    EXPECT_TRUE(c.CheckPivotGeometry(geometry, 0));
    double low = 0, high = 0;
    ASSERT_TRUE(c.GetPriceBand(prices[1], 0, low, high));
    // The second range is 150 to 175 % of p_2-p_3, which is 35 long. Down from p_1 at 125 that
    // gives 125 - 61.25 = 63.75 and 125 - 52.5 = 72.5.
    EXPECT_NEAR(low, 63.75, 1e-4);
    EXPECT_NEAR(high, 72.5, 1e-4);
    int first = 0, last = 0;
    ASSERT_TRUE(c.GetTimeBand(times[1], 0, first, last));
    // The swing takes 5 bars and p_1 is at bar 30. 95 % is 4.75, rounded to 5, and 210 % is 10.5,
    // rounded to the even 10. The band may run past the last bar of the chart, 35.
    EXPECT_EQ(first, 35);
    EXPECT_EQ(last, 40);
    EXPECT_FALSE(c.CheckPivotGeometry(geometry, 1));
    // The reference degree holds no set: every count there fails quietly.
    const TWaveBandComputation none(&manager, 2);
    EXPECT_FALSE(none.GetPriceBand(prices[1], 0, low, high));
    manager.AttachToChart(nullptr);
}
