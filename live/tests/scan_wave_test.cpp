// The end-of-wave scan's rules on a fake wave-band computation: the band
// ranges, the P/T text, when Scan is enabled and where a row's click goes.
#include "live/scan_wave.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <vector>

namespace scan_wave_test {

// Answers by range: a range's LowPercent is its index.
class TFakeWaveBands final : public IWaveBandTests {
public:
    // Everything passes unless a test turns it off, so a failure can be traced to the one answer
    // that was changed.
    bool geometry = true;
    std::vector<bool> price_in, time_in;
    bool wave4 = true, wave5 = true, gartley = true, butterfly = true;
    bool CheckPivotGeometry(const TPivotGeometryList&) override { return geometry; }
    // at() throws when a test gives fewer answers than there are ranges, instead of reading past
    // the list.
    bool IsPriceInBand(const TRangeParameters& r) override { return price_in.at(static_cast<size_t>(r.LowPercent)); }
    bool IsTimeInBand(const TRangeParameters& r) override { return time_in.at(static_cast<size_t>(r.LowPercent)); }
    bool CheckWave4() override { return wave4; }
    bool CheckWave5() override { return wave5; }
    bool CheckGartley() override { return gartley; }
    bool CheckButterfly() override { return butterfly; }
};

// The first argument i is what the fake reads back as LowPercent. The price and the time range at
// one position share it, so price_in[i] and time_in[i] speak of the same range.
TWaveBandRanges WaveRanges(int n) {
    TWaveBandRanges r;
    for (int i = 0; i < n; ++i) {
        r.prices.push_back(MakeRange(i, 100, 1, 2, 0, 0));
        r.times.push_back(MakeRange(i, 100, 1, 2, 0, 0));
    }
    return r;
}

TEST(WaveScan, MatchBandRanges) {
    struct TCase {
        const char* what;
        bool geometry, price, time;
        std::vector<bool> price_in, time_in;
        bool match;
    };
    // One matching range is enough, whichever it is. When both price and time are wanted they must
    // match in the same range: price in range 0 with time in range 1 fails. A test that is not
    // wanted is ignored, and failed geometry rules out everything.
    const TCase cases[] = {
        {"time alone, the second range", true, false, true, {false, false, false}, {false, true, false}, true},
        {"time alone, the third range", true, false, true, {false, false, false}, {false, false, true}, true},
        {"time alone, none", true, false, true, {true, true, true}, {false, false, false}, false},
        {"failed geometry", false, false, true, {true, true, true}, {true, true, true}, false},
        {"price and time in different ranges", true, true, true, {true, false, false}, {false, true, false}, false},
        {"price and time in one range", true, true, true, {false, true, false}, {false, true, false}, true},
        {"price alone", true, true, false, {false, false, true}, {false, false, false}, true},
    };
    for (const TCase& c : cases) {
        TFakeWaveBands fake;
        fake.geometry = c.geometry;
        fake.price_in = c.price_in;
        fake.time_in = c.time_in;
        EXPECT_EQ(MatchBandRanges(fake, WaveRanges(3), c.price, c.time), c.match) << c.what;
    }
}

TEST(WaveScan, PatternsNeedTheirOwnTests) {
    std::array<TWaveBandRanges, kWaveCount> ranges;
    // One range for each pattern, and both its bands are met below, so only the patterns' own
    // tests and the checked list can make a difference.
    for (auto& r : ranges) r = WaveRanges(1);
    TFakeWaveBands fake;
    fake.price_in = {true};
    fake.time_in = {true};
    fake.wave4 = false;
    fake.gartley = false;
    // The last pattern is left unchecked although the fake would pass it.
    std::array<bool, kWaveCount> checked{true, true, true, true, true, true, false};
    const auto passed = MatchWavePatterns(fake, ranges, checked, true, true);
    // The third and sixth patterns fail through the two tests turned off above, the seventh
    // because it was not checked.
    EXPECT_EQ(passed, (std::array<bool, kWaveCount>{true, true, false, true, true, false, false}));
}

TEST(WaveScan, PTTextAndScanEnabling) {
    EXPECT_EQ(WavePTText(true, false), "P");
    EXPECT_EQ(WavePTText(false, true), "T");
    EXPECT_EQ(WavePTText(true, true), "P - T");
    // The empty braces set all seven marks to false.
    const std::array<bool, 7> none{};
    const std::array<bool, 7> ed2{false, false, false, false, false, true, false};
    // Scanning needs at least one of the two flags and at least one marked pattern; either one
    // alone is not enough.
    EXPECT_FALSE(WaveScanEnabled(false, false, ed2));
    EXPECT_FALSE(WaveScanEnabled(true, true, none));
    EXPECT_TRUE(WaveScanEnabled(false, true, ed2));
    EXPECT_TRUE(WaveScanEnabled(true, false, ed2));
}

TEST(WaveScan, ClickRouting) {
    TWaveScanRow auto_row;
    auto_row.chart_no = 7;
    auto_row.degree = 2;
    auto_row.marks = {true, false, true, false, false, false, false};
    TWaveScanRow manual_row = auto_row;
    // A row from a manual swings file has its file number and a degree of -1, where an automatic
    // row has a degree and no file number.
    manual_row.swings_no = 12;
    manual_row.degree = -1;
    struct TCase {
        const char* what;
        bool workspace;
        // A reference, so the two rows above must stay alive as long as the table of cases.
        const TWaveScanRow& row;
        int col;
        TWaveClickAction action;
        int degree, swings_no, pattern;
    };
    // The pattern columns start at 5, so column 5 is pattern 0. A click on a marked one picks that
    // pattern; any other click here, on column 6 with its empty mark included, gives pattern 2,
    // the last one marked. A manual row's degree of -1 comes back as 0, and an automatic row's
    // file number as -1.
    const TCase cases[] = {
        {"workspace", true, auto_row, 0, TWaveClickAction::kBringToFront, 2, -1, 2},
        {"portfolio, automatic swings", false, auto_row, 3, TWaveClickAction::kShowScanChart, 2, -1, 2},
        {"portfolio, manual file", false, manual_row, 0, TWaveClickAction::kShowScanManualChart, 0, 12, 2},
        {"a marked column clicked", false, auto_row, 5, TWaveClickAction::kShowScanChart, 2, -1, 0},
        {"an empty pattern column clicked", false, auto_row, 6, TWaveClickAction::kShowScanChart, 2, -1, 2},
    };
    for (const TCase& c : cases) {
        // The click is worked out from the cells' texts and not from the row, so WaveScanCells has
        // to write the chart number, degree and file number in a form that can be read back.
        const TWaveClick click = RouteWaveScanClick(c.workspace, WaveScanCells(c.row), c.col);
        EXPECT_EQ(click.action, c.action) << c.what;
        EXPECT_EQ(click.chart_no, 7) << c.what;
        EXPECT_EQ(click.degree, c.degree) << c.what;
        EXPECT_EQ(click.swings_no, c.swings_no) << c.what;
        EXPECT_EQ(click.pattern, c.pattern) << c.what;
    }
}

}  // namespace scan_wave_test

// An intraday chart under the user's German and French names: the scan's
// row dates keep their minutes ("23-Sept.-26 Mi. 12:40" is a character longer
// than a date text holds; the names give way).
TEST(WaveScan, RowDatesOfAnIntradayChartKeepTheirMinutesUnderLongNames) {
    // 300 five-minute bars from 12:00 on 22 September, turning every 20 bars.
    std::vector<TBar> bars;
    for (int i = 0; i < 300; ++i) {
        const int k = i % 20;
        // The closes rise from 100 to 128.5 over 20 bars and fall from 130 to 101.5 over the next
        // 20, which gives the scan clear swings to find.
        const float c = (i / 20) % 2 == 0 ? 100 + 1.5f * static_cast<float>(k) : 130 - 1.5f * static_cast<float>(k);
        // Dates are counted in days, so 5 / 1440 is five minutes. The last bar is 1495 minutes
        // after the first, at 12:55 on 23 September.
        bars.push_back(fixtures::Bar(fixtures::At(2026, 9, 22, 12, 0) + i * 5.0 / 1440.0, c, c + 0.5f, c - 0.5f, c));
    }
    auto chart = TChart::CreateFromBars('I', 2, bars);
    // Every pattern's bands taken as met: each degree gives its row.
    TWaveScanOptions o;
    // Only the two first automatic degrees are scanned, and with neither price nor time wanted the
    // ranges decide nothing.
    o.degrees = {true, true, false, false};
    o.manual = {false, false, false};
    o.price = o.time = false;
    std::array<TWaveBandRanges, kWaveCount> ranges;
    for (auto& r : ranges) r = scan_wave_test::WaveRanges(1);
    TDateLocale de;
    // Months are counted from 0, so 8 is September; the day names start with Sunday.
    de.ShortMonthNames[8] = "Sept.";
    de.ShortDayNames = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    TDateLocale fr;
    fr.ShortMonthNames[8] = "sept.";
    fr.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    // regex_match compares the whole text, so a date cut off after the hour, or one with anything
    // behind the minutes, does not pass.
    const std::regex time(".* [0-9]{1,2}:[0-9]{2}");
    for (const TDateLocale* names : {&de, &fr}) {
        // The date names are global and must be set before the scan, which writes the dates into
        // its rows.
        SetDateLocale(*names);
        std::vector<TWaveScanRow> rows;
        ScanChartSwings(*chart, o, ranges, {}, [&](const TWaveScanRow& row) { rows.push_back(row); });
        ASSERT_FALSE(rows.empty());
        for (const TWaveScanRow& row : rows) {
            EXPECT_TRUE(std::regex_match(row.date, time)) << row.label << ": " << row.date;
            // All bars fall on 22 or 23 September, so a date that still starts with its day starts
            // with a 2.
            EXPECT_EQ(row.date.rfind("2", 0), 0u) << row.date;
            // The grid's cell must carry the same text as the row, with nothing cut on the way.
            EXPECT_EQ(WaveScanCells(row)[4], row.date);
        }
    }
    // Puts the default names back, as the setting would otherwise reach the tests that run later
    // in the same process.
    SetDateLocale(TDateLocale{});
}
