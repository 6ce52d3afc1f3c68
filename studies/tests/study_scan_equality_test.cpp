// study_scan_equality_test.cpp — every study of the Setups menu scanned over
// a long random-walk chart marks exactly the bars, in the same order and of
// the same kinds, that testing each bar on its own with Evaluate marks. A
// study's Scan may compute what it needs once for the whole chart; this
// keeps it honest against the one-bar rule it must agree with.
#include "core/chart.h"
#include "studies/study_table.h"
#include "studies/tests/random_walk_chart.h"
#include "studies/tests/setup_study_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using setup_study_fixtures::TStudyStoreFile;
using TMarks = std::vector<std::pair<int32_t, int>>;

constexpr int kWalkBars = 2500;

const random_walk_chart::TWalkChart& WalkChart() {
    static const random_walk_chart::TWalkChart walk(kWalkBars);
    return walk;
}

TMarks MarksOf(const THits& hits) {
    TMarks out;
    for (int i = 0; i < hits.Count(); ++i) out.emplace_back(hits.Item(i).Bar, hits.Item(i).Kind);
    return out;
}

// The kind a study's own scan gives a bar whose one-bar test found `result`.
using TKindOf = int (*)(const TStudy& study, const TStudyResult& result);

// Reversal days: below the low when bullish, above the high otherwise.
int ReversalDayKind(const TStudy& study, const TStudyResult&) {
    return study.Bullish ? kHitBelowLow : kHitAboveHighKind2;
}
// Trend setups: the kind of the trend state the flags tell.
int TrendKind(const TStudy& study, const TStudyResult&) {
    return study.Bullish && study.Bearish ? kHitAboveHigh
           : study.Bullish                ? kHitAboveHighKind2
           : study.Bearish                ? kHitBelowLow
                                          : kHitAboveHigh;
}
// HVR/TBO shows the trend only in the reference price it fills in.
int ReferenceKind(const TStudy&, const TStudyResult& result) {
    return result.BuyRefText != " " ? kHitAboveHighKind2 : result.SellRefText != " " ? kHitBelowLow : kHitAboveHigh;
}

// The marks of testing every bar on its own: the hit a result carries, then
// the tested bar with the result's kind (or the kind the study's own scan
// gives it).
TMarks PerBarMarks(TStudy& study, const TChart& chart, TKindOf kind_of) {
    THits hits;
    if (!kind_of) {
        study.TStudy::Scan(chart, 1, chart.LastBarIndex(), hits);
        return MarksOf(hits);
    }
    for (int32_t bar = 1; bar <= chart.LastBarIndex(); ++bar)
        if (const std::unique_ptr<TStudyResult> result = study.Evaluate(chart, bar))
            hits.Add(bar, static_cast<uint8_t>(kind_of(study, *result)));
    return MarksOf(hits);
}

TMarks ScanMarks(TStudy& study, const TChart& chart) {
    THits hits;
    study.Scan(chart, 1, chart.LastBarIndex(), hits);
    return MarksOf(hits);
}

struct TScanCase {
    int tag;
    std::vector<std::pair<const char*, const char*>> options;   // written to the study's store
    bool marks = true;           // the chart has bars the study marks
    TKindOf kind_of = nullptr;   // how the study's own scan gives the kind
    int from = 1;                // marks compared from this bar on
};

// Each study with its defaults, then with options that reach other paths.
const TScanCase kScanCases[] = {
    {1, {}},
    {1, {{"HVRIBNRLength", "7"}, {"HVRIBNRLong", "50"}, {"HVRIBNRPct", "80"}, {"HVRIBNRShort", "4"}}},
    {2, {}},
    {2, {{"IBNRLength", "2"}}},
    {3, {}},
    {3, {{"NRLength", "7"}}},
    {4, {}},
    {4, {{"HVRWRLength", "4"}, {"HVRWRPct", "75"}, {"HVRWRShort", "5"}, {"HVRWRLong", "30"}}},
    {5, {}},
    {7, {}},
    {7, {{"GILength", "5"}, {"GIPct", "60"}}},
    {8, {}},
    {9, {}},
    {9, {{"SOUPLength", "8"}, {"SOUPMinBars", "2"}}},
    {10, {}},
    {10, {{"180sFilter", "1"}, {"180sLength", "20"}, {"180sShort", "5"}, {"180sLong", "20"}, {"180sPct", "35"}}},
    {10, {{"180sShort", "30"}, {"180sLong", "5000"}}, false},
    {11, {}, true, TrendKind},
    {11, {{"OSDTCLength", "8"}, {"OSDTCMinUpDn", "1"}, {"OSDTCScaler", "1.0"}}, true, TrendKind},
    // GP tests a bar before its trend length on the pattern alone, while
    // its scan wants the trend's states: compared where both have them.
    {13, {}, true, nullptr, 60},
    {13, {{"GPTrend", "1"}, {"GPDTFLength", "8"}, {"GPMinUpDn", "1"}}, true, nullptr, 60},
    {14, {}, true, TrendKind},
    {14, {{"BOOMUseTrendRule", "0"}}, true, TrendKind},
    {15, {}},
    {15, {{"SLINGLength", "5"}}},
    {16, {}},
    {16, {{"EBLength", "8"}, {"EBRange", "4"}}},
    {17, {}},
    {17, {{"EPLength", "5"}, {"EPRange", "3"}}},
    {17, {{"EPLength", "4000"}}, false},
    {18, {}},
    {18, {{"HVRShort1", "3"}, {"HVRShort2", "8"}, {"HVRLong", "40"}, {"HVRPct", "70"}}},
    {19, {}, true, ReferenceKind},
    {20, {}},
    {22, {}},
    {23, {}},
    {24, {}},
    {24, {{"IDTCPrevBar", "0"}, {"IDTCNRLength", "2"}, {"IDTCDTFLength", "8"}, {"IDTCScaler", "1.0"}}},
    {25, {}},
    {26, {}},
    {26, {{"IR8020Length", "1"}}},
    {27, {}, true, ReversalDayKind},
    {28, {}},
    {29, {}, true, ReversalDayKind},
    {30, {}, true, ReversalDayKind},
    {31, {}},
    {32, {}, true, ReversalDayKind},
    {33, {}, true, ReversalDayKind},
    {34, {}, true, ReversalDayKind},
    {35, {}},
    {37, {}, true, nullptr, 60},
    {37, {{"GPStoRSITrend", "1"}, {"GPStoRSIChoice", "1"}}, true, nullptr, 60},
    {38, {}, true, ReversalDayKind},
    {38, {{"DaySwingDegree", "2"}}, true, ReversalDayKind},
};

// The row as the test names it: the tag and the options written.
void PrintTo(const TScanCase& c, std::ostream* os) {
    *os << "tag " << c.tag;
    for (const auto& [key, value] : c.options) *os << ' ' << key << '=' << value;
}

// One row a test, so that the shards of the test program share them out.
class StudyScanEquality : public ::testing::TestWithParam<TScanCase> {};

TEST_P(StudyScanEquality, ScanMarksEqualThoseOfEveryBarTestedAlone) {
    const TScanCase& c = GetParam();
    const TChart& chart = *WalkChart().chart;
    TStudyStoreFile store;
    std::string label = std::to_string(c.tag);
    for (const auto& [key, value] : c.options) {
        store.Set(key, value);
        label += std::string(" ") + key + "=" + value;
    }
    const std::unique_ptr<TStudy> study = CreateStudy(c.tag, store.get());
    ASSERT_TRUE(study) << label;
    TMarks expected = PerBarMarks(*study, chart, c.kind_of);
    TMarks scanned = ScanMarks(*study, chart);
    const auto early = [&](const std::pair<int32_t, int>& m) { return m.first < c.from; };
    expected.erase(std::remove_if(expected.begin(), expected.end(), early), expected.end());
    scanned.erase(std::remove_if(scanned.begin(), scanned.end(), early), scanned.end());
    EXPECT_EQ(scanned, expected) << "study " << study->Name() << " (" << label << ")";
    // A row proves little unless the chart gives the study something to find.
    EXPECT_EQ(expected.empty(), !c.marks) << "study " << study->Name() << " (" << label << "): " << expected.size()
                                          << " marks";
}

INSTANTIATE_TEST_SUITE_P(SetupsMenu, StudyScanEquality, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<TScanCase>& info) {
                             return "Tag" + std::to_string(info.param.tag) + "Row" + std::to_string(info.index);
                         });

}  // namespace
