// Tests of a ratio panel's rows in QvDesk.Ini: the row texts as the tools and
// older versions wrote them, widths and colours, and damaged rows.
#include "tools/ratio_rows.h"

#include "core/qv_desk_ini.h"
#include "core/tests/desk_fixture.h"
#include "core/tests/recording_log.h"
#include "core/text_utils.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<TRatioRowState>;

// A row as the panel leaves it before loading: checked, 9 in every field.
TRatioRowState Untouched(int fields) { return {true, std::vector<std::string>(static_cast<size_t>(fields), "9"), 3, 7}; }

class RatioRowsIni : public DeskTest {};

TEST(RatioEntry, GeneralFormatOfNumbers) {
    const struct { const char* text; const char* shown; } cases[] = {
        {"0.618", "0.618"}, {"0,5", "0.5"}, {" 17.5", "17.5"}, {"1.000", "1"}, {"-2", "-2"}, {"1e3", "1000"},
        {"0.1", "0.1"},     {"-0", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalisedNumberText(c.text), c.shown) << c.text;
    for (const char* bad : {"", "abc", "1x2", "1.2.3", "nan", "inf"})
        EXPECT_THROW(NormalisedNumberText(bad), EConvertError) << bad;
}

// Each row text read into a row that was checked with 9 in every field, and
// whether the row is told as missing or damaged: a text of two characters
// holds no value, for the panel as for the tool, and takes the default.
TEST_F(RatioRowsIni, RowTextsAsWritten) {
    const struct {
        const char* entry;  // nullptr: no key
        int fields;
        bool checked;
        std::vector<std::string> values;
        bool unread;
    } cases[] = {
        {"1,", 1, false, {"0"}, true},
        {"0", 1, false, {"0"}, true},
        {"1,0.5", 1, true, {"0.5"}, false},
        {"0,0.5", 1, false, {"0.5"}, false},
        {"1,0,5", 1, true, {"0.5"}, false},        // a comma as the decimal separator
        {"0, 17.5", 1, false, {"17.5"}, false},
        {"2,0.5", 1, false, {"0.5"}, false},       // only "1" checks the row
        {"150", 1, false, {"150"}, false},         // no comma: the whole text is the value
        {"1,abc", 1, false, {"0"}, true},
        {"1,1x8", 2, true, {"1", "8"}, false},
        {"1,2", 2, true, {"2", "2"}, false},       // a remainder without "x" fills every field
        {nullptr, 2, false, {"0", "0"}, true},     // a missing key reads as "0,0"
    };
    for (const auto& c : cases) {
        WriteDesk(c.entry ? std::string("[Sec]\nR1=") + c.entry + "\n" : std::string("[Sec]\n"));
        Rows rows{Untouched(c.fields)};
        const std::vector<bool> unread = LoadRatioRowsFromIni(TQvDeskIni(), "Sec", {c.fields}, rows);
        const char* name = c.entry ? c.entry : "(missing)";
        ASSERT_EQ(unread.size(), 1u) << name;
        EXPECT_EQ(unread[0], c.unread) << name;
        EXPECT_EQ(rows[0].checked, c.checked) << name;
        EXPECT_EQ(rows[0].values, c.values) << name;
    }
}

TEST_F(RatioRowsIni, DamagedRowTakesTheDefaultWithAWarningNamingFileSectionAndKey) {
    // One field of a pair, or the single field, given "4x1" is not a number either.
    WriteDesk("[GannOptions]\nR1=1,1x2\nR2=1,ax2\nR3=1,3x4\n[One]\nR1=1,4x1\n");
    TRecordingLog log;
    Rows rows(3, Untouched(2));
    LoadRatioRowsFromIni(TQvDeskIni(), "GannOptions", {2}, rows);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[0].values, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(rows[1].checked);
    EXPECT_EQ(rows[1].values, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(rows[2].values, (std::vector<std::string>{"3", "4"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    const std::string& line = log.lines[0].second;
    EXPECT_NE(line.find("R2=1,ax2"), std::string::npos) << line;
    EXPECT_NE(line.find("[GannOptions]"), std::string::npos) << line;
    EXPECT_NE(line.find(DeskPath().string()), std::string::npos) << line;

    Rows one{Untouched(1)};
    LoadRatioRowsFromIni(TQvDeskIni(), "One", {1}, one);
    EXPECT_FALSE(one[0].checked);
    EXPECT_EQ(one[0].values, std::vector<std::string>{"0"});
}

TEST_F(RatioRowsIni, WidthsAreThinOrThickAndColoursComeWithTheirDefaults) {
    WriteDesk("[Sec]\nR1=1,1\nWidth1=2\nColor1=255\nR2=1,2\nWidth2=3\nR3=0,3\n");
    Rows rows(3, Untouched(1));
    const TRatioRowsShape shape{1, true, true, 3, 16711680};
    LoadRatioRowsFromIni(TQvDeskIni(), "Sec", shape, rows);
    EXPECT_EQ(rows[0].width, 1);  // 2 is the thin line
    EXPECT_EQ(rows[1].width, 3);
    EXPECT_EQ(rows[2].width, 3);  // missing: the panel's default width
    EXPECT_EQ(rows[0].color, 255);
    EXPECT_EQ(rows[1].color, 16711680);

    SaveRatioRowsToIni(TQvDeskIni(), "Sec", shape, rows);
    const std::string text = SectionText("Sec");
    EXPECT_NE(text.find("Width1=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Width3=3"), std::string::npos) << text;
    EXPECT_NE(text.find("Color2=16711680"), std::string::npos) << text;
}

TEST_F(RatioRowsIni, SavedRowsAreWhatTheToolsRead) {
    Rows rows{{true, {"0.618"}, 3, 255}, {false, {"1.5"}, 1, 0}};
    SaveRatioRowsToIni(TQvDeskIni(), "Sec", {1}, rows);
    Rows pairs{{true, {"1", "2"}, 1, 0}};
    SaveRatioRowsToIni(TQvDeskIni(), "Gann", {2}, pairs);
    const TQvDeskIni ini;
    EXPECT_EQ(ini.ReadString("Sec", "R1", ""), "1,0.618");
    EXPECT_EQ(ini.ReadString("Sec", "R2", ""), "0,1.5");
    EXPECT_EQ(ini.ReadString("Gann", "R1", ""), "1,1x2");
    // A panel without a toggle or a colour writes neither key.
    EXPECT_EQ(ini.ReadString("Sec", "Width1", "none"), "none");
    EXPECT_EQ(ini.ReadString("Sec", "Color1", "none"), "none");
}

TEST_F(RatioRowsIni, AnEmptySectionNameNeitherReadsNorWrites) {
    WriteDesk("[]\nR1=1,5\n");
    Rows rows{Untouched(1)};
    LoadRatioRowsFromIni(TQvDeskIni(), "", {1, true, true}, rows);
    EXPECT_EQ(rows[0].values, std::vector<std::string>{"9"});
    EXPECT_TRUE(rows[0].checked);
    const std::string before = ReadDesk();
    SaveRatioRowsToIni(TQvDeskIni(), "", {1, true, true}, rows);
    EXPECT_EQ(ReadDesk(), before);
}

}  // namespace
