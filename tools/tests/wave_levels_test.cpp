// The end-of-wave levels with plain numbers: the rounding onto the price
// step (halves to even), the worked wave-2 example, and the bases, spans,
// dates and report pivots of the wave-5 and Gartley lists.
#include "tools/wave_levels.h"

#include "core/ratio_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Each pair becomes one row, in the order given and named R1, R2 and so on. The row is filled in
// before the move, because the list owns it afterwards and the local pointer is empty.
TRatioList Rows(std::initializer_list<std::pair<bool, float>> rows) {
    TRatioList list;
    int n = 0;
    for (const auto& [enabled, ratio] : rows) {
        auto row = std::make_unique<TRatio>("R" + std::to_string(++n), 0, 1);
        row->Enabled = enabled;
        row->Ratio = ratio;
        list.Add(std::move(row));
    }
    return list;
}

// Pivot k at date 1000 + 10k with the price of the table (1-based).
std::function<TWavePivot(int)> Pivots(std::vector<float> prices) {
    // The table is captured by value, since the returned function outlives the parameter. A k
    // outside the table is first recorded as a failure, and then at() throws instead of reading
    // past the end; k = 0 wraps to a huge index and throws too.
    return [prices](int k) {
        EXPECT_GE(k, 1);
        EXPECT_LE(k, static_cast<int>(prices.size()));
        return TWavePivot{1000.0 + 10 * k, prices.at(static_cast<size_t>(k - 1))};
    };
}

TEST(WaveLevels, RoundsHalfToEvenOntoThePriceStep) {
    struct Case { double price, step, want; };
    // 100.125 is 400.5 steps of 0.25 and goes to the even 400, so 100.0; 100.375 is 401.5 steps
    // and goes to 402, so 100.5. A step of 0 or below leaves the price as it is.
    const Case cases[] = {
        {119.1, 0.01, 119.10}, {119.1, 0.25, 119.00}, {112.5, 1, 112}, {113.5, 1, 114},
        {100.125, 0.25, 100.0}, {100.375, 0.25, 100.5}, {7.3, 0, 7.3}, {7.3, -1, 7.3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RoundToPriceStep(c.price, c.step), c.want, 1e-9) << c.price << " step " << c.step;
}

TEST(WaveLevels, WaveTwoRetracesTheFirstWaveFromTheChosenPivot) {
    // Pivot 1 a low at 100, pivot 2 a high at 150, chosen pivot 2.
    const TWaveTool& w2 = *WaveToolOf(2);
    auto load = [](const TWaveList&) { return Rows({{true, 0.618f}, {false, 0.5f}, {true, 0}, {true, 1}}); };
    for (auto [step, want] : {std::pair{0.01, 119.10f}, {0.25, 119.00f}}) {
        const auto levels = ComputeWaveLevels(w2, 2, step, Pivots({100, 150}), load);
        ASSERT_EQ(levels.size(), 2u) << step;  // the disabled row and the ratio 0 give none
        // 150 - 0.618 x 50 = 119.10, which a step of 0.01 keeps; at 0.25 it is 476.4 steps,
        // rounded to 476, hence 119.00.
        EXPECT_NEAR(levels[0].Price, want, 1e-4) << step;
        EXPECT_FLOAT_EQ(levels[0].Ratio, 0.618f);
        EXPECT_EQ(levels[0].Kind, TWaveLevelKind::kRet);
        // Date 1020 is that of the chosen pivot 2, where the retracement starts.
        EXPECT_DOUBLE_EQ(levels[0].Date, 1020);
        EXPECT_FLOAT_EQ(levels[1].Price, 100);  // a whole retracement is the earlier pivot again
        EXPECT_EQ(std::vector<int>(levels[0].Pivots, levels[0].Pivots + 3), (std::vector<int>{1, 2, 2}));
    }
}

TEST(WaveLevels, ListsTakeTheirBasesSpansDatesAndReportPivots) {
    const auto pivots = Pivots({100, 150, 120, 200, 160});
    struct Want { const char* section; TWaveLevelKind kind; float price; double date; std::vector<int> report; };
    // The first two report pivots are the ends of the span and the third is the base that gives
    // the date. With ratio 1, FibWave5AppW1 is 160 + (150 - 100) = 210 and FibWave5AppW1_3 is 160
    // + (200 - 100) = 260. FibWave3_5RetW2 starts from pivot 3 instead of the chosen pivot 5: 120
    // + (150 - 120) = 150, dated 1030.
    const std::map<int, std::vector<Want>> cases = {
        {5, {{"FibWave5AppW1", TWaveLevelKind::kApp, 210, 1050, {1, 2, 5}},
             {"FibWave5AppW1_3", TWaveLevelKind::kApp, 260, 1050, {1, 4, 5}},
             {"FibWave5RetW4", TWaveLevelKind::kRet, 200, 1050, {4, 5, 5}},
             {"FibWave3_5RetW2", TWaveLevelKind::kRet, 150, 1030, {2, 3, 3}}}},
        {7, {{"FibWaveGartleyAppWA", TWaveLevelKind::kApp, 240, 1050, {3, 4, 5}},
             {"FibWaveGartleyRetWB", TWaveLevelKind::kRet, 200, 1050, {4, 5, 5}},
             {"FibWaveGartleyRet", TWaveLevelKind::kRet, 150, 1030, {2, 3, 3}}}},
        {4, {{"FibWave4AppW2", TWaveLevelKind::kApp, 160 + 80, 1050, {3, 4, 5}},
             {"FibWave4RetW3", TWaveLevelKind::kRet, 200, 1050, {4, 5, 5}},
             {"FibWave4RetW1_3", TWaveLevelKind::kRet, 150, 1050, {2, 5, 5}}}},
    };
    for (const auto& [wave, want] : cases) {
        std::vector<std::string> loaded;
        auto load = [&](const TWaveList& list) {
            loaded.push_back(list.Section);
            EXPECT_EQ(list.Defaults236, std::string(list.Section) == "FibWave4RetW1_3") << list.Section;
            // One enabled row of ratio 1 makes each list give exactly one level, so index i means
            // the same list in levels, loaded and want.
            return Rows({{true, 1}});
        };
        const auto levels = ComputeWaveLevels(*WaveToolOf(wave), 5, 0.01, pivots, load);
        // The sizes must agree before the loop below indexes by want; a mismatch ends the test
        // here.
        ASSERT_EQ(levels.size(), want.size()) << wave;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(loaded[i], want[i].section) << wave;
            EXPECT_EQ(levels[i].Kind, want[i].kind) << want[i].section;
            EXPECT_NEAR(levels[i].Price, want[i].price, 1e-4) << want[i].section;
            EXPECT_DOUBLE_EQ(levels[i].Date, want[i].date) << want[i].section;
            EXPECT_EQ(std::vector<int>(levels[i].Pivots, levels[i].Pivots + 3), want[i].report) << want[i].section;
        }
    }
}

}  // namespace
