// Tests of storing swing sets in a data folder of their own: saving, saving
// under a name, loading, and what a failed or refused save leaves behind.
#include "core/folders.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/swings_rec.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "swings/swings.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace swing_fixtures;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder with newly created tables and a 40-bar chart in memory. A test builds a
// set with NewSet, saves it and reads it back through StoredRows or a second TSwings, so what it
// compares comes from the tables and not from the object that wrote them. SetUp must point the exe
// folder at the test's own folder before a table is touched, because the table functions find
// their files through it.
class SwingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs at the same moment apart. A child of the race
        // test therefore gets a root of its own here and removes only that one in TearDown.
        root_ = fs::temp_directory_path() / ("qv_swings_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string());
        CreateInstallationTables(GetDbFolder());
        // 40 daily bars zigzagging every 5 bars.
        std::vector<HLC> bars;
        for (int i = 0; i < 40; ++i) {
            // Closes climb 100, 110, 120, 130, 140 over bars 1 to 5, then fall 100, 90, 80, 70, 60
            // over bars 6 to 10, and so on. Bars 5, 15, 25 and 35 are peaks, bars 10, 20, 30 and
            // 40 troughs, which is why the tests put their pivots there.
            const float c = 100.0f + ((i / 5) % 2 ? -10.0f : 10.0f) * static_cast<float>(i % 5);
            bars.push_back({c + 1, c - 1, c});
        }
        all_bars_ = bars;
        chart_ = ChartOf(bars);
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }

    // Runs SQL on one table file directly, as damage or another program would.
    void Exec(const char* table, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(TableFilePath(GetDbFolder(), table).c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // An EXPECT and not an ASSERT, so that after a failed statement the message is still freed
        // and the file closed.
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // "bar type" of every stored row of a set, in table order.
    std::string StoredRows(int32_t swings_no) {
        // Opens the table anew and turns dates into bar numbers on the full 40-bar chart, so rows
        // outside a shorter chart under test still show, as in "5H 10L".
        TTableDb db(GetDbFolder(), {"Pivots"});
        std::string out;
        for (const TPivotsRec& r : ReadCheckedPivotRows(db, swings_no)) {
            if (!out.empty()) out += ' ';
            out += std::to_string(chart_->FindBarIndex(r.Date)) + r.Type;
        }
        return out;
    }
    // Builds an unsaved set whose pivots alternate from a high, or from a low when first_high is
    // false.
    std::unique_ptr<TSwings> NewSet(const std::vector<int>& bars, bool first_high = true) {
        TSwingParams p;
        p.SwingPct = 5;
        p.MinBars = 2;
        return std::make_unique<TSwings>(*chart_, TSwingsRec::Create(3, 'D', p), PivotsAt(*chart_, bars, first_high));
    }

    fs::path root_;
    // Kept so that a test can cut a shorter chart out of the same bars.
    std::vector<HLC> all_bars_;
    std::unique_ptr<TChart> chart_;
};

}  // namespace

TEST_F(SwingsStoreTest, SaveAsThenLoadGivesTheSamePivots) {
    auto set = NewSet({5, 10, 15, 20});
    const int32_t no = set->SaveAs(3, "weekly swings");
    ASSERT_GT(no, 0);
    // SaveAs hands the new number to the object too, so a later plain Save writes to the same set.
    EXPECT_EQ(set->GetSwingsNo(), no);
    EXPECT_FALSE(set->Modified());
    EXPECT_EQ(FindSwingSet(GetDbFolder(), 3, "weekly swings"), no);

    auto loaded = TSwings::CreateFromTable(*chart_, no);
    EXPECT_EQ(Describe(loaded->Pivots()), "5H 10L 15H 20L");
    EXPECT_EQ(loaded->GetName(), "weekly swings");
    EXPECT_EQ(loaded->GetMinBars(), 2);
    EXPECT_FALSE(loaded->Modified());
    // Bar 10 closes at 60 with its low 1 below, so the loaded pivot must give 59.
    EXPECT_EQ(loaded->GetPivot(2).Price(), chart_->GetBar(10).Low);

    // Edited and saved again in place.
    loaded->DeletePivot(4);
    EXPECT_TRUE(loaded->Modified());
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(StoredRows(no), "5H 10L 15H");
}

TEST_F(SwingsStoreTest, NewSetsTakeNumbersNeverGivenBefore) {
    auto a = NewSet({5, 10});
    const int32_t first = a->SaveAs(3, "a");
    // With its only set deleted the table no longer shows the number, so taking the highest stored
    // number plus one would hand it out again.
    TSwingsRec::CreateByKey(GetDbFolder(), first).Delete(GetDbFolder());
    auto b = NewSet({5, 10});
    EXPECT_GT(b->SaveAs(3, "b"), first);
}

TEST_F(SwingsStoreTest, NonAlternatingPivotsAreNotSaved) {
    auto good = NewSet({5, 10});
    const int32_t no = good->SaveAs(3, "kept");
    TPivotList bad = PivotsAt(*chart_, {5, 10, 15}, true);
    // Leaves 5H 15H. The set is then refused twice: under a used name, where the old rows must
    // survive, and under a new one, where no set may appear.
    bad.Delete(2);  // two highs side by side
    TSwings set(*chart_, TSwingsRec::Create(3, 'D', {}), std::move(bad));
    TScriptedPrompt prompt;
    EXPECT_EQ(set.SaveAs(3, "kept"), -1);
    EXPECT_EQ(set.SaveAs(3, "new"), -1);
    EXPECT_EQ(prompt.messages, std::vector<std::string>(2, "Pivots do not alternate. Swings not saved"));
    EXPECT_EQ(StoredRows(no), "5H 10L");
    EXPECT_EQ(FindSwingSet(GetDbFolder(), 3, "new"), 0);
}

TEST_F(SwingsStoreTest, SaveAsOntoAUsedNameKeepsItsNumber) {
    const int32_t no = NewSet({5, 10})->SaveAs(3, "same");
    auto other = NewSet({15, 20, 25}, false);
    EXPECT_EQ(other->SaveAs(3, "same"), no);
    // The old pivots at 5 and 10 lie inside this chart, so they are replaced and not merged with
    // the new ones.
    EXPECT_EQ(StoredRows(no), "15L 20H 25L");
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 1);
}

TEST_F(SwingsStoreTest, SavingFromAShorterChartKeepsTheStoredPivotsOutsideIt) {
    const int32_t no = NewSet({5, 10, 15, 20, 25, 30, 35})->SaveAs(3, "long");
    // The same bars loaded from bar 11 to bar 29 only.
    std::vector<HLC> middle(all_bars_.begin() + 10, all_bars_.begin() + 29);
    // Starts at the date of bar 11, so stored dates meet the same bars under new numbers: bar n
    // here is bar n + 10 of the long chart.
    auto short_chart = TChart::CreateFromBars('D', 2, BarsOf(middle, chart_->GetBar(11).Date));
    auto loaded = TSwings::CreateFromTable(*short_chart, no);
    EXPECT_EQ(loaded->PivotCount(), 3) << "only 15, 20 and 25 lie inside";
    loaded->DeletePivot(1);
    TScriptedPrompt prompt;
    EXPECT_FALSE(loaded->Save()) << "5H 10L 20L 25H 30L 35H would not alternate";
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(StoredRows(no), "5H 10L 15H 20L 25H 30L 35H");
    // Replacing 20L 25H by a low at 22 and a high at 27 inside the range.
    auto replaced = TSwings::CreateFromTable(*short_chart, no);
    // Deleted from the back, since removing pivot 2 first would turn 25H into pivot 2 and leave no
    // pivot 3.
    replaced->DeletePivot(3);
    replaced->DeletePivot(2);
    // Bars 12 and 17 of the short chart are 22 and 27 of the long one. Together with the rows
    // outside, the result alternates, so this save is accepted.
    replaced->InsertPivot(TPivot::CreateLow(short_chart->GetBar(12), false));
    replaced->InsertPivot(TPivot::CreateHigh(short_chart->GetBar(17), false));
    ASSERT_TRUE(replaced->Save());
    EXPECT_EQ(StoredRows(no), "5H 10L 15H 22L 27H 30L 35H");
}

TEST_F(SwingsStoreTest, AFailureHalfWayLeavesTheOldRows) {
    const int32_t no = NewSet({5, 10, 15, 20})->SaveAs(3, "safe");
    // The trigger refuses just the row dated bar 25; rows for the four old pivots can still be
    // written. The failure thus comes from the table and not from the check for alternation, which
    // 5H 10L 15H 20L 25H passes.
    Exec("Pivots", "CREATE TRIGGER fail BEFORE INSERT ON Pivots WHEN NEW.Date = " +
                       std::to_string(chart_->GetBar(25).Date) + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    auto set = TSwings::CreateFromTable(*chart_, no);
    set->InsertPivot(TPivot::CreateHigh(chart_->GetBar(25), false));
    // The new name puts a second change into the failed save, one that belongs to the set's own
    // row. It must be undone along with the pivots.
    set->SetName("renamed");
    TScriptedPrompt prompt;
    EXPECT_FALSE(set->Save());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].rfind(kSwingTableDamaged, 0), 0u) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find("disk full"), std::string::npos) << prompt.messages[0];
    EXPECT_EQ(StoredRows(no), "5H 10L 15H 20L");
    EXPECT_EQ(TSwingsRec::CreateByKey(GetDbFolder(), no).GetName(), "safe");
    // The edits are still unsaved, so the flag has to stay up.
    EXPECT_TRUE(set->Modified());
}

TEST_F(SwingsStoreTest, BadRowsAreLoggedAndSkipped) {
    const int32_t no = NewSet({5, 10, 15, 20, 25})->SaveAs(3, "damaged");
    const std::string at = " WHERE SwingsNo = " + std::to_string(no) + " AND Date = ";
    Exec("Pivots", "UPDATE Pivots SET Price = NULL" + at + std::to_string(chart_->GetBar(10).Date));
    // SQLite accepts text in a numeric column of an ordinary table, so such a row can really be
    // stored.
    Exec("Pivots", "UPDATE Pivots SET High = 'abc'" + at + std::to_string(chart_->GetBar(15).Date));
    Exec("Pivots", "UPDATE Pivots SET Type = 'X'" + at + std::to_string(chart_->GetBar(20).Date));
    TRecordingLog log;
    auto set = TSwings::CreateFromTable(*chart_, no);
    // Two highs side by side are loaded as they are: alternation is demanded on saving, not on
    // loading.
    EXPECT_EQ(Describe(set->Pivots()), "5H 25H");
    ASSERT_EQ(log.lines.size(), 3u);
    for (const auto& [level, text] : log.lines) {
        EXPECT_EQ(level, kLogWarning);
        EXPECT_NE(text.find("Pivots.cds"), std::string::npos) << text;
    }
    // Lines come in row order, the first for bar 10 and the third for bar 20.
    EXPECT_NE(log.lines[0].second.find("Price"), std::string::npos);
    EXPECT_NE(log.lines[2].second.find("type"), std::string::npos);
}

TEST_F(SwingsStoreTest, AMissingSetRowIsLogged) {
    TRecordingLog log;
    EXPECT_THROW(TSwings::CreateFromTable(*chart_, 99), std::exception);
    EXPECT_EQ(TSwings::LoadOrLog(*chart_, 99), nullptr);
    // The two calls together leave a single line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("Unable to find record in Swings.cds"), std::string::npos);
}

TEST_F(SwingsStoreTest, EditingInsertsInDateOrderAndIgnoresATakenDate) {
    auto set = NewSet({5, 15});
    // Cleared first, so that the flag checked below can come only from the edits.
    set->ClearModified();
    // Bar 15 already carries a pivot, so nothing is inserted and the set does not count as
    // changed.
    EXPECT_FALSE(set->InsertPivot(TPivot::CreateLow(chart_->GetBar(15), false)));
    EXPECT_FALSE(set->Modified());
    EXPECT_TRUE(set->InsertPivot(TPivot::CreateLow(chart_->GetBar(10), false)));
    EXPECT_TRUE(set->InsertPivot(TPivot::CreateLow(chart_->GetBar(20), false)));
    EXPECT_TRUE(set->InsertPivot(TPivot::CreateLow(chart_->GetBar(2), false)));
    // Bars 10, 20 and 2 were added in that order. The three lows in a row show that editing does
    // not enforce alternation.
    EXPECT_EQ(Describe(set->Pivots()), "2L 5H 10L 15L 20L");
    EXPECT_TRUE(set->Modified());
}

// ---- two programs saving one name at once ----

#include "platform/tests/child_process_support.h"

namespace {

// One of two processes that save a set under one name of one chart at the
// same moment: each says it is ready, waits for the word and saves.
TEST_F(SwingsStoreTest, RaceChildSavesUnderTheName) {
    const std::string root = child_process::ChildSetting("QV_SWINGS_RACE_ROOT");
    if (root.empty()) GTEST_SKIP() << "run by SwingsStoreTest.SaveAsFromTwoProcessesLeavesOneSetOfTheName";
    // Leaves the folder made by this process's SetUp for the parent's, where both children meet on
    // the same tables.
    UseExeFolder(root + "/bin/");
    const std::string go = child_process::ChildSetting("QV_SWINGS_RACE_GO");
    std::ofstream(go + "." + child_process::ChildSetting("QV_SWINGS_RACE_INDEX")) << "ready";
    ASSERT_TRUE(child_process::WaitForFile(go));
    const int32_t chart_no = std::stoi(child_process::ChildSetting("QV_SWINGS_RACE_CHART"));
    // Both children must succeed: the later one saves onto the name the earlier one has just
    // taken.
    EXPECT_GT(NewSet({5, 10, 15})->SaveAs(chart_no, "raced"), 0);
}

TEST_F(SwingsStoreTest, SaveAsFromTwoProcessesLeavesOneSetOfTheName) {
    for (int round = 0; round < 6; ++round) {
        // A new chart number and a new signal file for each round, so nothing left by an earlier
        // round can release the children or be counted.
        const int32_t chart_no = 100 + round;
        const std::string go = (root_ / ("go" + std::to_string(round))).string();
        std::vector<pid_t> children;
        for (const char* index : {"1", "2"})
            children.push_back(child_process::StartSelf("SwingsStoreTest.RaceChildSavesUnderTheName",
                                                        {{"QV_SWINGS_RACE_ROOT", root_.string()},
                                                         {"QV_SWINGS_RACE_GO", go},
                                                         {"QV_SWINGS_RACE_INDEX", index},
                                                         {"QV_SWINGS_RACE_CHART", std::to_string(chart_no)}}));
        // Both children are past their start-up before the word is given, which brings the two
        // saves close together.
        ASSERT_TRUE(child_process::WaitForFile(go + ".1") && child_process::WaitForFile(go + ".2"));
        std::ofstream(go) << "go";
        for (pid_t child : children) {
            ASSERT_GT(child, 0);
            // A child's failed expectation reaches this test only through its exit code.
            EXPECT_EQ(child_process::WaitChild(child), 0);
        }
        EXPECT_EQ(CountSwingSets(GetDbFolder(), chart_no), 1) << "round " << round;
        EXPECT_GT(FindSwingSet(GetDbFolder(), chart_no, "raced"), 0);
    }
}

}  // namespace
