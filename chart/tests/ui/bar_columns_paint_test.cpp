// Bars that share a pixel column are painted as one column: the picture must
// be the very same, pixel for pixel, as drawing every bar in turn. Charts of
// up to 100,000 bars with gaps, inverted and flat bars are painted both ways in
// each bar type that paints by columns, with a provisional last bar, hit
// markers and intraday day lines breaking the columns.
#include "chart/ui/chart_box.h"
#include "chart/study_hits.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/ui/tests/qt_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

// A random walk with jumps, some bars inverted (high under low) or flat, and
// bodies of every height, one pixel included.
std::vector<TBar> WalkBars(int count, bool intraday) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> step(-1.5f, 1.5f), range(0.f, 3.f);
    std::vector<TBar> bars;
    float p = 500;
    double t = static_cast<double>(civil::SerialFromYmd(1950, 1, 2));
    for (int i = 0; i < count; ++i) {
        t += intraday ? 1.0 / 24 : 1.0;
        TBar b;
        b.Date = t;
        b.Open = p;
        p += step(rng) + (i % 997 == 0 ? 40.f : 0.f) - (i % 1499 == 0 ? 35.f : 0.f);
        b.Close = (i % 13 == 0) ? b.Open : p;
        b.High = std::max(b.Open, b.Close) + range(rng);
        b.Low = std::min(b.Open, b.Close) - range(rng);
        if (i % 101 == 0) std::swap(b.High, b.Low);
        bars.push_back(b);
    }
    return bars;
}

class THitsEvery : public TStudyHits {
public:
    bool FindBar(int bar, int& kind) const override {
        if (bar % 331 != 0) return false;
        kind = bar % 5;
        return true;
    }
};

struct TCase {
    const char* name;
    int bar_type;
    int bars;
    int first, last;  // the view
    bool provisional, hits, intraday_day_lines;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

class BarColumnsPaint : public ::testing::TestWithParam<TCase>, public TTestBase {};

QImage Paint(TQvChartBox& box, bool merge) {
    box.SetMergeBarColumns(merge);
    box.RepaintNow();
    return box.Image().copy();
}

TEST_P(BarColumnsPaint, SamePixelsAsEveryBar) {
    const TCase c = GetParam();
    QWidget window;
    window.resize(1280, 720);
    auto* box = new TQvChartBox(&window);
    box->setGeometry(0, 0, 1280, 720);
    window.show();
    auto chart = TChart::CreateFromBars(c.intraday_day_lines ? 'I' : 'D', 2, WalkBars(c.bars, c.intraday_day_lines));
    if (c.provisional) chart->AddProvisionalBar();
    box->SetChart(std::move(chart));
    box->GetState().SetBarType(c.bar_type);
    if (c.intraday_day_lines) box->GetState().ShowDayLines();
    if (c.hits) box->SetStudyHits(std::make_unique<THitsEvery>());
    box->View().SetRange(c.first, c.last);

    const QImage merged = Paint(*box, true);
    const QImage every = Paint(*box, false);
    ASSERT_EQ(merged.size(), every.size());
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < every.height(); ++y)
        for (int x = 0; x < every.width(); ++x)
            if (merged.pixel(x, y) != every.pixel(x, y) && differ++ == 0) first_x = x, first_y = y;
    EXPECT_EQ(differ, 0) << c.name << ": first difference at " << first_x << "," << first_y;
    // The bars are there at all: the picture is not blank.
    std::set<QRgb> colors;
    for (int x = 0; x < every.width(); x += 7) colors.insert(every.pixel(x, every.height() / 2));
    EXPECT_GT(colors.size(), 1u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Views, BarColumnsPaint,
    ::testing::Values(TCase{"ohlc_all", kBarOHLC, 100000, 1, 100000, false, false, false},
                      TCase{"ohlc_2000", kBarOHLC, 100000, 5000, 7000, true, true, false},
                      TCase{"candles_all", kBarCandles, 100000, 1, 100000, false, false, false},
                      TCase{"candles_marks", kBarCandles, 100000, 20000, 60000, true, true, false},
                      TCase{"candles_900", kBarCandles, 100000, 3000, 3900, false, false, false},
                      TCase{"closes_all", kBarCloseLine, 100000, 1, 100000, true, true, false},
                      TCase{"ohlc_day_lines", kBarOHLC, 20000, 1, 20000, false, true, true},
                      TCase{"closes_day_lines", kBarCloseLine, 20000, 5000, 15000, false, false, true}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

}  // namespace
