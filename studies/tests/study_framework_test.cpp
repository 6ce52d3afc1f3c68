// Tests of the study framework: the option store through descriptors, the
// default scan and its hits, the text cuts, the back-test hits, the study
// table, and the candle, data-range and 52-week studies.
#include "studies/candle_studies.h"
#include "studies/study.h"
#include "studies/study_table.h"

#include "core/bar_list.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace study_framework_test {

// An ini file of its own per test, removed afterwards.
class StudyOptionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, so the directory is emptied before each test and removed after
        // it.
        dir_ = std::filesystem::temp_directory_path() / ("qv_study_store_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The path is only named here. A test that does not call WriteFile starts without an ini
        // file.
        path_ = (dir_ / "QvDesk.Ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a store reads it.
    void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::trunc) << text; }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(StudyOptionStoreTest, ReadsAndWritesThroughDescriptors) {
    WriteFile("[StudyOptions]\nFlagTrue=True\nFlagOne=1\nGarbage=abc\nPct=25%\nTenth=x\nBlank=\n");
    TQVIniFile store("StudyOptions", path_);
    // The batch keeps the store open for as long as it lives, here to the end of the test.
    TQVIniBatch batch(store);
    struct Case {
        const char* what;
        TOptionDescriptor option;
        std::string text;   // ReadOptionText
    };
    // A tenths default counts tenths, so 25 is shown as 2.5. Stored text comes back as it is,
    // without a check against the kind, and a key stored empty gives an empty text where a missing
    // key gives the default.
    const Case cases[] = {
        {"missing tenths default 5", {kOptionTenths, "Missing4", 5}, "0.5"},
        {"missing tenths default 0", {kOptionTenths, "Missing4", 0}, "0.0"},
        {"missing tenths default 25", {kOptionTenths, "Missing4", 25}, "2.5"},
        {"missing integer", {kOptionInteger, "Missing0", 7}, "7"},
        {"missing percent", {kOptionPercent, "Missing3", 50}, "50"},
        {"stored text", {kOptionInteger, "Garbage", 3}, "abc"},
        {"stored empty", {kOptionInteger, "Blank", 3}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(store.ReadOptionText(c.option), c.text) << c.what;

    EXPECT_FALSE(store.ReadOptionBool({kOptionBool, "FlagTrue", 1})) << "only \"1\" is true";
    EXPECT_TRUE(store.ReadOptionBool({kOptionBool, "FlagOne", 0}));
    EXPECT_TRUE(store.ReadOptionBool({kOptionBool, "MissingBool", 1})) << "the default's text is \"1\"";
    EXPECT_FALSE(store.ReadOptionBool({kOptionBool, "MissingBool", 0}));
    // Garbage reads as the defaults.
    EXPECT_EQ(store.ReadOptionInteger({kOptionInteger, "Garbage", 4}), 4);
    // The text 25% is not cut down to 25. It fails as a whole number, so the default of 50 is
    // returned.
    EXPECT_EQ(store.ReadOptionInteger({kOptionPercent, "Pct", 50}), 50) << "only whole numbers are read";
    EXPECT_EQ(store.ReadOptionInteger({kOptionInteger, "Blank", 9}), 9);
    EXPECT_EQ(store.ReadOptionInteger({kOptionInteger, "Missing0", 11}), 11);
    // The unreadable x falls back to the default of 15 tenths, which is 1.5.
    EXPECT_FLOAT_EQ(store.ReadOptionReal({kOptionTenths, "Tenth", 15}), 1.5f);
    EXPECT_FLOAT_EQ(store.ReadOptionReal({kOptionTenths, "Missing4", 5}), 0.5f);
}

TEST_F(StudyOptionStoreTest, WritesStripPercentOnlyForKindThreeAndControlsOnlyInABatch) {
    TQVIniFile store("StudyOptions", path_);
    {
        TQVIniBatch batch(store);
        // The same text goes in under two kinds: the percent kind stores 25, the integer kind
        // keeps the blank and the sign.
        store.WriteOptionText({kOptionPercent, "HVRPct", 50}, "25 %");
        store.WriteOptionText({kOptionInteger, "NRLength", 4}, "25 %");
        store.WriteOptionInteger({kOptionInteger, "DaySwingDegree", 1}, 3);
        store.WriteOptionControlText({kOptionInteger, "Control", 0}, " ");
        EXPECT_TRUE(store.IsOpen());
    }
    EXPECT_FALSE(store.IsOpen());
    // The store is closed at this point, so this write is dropped without an error, and the read
    // further down gets its own default of 8.
    store.WriteOptionControlText({kOptionInteger, "Outside", 0}, "5");
    TQVIniBatch batch(store);
    EXPECT_EQ(store.ReadString("HVRPct"), "25");
    EXPECT_EQ(store.ReadString("NRLength"), "25 %");
    EXPECT_EQ(store.ReadOptionInteger({kOptionInteger, "DaySwingDegree", 1}), 3);
    EXPECT_EQ(store.ReadOptionText({kOptionInteger, "Outside", 8}), "8") << "nothing written outside a batch";
    std::ifstream in(path_);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("Control= \n"), std::string::npos) << "a single blank is kept as written:\n" << file;
}

TEST_F(StudyOptionStoreTest, AFileEditedBetweenBatchesIsReadFresh) {
    TQVIniFile store("StudyOptions", path_);
    const TOptionDescriptor length{kOptionInteger, "NRLength", 4};
    // Open and Close are called by hand here because the file has to change between two sessions
    // of one store object.
    store.Open();
    store.WriteOptionInteger(length, 6);
    EXPECT_EQ(store.ReadOptionInteger(length), 6);
    store.Close();
    WriteFile("[studyoptions]\nnrlength=12\n");   // another program's edit, in other letters
    store.Open();
    // A value kept from the first session would still read 6. Getting 12 also shows that section
    // and key are found whatever their letter case.
    EXPECT_EQ(store.ReadOptionInteger(length), 12);
    store.Close();
}

// ---- the framework ----

// Results scripted by bar: a hit kind, and optionally a second hit.
class TScriptedStudy : public TStudy {
public:
    struct TAnswer {
        uint8_t kind = 0;
        int second_bar = 0;   // 0: none
        uint8_t second_kind = 0;
    };
    TScriptedStudy() : TStudy("SCR", "Scripted") {}
    // A bar without an entry gives no result at all, while an entry of kind 0 gives a result whose
    // mark is 0. The scan counts the second and not the first.
    std::map<int, TAnswer> answers;
    // Records each bar passed to Evaluate, in order, so a test can see which bars a scan visited.
    std::vector<int> asked;
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t, int32_t) override {
        asked.push_back(bar);
        const auto it = answers.find(bar);
        if (it == answers.end()) return nullptr;
        auto result = std::make_unique<TStudyResult>(chart.GetName(), Name());
        result->HitKind = it->second.kind;
        // The second mark travels inside the result and may name another bar than the one
        // evaluated.
        if (it->second.second_bar) result->Hit = std::make_unique<THit>(THit{it->second.second_bar, it->second.second_kind});
        return result;
    }
};

std::unique_ptr<TChart> RisingChart(int count) {
    return TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2021, 3, 1), count));
}

TEST(StudyFramework, DefaultScanListsSecondHitsFirstAndFindBarAnswersTheFirstListed) {
    auto chart = RisingChart(10);
    TScriptedStudy study;
    study.answers[3] = {2, 0, 0};
    study.answers[6] = {1, 3, 3};   // a second mark at bar 3, listed before bar 6's own
    study.answers[8] = {0, 0, 0};
    THits hits;
    hits.Add(99, 4);   // left over from an earlier scan
    // Bars 3, 6 and 8 answer, and bar 6 brings a second mark along, which makes four. The kind 0
    // of bar 8 counts like the others.
    EXPECT_EQ(study.Scan(*chart, 2, 9, hits), 4);
    // The list follows the order of evaluation, with a second mark just ahead of the mark of the
    // bar that produced it. It would be sorted by bar only if second marks never pointed back past
    // an earlier hit.
    const std::vector<std::pair<int, int>> expected{{3, 2}, {3, 3}, {6, 1}, {8, 0}};
    ASSERT_EQ(hits.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits.Item(i).Bar, expected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(hits.Item(i).Kind, expected[static_cast<size_t>(i)].second) << i;
    }
    EXPECT_EQ(study.asked, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    int kind = -1;
    EXPECT_TRUE(hits.FindBar(3, kind));
    EXPECT_EQ(kind, 2) << "the first hit listed for bar 3";
    EXPECT_TRUE(hits.FindBar(8, kind));
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(hits.FindBar(99, kind)) << "the scan cleared the list";
    EXPECT_FALSE(hits.FindBar(4, kind));
    // Indexes below and beyond the chart's bars are answered with false, so a caller need not
    // check the range first.
    EXPECT_FALSE(hits.FindBar(-1, kind));
    EXPECT_FALSE(hits.FindBar(1000, kind));
    hits.Add(4, 3);   // the index follows additions
    EXPECT_TRUE(hits.FindBar(4, kind));
    EXPECT_EQ(kind, 3);

    study.asked.clear();
    // An empty range visits no bar but still clears the hits of the scan before.
    EXPECT_EQ(study.Scan(*chart, 5, 4, hits), 0) << "a last bar below the first";
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_TRUE(study.asked.empty());
}

TEST(StudyFramework, TrendHitsAndBullishKind) {
    THits hits;
    // The trend values 0, 1 and 2 map to below the low, above the high, and the second kind above
    // the high.
    AddTrendHit(hits, 1, 0);
    AddTrendHit(hits, 2, 1);
    AddTrendHit(hits, 3, 2);
    ASSERT_EQ(hits.Count(), 3);
    EXPECT_EQ(hits.Item(0).Kind, kHitBelowLow);
    EXPECT_EQ(hits.Item(1).Kind, kHitAboveHigh);
    EXPECT_EQ(hits.Item(2).Kind, kHitAboveHighKind2);
    TScriptedStudy study;
    EXPECT_EQ(study.BullishHitKind(), 1);
    study.Bullish = true;
    EXPECT_EQ(study.BullishHitKind(), 2);
}

TEST(StudyFramework, TextsAreCutToTheirLengths) {
    const std::string s70(70, 'x');
    const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    struct Named : TStudy {
        using TStudy::TStudy;
        std::unique_ptr<TStudyResult> Evaluate(const TChart&, int32_t, int32_t, int32_t) override { return nullptr; }
    };
    const Named study(name30, s70);
    // A name keeps 24 characters and a description 50. The cut is made when the study is built, so
    // every later use of the texts sees the short form.
    EXPECT_EQ(study.Name(), name30.substr(0, 24));
    EXPECT_EQ(study.Description(), s70.substr(0, 50));
    EXPECT_EQ(study.ListText(), name30.substr(0, 24) + " - " + s70.substr(0, 50));
    const Named long_name(std::string(26, 'N'), std::string(200, 'd'));
    // The name with its separator is cut to 27, the whole to 127.
    EXPECT_EQ(long_name.ListText(), std::string(24, 'N') + " - " + std::string(50, 'd'));
    const Named described(TStudyDescriptor{"GP", "Gann Pullback [tm]"});
    EXPECT_EQ(described.ListText(), "GP - Gann Pullback [tm]");
    EXPECT_TRUE(described.Listed);
    EXPECT_EQ(described.HelpContext, 0);
    EXPECT_EQ(described.OptionFormClass, nullptr);

    const TStudyResult result(s70, name30);
    // A result has limits of its own, 60 for the text and 24 for the name.
    EXPECT_EQ(result.Text, s70.substr(0, 60));
    EXPECT_EQ(result.Name, name30.substr(0, 24));
    // An unset reference is a single blank and not an empty text, so a comparison with an empty
    // string would miss it.
    EXPECT_EQ(result.BuyRefText, " ");
    EXPECT_EQ(result.SellRefText, " ");
    EXPECT_EQ(result.HitKind, 0);
    EXPECT_EQ(result.Hit, nullptr);
}

TEST(StudyFramework, PriceFillersOfAResult) {
    auto chart = RisingChart(5);   // bar 3: O 102, H 104, L 101, C 103
    TStudyResult extremes("C", "N");
    // The two flags choose the sides to fill: the first puts the bar's high into the buy
    // reference, the second its low into the sell reference. A side not asked for keeps its blank.
    extremes.SetPricesWithExtremes(*chart, 3, true, false);
    EXPECT_EQ(extremes.CloseText, chart->FormatPrice(false, false, 103));
    EXPECT_EQ(extremes.NetChangeText, chart->FormatNetChange(3));
    EXPECT_EQ(extremes.BuyRefText, chart->FormatPrice(false, false, 104));
    EXPECT_EQ(extremes.SellRefText, " ");
    extremes.SetPricesWithExtremes(*chart, 3, false, true);
    EXPECT_EQ(extremes.SellRefText, chart->FormatPrice(false, false, 101));
    TStudyResult close("C", "N");
    // With this filler both references repeat the close instead of using the high and low.
    close.SetPricesWithClose(*chart, 3, true, true);
    EXPECT_EQ(close.BuyRefText, close.CloseText);
    EXPECT_EQ(close.SellRefText, close.CloseText);
}

// An option study counting its option loads.
class TCountingOptionStudy : public TOptionStudy {
public:
    static constexpr TOptionDescriptor kLength{kOptionInteger, "CountLength", 4};
    explicit TCountingOptionStudy(TQVIniFile* store)
        : TOptionStudy(store, TStudyDescriptor{"CNT", "Counting"}, "TfrmCountOptions") {
        // A virtual call from the base constructor would not reach this override, so the class
        // loads its options in its own constructor. The counter is already 0 then, because member
        // initializers run before the constructor body.
        LoadOptions();
    }
    void LoadOptions() override {
        ++loads;
        // Without a store there is nothing to read, and length keeps its initial 0, not the
        // descriptor's default of 4.
        if (!IniFile()) return;
        TQVIniBatch batch(*IniFile());
        length = IniFile()->ReadOptionInteger(kLength);
    }
    std::unique_ptr<TStudyResult> Evaluate(const TChart&, int32_t, int32_t, int32_t) override {
        // This call clears the two direction flags and loads the options again when a confirmed
        // dialog has marked them as changed, so a study makes it before using an option.
        PrepareEvaluation();
        return nullptr;
    }
    int loads = 0;
    int length = 0;
};

TEST_F(StudyOptionStoreTest, AnOptionStudyReloadsOnlyAfterItsDialogWasConfirmed) {
    TQVIniFile store("StudyOptions", path_);
    TCountingOptionStudy study(&store);
    EXPECT_EQ(study.HelpContext, -1);
    EXPECT_EQ(study.loads, 1);
    EXPECT_EQ(study.length, 4);
    auto chart = RisingChart(3);
    int shown = 0;
    bool answer = true;
    // The runner is global and the lambda refers to locals of this test, so the previous runner
    // has to be put back before the test ends.
    const TOptionFormRunner previous = SetOptionFormRunner(
        [&](TOptionFormClass form, TQVIniFile* s, int help, QWidget*, const std::string& title) {
            ++shown;
            EXPECT_EQ(title, study.ListText());
            EXPECT_STREQ(form, "TfrmCountOptions");
            EXPECT_EQ(help, -1);
            // Writes as a dialog closed with OK would. On Cancel the store stays untouched.
            if (answer) {
                TQVIniBatch batch(*s);
                s->WriteOptionInteger(TCountingOptionStudy::kLength, 9);
            }
            return answer;
        });
    answer = false;
    EXPECT_FALSE(study.EditOptionsIfAny(nullptr));
    study.Evaluate(*chart, 2, 0, 0);
    EXPECT_EQ(study.loads, 1) << "Cancel reloads nothing";
    answer = true;
    EXPECT_TRUE(study.EditOptionsIfAny(nullptr));
    // Confirming only sets a mark. The new length of 9 is read by the next Evaluate.
    EXPECT_TRUE(study.OptionsChanged);
    // Both flags are set by hand so that the check below can show the evaluation clearing them.
    study.Bullish = study.Bearish = true;
    study.Evaluate(*chart, 2, 0, 0);
    EXPECT_EQ(study.loads, 2);
    EXPECT_EQ(study.length, 9);
    EXPECT_FALSE(study.Bullish || study.Bearish);
    study.Evaluate(*chart, 3, 0, 0);
    EXPECT_EQ(study.loads, 2) << "loaded once per confirmed dialog";
    EXPECT_EQ(shown, 2);
    SetOptionFormRunner(nullptr);
    EXPECT_FALSE(study.EditOptionsIfAny(nullptr)) << "no dialogs installed";
    SetOptionFormRunner(previous);
}

// ---- back-test hits ----

TEST(StudyFramework, BacktestHitsTable) {
    // Bar i: open 99 + i, high 101 + i, low 98 + i, close 100 + i; ten real bars.
    auto chart = RisingChart(10);
    const TBarList& bars = *chart->BarList();
    ASSERT_EQ(bars.RealCount(), 10);
    struct Case {
        const char* what;
        int bar;
        uint8_t direction;
        int bars;
        double percent;
        float target;
        bool reached, complete;
    };
    // The target is measured from the close of the hit's bar. From 102, 5 % gives 107.1: bar 6
    // peaks at 107 and bar 7, the fifth and last one counted, at 108. At 6 % the target of 108.12
    // is missed. The short target of 100.98 lies just under the low of 101 at bar 3. A hit is
    // complete when all its bars exist, so bar 8 with 5 bars is reached at bar 9 but stays
    // incomplete.
    const Case cases[] = {
        {"long reached the next bar", 2, 1, 5, 1.0, 102.0f * 1.01f, true, true},
        {"long reached on the last bar counted", 2, 1, 5, 5.0, 107.1f, true, true},
        {"long out of reach", 2, 1, 5, 6.0, 102.0f * 1.06f, false, true},
        {"short never reached on a rise", 2, 2, 5, 1.0, 102.0f * 0.99f, false, true},
        {"short reached at once", 5, 2, 1, 0.5, 105.0f * 0.995f, true, true},
        {"two bars before the end, Bars 5", 8, 1, 5, 1.0, 108.0f * 1.01f, true, false},
        {"on the last bar", 10, 1, 5, 1.0, 110.0f * 1.01f, false, false},
    };
    for (const Case& c : cases) {
        TBacktestHit hit(c.bar, c.direction);
        hit.Evaluate(bars, c.bars, c.percent);
        EXPECT_NEAR(hit.Target, c.target, 1e-3) << c.what;
        EXPECT_EQ(hit.Reached, c.reached) << c.what;
        EXPECT_EQ(hit.Complete, c.complete) << c.what;
    }

    TBacktestHitList list;
    EXPECT_EQ(list.Bars, 5);
    EXPECT_DOUBLE_EQ(list.Percent, 1.0);
    list.AddHit(2, true);
    list.AddHit(2, false);
    list.AddHit(8, true);
    list.Evaluate(bars);
    EXPECT_EQ(list.HitCount(), 3);
    // The two hits at bar 2 are complete, while the long ones at bars 2 and 8 are reached, so the
    // equal counts come from different hits.
    EXPECT_EQ(list.CompleteCount, 2);
    EXPECT_EQ(list.ReachedCount, 2);
    // AddHit's flag becomes the direction, with true for long as 1 and false for short as 2.
    EXPECT_EQ(list.GetHit(1)->Direction, 2);
    EXPECT_EQ(list.GetHit(3), nullptr);
    EXPECT_EQ(list.GetHit(-1), nullptr);
    // What the chart pane reads.
    const TBacktestHits& pane = list;
    TBacktestHitView view;
    ASSERT_TRUE(pane.GetHit(2, view));
    EXPECT_EQ(view.bar, 8);
    EXPECT_TRUE(view.reached);
    EXPECT_FALSE(view.complete);
    EXPECT_FALSE(pane.GetHit(3, view));
    EXPECT_EQ(pane.HoldingBars(), 5);
    // A reached hit stays reached when evaluated again with a target out of reach.
    list.Percent = 50;
    // The count is taken afresh on each evaluation, since adding to the old one would give 4.
    list.Evaluate(bars);
    EXPECT_EQ(list.ReachedCount, 2);
}

// ---- the table ----

TEST(StudyTable, RowsByTagAndListTexts) {
    ASSERT_EQ(StudyTable().size(), 38u);
    // Tags start at 1 and run without a gap, which the size check above makes sure of before the
    // pointers are followed.
    for (int tag = 1; tag <= 38; ++tag) EXPECT_EQ(FindStudyRow(tag)->tag, tag);
    EXPECT_EQ(FindStudyRow(0), nullptr);
    EXPECT_EQ(FindStudyRow(39), nullptr);
    // Tags 6 and 12 have a row but make no study, so a caller gets the same null as for an unknown
    // tag and has to check for it.
    EXPECT_EQ(CreateStudy(6), nullptr) << "HLR makes nothing";
    EXPECT_EQ(CreateStudy(12), nullptr) << "%HLR makes nothing";
    EXPECT_EQ(CreateStudy(99), nullptr);
    EXPECT_EQ(StudyListText(99), "");
    EXPECT_EQ(StudyListText(21), "DHL - Data File High and Low");
    EXPECT_EQ(StudyListText(23), "Inverted Hammer - Candle");
    // A made study carries its row's descriptor.
    for (const TStudyTableRow& row : StudyTable()) {
        const auto study = CreateStudy(row.tag);
        // Rows that make no study have nothing to compare.
        if (!study) continue;
        EXPECT_EQ(study->Name(), row.name) << row.tag;
        EXPECT_EQ(study->Description(), row.description) << row.tag;
    }
    EXPECT_FALSE(CreateStudy(35)->Listed) << "W52 is not listed";
    EXPECT_TRUE(CreateStudy(21)->Listed);
}

TEST_F(StudyOptionStoreTest, AChartOfOneBarGivesNoHitsAndNoErrorForEveryTag) {
    std::vector<TBar> one = fixtures::Weekdays(fixtures::Day(2021, 3, 1), 1);
    one[0] = fixtures::Bar(one[0].Date, 100, 101, 99, 100.5f);
    auto chart = TChart::CreateFromBars('D', 2, one);
    // No ini file has been written, so the studies run on their default options.
    TQVIniFile store("StudyOptions", path_);
    // DHL and W52 answer every bar by their rules: the range of the data and
    // the year's high and low exist on one bar too.
    const std::map<int, int> marks_every_bar{{21, 2}, {35, 1}};
    for (const TStudyTableRow& row : StudyTable()) {
        // Rows without a maker are studies still to come; they join this test
        // as they are built.
        if (!row.maker) continue;
        auto study = CreateStudy(row.tag, &store);
        ASSERT_NE(study, nullptr) << row.tag;
        THits hits;
        const auto it = marks_every_bar.find(row.tag);
        const int expected = it == marks_every_bar.end() ? 0 : it->second;
        EXPECT_NO_THROW(EXPECT_EQ(study->Scan(*chart, 1, chart->LastBarIndex(), hits), expected) << row.tag);
        EXPECT_EQ(hits.Count(), expected) << row.tag;
        EXPECT_NO_THROW(study->Evaluate(*chart, 1)) << row.tag;
    }
}

// ---- candle, data-range and 52-week studies ----

struct CandleOHLC {
    float o, h, l, c;
};

// Five plain bars with bodies of 4 (so a body of 1 or 2 is not long), then `pattern`.
std::unique_ptr<TChart> CandleChart(std::initializer_list<CandleOHLC> pattern) {
    // The pattern follows the plain bars, so its last bar is also the chart's last, which is the
    // one tested.
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2021, 3, 1), 5 + static_cast<int>(pattern.size()));
    size_t i = 0;
    // The index is declared outside the loop because the pattern is filled in from where the plain
    // bars stop.
    for (; i < 5; ++i) bars[i] = fixtures::Bar(bars[i].Date, 100, 104.5f, 99.5f, 104);
    for (const CandleOHLC& p : pattern) {
        bars[i] = fixtures::Bar(bars[i].Date, p.o, p.h, p.l, p.c);
        ++i;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

TEST(CandleStudies, EachKindOnAHandBuiltBar) {
    struct Case {
        const char* what;
        std::unique_ptr<TChart> chart;
        std::set<int> kinds;   // the kinds that hold at the last bar
    };
    // A shadow is long above twice the body: with a body of 2 the upper shadow of 4.5 counts and
    // one of 4 does not. One bar can match two kinds, as the ordinary body does with 2 and 3. For
    // the evening star the first bar runs from 100 to 110, so a close of 103 is under its middle
    // of 105 and 106 is not. The morning star without a gap opens its second bar at 101, above the
    // first close of 100.
    Case cases[] = {
        {"hammer: falling, long lower shadow", CandleChart({{101, 101.2f, 97, 100}}), {0}},
        {"hanging man: rising, long lower shadow", CandleChart({{100, 101.2f, 97, 101}}), {1}},
        {"inverted hammer: small body, long upper shadow", CandleChart({{100, 104, 99.9f, 100.5f}}), {2}},
        {"shooting star: ordinary body, long upper shadow", CandleChart({{100, 106.5f, 99.9f, 102}}), {2, 3}},
        {"upper shadow just not long (tie at twice the body)", CandleChart({{100, 106, 99.9f, 102}}), {}},
        {"evening star", CandleChart({{100, 110.5f, 99.5f, 110}, {112, 114.5f, 111.5f, 114}, {113, 113.5f, 102.5f, 103}}),
         {4}},
        {"evening star closing above the first bar's middle",
         CandleChart({{100, 110.5f, 99.5f, 110}, {112, 114.5f, 111.5f, 114}, {113, 113.5f, 104.5f, 106}}), {}},
        {"morning star", CandleChart({{110, 110.5f, 99.5f, 100}, {97, 97.5f, 94.5f, 95}, {98, 108.5f, 97.5f, 108}}), {5}},
        {"morning star without the gap",
         CandleChart({{110, 110.5f, 99.5f, 100}, {101, 101.5f, 98.5f, 99}, {102, 108.5f, 101.5f, 108}}), {}},
    };
    for (const Case& c : cases) {
        const int bar = c.chart->LastBarIndex();
        for (uint8_t kind = 0; kind < 6; ++kind) {
            // A new study for each kind, so no flag is carried over from the kind before.
            TCandleStudy study(kind);
            const auto result = study.Evaluate(*c.chart, bar);
            const bool expected = c.kinds.count(kind) > 0;
            EXPECT_EQ(result != nullptr, expected) << c.what << ", kind " << int(kind);
            // The flag follows the match alone and is set for the bearish patterns as well, so it
            // does not tell the direction of a candle.
            EXPECT_EQ(study.Bullish, expected) << c.what << ", kind " << int(kind);
            if (!result) continue;
            // Every pattern, the bearish ones too, carries the buy reference.
            EXPECT_EQ(result->BuyRefText, c.chart->FormatPrice(false, false, c.chart->GetHigh(bar))) << c.what;
            EXPECT_EQ(result->SellRefText, " ") << c.what;
            EXPECT_EQ(result->Name, study.Name());
        }
    }
    EXPECT_EQ(TCandleStudy(4).Name(), "Evening Star");
    EXPECT_EQ(TCandleStudy(0).Description(), "Candle");
}

TEST(DataRangeStudy, ListsTheLowFirstAndEvaluatesTheRangeUpToTheBar) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2021, 3, 1), 8);
    // The highs are 12, 13, 20, 15, 20, 16, 7, 8 and the lows 9, 10, 11, 8, 12, 5, 5, 5.5, with a
    // tie at each extreme.
    const CandleOHLC prices[] = {{10, 12, 9, 11}, {11, 13, 10, 12}, {12, 20, 11, 13}, {13, 15, 8, 14},
                                 {14, 20, 12, 15}, {15, 16, 5, 6},  {6, 7, 5, 6},      {6, 8, 5.5f, 7}};
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i] = fixtures::Bar(bars[i].Date, prices[i].o, prices[i].h, prices[i].l, prices[i].c);
    auto chart = TChart::CreateFromBars('D', 2, bars);
    TCHLStudy study;
    THits hits;
    EXPECT_EQ(study.Scan(*chart, 1, 8, hits), 2);
    ASSERT_EQ(hits.Count(), 2);
    // The lowest low (bar 6, the earlier of two equal lows) after the highest
    // high (bar 3, the earlier of two equal highs), listed first all the same.
    EXPECT_EQ(hits.Item(0).Bar, 6);
    EXPECT_EQ(hits.Item(0).Kind, kHitBelowLow);
    EXPECT_EQ(hits.Item(1).Bar, 3);
    EXPECT_EQ(hits.Item(1).Kind, kHitAboveHighKind2);
    // Extremes are sought among the scanned bars alone: of bars 4 and 5 the low is 8 and the high
    // 20, whatever the rest of the chart holds.
    EXPECT_EQ(study.Scan(*chart, 4, 5, hits), 2);
    EXPECT_EQ(hits.Item(0).Bar, 4);
    EXPECT_EQ(hits.Item(1).Bar, 5);
    EXPECT_EQ(study.Scan(*chart, 5, 4, hits), 0);

    const auto first = study.Evaluate(*chart, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BuyRefText, chart->FormatPrice(false, false, 12));
    EXPECT_EQ(first->SellRefText, chart->FormatPrice(false, false, 9));
    EXPECT_EQ(first->CloseText, "");
    EXPECT_FALSE(study.Bullish || study.Bearish);
    // Evaluate looks from bar 1 to the given bar, so the high is the 20 of bar 3, and the low is
    // the 8 of bar 4 and not the 5 that comes at bar 6.
    const auto fourth = study.Evaluate(*chart, 4);
    EXPECT_EQ(fourth->BuyRefText, chart->FormatPrice(false, false, 20));
    EXPECT_EQ(fourth->SellRefText, chart->FormatPrice(false, false, 8));
}

TEST(FiftyTwoWeekStudy, YearBeforeALeapDayAndInTheFirstYear) {
    using fixtures::Day;
    // The year before has no 29 February, so the day falls back to the 28th. The reverse does not
    // hold: 28 February 2021 leads to the 28th and not to the leap day of 2020. A time of day is
    // carried over unchanged.
    EXPECT_DOUBLE_EQ(TW52Study::YearBefore(Day(2024, 2, 29)), Day(2023, 2, 28));
    EXPECT_DOUBLE_EQ(TW52Study::YearBefore(Day(2024, 3, 1) + 0.5), Day(2023, 3, 1) + 0.5);
    EXPECT_DOUBLE_EQ(TW52Study::YearBefore(Day(2021, 2, 28)), Day(2020, 2, 28));

    // Weekday bars from 2 January 2023 rising by 1 a bar: the window's low is
    // its first bar's, its high the tested bar's.
    auto chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(Day(2023, 1, 2), 320));
    auto index_of = [&](double day) { return chart->FindBarIndex(day); };
    TW52Study study;
    EXPECT_FALSE(study.Listed);
    struct Case {
        const char* what;
        double day;
        double window_start;
    };
    const Case cases[] = {
        {"a leap day looks back to 28 February", Day(2024, 2, 29), Day(2023, 2, 28)},
        {"the day after", Day(2024, 3, 1), Day(2023, 3, 1)},
        {"in the chart's first year, from bar 1", Day(2023, 6, 1), Day(2023, 1, 2)},
    };
    for (const Case& c : cases) {
        const int bar = index_of(c.day);
        // The exact date is checked because the expected prices come from this very bar, and a
        // neighbouring one would shift them by 1.
        ASSERT_EQ(chart->GetBar(bar).Date, c.day) << c.what;
        const int start = index_of(c.window_start);
        ASSERT_EQ(chart->GetBar(start).Date, c.window_start) << c.what;
        const auto result = study.Evaluate(*chart, bar);
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->BuyRefText, chart->FormatPrice(false, false, chart->GetHigh(bar))) << c.what;
        // Prices rise by 1 a bar, so a window starting one bar early or late would show another
        // low. This pins the first day as part of the window.
        EXPECT_EQ(result->SellRefText, chart->FormatPrice(false, false, chart->GetLow(start))) << c.what;
        EXPECT_EQ(result->HitKind, 0);
        EXPECT_EQ(result->CloseText, "");
    }
    THits hits;
    EXPECT_EQ(study.Scan(*chart, 1, chart->LastBarIndex(), hits), chart->LastBarIndex()) << "every bar is marked";
}

}  // namespace study_framework_test
