// Tests of a custom price projection: the bins, the highlighted bin and the
// scroll rule, removing and keeping rows, and saving and loading through the
// data folder's tables (replacing a projection of the same name in one go).
#include "tools/cpp_projection.h"

#include "core/histogram_tables.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/text_utils.h"
#include "tools/histogram_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace cpp_projection_test {

// Checks a price projection from its rows to its stored tables. The helpers turn bare prices into
// rows; the tests add them, sort, then build bins, in that order, and read back rows, bins,
// highlight and scroll position. Row edits work on the highlighted bin and report through a
// scripted prompt, so a bin has to be highlighted first. The store tests save sorted rows with
// their bin size into a temporary data folder and rebuild the bins after loading.
TProjectionRow PriceRow(double price, const char* kind = " Ret") {
    const TProjectionAnchor first{"Mon 3-Jan-2022", "100.00", 'L'}, second{"Fri 7-Jan-2022", "110.00", 'H'},
        third{"Fri 14-Jan-2022", "104.00", 'L'};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    // The text cell has two decimals, while the number is narrowed to float. Comparisons with a
    // price such as 100.2 therefore need static_cast<float>(100.2) or a tolerance.
    return MakeProjectionRow(text, " 0.618", kind, first, second, third, static_cast<float>(price));
}

// The direction is set before the sort that uses it, and the bin size comes last so that the bins
// are built from rows already in order.
TCppProjection Projection(std::initializer_list<double> prices, double bin_size, bool ascending = true) {
    TCppProjection p;
    p.SetAscending(ascending);
    for (double price : prices) p.AddRow(PriceRow(price));
    p.SortByPrice();
    p.SetBinSize(bin_size);
    return p;
}

// Takes the prices in list order, so comparing the result checks both the values and the sorting.
std::vector<double> RowPrices(const TCppProjection& p) {
    std::vector<double> v;
    for (const auto& r : p.SortedRows()) v.push_back(r.RawPrice);
    return v;
}

// One set of rows and the bins expected from it. The bin size is a percentage applied to both
// sides of a price.
struct BinCase {
    const char* what;
    std::vector<double> prices;
    double bin_size;
    std::vector<TCppBin> bins;
};

TEST(CppProjectionBins, TableOfCases) {
    const BinCase cases[] = {
        // 100.4 widened by 0.25 % starts at 100.149, inside [99.75, 100.25]: one bin.
        {"overlapping", {100, 100.4}, 0.25, {{99.75, 100.651, 2}}},
        {"apart", {100, 101}, 0.25, {{99.75, 100.25, 1}, {100.7475, 101.2525, 1}}},
        {"unsorted input", {101, 100}, 0.25, {{99.75, 100.25, 1}, {100.7475, 101.2525, 1}}},
        {"chain of three", {100, 100.4, 100.8}, 0.25, {{99.75, 101.052, 3}}},
        {"size 0 builds nothing", {100, 101}, 0, {}},
        {"no rows", {}, 0.25, {}},
    };
    // The same expected bins serve both directions: bins run from low to high even when the rows
    // are listed from high to low.
    for (const BinCase& c : cases)
        for (bool ascending : {true, false}) {
            TCppProjection p;
            p.SetAscending(ascending);
            for (double price : c.prices) p.AddRow(PriceRow(price));
            p.SortByPrice();
            // The return value tells whether the size was accepted, not whether bins came out:
            // 0.25 without rows gives true and an empty list, size 0 gives false.
            EXPECT_EQ(p.SetBinSize(c.bin_size), c.bin_size != 0) << c.what;
            // Stops the test on a wrong count, because the loop below indexes both lists by the
            // same i.
            ASSERT_EQ(p.Bins().size(), c.bins.size()) << c.what << (ascending ? " ascending" : " descending");
            for (size_t i = 0; i < c.bins.size(); ++i) {
                EXPECT_NEAR(p.Bins()[i].Low, c.bins[i].Low, 1e-3) << c.what << " bin " << i;
                EXPECT_NEAR(p.Bins()[i].High, c.bins[i].High, 1e-3) << c.what << " bin " << i;
                EXPECT_EQ(p.Bins()[i].Count, c.bins[i].Count) << c.what << " bin " << i;
            }
        }
    // Rows added after a sort are merged in: the same order as one sort of all.
    TCppProjection m = Projection({105, 100.2}, 0.25);
    // The second 105 equals a row already in the list; both must survive the merge.
    for (double price : {102.0, 99.0, 105.0}) m.AddRow(PriceRow(price));
    m.SortByPrice();
    EXPECT_EQ(RowPrices(m), (std::vector<double>{99, static_cast<float>(100.2), 102, 105, 105}));
    m.SetAscending(false);
    m.SortByPrice();
    EXPECT_EQ(RowPrices(m), (std::vector<double>{105, 105, 102, static_cast<float>(100.2), 99}));
    // A descending list keeps its order; rows that are not numbers go last either way.
    TCppProjection d = Projection({100, 102, 101}, 0.25, false);
    EXPECT_EQ(RowPrices(d), (std::vector<double>{102, 101, 100}));
    // The row gets valid texts from price 0, then only its number is replaced by NaN. NaN compares
    // false with every number, so the sort needs a rule of its own to place it.
    TProjectionRow bad = PriceRow(0);
    bad.RawPrice = ParseRawPrice("x");
    d.AddRow(bad);
    d.SetAscending(true);
    d.SortByPrice();
    EXPECT_TRUE(std::isnan(d.Row(d.RowCount() - 1).RawPrice));
    // Uses the size kept from the 0.25 given earlier. Four rows give three bins, since the row
    // without a number belongs to none.
    d.BuildBins();
    EXPECT_EQ(d.Bins().size(), 3u);
    // A size of 0 leaves the bins built before alone.
    EXPECT_FALSE(d.SetBinSize(0));
    EXPECT_EQ(d.Bins().size(), 3u);
}

// Commit after commit (a few rows, a sort, a binning) gives the rows and
// bins of one sort and binning of all the rows, however the commits fall:
// above, below and inside the levels before, clustered or apart, with
// prices that are not numbers, in either direction and across a change of it.
TEST(CppProjectionBins, CommitsGiveTheSameAsOneBuild) {
    struct CommitCase {
        const char* what;
        double bin_size;
        bool ascending;
    };
    const CommitCase cases[] = {{"wide bins", 0.25, true}, {"narrow bins", 0.01, true}, {"descending", 0.25, false}};
    for (const CommitCase& c : cases) {
        TCppProjection step;
        step.SetAscending(c.ascending);
        // Set while there are no rows yet; the BuildBins calls below take the size from here.
        step.SetBinSize(c.bin_size);
        std::vector<double> all;
        uint32_t seed = 7;
        // The fixed seed repeats the same prices on every run, so a failing commit number can be
        // reproduced. Unsigned arithmetic wraps by definition, and the shift drops the low bits,
        // which vary least in this kind of generator.
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int commit = 0; commit < 60; ++commit) {
            // Centres run from 100 to 139.99 and rows lie within about 1.5 of them, so commits
            // land above, below and among earlier levels.
            const double centre = 100 + (next() % 4000) / 100.0;
            const int rows = 1 + static_cast<int>(next() % 9);
            for (int r = 0; r < rows; ++r) {
                // Narrowed here as well, so that the list of prices holds exactly the number the
                // row holds.
                const double price = static_cast<float>(centre + (next() % 300) / 100.0 - 1.5);
                step.AddRow(PriceRow(price));
                all.push_back(price);
            }
            // Happens at commits 5, 22, 39 and 56, on both sides of the change of direction at 40.
            // These rows are left out of the price list, so the fresh projection shows what the
            // bins must be without them.
            if (commit % 17 == 5) {
                TProjectionRow bad = PriceRow(0);
                bad.RawPrice = ParseRawPrice("x");
                step.AddRow(bad);
            }
            if (commit == 40) step.SetAscending(!c.ascending);
            step.SortByPrice();
            step.BuildBins();

            TCppProjection once;
            // Read from the growing projection rather than from the case, because the direction
            // changes at commit 40.
            once.SetAscending(step.Ascending());
            for (double price : all) once.AddRow(PriceRow(price));
            once.SortByPrice();
            once.SetBinSize(c.bin_size);
            ASSERT_EQ(step.Bins().size(), once.Bins().size()) << c.what << " commit " << commit;
            for (size_t i = 0; i < once.Bins().size(); ++i) {
                // Compared exactly, without the tolerance used in the table above: a bin extended
                // over several commits must end on the very same limits as one built at once.
                EXPECT_EQ(step.Bins()[i].Low, once.Bins()[i].Low) << c.what << " commit " << commit << " bin " << i;
                EXPECT_EQ(step.Bins()[i].High, once.Bins()[i].High) << c.what << " commit " << commit << " bin " << i;
                EXPECT_EQ(step.Bins()[i].Count, once.Bins()[i].Count) << c.what << " commit " << commit << " bin " << i;
            }
            // NaN is not equal even to itself, so those rows are taken out before the two lists
            // are compared.
            std::vector<double> numbers;
            for (double v : RowPrices(step))
                if (!std::isnan(v)) numbers.push_back(v);
            EXPECT_EQ(numbers, RowPrices(once)) << c.what << " commit " << commit;
        }
    }
}

// A comma is accepted as the decimal sign. Text that a C number parser would take, such as "nan"
// and "inf", gives NaN like plain rubbish does, and so does 1e300, which is too large for a float.
TEST(CppProjectionBins, RawPricesReadBackAsTheFloatsWritten) {
    EXPECT_EQ(ParseRawPrice("100.4"), static_cast<double>(100.4f));
    EXPECT_EQ(ParseRawPrice("1,5"), 1.5);
    for (const char* bad : {"", "x", "1e300", "nan", "inf"}) EXPECT_TRUE(std::isnan(ParseRawPrice(bad))) << bad;
}

struct HighlightCase {
    const char* what;
    bool ascending;
    double price;
    int visible_rows;
    bool mark;
    // Both are -1 when no bin is hit.
    int first, last;   // highlighted rows, 0-based
    // Grid rows count one more than list rows, so the expected top is the grid row just above the
    // highlight: list row 4 is grid row 5 and the top is 4. It is not less than 1, and not more
    // than 7 with five rows visible.
    int top;           // grid row to show at the top, -1 none
};

TEST(CppProjectionHighlight, TableOfRowsAndScrolling) {
    // Ten rows 100, 102, ..., 118 with bins of 0.25 %: one bin per row.
    const HighlightCase cases[] = {
        {"first row", true, 100, 5, true, 0, 0, 1},
        {"middle row", true, 108, 5, true, 4, 4, 4},
        {"near the end", true, 116, 5, true, 8, 8, 7},   // row 9 > 11 - 5 + 1 = 7
        {"last row", true, 118, 5, true, 9, 9, 7},
        {"all rows fit", true, 108, 11, true, 4, 4, -1},
        {"no bin", true, 101, 5, false, -1, -1, -1},
        {"descending middle", false, 108, 5, true, 5, 5, 5},
        {"descending first", false, 118, 5, true, 0, 0, 1},
    };
    for (const HighlightCase& c : cases) {
        TCppProjection p = Projection({100, 102, 104, 106, 108, 110, 112, 114, 116, 118}, 0.25, c.ascending);
        EXPECT_EQ(p.HighlightBinAt(c.price), c.mark) << c.what;
        EXPECT_EQ(p.FirstHighlightedRow(), c.first) << c.what;
        EXPECT_EQ(p.LastHighlightedRow(), c.last) << c.what;
        EXPECT_EQ(p.CanEditHighlighted(), c.mark) << c.what;
        EXPECT_EQ(p.ScrollTopRow(c.visible_rows), c.top) << c.what;
        // Checks the answer for single rows against the range, including that no row is marked
        // after a miss.
        for (int i = 0; i < p.RowCount(); ++i)
            EXPECT_EQ(p.IsRowHighlighted(i), c.mark && i >= c.first && i <= c.last) << c.what << " row " << i;
    }
    // A click beside every bin clears an earlier highlight.
    TCppProjection p = Projection({100, 100.4, 110}, 0.25);
    // 100 and 100.4 share the bin from 99.75 to 100.651, so a click at 100.2 marks rows 0 and 1.
    // The next bin starts at 109.725, which leaves 105 between the two.
    ASSERT_TRUE(p.HighlightBinAt(100.2));
    EXPECT_EQ(p.LastHighlightedRow(), 1);
    EXPECT_FALSE(p.HighlightBinAt(105));
    EXPECT_FALSE(p.CanEditHighlighted());
}

TEST(CppProjectionRows, RemoveAndKeepHighlightedRows) {
    // The row methods take no prompt argument; their messages and questions arrive in this object,
    // which replies with what Answer was given.
    TScriptedPrompt prompt;
    TCppProjection p = Projection({100, 100.4, 105, 110}, 0.25);
    // Cleared so that the true expected further down must come from the row edits.
    p.SetChanged(false);
    // Without a highlighted bin there is nothing to delete.
    EXPECT_EQ(p.RemoveHighlightedRows(), TCppRowEdit::kNothingToDelete);
    EXPECT_EQ(p.KeepHighlightedRows(), TCppRowEdit::kNothingToDelete);
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{kNothingToDelete, kNothingToDelete}));
    EXPECT_TRUE(prompt.questions.empty());

    ASSERT_TRUE(p.HighlightBinAt(100.1));
    // Declining leaves the highlight in place too: the second attempt works without another
    // HighlightBinAt.
    prompt.Answer(kMrNo);
    EXPECT_EQ(p.RemoveHighlightedRows(), TCppRowEdit::kDeclined);
    EXPECT_EQ(p.RowCount(), 4);
    prompt.Answer(kMrYes);
    EXPECT_EQ(p.RemoveHighlightedRows(), TCppRowEdit::kDone);
    // Two questions in total, so the calls without a highlight asked nothing.
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_NE(prompt.questions[1].text.find("delete the selected row(s)?"), std::string::npos);
    EXPECT_EQ(RowPrices(p), (std::vector<double>{105, 110}));
    // The removal rebuilds the bins itself; no sort or binning is called here. The highlight goes
    // with the deleted rows.
    EXPECT_EQ(p.Bins().size(), 2u);
    EXPECT_FALSE(p.CanEditHighlighted());
    EXPECT_TRUE(p.Changed());

    TCppProjection k = Projection({100, 105, 105.2, 110, 120}, 0.25);
    ASSERT_TRUE(k.HighlightBinAt(105.1));
    prompt.Answer(kMrYes);
    EXPECT_EQ(k.KeepHighlightedRows(), TCppRowEdit::kDone);
    // The last question is read because the prompt still holds the two from the removals above.
    EXPECT_NE(prompt.questions.back().text.find("delete all bins except for the selected bin?"), std::string::npos);
    ASSERT_EQ(RowPrices(k).size(), 2u);
    EXPECT_NEAR(RowPrices(k)[0], 105, 1e-4);
    EXPECT_NEAR(RowPrices(k)[1], 105.2, 1e-4);
    ASSERT_EQ(k.Bins().size(), 1u);
    EXPECT_EQ(k.Bins()[0].Count, 2);
    EXPECT_FALSE(k.CanEditHighlighted());
}

TEST(CppProjectionLayout, BarsInProportionToTheCountsLargestMarked) {
    // y = 1000 - 10 x price; a drawing area 40 wide from x 2.
    auto y_of = [](double price) { return static_cast<int>(1000 - 10 * price); };
    const std::vector<TCppBin> bins = {{10, 12, 1}, {20, 22, 4}, {30, 31, 2}, {40, 41, 0}, {50, 51, 3}};
    const auto bars = LayoutPriceHistogram(bins, 2, 40, y_of);
    // Lengths scale to the largest count: 1 of 4 gives 10 of the 40 pixels and 3 of 4 gives 30.
    // With the empty bin left out, bars[3] belongs to the fifth bin.
    ASSERT_EQ(bars.size(), 4u);  // a bin counting 0 draws nothing
    const int lengths[] = {10, 40, 20, 30};
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].Edge, 42);
        EXPECT_EQ(bars[i].Right, 43);
        EXPECT_EQ(bars[i].Edge - bars[i].Left, lengths[i]) << "bar " << i;
        EXPECT_EQ(bars[i].Largest, i == 1) << "bar " << i;
    }
    // The higher price has the smaller y, so the top comes from 12 (880). The bottom is one past
    // the y of 10 (900), just as Right is one past Edge.
    EXPECT_EQ(bars[0].Top, 880);
    EXPECT_EQ(bars[0].Bottom, 901);
    EXPECT_TRUE(LayoutPriceHistogram({}, 0, 40, y_of).empty());
    // With only zero counts there is no largest count to scale by, so the result must be empty.
    EXPECT_TRUE(LayoutPriceHistogram({{1, 2, 0}}, 0, 40, y_of).empty());
}

class CppProjectionStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test runs going on at the same time apart; a folder left under
        // that name is removed first.
        db_ = std::filesystem::temp_directory_path() / ("qv_cpp_store_" + std::to_string(::getpid()));
        std::filesystem::remove_all(db_);
        CreateInstallationTables(db_);
    }
    void TearDown() override { std::filesystem::remove_all(db_); }
    void Exec(std::string_view table, const std::string& sql) const {
        TTableDb db(db_, {table});
        char* err = nullptr;
        // A failed assertion here ends only this helper, and the calling test goes on.
        ASSERT_EQ(sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    std::filesystem::path db_;
};

TEST_F(CppProjectionStore, SaveAndLoadReproduceTheListBinSizeAndName) {
    TCppProjection p = Projection({101.5, 100, 100.4}, 0.5);
    const int32_t n = SaveCppProjection(db_, "Targets", 3, p.BinSize(), p.SortedRows());
    EXPECT_EQ(FindHistogram(db_, n).ReportType, kCustomPriceReport);
    EXPECT_EQ(GetHistogramReportType(db_, n), kCustomPriceReport);

    const auto saved = LoadCppProjection(db_, n);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Name, "Targets");
    EXPECT_DOUBLE_EQ(saved->BinSize, 0.5);
    TCppProjection loaded;
    // Name, bin size and rows come back from the tables; the order and the bins are worked out
    // again from them.
    loaded.SetRows(saved->Rows);
    loaded.SortByPrice();
    loaded.SetBinSize(saved->BinSize);
    ASSERT_EQ(loaded.RowCount(), p.RowCount());
    for (int i = 0; i < p.RowCount(); ++i) {
        const auto& a = p.Row(i);
        const auto& b = loaded.Row(i);
        // Exact on purpose: the stored price must read back as the same float.
        EXPECT_EQ(b.RawPrice, a.RawPrice) << "row " << i;
        EXPECT_EQ(b.Cells[12], a.Cells[12]);
        // Texts are stored trimmed.
        for (int c = 0; c < 12; ++c) EXPECT_EQ(b.Cells[static_cast<size_t>(c)], Trim(a.Cells[static_cast<size_t>(c)]));
    }
    ASSERT_EQ(loaded.Bins().size(), p.Bins().size());
    EXPECT_EQ(loaded.Bins()[0].Count, p.Bins()[0].Count);
    EXPECT_FALSE(LoadCppProjection(db_, n + 10).has_value());
}

TEST_F(CppProjectionStore, ReplacingKeepsTheOldProjectionWhenTheSaveFails) {
    const int32_t old = SaveCppProjection(db_, "Keep", 1, 0.25, Projection({100, 101}, 0.25).SortedRows());
    // Same name on another chart, to show that a replacement is picked by name and chart together.
    const int32_t other = SaveCppProjection(db_, "Keep", 2, 0.25, Projection({50}, 0.25).SortedRows());
    // The next level written fails after the old projection went inside the transaction.
    Exec("CPPLines",
         "CREATE TRIGGER fail_level BEFORE INSERT ON CPPLines WHEN NEW.PRICE = '102.00' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // 102 is written as the text "102.00", which sets off the trigger. The old two rows and the
    // old size 0.25 must both survive, not the 1.0 passed here.
    EXPECT_THROW(SaveCppProjection(db_, "Keep", 1, 1.0, Projection({102, 103}, 0.25).SortedRows()), ETableError);
    auto kept = LoadCppProjection(db_, old);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->Rows.size(), 2u);
    EXPECT_DOUBLE_EQ(kept->BinSize, 0.25);
    // Without the failure the same save replaces only that chart's projection.
    Exec("CPPLines", "DROP TRIGGER fail_level");
    const int32_t n = SaveCppProjection(db_, "Keep", 1, 1.0, Projection({102, 103, 104}, 0.25).SortedRows());
    // The replacement is stored under a new number, so the old one no longer loads.
    EXPECT_FALSE(LoadCppProjection(db_, old).has_value());
    EXPECT_EQ(LoadCppProjection(db_, n)->Rows.size(), 3u);
    EXPECT_EQ(LoadCppProjection(db_, other)->Rows.size(), 1u);
}

}  // namespace cpp_projection_test
