// The stored-histogram analysis: scores from the tables of a data folder
// written here, from a report's grid, its title, range, element and where
// its lines go.
#include "studies/histogram_analysis.h"

#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "studies/tests/analysis_fixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace histogram_analysis_test {

namespace fs = std::filesystem;
using analysis_fixtures::TAnalysisScene;
using analysis_fixtures::TRecordingCanvas;

// Each test gets a fresh folder of tables, a log that records lines, and a scene with a chart view
// and a pane. Tests fill the tables through Exec and look for reported failures through Logged.
class HistogramAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Ids are reused, so SetUp also clears what an aborted run may have left.
        db_ = fs::temp_directory_path() / ("qv_histogram_analysis_" + std::to_string(::getpid()));
        fs::remove_all(db_);
        CreateInstallationTables(db_);
        log_.SetDebugMode(true);
    }
    void TearDown() override { fs::remove_all(db_); }

    void Exec(const char* table, const std::string& sql) const {
        sqlite3* db = nullptr;
        // Each table is a SQLite database in its own .cds file. A failed ASSERT leaves only Exec,
        // not the calling test, which then goes on without its rows.
        ASSERT_EQ(sqlite3_open((db_ / (std::string(table) + ".cds")).c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        // SQLite allocates the error text, so it is released with sqlite3_free, which accepts null
        // when there was no error.
        sqlite3_free(err);
        sqlite3_close(db);
    }
    bool Logged(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the changing tail of a message does not matter.
        for (const auto& l : log_.lines)
            if (l.second.rfind(prefix, 0) == 0) return true;
        return false;
    }

    fs::path db_;
    TRecordingLog log_;
    TAnalysisScene scene;
};

TEST_F(HistogramAnalysisTest, TwoStoredHistogramsOfOneFolderKeepTheirOwnScores) {
    Exec("HISTGRMS", "INSERT INTO HISTGRMS (HistogramNumber, Name, ChartNo, ReportType) VALUES "
                     "(4, 'Spring', 1, 1), (9, 'Fall', 1, 2)");
    // The rows of the two histograms alternate, so reading by position or without the number
    // filter would mix their scores.
    Exec("HSTSCORS", "INSERT INTO HSTSCORS (HistogramNumber, Date, Score) VALUES "
                     "(4, 43900.5, 3), (9, 43901, 12), (4, 43902, 7), (9, 43903, 2)");
    THistogramAnalysis a(scene.View(), &scene.pane, db_, 4);
    EXPECT_EQ(a.Title(), "FTB : Spring");
    EXPECT_EQ(a.Vector().Entries(), (std::vector<TBarDateAndScore>{{43900.5, 3}, {43902, 7}}));
    THistogramAnalysis b(scene.View(), &scene.pane, db_, 9);
    EXPECT_EQ(b.Title(), "CTP : Fall");
    EXPECT_EQ(b.Vector().MaxValue(), 12);
    // Both bounds start at 1, a value neither should end with, so an untouched output would be
    // noticed. The range runs from 0 to the highest score, 12, not from the lowest score, 2.
    float min = 1, max = 1;
    b.GetIndicatorValueRange(1, 2, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 12);
    EXPECT_TRUE(b.IsHistogramNumber(9));
    EXPECT_EQ(b.GetPropertiesCaption(), "");
    EXPECT_EQ(b.GetDetailsCaption(), "");
}

TEST_F(HistogramAnalysisTest, AMissingNumberPaintsOnlyTheTitle) {
    THistogramAnalysis a(scene.View(), &scene.pane, db_, 77);
    EXPECT_TRUE(Logged("No histogram data for 77"));
    EXPECT_TRUE(a.Vector().Empty());
    EXPECT_EQ(a.Title(), "DTP : ");
    float min = 1, max = 1;
    a.GetIndicatorValueRange(1, 2, min, max);
    // With no scores the upper bound is 0 as well, so the range is empty.
    EXPECT_EQ(max, 0);
    TRecordingCanvas canvas;
    a.Paint(canvas);
    EXPECT_TRUE(canvas.segments.empty());
    // The title alone accounts for two text calls; the daily chart at the end of these tests
    // relies on the same count.
    EXPECT_EQ(canvas.texts.size(), 2u);

    pugi::xml_document doc;
    // The element has no histogramNumber attribute. An object is still returned, so callers have
    // to ask IsValid before they use it.
    auto from_xml = THistogramAnalysis::CreateForXml(scene.View(), doc.append_child("histogram"), &scene.pane, db_);
    EXPECT_FALSE(from_xml->IsValid());
    EXPECT_EQ(from_xml->HistogramNumber(), -1);
}

TEST_F(HistogramAnalysisTest, ATableFileThatIsNoDatabaseGivesAnEmptyVector) {
    // SQLite does not read a file's header until it is first used, so opening this text can
    // succeed and the failure come with the query. Either way the caller gets an empty vector and
    // a log line, not an exception.
    std::ofstream(db_ / "HSTSCORS.cds", std::ios::trunc) << "not a database at all, just some text";
    EXPECT_TRUE(THistogramVector::CreateFromDatabase(db_, 4).Empty());
    EXPECT_TRUE(Logged("Exception THistogramVector.CreateFromDatabase: "));
}

TEST_F(HistogramAnalysisTest, GridRowsAreReadFromRowOneUpToTheFirstCellThatIsNoDate) {
    // Row 0 is the heading, column 1 the date and column 2 the score. "Total" is not a date and
    // ends the reading, so the valid row below it is left out and three entries remain.
    const THistogramGrid grid = {
        {"Day", "Target Date", "Score"},
        {"Mon", "3/2/2020", "4"},
        {"Tue", "3/3/2020 10:37", "9"},
        {"Wed", "4 Mar 2020 10:37", "2"},   // the plain locale's short date
        {"", "Total", "13"},
        {"Wed", "3/4/2020", "1"},
    };
    const THistogramVector v = THistogramVector::CreateFromDataGrid(grid);
    ASSERT_EQ(v.Entries().size(), 3u);
    // Dates are day numbers with the time as a fraction: 3/2/2020 is 43892, and 10:37 adds 637 /
    // 1440, about 0.4424.
    EXPECT_EQ(v.Entries()[0].Date, 43892);
    EXPECT_NEAR(v.Entries()[1].Date, 43893 + (10 * 60 + 37) / 1440.0, 1e-9);
    EXPECT_EQ(v.Entries()[1].Score, 9);
    EXPECT_NEAR(v.Entries()[2].Date, 43894 + (10 * 60 + 37) / 1440.0, 1e-9);

    const THistogramGrid garbage = {{"h", "h", "h"}, {"x", "13/45/2020", "4"}, {"x", "3/2/2020", "many"}};
    EXPECT_TRUE(THistogramVector::CreateFromDataGrid(garbage).Empty());
    // Here the date is good, so reading gets as far as the score, and a score that is not a number
    // also leaves the vector empty.
    const THistogramGrid bad_score = {{"h", "h", "h"}, {"x", "3/2/2020", "many"}};
    EXPECT_TRUE(THistogramVector::CreateFromDataGrid(bad_score).Empty());
    EXPECT_TRUE(Logged("Exception THistogramVector.CreateFromDataGrid: "));

    auto a = THistogramAnalysis::CreateFromDataGrid(scene.View(), &scene.pane, grid, 0, 5);
    EXPECT_EQ(a->Title(), "DTP");
    a->SetHistogramName("Saved");
    EXPECT_EQ(a->Title(), "DTP : Saved");
    // A number of -1 keeps the present one, 5, while 8 below replaces it. The entries are
    // replaced, not added to: one is left of the former three.
    a->UpdateFromDataGrid({{"h"}, {"x", "3/5/2020", "2"}}, -1);
    EXPECT_EQ(a->HistogramNumber(), 5);
    EXPECT_EQ(a->Vector().Entries().size(), 1u);
    EXPECT_EQ(scene.pane.invalidations, 1);
    a->UpdateFromDataGrid(grid, 8);
    EXPECT_EQ(a->HistogramNumber(), 8);
    pugi::xml_document doc;
    EXPECT_STREQ(a->WriteToXml(doc).attribute("histogramNumber").value(), "8");
}

TEST_F(HistogramAnalysisTest, AnIntradayScoreIsDrawnOnItsOwnMinuteBar) {
    // One day of one-minute bars from 9:00.
    std::vector<TBar> bars;
    const double day = fixtures::Day(2026, 3, 2);
    // The 420 bars run from 9:00 to 15:59. 10:37 is 97 minutes after 9:00, and bars count from 1,
    // which gives bar 98.
    for (int m = 0; m < 420; ++m) bars.push_back(fixtures::Bar(day + (9 * 60 + m) / 1440.0, 50, 51, 49, 50));
    scene.chart_pane.chart = TChart::CreateFromBars('I', 2, bars);
    scene.chart_pane.view.SetRange(1, 420);
    scene.pane.SetValueScale(0, 10);
    THistogramVector v;
    v.Add({day + (10 * 60 + 37) / 1440.0, 10});
    auto a = THistogramAnalysis::CreateFromScores(scene.View(), &scene.pane, v, 1, 3);
    TRecordingCanvas canvas;
    a->Paint(canvas);
    ASSERT_EQ(canvas.InColor(kBgrFuchsia).size(), 1u);
    // 10:37 is bar 98 (9:00 is bar 1).
    EXPECT_EQ(canvas.InColor(kBgrFuchsia)[0].x1, scene.pane.XToPixel(98));

    // On a daily chart counted in bars only the title is drawn.
    scene.chart_pane.chart = series_fixtures::WavyChart(120);
    // The analysis is not rebuilt: it reaches the chart through the scene's view, so the next
    // Paint works on the daily bars.
    scene.chart_pane.view.SetRange(1, 120);
    scene.chart_pane.state.SetCountMode(TQvState::kCountBars);
    ASSERT_TRUE(scene.chart_pane.state.CountsBars());
    TRecordingCanvas daily;
    a->Paint(daily);
    EXPECT_TRUE(daily.InColor(kBgrFuchsia).empty());
    EXPECT_EQ(daily.texts.size(), 2u);
}

}  // namespace histogram_analysis_test
