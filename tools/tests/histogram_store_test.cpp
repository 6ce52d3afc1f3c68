// Tests of the saved histograms: replacing by name, chart and type with the
// scores, numbering, deleting by type, and a failure half-way through a save.
#include "tools/histogram_store.h"

#include "core/histogram_tables.h"
#include "core/qv_table.h"
#include "core/table_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Saves, lists and deletes histograms in real SQLite tables that are created anew in a temporary
// folder for each test. The tests go through the store's functions and read the results back with
// Scores and the list and find calls. Exec goes round the store with plain SQL, to plant rows of
// another type or a trigger that makes a save fail.
class HistogramStore : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = fs::temp_directory_path() / ("qv_hist_" + std::to_string(::getpid()));
        // The process id keeps test runs that overlap apart; removing the folder first clears what
        // an interrupted run with the same id may have left.
        fs::remove_all(db_);
        CreateInstallationTables(db_);
    }
    void TearDown() override { fs::remove_all(db_); }

    // A failed ASSERT here ends Exec but not the test that called it, which goes on with its next
    // statement.
    void Exec(std::string_view table, const std::string& sql) const {
        TTableDb db(db_, {table});
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    std::vector<int> Scores(int32_t number) const {
        std::vector<int> s;
        for (const auto& r : LoadHistogramScores(db_, number)) s.push_back(r.Score);
        return s;
    }
    fs::path db_;
};

TEST_F(HistogramStore, ReplacesByNameChartAndTypeTogetherWithItsScores) {
    EXPECT_EQ(SaveHistogramTables(db_, "Top", 1, 0, {{45300, 10}, {45301, 20}}), 1);
    EXPECT_EQ(SaveHistogramTables(db_, "Top", 1, 1, {{45300, 5}}), 2);   // another type
    EXPECT_EQ(SaveHistogramTables(db_, "Top", 2, 0, {{45300, 7}}), 3);   // another chart
    // The replaced histogram does not keep its number: 3 is the highest in use, so the new one
    // becomes 4.
    EXPECT_EQ(SaveHistogramTables(db_, "Top", 1, 0, {{45310, 30}}), 4);  // replaces number 1
    const auto list = ListHistograms(db_, 1, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Number, 4);
    EXPECT_EQ(list[0].Name, "Top");
    EXPECT_TRUE(Scores(1).empty());
    EXPECT_EQ(Scores(4), std::vector<int>{30});
    EXPECT_EQ(Scores(2), std::vector<int>{5});
    EXPECT_EQ(Scores(3), std::vector<int>{7});
    EXPECT_DOUBLE_EQ(LoadHistogramScores(db_, 4)[0].Date, 45310);
    // Names are kept to 24 characters, and a longer name replaces its cut form.
    const std::string longName(30, 'x');
    const int32_t n = SaveHistogramTables(db_, longName, 1, 2, {});
    EXPECT_EQ(FindHistogram(db_, n).Name, std::string(24, 'x'));
    // The same 30 characters must match the stored 24. If the uncut name were compared, the list
    // would hold two entries.
    SaveHistogramTables(db_, longName, 1, 2, {});
    EXPECT_EQ(ListHistograms(db_, 1, 2).size(), 1u);
}

TEST_F(HistogramStore, NewNumbersFollowTheHighestOfAnyType) {
    // The planted row belongs to another chart and another type, yet number 10 pushes the next one
    // to 11: all histograms share one sequence.
    Exec("HISTGRMS", "INSERT INTO HISTGRMS (HistogramNumber, Name, ChartNo, ReportType) VALUES (10, 'p', 5, 3)");
    EXPECT_EQ(SaveHistogramTables(db_, "t", 1, 0, {}), 11);
}

TEST_F(HistogramStore, DeletingTakesTheRowsOfItsType) {
    const int32_t time = SaveHistogramTables(db_, "time", 1, 0, {{45300, 10}});
    Exec("HISTGRMS", "INSERT INTO HISTGRMS (HistogramNumber, Name, ChartNo, ReportType) VALUES (7, 'price', 1, 3)");
    Exec("CPPLines", "INSERT INTO CPPLines (HistogramNumber, PRICE) VALUES (7, '1.5')");
    // This score is planted under the price histogram's number to show that the type decides which
    // table is emptied: CPPLines for type 3, HSTSCORS for type 0.
    Exec("HSTSCORS", "INSERT INTO HSTSCORS (HistogramNumber, Date, Score) VALUES (7, 45300, 99)");
    DeleteHistogram(db_, 7);
    // A number that is not found gives a record with Number 0.
    EXPECT_EQ(FindHistogram(db_, 7).Number, 0);
    {
        TTableDb db(db_, {"CPPLines"});
        TStatement st = db.Prepare(db.Table("CPPLines"), "SELECT COUNT(*) FROM CPPLines");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.First(), 0);
    }
    EXPECT_EQ(Scores(7), std::vector<int>{99});  // a price histogram has no scores to delete
    DeleteHistogram(db_, time);
    EXPECT_TRUE(Scores(time).empty());
    EXPECT_TRUE(ListHistograms(db_, 1, 0).empty());
}

TEST_F(HistogramStore, AFailureBetweenDeleteAndInsertKeepsTheOldHistogram) {
    const int32_t old = SaveHistogramTables(db_, "Keep", 1, 0, {{45300, 10}, {45301, 20}});
    // Writing a score of 999 fails after the old histogram was deleted in the transaction.
    Exec("HSTSCORS",
         "CREATE TRIGGER fail_score BEFORE INSERT ON HSTSCORS WHEN NEW.Score = 999 "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // The score of 1 comes first, so the failure strikes after the delete and after one new row.
    EXPECT_THROW(SaveHistogramTables(db_, "Keep", 1, 0, {{45400, 1}, {45401, 999}}), ETableError);
    const auto list = ListHistograms(db_, 1, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Number, old);
    EXPECT_EQ(Scores(old), (std::vector<int>{10, 20}));
}

}  // namespace
