// A formula scan with the indicators' "(" forms computes each series once per
// scan; these tests hold its marks, questions and messages to those of
// evaluating every bar on its own, where each call computes its series anew.
#include "studies/formula_table.h"

#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "studies/tests/random_walk_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace formula_scan_cache_test {

using formula::TFormula;
using formula::TFormulaHit;
using formula::TVariables;

constexpr int kWalkBars = 1200;

const TChart& WalkChart() {
    static const random_walk_chart::TWalkChart walk(kWalkBars);
    return *walk.chart;
}

struct TMarks {
    std::vector<TFormulaHit> hits;
    size_t questions = 0;
    size_t messages = 0;
};

// The first bar a scan tests: the look-back one evaluation at the last bar
// leaves, as the formula study finds it.
int32_t FirstScanBar(TVariables& table, TFormula& f) {
    TScriptedPrompt prompt;
    table.SetCurrentBar(table.Series()->LastIndex());
    try {
        f.GetValue();
    } catch (const std::exception&) {
    }
    return table.Series()->LookBack();
}

// Every bar alone from the first, outside a scan: each "(" call makes its
// series afresh. A scan asks once for each failure text.
TMarks EachBarAlone(TVariables& table, TFormula& f, int32_t first) {
    TMarks marks;
    TScriptedPrompt prompt;
    std::vector<std::string> failures;
    for (int i = first; i <= table.Series()->LastIndex(); ++i) {
        table.SetCurrentBar(i);
        try {
            if (f.GetValue() != 0 && !table.Series()->Unavailable()) marks.hits.push_back({i + 1, 1});
        } catch (const std::exception& e) {
            if (table.Series()->Unavailable()) continue;
            if (std::find(failures.begin(), failures.end(), e.what()) == failures.end()) failures.push_back(e.what());
        }
    }
    marks.questions = failures.size();
    marks.messages = prompt.messages.size();
    return marks;
}

TMarks Scanned(TVariables& table, TFormula& f, int32_t first) {
    TMarks marks;
    TScriptedPrompt prompt;  // every question answered Cancel: the scan goes on
    table.Series()->SetLookBack(first);
    table.ScanFormula(f, marks.hits);
    marks.questions = prompt.questions.size();
    marks.messages = prompt.messages.size();
    return marks;
}

// Each "(" form with a few options, alone and together, with parameters
// that change from bar to bar, and refused parameters that fail each bar.
const char* const kFormulas[] = {
    "MA(20, Close, 0, 0) < CL",
    "MA(10, HL, 3, 1) > CL",  // shifted: the first bars show their message
    "EMA(8, Close, 0, 0) > CL",
    "EMA(30, HLC, 0, 2) < LO",
    "DblMA(5, 12, Close, 0, 0) > CL",
    "DblEMA(4, 6, HLC, 2, 0) < CL",
    "ADX(14, 0) > 25",
    "DIUp(14, 0)",
    "DIDn(10, 1)",
    "DyMA(20, 0.25, 0) < CL",
    "DyMA(10, 0.5, 1) > CL",
    "DTFUp(20, 0.25, 1, 0)",
    "DTFDn(10, 0.5, 2, 0)",
    "KELTU(10, 20, 0, 2, 0) < HI",
    "KELTL(10, 20, 1, 1.5, 0) > LO",
    "BOLU(20, 2, Close, 0, 0) < HI",
    "LO - BOLL(20, 1, HL, 1, 0) < 1",
    "BOLU(20, 2, 5, 0, 0) < HI",  // a refused price type
    "MAPCTU(20, 3, Close, 0, 0) < HI",
    "MAPCTL(10, 2.5, Close, 1, 0) > LO",
    "HVR(6, 30, 0) < 60",
    "MACDHisto(Close, 12, 26, 9, 0, 0) > 0",
    "MACDHisto(HLC, 5, 10, 3, 1, 1) < 0",
    "ATR(14, 0) > HI - LO",
    "RSI(14, 0) > 60",
    "RSIMA(14, 5, 0) > 55",
    "STOCHK(14, 3, 3, 0) > 80",
    "STOCHD(5, 3, 3, 1) < 20",
    "QVOSC(14, 14, 3, 3, 0) > 70",
    "QVOSCMA1(14, 14, 3, 3, 0) < 30",
    "QVOSCMA2(9, 9, 3, 5, 1) > 50",
    "QVSTOCK(14, 3, 3, 3) > 50",
    "QVSTOCD(10, 3, 3, 3) < 40",
    "MACrossover(Either, 5, Close, 0, 20, Close, 0, 0)",
    "EMACrossover(Up, 5, Close, 1, 20, HL, 0, 0)",
    "QVOSCCrossover2(Signed, 14, 14, 3, 3, Avg1, 7, 7, 3, 3, Avg2, 0, 0, 2, 0) < 0",
    "QVOSCCrossover1(Either, 14, 14, 3, 3, Raw, Avg1, 0, 0, 1, 0)",
    "StocKDCrossover(Dn, 14, 3, 3, 0, 0, 1, 0)",
    "QVStocKDCrossover(Up, 14, 3, 3, 3, 0, 0, 2, 0)",
    "RSIMaCrossover(Either, 14, 5, 0, 0, 1, 0)",
    "(MA(5, Close, 0, 0) > MA(20, Close, 0, 0)) AND (RSI(14, 0) > 50)",
    "MA(10, Close, 0, 0) > EMA(10, Close, 0, 1)",
    "MA(2 + (CL > OP), Close, 0, 0) < CL",  // the length changes from bar to bar
    "MA(10, Close, 0, CL > OP) < CL",       // so does the bars back
    "MA(HI - LO + 3, Close, 0, 0) < CL",    // a length of its own on most bars
};

class FormulaScanCache : public ::testing::TestWithParam<const char*> {};

TEST_P(FormulaScanCache, MarksAsEachBarAloneGives) {
    TVariables table;
    table.SetChart(&WalkChart());
    TFormula* f = table.AddFormula(std::string("ff = ") + GetParam());
    const int32_t first = FirstScanBar(table, *f);
    const TMarks alone = EachBarAlone(table, *f, first);
    EXPECT_TRUE(!alone.hits.empty() || alone.questions > 0) << "a row that tests nothing";
    // Twice: the cache of one scan must not serve the next.
    for (int run = 0; run < 2; ++run) {
        const TMarks scanned = Scanned(table, *f, first);
        ASSERT_EQ(scanned.hits.size(), alone.hits.size()) << run;
        for (size_t h = 0; h < alone.hits.size(); ++h) {
            EXPECT_EQ(scanned.hits[h].bar, alone.hits[h].bar) << h;
            EXPECT_EQ(scanned.hits[h].kind, alone.hits[h].kind) << h;
        }
        EXPECT_EQ(scanned.questions, alone.questions) << run;
        EXPECT_EQ(scanned.messages, alone.messages) << run;
    }
}

INSTANTIATE_TEST_SUITE_P(IndicatorCalls, FormulaScanCache, ::testing::ValuesIn(kFormulas));

// A scan after the table is bound to other bars uses those bars, not the
// series of the scan before.
TEST(FormulaScanCacheBinding, ANewChartIsScannedAfresh) {
    random_walk_chart::TWalkChart shorter(700);
    TVariables table;
    table.SetChart(&WalkChart());
    TFormula* f = table.AddFormula("ff = (MA(20, Close, 0, 0) < CL) AND (RSI(14, 0) > 50)");
    std::vector<TFormulaHit> long_chart_hits;
    table.ScanFormula(*f, long_chart_hits);
    table.SetChart(shorter.chart.get());
    const int32_t first = FirstScanBar(table, *f);
    const TMarks alone = EachBarAlone(table, *f, first);
    const TMarks scanned = Scanned(table, *f, first);
    ASSERT_FALSE(alone.hits.empty());
    ASSERT_EQ(scanned.hits.size(), alone.hits.size());
    for (size_t h = 0; h < alone.hits.size(); ++h) EXPECT_EQ(scanned.hits[h].bar, alone.hits[h].bar) << h;
}

}  // namespace formula_scan_cache_test
