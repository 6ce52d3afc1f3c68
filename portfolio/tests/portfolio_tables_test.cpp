// The portfolio manager's model: the program's mode and start-up counter, the
// portfolio tables with their cascades, saving under a name that exists, the
// chart lists of a folder and of the outside charting program.
#include "common/item_name.h"
#include "core/chart.h"
#include "core/scripted_prompt.h"
#include "libs/datafile/tests/fixture.h"
#include "libs/marketdata/tc2000_link.h"
#include "portfolio/portfolio_charts.h"
#include "portfolio/portfolio_choices.h"
#include "portfolio/portfolio_program.h"
#include "portfolio/tests/portfolio_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using portfolio_fixture::TInstallation;

struct PortfolioModeCase {
    std::vector<std::string> args;
    TPortfolioMode mode;
};

TEST(PortfolioProgram, ModeComesFromTheSecondArgumentExactly) {
    const PortfolioModeCase cases[] = {
        {{"chan", "SCAN"}, TPortfolioMode::kSetupScan},
        {{"chan", "ALERTSCAN"}, TPortfolioMode::kAlertScan},
        {{"chan", "scan"}, TPortfolioMode::kManager},
        {{"chan", "Scan "}, TPortfolioMode::kManager},
        {{}, TPortfolioMode::kManager},
        {{"chan"}, TPortfolioMode::kManager},
        {{"SCAN"}, TPortfolioMode::kManager},
        {{"chan", "SCAN", "extra", "DEBUG"}, TPortfolioMode::kSetupScan},
        {{"chan", "ALERTSCAN", "SCAN"}, TPortfolioMode::kAlertScan},
        {{"chan", "", "SCAN"}, TPortfolioMode::kManager},
    };
    for (const PortfolioModeCase& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "'" + a + "' ";
        EXPECT_EQ(ParsePortfolioMode(c.args), c.mode) << "arguments " << shown;
    }
}

TEST(PortfolioProgram, CaptionTrimsTheName) {
    EXPECT_EQ(PortfolioCaption("  Tech stocks "), "Portfolio - [Tech stocks]");
    EXPECT_EQ(PortfolioCaption(""), "Portfolio - []");
    EXPECT_EQ(PortfolioCaption("   "), "Portfolio - []");
}

TEST(PortfolioProgram, StartSetsTheCounterToTheLargestNumberEverGiven) {
    TInstallation inst;
    const int32_t p = inst.AddPortfolio("Tech");
    inst.AddChart(p, "AAA");
    inst.AddChart(p, "BBB");
    const int32_t top = inst.AddChart(p, "CCC");
    ASSERT_EQ(top, 3);
    TChartRec::CreateByKey(inst.db, top).Delete(inst.db);
    SaveChartSequence(inst.ini, 77);

    EXPECT_EQ(SyncChartSequence(inst.db, inst.ini), 3);
    EXPECT_EQ(ReadChartSequence(inst.ini), 3);

    // The next chart saved does not take the deleted chart's number.
    TPortFolio portfolio(inst.db, p);
    TChartRecList wanted;
    for (const auto& c : portfolio.Charts()) wanted.push_back(std::make_unique<TChartRec>(*c));
    inst.WritePriceFile("DDD");
    auto extra = std::make_unique<TChartRec>(*wanted.front());
    extra->SetName("DDD");
    extra->File = "DDD";
    wanted.push_back(std::move(extra));
    TFailureList failures;
    SavePortfolioCharts(inst.db, portfolio, wanted, failures, inst.ini);
    EXPECT_TRUE(failures.Empty());
    ASSERT_EQ(portfolio.Count(), 3);
    EXPECT_EQ(portfolio.GetChart(2)->GetName(), "DDD");
    EXPECT_EQ(portfolio.GetChart(2)->GetKey(), 4);
    EXPECT_EQ(ReadChartSequence(inst.ini), 4);
}

TEST(PortfolioProgram, AChartTableThatIsNotATableIsNamedAtStart) {
    TInstallation inst;
    std::filesystem::remove(inst.db / "Charts.cds");
    TInstallation::WriteText(inst.db / "Charts.cds", "not a table at all");
    try {
        SyncChartSequence(inst.db, inst.ini);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("charts.cds"), std::string::npos) << e.what();
    }
}

// A portfolio whose charts carry several histograms of several report types.
class PortfolioDelete : public ::testing::Test {
protected:
    void SetUp() override {
        tech = inst.AddPortfolio("Tech");
        other = inst.AddPortfolio("Other");
        for (const char* name : {"AAA", "BBB"}) {
            const int32_t c = inst.AddChart(tech, name);
            inst.AddSwingSet(c, "S1");
            inst.AddSwingSet(c, "S2");
            for (int type : {0, 1, 0, 3}) inst.AddHistogram(c, type);
        }
        kept = inst.AddChart(other, "KEEP");
        inst.AddSwingSet(kept, "S");
        inst.AddHistogram(kept, 0);
        inst.AddHistogram(kept, 3);
    }
    TInstallation inst;
    int32_t tech = 0, other = 0, kept = 0;
};

TEST_F(PortfolioDelete, EveryHistogramOfEveryChartGoesWithThePortfolio) {
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    TQVPortfolio portfolio(tech, "Tech");
    EXPECT_TRUE(portfolio.DeleteWithConfirmation(inst.db));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text,
              "Do you want to delete the portfolio \"Tech\"\n\rand all of its work spaces, swing files, etc. ?");

    EXPECT_EQ(inst.Count("Portfols"), 1);
    EXPECT_EQ(inst.Count("Charts"), 1);
    EXPECT_EQ(inst.Count("Swings"), 1);
    EXPECT_EQ(inst.Count("Pivots"), 2);
    EXPECT_EQ(inst.Count("HISTGRMS"), 2);
    EXPECT_EQ(inst.Count("HISTGRMS", "ChartNo", kept), 2);
    EXPECT_EQ(inst.Count("HSTSCORS"), 2);
    EXPECT_EQ(inst.Count("CPPLines"), 2);
}

TEST_F(PortfolioDelete, NoChangesWithoutYesOrWithoutASelection) {
    const std::string before = inst.Snapshot();
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    EXPECT_FALSE(TQVPortfolio(tech, "Tech").DeleteWithConfirmation(inst.db));
    EXPECT_FALSE(TQVPortfolio(0, "").DeleteWithConfirmation(inst.db));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "No portfolio is selected");
    EXPECT_EQ(inst.Snapshot(), before);
}

TEST_F(PortfolioDelete, SaveAsOntoAnExistingNameReplacesThePortfolioWhole) {
    TChartRecList wanted;
    inst.WritePriceFile("NEW1");
    auto chart = std::make_unique<TChartRec>(TChartRec::CreateByKey(inst.db, kept));
    chart->SetName("NEW1");
    chart->File = "NEW1";
    wanted.push_back(std::move(chart));
    TFailureList failures;
    const int32_t number = SavePortfolioAs(inst.db, "tech", wanted, failures, inst.ini);

    EXPECT_TRUE(failures.Empty());
    EXPECT_EQ(number, 3);
    EXPECT_EQ(inst.Count("Portfols"), 2);
    EXPECT_EQ(inst.Count("Portfols", "PortfolioNo", tech), 0);
    EXPECT_EQ(inst.Count("Charts", "PortfolioNo", tech), 0);
    EXPECT_EQ(inst.Count("Charts", "PortfolioNo", number), 1);
    EXPECT_EQ(inst.Count("Swings"), 1);
    EXPECT_EQ(inst.Count("HISTGRMS"), 2);
    EXPECT_EQ(TPortfolioRec::CreateByKey(inst.db, number).GetName(), "tech");
    EXPECT_EQ(ReadChartSequence(inst.ini), GetMaxKey(inst.db, "Charts", "ChartNo"));
}

TEST_F(PortfolioDelete, AFailureAfterTheDeleteLeavesEverythingAsItWas) {
    {
        // The new portfolio's row cannot be written: the old one is gone by then.
        TTableDb t(inst.db, {"Portfols"});
        TStatement(t.Handle(),
                   "CREATE TRIGGER refuse BEFORE INSERT ON Portfols BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                   "fixture")
            .Run();
    }
    const std::string before = inst.Snapshot();
    TPortFolio source(inst.db, tech);
    TFailureList failures;
    EXPECT_THROW(SavePortfolioAs(inst.db, "Tech", source.Charts(), failures, inst.ini), ETableError);
    EXPECT_EQ(inst.Snapshot(), before);
}

TEST(PortfolioCharts, AFolderOfTextFilesListsOneChartPerFile) {
    TInstallation inst;
    for (const char* name : {"IBM", "AAPL", "XOM"}) inst.WritePriceFile(name);
    TChartRecList list;
    FillItemList("TXT", inst.data.string(), list);
    ASSERT_EQ(list.size(), 3u);
    std::vector<std::string> names;
    for (const auto& c : list) {
        names.push_back(c->GetName());
        EXPECT_EQ(c->Vendor, "TXT");
        EXPECT_EQ(c->Dir, inst.data.string());
        EXPECT_EQ(c->Type, '?');
        EXPECT_EQ(c->GetKey(), 0);
        EXPECT_EQ(c->PortfolioNo, 0);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AAPL", "IBM", "XOM"}));
}

// A composite shares its first symbol with its first component, and a plain
// symbol may spell the composite's symbols around its operator ("FALC/HRBR",
// as "EUR/USD" does). Listed from a price-database folder, stored in a
// portfolio and opened from the stored chart as the charting program opens
// it, each item stays itself: the composite shows its own closes, the
// component, the other security and the plain FALC/HRBR theirs, under the
// names they were listed with; the composite is shown as its symbols around
// its operator. A chart stored before composites were named apart from plain
// symbols ("FALC/HRBR D") opens the composite it meant where no plain
// security has that name.
TEST(PortfolioCharts, ACompositeIsListedStoredAndOpenedAsItself) {
    TInstallation inst;
    const std::filesystem::path folder = inst.base / "kx";
    kxtest::CompositeFolder layout;
    layout.plain = "FALC/HRBR";
    layout.Write(folder);
    const std::string composite_item = "\xDB" "FALC\xB3" "HRBR/ D";
    const std::map<std::string, float> first_close = {{"FALC D", layout.first_closes[0].second},
                                                      {"HRBR D", layout.second_closes[0].second},
                                                      {composite_item, layout.composite_closes[0]},
                                                      {"FALC/HRBR D", layout.plain_closes[0].second}};
    const std::map<std::string, size_t> bars = {{"FALC D", layout.first_closes.size()},
                                                {"HRBR D", layout.second_closes.size()},
                                                {composite_item, layout.composite_closes.size()},
                                                {"FALC/HRBR D", layout.plain_closes.size()}};
    auto open_stored = [&](const TChartRec& c) {
        TBarListSettings every_bar;
        every_bar.LoadMode = 0;  // every bar from the first
        bool loaded = false;
        auto chart = TChart::CreateFromRecord(c.GetKey(), every_bar, loaded, inst.db);
        ASSERT_TRUE(loaded) << c.File << ": " << chart->LoadErrorText();
        ASSERT_EQ(chart->LastBarIndex(), static_cast<int>(bars.at(c.File))) << c.File;
        EXPECT_FLOAT_EQ(chart->BarList()->BarAt(1)->Close, first_close.at(c.File)) << c.File;
    };
    for (const char* code : {"KXDB", "KXDBS"}) {
        SCOPED_TRACE(code);
        TChartRecList list;
        TFolderListing told;
        FillItemList(code, folder.string(), list, &told);
        EXPECT_EQ(told.refusal, "");
        EXPECT_EQ(told.mended, "");
        std::vector<std::string> files, names;
        for (const auto& c : list) {
            files.push_back(c->File);
            names.push_back(c->GetName());
        }
        ASSERT_EQ(files, (std::vector<std::string>{"FALC D", "HRBR D", composite_item, "FALC/HRBR D"}));
        if (std::string(code) == "KXDBS") {
            // Shown by its symbols, which the plain symbol spells as well:
            // the composite says what it is, so the two never share a name.
            EXPECT_EQ(names[2], "FALC/HRBR D (composite)");
            EXPECT_EQ(names[3], "FALC/HRBR D");
        }

        TFailureList failures;
        const int32_t number = SavePortfolioAs(inst.db, code, list, failures, inst.ini);
        EXPECT_TRUE(failures.Empty()) << failures.items.front();
        TPortFolio stored(inst.db, number);
        std::vector<std::string> stored_files;
        for (const auto& c : stored.Charts()) {
            stored_files.push_back(c->File);
            EXPECT_EQ(c->Type, 'D') << c->File;
            open_stored(*c);
        }
        std::sort(stored_files.begin(), stored_files.end());
        EXPECT_EQ(stored_files, (std::vector<std::string>{"FALC D", "FALC/HRBR D", "HRBR D", composite_item}));
    }
    // Stored before: the plain FALC/HRBR in this folder, the composite where
    // no plain security has the name.
    const std::filesystem::path without = inst.base / "kx-without";
    kxtest::CompositeFolder().Write(without);
    const int32_t p = inst.AddPortfolio("Stored before");
    for (const std::filesystem::path& dir : {folder, without}) {
        SCOPED_TRACE(dir.string());
        TChartRec rec;
        rec.SetName("Falcon over Harbor D");
        rec.Type = 'D';
        rec.PortfolioNo = p;
        rec.Vendor = "KXDB";
        rec.Dir = dir.string();
        rec.File = "FALC/HRBR D";
        rec.Insert(inst.db);
        TBarListSettings every_bar;
        every_bar.LoadMode = 0;
        bool loaded = false;
        auto chart = TChart::CreateFromRecord(rec.GetKey(), every_bar, loaded, inst.db);
        ASSERT_TRUE(loaded) << chart->LoadErrorText();
        const bool plain = dir == folder;
        EXPECT_EQ(chart->LastBarIndex(),
                  static_cast<int>(plain ? layout.plain_closes.size() : layout.composite_closes.size()));
        EXPECT_FLOAT_EQ(chart->BarList()->BarAt(1)->Close,
                        plain ? layout.plain_closes[0].second : layout.composite_closes[0]);
    }
}

// Two charts of one folder never share a name in a list: a plain symbol
// that spells a composite's two symbols shows as the composite does, and
// securities of one name differ only by symbol. The first by item name keeps
// the shown text; the others say what tells them apart, the same whichever
// order the folder gives them in.
TEST(PortfolioCharts, ChartsOfOneFolderNeverShareAName) {
    TInstallation inst;
    const std::filesystem::path pair = inst.base / "pair", names = inst.base / "names";
    kxtest::CompositeFolder layout;
    layout.first = "AAA";
    layout.second = "BBB";
    layout.name = "AAA over BBB";
    layout.plain = "AAA/BBB";
    layout.Write(pair);
    std::filesystem::create_directories(names);
    kxtest::WriteAll(names / "MASTER", kxtest::MasterFile({{1, 5, "ACME", 20050103, 20050104, 'D', "AC2"},
                                                           {2, 5, "ACME", 20050103, 20050104, 'D', "AC1"},
                                                           {3, 5, "ACME", 20050103, 20050104, 'D', "AC3"}}));
    for (const char* file : {"F1.DAT", "F2.DAT", "F3.DAT"})
        kxtest::WriteAll(names / file, kxtest::CloseDataFile({{20050103, 10}, {20050104, 11}}));
    struct Case { const char* code; std::filesystem::path folder; std::map<std::string, std::string> charts; };
    const Case kCases[] = {
        {"KXDBS", pair,
         {{"AAA D", "AAA D"}, {"BBB D", "BBB D"}, {"AAA/BBB D", "AAA/BBB D"},
          {"AAA/BBB D (composite)", CompositeItemName("AAA", "BBB", '/', "D")}}},
        {"KXDB", names, {{"ACME D", "AC1 D"}, {"ACME D (AC2 D)", "AC2 D"}, {"ACME D (AC3 D)", "AC3 D"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        TChartRecList list;
        FillItemList(c.code, c.folder.string(), list);
        std::map<std::string, std::string> charts;
        for (const auto& chart : list) EXPECT_TRUE(charts.emplace(chart->GetName(), chart->File).second) << chart->GetName();
        EXPECT_EQ(charts, c.charts);
    }
}

// A price-database folder whose security file is damaged while a second
// program holds it (so that nobody mends it): slot 1 names itself as the
// next. The list holds every chart of the folder, and the damage reaches the
// one who listed it as what was met on the way, naming the file and the slot.
TEST(PortfolioCharts, AFolderDamagedWhileHeldListsEveryChartAndTellsTheDamage) {
    TInstallation inst;
    const std::filesystem::path folder = inst.base / "kx";
    kxtest::CompositeFolder().Write(folder);
    kxtest::THolder holder(folder);
    ASSERT_TRUE(holder.Held());
    ASSERT_TRUE(kxtest::PutSecField(folder, 1, 166, 1));
    TChartRecList list;
    TFolderListing told;
    FillItemList("KXDBS", folder.string(), list, &told);
    std::vector<std::string> names;
    for (const auto& c : list) names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"FALC D", "HRBR D", "FALC/HRBR D"}));
    EXPECT_EQ(told.refusal, "");
    EXPECT_EQ(told.mended.find((folder / "~KXDB.SEC").string() + ": slot 1 names slot 1 as the next one"), 0u)
        << told.mended;
}

// What the library says of a folder reaches the one who listed it: what it
// mended as it opened the folder (a security a program that died left marked
// deleted, kept), or why it refuses the folder; a folder read whole says nothing.
TEST(PortfolioCharts, AListTellsWhatTheLibraryMendedOrWhyItRefused) {
    TInstallation inst;
    const std::filesystem::path folder = inst.base / "kx";
    kxtest::CompositeFolder().Write(folder);
    kxtest::DieHoldingFolder(folder);
    ASSERT_TRUE(kxtest::MarkSlotDeleted(folder, 2));
    const std::string sec = (folder / "~KXDB.SEC").string();
    const std::string master = (folder / "MASTER").string();
    struct Case { const char* what; std::string mended, refusal; size_t charts; };
    const Case cases[] = {
        {"mended as it opens", sec + ": slot 2 (HRBR D)", "", 3},
        {"whole again", "", "", 3},
        {"refused", "", master + ": ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.charts == 0) std::filesystem::resize_file(master, 20);
        TChartRecList list;
        TFolderListing told;
        FillItemList("KXDB", folder.string(), list, &told);
        EXPECT_EQ(list.size(), c.charts);
        EXPECT_EQ(told.mended.find(c.mended), 0u) << told.mended;
        EXPECT_EQ(told.mended.empty(), c.mended.empty()) << told.mended;
        EXPECT_EQ(told.refusal.find(c.refusal), 0u) << told.refusal;
        EXPECT_EQ(told.refusal.empty(), c.refusal.empty()) << told.refusal;
    }
}

TEST(PortfolioCharts, TheStoredLetterFollowsTheDataType) {
    TInstallation inst;
    inst.WritePriceFile("IBM");
    TChartRec chart;
    chart.Dir = inst.data.string();
    chart.File = "IBM";
    const std::pair<const char*, char> cases[] = {{"TXT", 'D'}, {"TC4", 'D'}, {"XT", 'I'}, {"CSI", '\0'}};
    for (const auto& [code, letter] : cases) {
        chart.Vendor = code;
        EXPECT_EQ(ChartTypeFor(chart), letter) << code;
    }
    chart.Vendor = "TXT";
    chart.File = "MISSING";
    EXPECT_EQ(ChartTypeFor(chart), '\0');
}

TEST(PortfolioChoicesModel, ListsKeepOneChartPerNameAndSayWhatIsPossible) {
    TPortfolioChoices choices(true);
    TChartRecList available;
    for (const char* name : {"CCC", "AAA", "BBB"}) {
        auto c = std::make_unique<TChartRec>();
        c->SetName(name);
        c->Dir = "first";
        available.push_back(std::move(c));
    }
    choices.SetAvailable(std::move(available));
    EXPECT_EQ(choices.Available()[0]->GetName(), "AAA");
    TPortfolioChoiceStates s = choices.States();
    EXPECT_TRUE(s.add && s.addAll);
    EXPECT_FALSE(s.remove || s.removeAll || s.save || s.saveAs);

    choices.Add({0, 2});
    choices.Add({0});
    ASSERT_EQ(choices.Chosen().size(), 2u);
    EXPECT_TRUE(choices.Changed());
    s = choices.States();
    EXPECT_TRUE(s.saveAs && s.remove);
    EXPECT_FALSE(s.save) << "a new portfolio saves only under a name";
    choices.MarkSaved();
    choices.Remove({1});
    EXPECT_TRUE(choices.States().save);
    choices.RemoveAll();
    EXPECT_TRUE(choices.Chosen().empty());
    EXPECT_FALSE(choices.States().saveAs);
}

TEST(PortfolioChoicesModel, AnUnknownDataTypeNameSelectsIndexTwo) {
    EXPECT_EQ(PortfolioDataTypeIndex("ASCII"), 1);
    EXPECT_EQ(PortfolioDataTypeIndex("TechTools"), 11);
    EXPECT_EQ(PortfolioDataTypeIndex("Kalvexion new (symbol)"), 7);
    EXPECT_EQ(PortfolioDataTypeIndex("Nothing like it"), 2);
    EXPECT_EQ(PortfolioDataTypeIndex(""), 2);
}

// The outside charting program's server: three chart lists.
class PortfolioTC2000Server : public mkt::ITC2000Server {
public:
    bool Connect() override { return true; }
    bool GetAllChartLists(std::vector<std::string>& names, std::vector<int32_t>& kinds) override {
        names = {"Favourites", "Scan A", "Third"};
        kinds = {7, 1, 1};
        return true;
    }
    bool GetSymbolsForChartList(int32_t, std::vector<std::string>&, std::vector<int32_t>&) override { return false; }
    bool WordenNumFromSymbol(const std::string&, int32_t&) override { return false; }
    bool GetPrices(int32_t, std::vector<float>&, std::vector<float>&, std::vector<float>&, std::vector<float>&,
                   std::vector<int32_t>&, std::vector<int32_t>&) override {
        return false;
    }
};

TEST(PortfolioCharts, ChartListsComeFromTheServerOrNotAtAll) {
    std::vector<std::string> lists;
    mkt::SetTC2000ServerMaker({});
    EXPECT_FALSE(GetTC2000ChartLists(lists));
    EXPECT_TRUE(lists.empty());

    mkt::SetTC2000ServerMaker([] { return std::make_unique<PortfolioTC2000Server>(); });
    EXPECT_TRUE(GetTC2000ChartLists(lists));
    EXPECT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[2].rfind("Third", 0), 0u) << lists[2];
    mkt::SetTC2000ServerMaker({});
}

}  // namespace
