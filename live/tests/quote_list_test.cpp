// The quote list and the Quotes window's columns: their files, the bad ones
// kept aside, the column moves, the cell looks and the sort order.
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "live/quote_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quote_list_test {

namespace fs = std::filesystem;

// A broker connection that is not there and that the user declines to connect.
class QuoteListDeclinedFeed : public IIBConnection {
public:
    // Counts how often the user would have been asked to connect; the load test reads it.
    int asked = 0;
    // This and IsConnected stay false even after a confirm, so the code under test cannot come to
    // take the feed for a connected one.
    bool ConnectionExists() const override { return false; }
    bool IsConnected() const override { return false; }
    bool ConfirmConnection() override {
        ++asked;
        return false;
    }
    // One id for all requests is enough here, as requesting and cancelling do nothing.
    int NextRequestId() override { return 1; }
    void RequestForexQuotes(int, const std::string&, TIBTickCallback) override {}
    void CancelRequest(int) override {}
};

// Stands in for the program's log during a test and keeps the text of each line in memory.
class QuoteListLog : public TLog {
public:
    std::vector<std::string> lines;
    // The text is copied, because a string_view may point at characters that are gone after the
    // call.
    void AddLine(int, std::string_view text, bool) override { lines.emplace_back(text); }
};

std::string QuoteListReadFile(const fs::path& path) {
    // A missing file reads as an empty string, so a comparison with expected text fails instead of
    // this helper.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream is closed when the statement ends, so a load that follows sees the whole
// text.
void QuoteListWriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Puts its own log, listener list and broker connection in place of the global ones. The quote
// lists are locals of the test bodies, so they are gone before TearDown, and their records can
// still unsubscribe from listeners_.
class QuoteListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv_quotes_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Each setter returns what was installed before, and TearDown needs these pointers to put
        // it back.
        previous_log_ = SetLog(&log_);
        previous_list_ = SetGlobalListenerList(&listeners_);
        previous_feed_ = SetIBConnection(&feed_);
    }
    void TearDown() override {
        // The globals point at members of this object, so they must be set back before it is
        // destroyed. The order is the reverse of SetUp.
        SetIBConnection(previous_feed_);
        SetGlobalListenerList(previous_list_);
        SetLog(previous_log_);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    QuoteListLog log_;
    QuoteListDeclinedFeed feed_;
    // The function fixes the data feed to the broker's, so the tests do not depend on a setting.
    TListenerList listeners_{[] { return kDataFeedIB; }};

private:
    // Borrowed pointers, held to be put back; nothing here frees them.
    TLog* previous_log_ = nullptr;
    TListenerList* previous_list_ = nullptr;
    IIBConnection* previous_feed_ = nullptr;
};

TEST_F(QuoteListTest, SavesAndLoadsInListOrderAskingToConnectOnce) {
    const std::string path = (dir_ / "quotes.qv").string();
    {
        // This list ends with the block, and its records unsubscribe with it, so the listeners
        // counted further down belong to the second list.
        TQuoteRecordList list(path);
        // The symbols are added out of alphabetical order, so a save or load that sorted them
        // would show.
        list.AddSymbol("NQ", false);
        list.AddSymbol("ES", false);
        list.AddSymbol("CL", false);
        ASSERT_TRUE(list.SaveToFile());
    }
    const std::string text = QuoteListReadFile(path);
    EXPECT_NE(text.find("<QV6 version=\"6.01\">"), std::string::npos) << text;
    EXPECT_LT(text.find("NQ"), text.find("ES"));
    EXPECT_LT(text.find("ES"), text.find("CL"));

    TQuoteRecordList list(path);
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetRecord(0)->GetSymbol(), "NQ");
    EXPECT_EQ(list.GetRecord(2)->GetSymbol(), "CL");
    // An index equal to the count, or below zero, gives a null pointer, so callers may ask without
    // checking the range first.
    EXPECT_EQ(list.GetRecord(3), nullptr);
    EXPECT_EQ(list.GetRecord(-1), nullptr);
    // The feed cannot connect: the user was asked for the first row only,
    // and every row is drawn as not listening.
    EXPECT_EQ(feed_.asked, 1);
    EXPECT_FALSE(list.GetRecord(1)->Listening());
    // One listener per symbol; freeing the records unsubscribes them.
    EXPECT_EQ(listeners_.Count(), 3);
    // The record is freed here, so its pointer must not be used afterwards. The listeners go from
    // three to two, and Clear takes the rest.
    list.RemoveRecord(list.GetRecord(1));
    EXPECT_EQ(listeners_.Count(), 2);
    list.Clear();
    EXPECT_EQ(listeners_.Count(), 0);
}

TEST_F(QuoteListTest, RecordsAnswerTheirFieldsAndTellTheWindow) {
    TQuoteRecordList list((dir_ / "quotes.qv").string());
    TQuoteRecord* es = list.AddSymbol("ES", false);
    EXPECT_EQ(es->GetQuoteField(kQuoteSymbol), "ES");
    EXPECT_EQ(es->GetQuoteField(kQuoteTitle), "IB TITLE");
    // The feed of this fixture calls no callback, so no settlement price has come, and the field
    // is blank rather than a zero.
    EXPECT_EQ(es->GetQuoteField(kQuoteSettle), "");
    es->Notify();   // no window bound: nothing happens
    std::vector<std::string> updated;
    list.SetUpdateHandler([&](TQuoteRecord& r) { updated.push_back(r.GetSymbol()); });
    // The news passes from the listener to the record and from there to the list's handler, which
    // is given the record itself. One record hears this listener, so one update is expected.
    listeners_.FindListener("ES")->NotifyAll();
    EXPECT_EQ(updated, std::vector<std::string>{"ES"});
}

TEST_F(QuoteListTest, AListThatDoesNotReadIsShownAndKeptBeforeItIsWrittenOver) {
    struct Case {
        const char* name;
        const char* text;
        const char* why;   // what the message says after the path
    };
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?>\n<QV6 version=\"6.01\"><quotes><quote symbol=\"ES\"/><quo",
         ": line 2, column "},
        {"not xml", "ES\nNQ\n", ": line "},
        {"another file", "<?xml version=\"1.0\"?>\n<quoteGrid><columns/></quoteGrid>",
         ": there is no \"quotes\" element in a \"QV6\" root"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir_ / "quotes.qv";
        // With the copy of the case before gone, "quotes.qv.bak" is free again and each case can
        // look for its text under that name.
        fs::remove(dir_ / "quotes.qv.bak");
        QuoteListWriteFile(path, c.text);
        // Made anew for each case, so the one message counted below comes from this load.
        TScriptedPrompt prompt;
        // The list itself remembers that its file did not read and must be kept, so every case
        // needs a fresh one.
        TQuoteRecordList list(path.string());
        EXPECT_FALSE(list.LoadFromFile()) << c.name;
        EXPECT_EQ(list.Count(), 0) << c.name;
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        // Compares the start of the message alone; the column number and the parser's own words
        // may follow.
        EXPECT_EQ(prompt.messages[0].rfind("error in \"" + path.string() + "\"" + c.why, 0), 0u)
            << c.name << ": " << prompt.messages[0];
        // Closing the window writes the list: the old file is kept first.
        list.AddSymbol("NQ", false);
        ASSERT_TRUE(list.SaveToFile()) << c.name;
        EXPECT_EQ(QuoteListReadFile(dir_ / "quotes.qv.bak"), c.text) << c.name;
        EXPECT_NE(QuoteListReadFile(path).find("NQ"), std::string::npos) << c.name;
        // Only once: a second save does not overwrite the kept copy.
        ASSERT_TRUE(list.SaveToFile()) << c.name;
        // The file now holds the good list with NQ. A copy made at every save would put that over
        // the text to be kept.
        EXPECT_EQ(QuoteListReadFile(dir_ / "quotes.qv.bak"), c.text) << c.name;
    }
    // An older kept copy is never replaced: the next free name takes it.
    QuoteListWriteFile(dir_ / "quotes.qv", "broken again");
    {
        TScriptedPrompt prompt;
        TQuoteRecordList list((dir_ / "quotes.qv").string());
        // The failed load is needed for its effect: it marks the file as one to keep when
        // SaveToFile runs.
        list.LoadFromFile();
        ASSERT_TRUE(list.SaveToFile());
    }
    // The loop's last case left its text in "quotes.qv.bak". That name is taken, so "broken again"
    // must go to "quotes.qv.bak2".
    EXPECT_EQ(QuoteListReadFile(dir_ / "quotes.qv.bak"), cases[2].text);
    EXPECT_EQ(QuoteListReadFile(dir_ / "quotes.qv.bak2"), "broken again");
    // A missing file is an empty list, no message, nothing kept.
    fs::remove(dir_ / "quotes.qv.bak2");
    fs::remove(dir_ / "quotes.qv");
    fs::remove(dir_ / "quotes.qv.bak");
    TScriptedPrompt prompt;
    TQuoteRecordList list((dir_ / "quotes.qv").string());
    // True here sets a missing file apart from one that does not read, which gives false and a
    // message.
    EXPECT_TRUE(list.LoadFromFile());
    EXPECT_TRUE(prompt.messages.empty());
    list.SaveToFile();
    EXPECT_FALSE(fs::exists(dir_ / "quotes.qv.bak"));
}

TEST_F(QuoteListTest, RowsWithoutSymbolsAndOtherElementNamesLoadAsTheyCan) {
    const fs::path path = dir_ / "quotes.qv";
    // An element counts by its symbol attribute, whatever its name. Of the six children ES and NQ
    // load, while the comment, the element without a symbol, the one with a blank symbol and the
    // loose text are passed over. The root needs no version.
    QuoteListWriteFile(path,
                       "<QV6><quotes><quote symbol=\"ES\"/><!-- note --><row symbol=\"NQ\"/>"
                       "<quote/><quote symbol=\"  \"/>text</quotes></QV6>");
    TQuoteRecordList list(path.string());
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetRecord(1)->GetSymbol(), "NQ");
}

// ---- the columns ----

std::vector<int> QuoteListTypes(const TQuoteColumns& columns, int n) {
    // Callers ask for one more than the typed columns they expect, so the closing -1 shows that no
    // further column has a type.
    std::vector<int> types;
    for (int i = 0; i < n; ++i) types.push_back(columns[i].type);
    return types;
}

TEST_F(QuoteListTest, LayoutDefaultsAndAFileOfSixtyColumns) {
    TQuoteColumns columns;
    // A missing layout file is no failure: Load answers true and the defaults stand.
    EXPECT_TRUE(columns.Load((dir_ / "QuoteGrid.qv").string()));
    // Six typed columns, the symbol column (33) first, then -1 for a column without a type. An
    // untyped column still has a width, 64.
    EXPECT_EQ(QuoteListTypes(columns, 7), (std::vector<int>{33, 3, 0, 1, 2, 35, -1}));
    EXPECT_EQ(columns[1].header, "Last");
    EXPECT_EQ(columns[5].header, "Net");
    EXPECT_EQ(columns[6].width, 64);

    std::string text = "<?xml version=\"1.0\"?>\n<quoteGrid><columns>";
    // Header and width carry the column's number, so a shifted column would show: column 49 must
    // read H49 with width 40 + 49 = 89. There is room for fifty, and the last ten of the file are
    // dropped.
    for (int i = 0; i < 60; ++i)
        text += "<column columnType=\"" + std::to_string(i == 0 ? 33 : 10) + "\" columnHeader=\"H" +
                std::to_string(i) + "\" columnWidth=\"" + std::to_string(40 + i) + "\"/>\n";
    text += "</columns></quoteGrid>";
    QuoteListWriteFile(dir_ / "QuoteGrid.qv", text);
    ASSERT_TRUE(columns.Load((dir_ / "QuoteGrid.qv").string()));
    EXPECT_EQ(columns[49].header, "H49");
    EXPECT_EQ(columns[49].width, 89);
    EXPECT_EQ(columns[49].type, 10);
    // Every column is typed now: no room to add one.
    EXPECT_FALSE(columns.Insert(3, kQuoteVolume, "Volume"));
    // A refused insert must leave the columns as they were, so the header at the place asked for
    // is still H3.
    EXPECT_EQ(columns[3].header, "H3");

    // Saved back, the fifty typed columns are written and read again the same.
    ASSERT_TRUE(columns.Save((dir_ / "QuoteGrid.qv").string()));
    TQuoteColumns again;
    ASSERT_TRUE(again.Load((dir_ / "QuoteGrid.qv").string()));
    EXPECT_EQ(again[49].header, "H49");
}

TEST_F(QuoteListTest, BadLayoutFilesGiveTheDefaultsAndAreKept) {
    const fs::path path = dir_ / "QuoteGrid.qv";
    // A file cut off, one that is no XML, and one that is well formed with another root.
    const char* bad[] = {"<quoteGrid><columns><column columnType=\"3\"", "not xml at all", "<QV6/>"};
    for (const char* text : bad) {
        QuoteListWriteFile(path, text);
        fs::remove(dir_ / "QuoteGrid.qv.bak");
        TQuoteColumns columns;
        EXPECT_FALSE(columns.Load(path.string())) << text;
        EXPECT_EQ(QuoteListTypes(columns, 7), (std::vector<int>{33, 3, 0, 1, 2, 35, -1})) << text;
        // The failed Load is remembered by the columns object, and Save then moves the old text
        // aside before writing, as the quote list does.
        ASSERT_TRUE(columns.Save(path.string()));
        EXPECT_EQ(QuoteListReadFile(dir_ / "QuoteGrid.qv.bak"), text);
    }
    // Odd values: column 0 stays the symbol column, an unknown code is kept
    // (its cells are empty), widths out of reason come back to bounds; the
    // columns the file does not reach keep the defaults.
    QuoteListWriteFile(path,
                       "<quoteGrid><columns>"
                       "<column columnType=\"3\" columnHeader=\"Last\" columnWidth=\"-5\"/>"
                       "<column columnType=\"777\" columnHeader=\"Odd\" columnWidth=\"999999\"/>"
                       "<column columnType=\"x\" columnHeader=\"None\"/>"
                       "</columns></quoteGrid>");
    TQuoteColumns columns;
    ASSERT_TRUE(columns.Load(path.string()));
    // Type 3 in the first place becomes 33, 777 stays, and "x" is no number and gives -1 though
    // its header is kept. The fourth column is not in the file and shows the default.
    EXPECT_EQ(QuoteListTypes(columns, 4), (std::vector<int>{33, 777, -1, kQuoteHigh}));
    // A width of -5 comes back as the default 64, and 999999 is cut to 2000.
    EXPECT_EQ(columns[0].width, 64);
    EXPECT_EQ(columns[1].width, 2000);
    EXPECT_EQ(columns[2].header, "None");
}

TEST_F(QuoteListTest, InsertingDeletingAndMovingColumns) {
    TQuoteColumns columns;
    // After "Last" (column 1): the rightmost untyped column is given up.
    ASSERT_TRUE(columns.Insert(2, kQuoteVolume, "Volume"));
    EXPECT_EQ(QuoteListTypes(columns, 8), (std::vector<int>{33, 3, 10, 0, 1, 2, 35, -1}));
    EXPECT_EQ(columns[2].header, "Volume");
    // Deleting shifts the types left; the last column becomes untyped.
    columns[49].type = kQuoteSettle;
    columns.Delete(1);
    EXPECT_EQ(QuoteListTypes(columns, 7), (std::vector<int>{33, 10, 0, 1, 2, 35, -1}));
    EXPECT_EQ(columns[48].type, kQuoteSettle);
    EXPECT_EQ(columns[49].type, -1);
    columns.Delete(0);   // the symbol column stays
    EXPECT_EQ(columns[0].type, kQuoteSymbol);
    // An untyped column left of the place: the new one still follows column 3.
    columns[2] = TQuoteColumn{};
    // Fills the right side, which leaves column 2 as the one untyped column for the next insert to
    // give up.
    for (int i = 6; i < 50; ++i) columns[i].type = kQuoteVolume;
    ASSERT_TRUE(columns.Insert(4, kQuoteTick, "Tick"));
    // Giving up column 2 moves its right neighbours one to the left, so place 4 becomes place 3.
    // Types 33, 10, -1, 1, 2, 35 turn into 33, 10, 1, Tick, 2, 35.
    EXPECT_EQ(QuoteListTypes(columns, 6), (std::vector<int>{33, 10, 1, kQuoteTick, 2, 35}));
    // Moving a header moves its type.
    columns.Move(1, 3);
    EXPECT_EQ(QuoteListTypes(columns, 4), (std::vector<int>{33, 1, kQuoteTick, 10}));
    columns.Move(3, 1);
    EXPECT_EQ(QuoteListTypes(columns, 4), (std::vector<int>{33, 10, 1, kQuoteTick}));
}

TEST(QuoteListCells, ColourAndAlignmentTable) {
    struct Case {
        int code;
        const char* text;
        bool listening;
        int32_t background, textColour;
        bool right;
    };
    // Only the two net columns are coloured by sign, so "-3" under Last keeps -1. A decimal comma
    // counts, so "-0,3" is negative, while a blank, a zero and "n/a" share one background. Not
    // listening changes the symbol's text colour and leaves its background.
    const Case cases[] = {
        {kQuoteSymbol, "ES", true, 0xE8FFFF, 0x000000, false},
        {kQuoteSymbol, "ES", false, 0xE8FFFF, 0xC0C0C0, false},
        {kQuoteNet, "-1.25", true, 0x0000FF, 0, false},
        {kQuoteNet, "0.5", true, 0x00FF00, 0, false},
        {kQuoteNet, "0", true, 0xFFFFFF, 0, false},
        {kQuoteNet, "", true, 0xFFFFFF, 0, false},
        {kQuoteNetPercent, "-0,3", true, 0x0000FF, 0, false},
        {kQuoteNetPercent, "n/a", true, 0xFFFFFF, 0, false},
        {kQuoteTick, "+", true, -1, 0, true},
        {kQuoteLast, "-3", true, -1, 0, false},
    };
    for (const Case& c : cases) {
        const TQuoteCellStyle s = QuoteCellStyle(c.code, c.text, c.listening);
        EXPECT_EQ(s.background, c.background) << c.code << " '" << c.text << "'";
        EXPECT_EQ(s.text, c.textColour) << c.code << " '" << c.text << "'";
        EXPECT_EQ(s.right_aligned, c.right) << c.code;
    }
}

TEST(QuoteListCells, SortOrderRunsZToAWhenAscendingAndBlanksLast) {
    // Takes the rows by value, so both directions start from the same order.
    const auto sorted = [](std::vector<std::string> v, bool ascending) {
        // Being stable, the sort keeps rows that compare equal in their old order, which is why ""
        // stays ahead of the two blanks in both directions.
        std::stable_sort(v.begin(), v.end(),
                         [&](const std::string& a, const std::string& b) { return QuoteCellBefore(a, b, ascending); });
        return v;
    };
    const std::vector<std::string> rows = {"ES", "", "AA", " NQ ", "  "};
    // Blanks around a symbol are ignored in comparing but stay in the text, so " NQ " sorts as NQ.
    // Empty rows come last both ways, so descending is not simply ascending turned round.
    EXPECT_EQ(sorted(rows, true), (std::vector<std::string>{" NQ ", "ES", "AA", "", "  "}));
    EXPECT_EQ(sorted(rows, false), (std::vector<std::string>{"AA", "ES", " NQ ", "", "  "}));
    // Equal symbols must give false, as the standard sorts require of their comparison.
    EXPECT_FALSE(QuoteCellBefore("ES", " ES", true));
    EXPECT_TRUE(QuoteColumnSorts(kQuoteTitle));
    EXPECT_TRUE(QuoteColumnSorts(kQuoteSymbol));
    // Clicking a price column is not to reorder the rows; the title and symbol columns do sort.
    EXPECT_FALSE(QuoteColumnSorts(kQuoteLast));
    EXPECT_EQ(NormalizeQuoteSymbol(" es "), "ES");
}

}  // namespace quote_list_test
