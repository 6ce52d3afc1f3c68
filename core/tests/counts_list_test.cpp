/*
 * Checks that count rows and the three count sets survive the trip between the desk ini file and
 * memory, and what replaces a row that cannot be read. The first tests feed single texts to
 * TCount::ReadText and CountOfText. The fixture tests write an ini text with WriteDesk, build
 * lists from it through the Create functions, and compare rows, switches and log lines. Saving
 * writes to the same file, so a later load or SectionText sees what an earlier save left there.
 */
#include "core/counts_list.h"

#include "core/log.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "core/tests/desk_fixture.h"
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps the lines the store writes to the log.
class CapturedLog : public TLog {
public:
    // SetLog hands back the log it replaces, and the destructor reinstalls that one, so nested
    // captures have to end in reverse order of their creation.
    CapturedLog() { previous_ = SetLog(this); }
    ~CapturedLog() override { SetLog(previous_); }
    // The line is copied into a string of its own, as the view need not outlive the call. It is
    // stored as the level, a space and the text; the last argument is dropped.
    void AddLine(int level, std::string_view text, bool) override {
        lines.push_back(std::to_string(level) + " " + std::string(text));
    }
    std::vector<std::string> lines;

private:
    TLog* previous_ = nullptr;
};

// Defaults of rows R1 to R20 in row order; the tests expect 0 for R21 to R36.
const int32_t kTimeDefaults[20] = {13,  21,  30,  34,  52,  55,  60,   72,   89,   144,
                                   183, 233, 365, 377, 610, 987, 1597, 2584, 4181, 6765};
// Not ascending throughout: after 1597 in R10 the values start again at 15 in R11, so they can
// only be compared by position.
const int32_t kPriceDefaults[20] = {13, 21, 34, 55, 89,  144, 377, 610, 987, 1597,
                                    15, 24, 45, 60, 90, 120, 150, 180, 225, 360};

}  // namespace

TEST(CountRow, ReadsEnabledFlagAndDecimalCount) {
    struct Case { const char* text; bool enabled; int32_t count; };
    // Blanks around the number, a plus sign and leading zeros are accepted, and a disabled row
    // still has its count read.
    const Case kCases[] = {
        {"1,13", true, 13}, {"0,6765", false, 6765}, {"1, 42 ", true, 42}, {"1,-5", true, -5},
        {"1,+7", true, 7},  {"1,0000000021", true, 21},
    };
    for (const auto& c : kCases) {
        TCount r("R1", 0, 1);
        r.ReadText(c.text);
        EXPECT_EQ(r.Enabled, c.enabled) << c.text;
        EXPECT_EQ(r.Count, c.count) << c.text;
    }
    // "9999999999" has ten digits, as does the accepted "0000000021": it is refused for its value,
    // which is above 2147483647, and not for its length.
    for (const char* bad : {"", "1", "1,", "1,abc", "1,1.5", "1,9999999999", "1,0x10"}) {
        TCount r("R1", 0, 1);
        EXPECT_THROW(r.ReadText(bad), EConvertError) << "'" << bad << "'";
        // A failed read must not leave a partly read number behind: for "1,1.5" the count stays 0
        // and does not become 1.
        EXPECT_EQ(r.Count, 0) << bad;
    }
}

// The value check of the count fields and the row reader agree on every text:
// the field passes exactly what the row, stored as "1," and the text, reads back.
TEST(CountRow, CountOfTextTakesExactlyWhatTheRowReaderTakes) {
    struct Case { const char* value; std::optional<int32_t> count; };
    // An empty optional marks a text both sides must refuse. "1,000" becomes the row "1,1,000",
    // where the second comma is not taken as a thousands mark.
    const Case kCases[] = {
        {"13", 13},          {" 42 ", 42},         {"+7", 7},           {"-2147483", -2147483},
        {"0000000021", 21},  {"", {}},             {"   ", {}},         {"1.000", {}},
        {"1,000", {}},       {"1 000", {}},        {"2.5", {}},         {"+", {}},
        {"-", {}},           {"9999999999", {}},   {"2147483647", 2147483647},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CountOfText(c.value), c.count) << "'" << c.value << "'";
        TCount r("R1", 0, 1);
        const std::string row = std::string("1,") + c.value;
        if (c.count) {
            r.ReadText(row);
            EXPECT_EQ(r.Count, *c.count) << row;
        } else {
            EXPECT_THROW(r.ReadText(row), EConvertError) << row;
        }
    }
    // A 32-bit count, but longer than the row reader reads: it would come back cut.
    EXPECT_EQ(CountOfText("-2147483648"), std::nullopt);
    // With its sign the text has 11 characters; the first ten, "-214748364", are read as the count
    // and no exception is thrown.
    TCount cut("R1", 0, 1);
    cut.ReadText("1,-2147483648");
    EXPECT_EQ(cut.Count, -214748364);
}

using CountSetTest = DeskTest;

TEST_F(CountSetTest, EmptyFileGivesTheDefaultRowsColoursAndSwitches) {
    WriteDesk("");
    struct Case { const char* name; std::function<TCountsList()> make; const int32_t* counts; int32_t color; };
    const Case kCases[] = {
        {"calendar days", TCountsList::CreateTimeCounts, kTimeDefaults, 32768},
        {"trading days", TCountsList::CreateTradingDayCounts, kTimeDefaults, 16711680},
        {"price", TCountsList::CreatePriceCounts, kPriceDefaults, 16711680},
    };
    for (const auto& c : kCases) {
        const TCountsList l = c.make();
        ASSERT_EQ(l.Count(), 36) << c.name;
        for (int i = 0; i < 36; ++i) {
            const TCount& r = l.Row(i);
            // The i < 20 test also keeps the index inside the table of 20 defaults.
            EXPECT_EQ(r.Count, i < 20 ? c.counts[i] : 0) << c.name << " row " << i + 1;
            EXPECT_FALSE(r.Enabled) << c.name << " row " << i + 1;
            // Keys count from 1 and Row from 0, so Row(0) is R1 and Row(35) is R36.
            EXPECT_EQ(r.Key, "R" + std::to_string(i + 1)) << c.name;
            EXPECT_EQ(r.Color, 0) << c.name;
            EXPECT_EQ(r.Width, 1) << c.name;
        }
        EXPECT_TRUE(l.ShowLabels) << c.name;
        EXPECT_FALSE(l.RepeatEnabled || l.UseLongLines || l.StartAtZero || l.UseTics) << c.name;
        EXPECT_EQ(l.CurrentSet, "") << c.name;
        EXPECT_EQ(l.LineColor, c.color) << c.name;
    }
    const TCountsList t = TCountsList::CreateTimeCounts();
    EXPECT_EQ(t.Row(0).Count, 13);
    EXPECT_EQ(t.Row(19).Count, 6765);
    // Looking up a key ignores case: "r36" finds the row "R36".
    EXPECT_EQ(t.Find("r36")->Count, 0);
}

TEST_F(CountSetTest, SavedSetsLoadBackUnchangedAndKeepRowColours) {
    // Section and keys are in another case than the store's own, and must be found all the same.
    WriteDesk("[cdtimecounts]\ncolor5=255\nWIDTH5=3\n");
    struct Case {
        const char* name;
        std::function<TCountsList()> load;
        std::function<void(const TCountsList&)> save;
    };
    const Case kCases[] = {
        {"calendar days", TCountsList::CreateTimeCounts, [](const TCountsList& l) { l.SaveTimeCounts(); }},
        {"trading days", TCountsList::CreateTradingDayCounts,
         [](const TCountsList& l) { l.SaveTradingDayCounts(); }},
        {"price", TCountsList::CreatePriceCounts, [](const TCountsList& l) { l.SavePriceCounts(); }},
    };
    for (const auto& c : kCases) {
        TCountsList l = c.load();
        // Touches rows 0, 3, ... 33 with counts 1000 to 1033 and leaves the rows between at their
        // defaults, so a shifted row would show up.
        for (int i = 0; i < l.Count(); i += 3) {
            l.Row(i).Enabled = true;
            l.Row(i).Count = 1000 + i;
        }
        // Row 35 is not reached by the loop and stays disabled, so a negative count is also
        // checked on a row that is off.
        l.Row(35).Count = -2;
        // Each switch gets the opposite of its default, so one that was not stored shows up as the
        // default after loading.
        l.RepeatEnabled = true;
        l.ShowLabels = false;
        l.UseLongLines = true;
        l.StartAtZero = true;
        l.UseTics = true;
        l.CurrentSet = std::string("Counts ") + c.name;
        l.LineColor = 8421504;
        c.save(l);

        const TCountsList b = c.load();
        ASSERT_EQ(b.Count(), 36) << c.name;
        for (int i = 0; i < 36; ++i) {
            EXPECT_EQ(b.Row(i).Enabled, l.Row(i).Enabled) << c.name << " row " << i + 1;
            EXPECT_EQ(b.Row(i).Count, l.Row(i).Count) << c.name << " row " << i + 1;
        }
        EXPECT_TRUE(b.RepeatEnabled) << c.name;
        EXPECT_FALSE(b.ShowLabels) << c.name;
        EXPECT_EQ(b.CurrentSet, l.CurrentSet) << c.name;
        EXPECT_EQ(b.LineColor, 8421504) << c.name;
        const bool price = std::string(c.name) == "price";
        EXPECT_EQ(b.UseLongLines, !price) << c.name;  // only the day sets keep it
        EXPECT_EQ(b.StartAtZero, price) << c.name;    // only the price set keeps these
        EXPECT_EQ(b.UseTics, price) << c.name;
    }
    // Loaded after all three saves: row 4 is R5, whose colour and width came from the hand-written
    // text and must outlast the saves.
    const TCountsList t = TCountsList::CreateTimeCounts();
    EXPECT_EQ(t.Row(4).Color, 255);
    EXPECT_EQ(t.Row(4).Width, 3);
    const std::string cd = SectionText("cdtimecounts");
    EXPECT_NE(cd.find("RepeatEnabled=True"), std::string::npos);
    EXPECT_NE(cd.find("ShowLabels=False"), std::string::npos);
    EXPECT_NE(cd.find("R1=1,1000"), std::string::npos);
    // Saving a set must not add colour entries for rows that had none in the file.
    EXPECT_EQ(cd.find("Color1"), std::string::npos);
    // The price section spells these two switches in its own way, as 1 and as Tics, where the day
    // sets write True and False.
    EXPECT_NE(SectionText("PriceCounts").find("Start at zero=1"), std::string::npos);
    EXPECT_NE(SectionText("PriceCounts").find("Units=Tics"), std::string::npos);
}

// The one reading of a count row, which the tools' sets and the count
// dialogs share: a missing or damaged text is the section's default count,
// disabled, and only a damaged one is noted, once while the file stands
// as it is (the same row again, its section named in another case, is not
// noted again).
TEST_F(CountSetTest, ACountRowIsReadOneWayForEverySection) {
    WriteDesk("[CDTimeCounts]\nR1=1,abc\nR2=1,34\nR3=1,12.5\nR21=1,x\nR22=0, 8\n"
              "[TDTimeCounts]\nR1=1,abc\n[PriceCounts]\nR12=1,\n[Other]\nR1=1,abc\n");
    struct Case { const char* section; int row; bool enabled; int32_t count; bool noted; };
    // Order matters: "cdtimecounts" row 1 expects no notice because "CDTimeCounts" row 1 was noted
    // earlier, while the same text in TDTimeCounts is noted on its own. R21 lies past the 20
    // defaults and Other has none, so both fall back to 0.
    const Case kCases[] = {
        {"CDTimeCounts", 1, false, 13, true},  {"CDTimeCounts", 2, true, 34, false},
        {"CDTimeCounts", 3, false, 30, true},  {"CDTimeCounts", 4, false, 34, false},
        {"CDTimeCounts", 21, false, 0, true},  {"CDTimeCounts", 22, false, 8, false},
        {"cdtimecounts", 1, false, 13, false}, {"TDTimeCounts", 1, false, 13, true},
        {"PriceCounts", 12, false, 24, true},  {"PriceCounts", 20, false, 360, false},
        {"Other", 1, false, 0, true},
    };
    for (const auto& c : kCases) {
        // A new log for each case counts the notices of that one read.
        CapturedLog log;
        // The reader is a new object each time, so what has already been noted must be remembered
        // outside it.
        const TCountEntry e = TQvDeskIni().ReadCountRow(c.section, c.row);
        const std::string what = std::string(c.section) + " R" + std::to_string(c.row);
        EXPECT_EQ(e.enabled, c.enabled) << what;
        EXPECT_EQ(e.count, c.count) << what;
        EXPECT_EQ(log.lines.size(), c.noted ? 1u : 0u) << what;
    }
    // The tool's set reads the same.
    CapturedLog quiet;
    const TCountsList t = TCountsList::CreateTimeCounts();
    for (const auto& c : kCases) {
        // The comparison is case-sensitive, so the "cdtimecounts" case is skipped too; it names
        // row 1, which the first case covers.
        if (std::string(c.section) != "CDTimeCounts") continue;
        EXPECT_EQ(t.Row(c.row - 1).Count, c.count) << "R" << c.row;
        EXPECT_EQ(t.Row(c.row - 1).Enabled, c.enabled) << "R" << c.row;
    }
}

TEST_F(CountSetTest, DamagedRowsTakeTheirDefaultWithALogNoticeAndTheRestLoads) {
    WriteDesk(
        "[Time2Ratios]\nR1=1,0.5\nR3=1,abc\nColor3=255\nR4=1,0.75\nR5=\n"
        "[CDTimeCounts]\nR1=1,14\nR2=1,twenty\nR3=1,31\n");
    // One log spans both loads, and the lines are checked by position below, so the ratio set has
    // to be loaded before the counts.
    CapturedLog log;
    const TRatioList r = TRatioList::CreateInternalSet("Time2Ratios");
    ASSERT_EQ(r.Count(), 18);
    EXPECT_TRUE(r.Row(0).Enabled);
    EXPECT_FLOAT_EQ(r.Row(0).Ratio, 0.5f);
    // Row 3 keeps its key, place and colour with the built-in default.
    EXPECT_EQ(r.Row(2).Key, "R3");
    EXPECT_FALSE(r.Row(2).Enabled);
    EXPECT_FLOAT_EQ(r.Row(2).Ratio, 0.618f);
    EXPECT_EQ(r.Row(2).Color, 255);
    EXPECT_TRUE(r.Row(3).Enabled);
    EXPECT_FLOAT_EQ(r.Row(3).Ratio, 0.75f);
    EXPECT_FLOAT_EQ(r.Row(4).Ratio, 1.618f);  // an empty row text is damaged too

    const TCountsList c = TCountsList::CreateTimeCounts();
    EXPECT_EQ(c.Row(0).Count, 14);
    EXPECT_EQ(c.Row(1).Count, 21);
    EXPECT_FALSE(c.Row(1).Enabled);
    EXPECT_EQ(c.Row(2).Count, 31);

    // Two notices come from the ratio rows R3 and R5 and one from the count row R2; rows absent
    // from the file, such as R2 of the ratios, give none.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("[Time2Ratios]"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("R3=1,abc"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("R5"), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[2].find("R2=1,twenty"), std::string::npos) << log.lines[2];
    EXPECT_NE(log.lines[2].find("QvDesk.Ini"), std::string::npos) << log.lines[2];

    // Saving the set writes the defaults in place of the damaged texts.
    r.SaveInternalSet();
    // The leading 0 shows that the row is saved as disabled, although the damaged text began with
    // 1.
    EXPECT_NE(SectionText("Time2Ratios").find("R3=0,0.618"), std::string::npos);
}
