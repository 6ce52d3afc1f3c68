/*
 * Checks ratio lists, rows of a flag and a number with switches around them, that are loaded from
 * sections of the desk ini file and written back. The first tests take the text of a single row
 * apart or put it together without a file. The later ones use the DeskTest fixture: WriteDesk
 * prepares the file, a Create function loads a list, a Save member writes it, and a second load or
 * ReadDesk shows what reached the file. Row entries are named by position, R1 for Row(0), and
 * defaults fill in for what the file does not give.
 */
#include "core/ratio_list.h"

#include "core/counts_list.h"
#include "core/qv_desk_ini.h"
#include "core/tests/desk_fixture.h"
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <functional>
#include <vector>

namespace {

// The count check leaves this helper before the loop could read past the end of want, but the
// calling test goes on with its next set. Besides the ratio, each row must look untouched:
// disabled, colour 0, width 1 and a key numbered from 1.
void ExpectRatios(const TRatioList& list, const std::vector<float>& want, const std::string& what) {
    ASSERT_EQ(list.Count(), static_cast<int>(want.size())) << what;
    for (int i = 0; i < list.Count(); ++i) {
        const TRatio& r = list.Row(i);
        EXPECT_FLOAT_EQ(r.Ratio, want[static_cast<size_t>(i)]) << what << " row " << i + 1;
        EXPECT_EQ(r.Key, "R" + std::to_string(i + 1)) << what;
        EXPECT_FALSE(r.Enabled) << what << " row " << i + 1;
        EXPECT_EQ(r.Color, 0) << what;
        EXPECT_EQ(r.Width, 1) << what;
    }
}

}  // namespace

TEST(RatioRow, ReadsEnabledFlagAndEitherSeparator) {
    struct Case { const char* text; bool enabled; float ratio; };
    // The first character is the flag and the value starts at the third, so a further comma is a
    // decimal comma: 1,0,618 is on, then 0,618, which gives 0.618. Of 0.61803398875 the first ten
    // characters, 0.61803398, are read.
    const Case kCases[] = {
        {"1,0.618", true, 0.618f},
        {"1,0,618", true, 0.618f},
        {"0,0.500", false, 0.5f},
        {"0, 17.5", false, 17.5f},
        {"1,100.000", true, 100},
        {"2,1.5", false, 1.5f},                // only "1" enables
        {"1;3", true, 3},                     // the second character is not looked at
        {"1,0.61803398875", true, 0.618034f},  // at most 10 characters of value
        {"1,-0.5", true, -0.5f},
    };
    for (const auto& c : kCases) {
        TRatio r("R1", 0, 1);
        r.ReadText(c.text);
        EXPECT_EQ(r.Enabled, c.enabled) << c.text;
        EXPECT_FLOAT_EQ(r.Ratio, c.ratio) << c.text;
    }
}

TEST(RatioRow, DamagedTextThrowsAndLeavesTheRow) {
    // The failures cover text without a value, text that is no number, a value beyond the largest
    // float (about 3.4e38) and nan, which a plain library conversion would accept.
    for (const char* text : {"", "1", "1,", "1,abc", "1,1.2.3", "1,1e39", "1,nan"}) {
        TRatio r("R1", 0, 1);
        // A ratio that none of the texts holds shows that the old value stays. The value must be
        // converted before either field is assigned, or 1,abc would throw with the row already
        // enabled.
        r.Ratio = 2;
        EXPECT_THROW(r.ReadText(text), EConvertError) << "'" << text << "'";
        EXPECT_FLOAT_EQ(r.Ratio, 2) << text;
        EXPECT_FALSE(r.Enabled) << text;
    }
}

TEST(RatioRow, GannPairIsAOverBAndOneWhenUnreadable) {
    struct Case { const char* text; bool enabled; float ratio; };
    // The pair is split at a lower-case x and a side may use a decimal comma, so 1,5x3 is 1.5 / 3
    // = 0.5. A missing side, a zero divisor or a quotient too large for a float, as 1e38 / 1e-38,
    // gives 1 without an exception. The flag is taken regardless of the value, so 1,axb still
    // enables the row.
    const Case kCases[] = {
        {"1,1x2", true, 0.5f}, {"0,3x2", false, 1.5f}, {"1,4x1", true, 4},   {"1,2x0", true, 1},
        {"1,4X1", true, 1},    {"1,1,5x3", true, 0.5f}, {"1,x2", true, 1},   {"1,2x", true, 1},
        {"1,axb", true, 1},    {"1x2,3", true, 1},     {"", false, 1},      {"1,1e38x1e-38", true, 1},
    };
    for (const auto& c : kCases) {
        TGannRatio r("R1", 0, 1);
        r.ReadText(c.text);
        EXPECT_EQ(r.Enabled, c.enabled) << c.text;
        EXPECT_FLOAT_EQ(r.Ratio, c.ratio) << c.text;
    }
}

TEST(RatioRow, FormatsWithThreeDecimals) {
    struct Case { bool enabled; float ratio; const char* text; };
    // The first comma separates the fields and the point is the decimal sign. Three decimals are
    // written for whole numbers too, so 100 becomes 100.000, and finer digits do not reach the
    // text.
    const Case kCases[] = {
        {false, 0.5f, "0,0.500"}, {true, 1.618f, "1,1.618"}, {true, 100, "1,100.000"},
        {false, 0, "0,0.000"},    {true, -0.25f, "1,-0.250"}, {true, 1234.5f, "1,1234.500"},
    };
    for (const auto& c : kCases) EXPECT_EQ(FormatRatioEntry(c.enabled, c.ratio), c.text) << c.text;
    EXPECT_EQ(FormatCountEntry(true, 13), "1,13");
    EXPECT_EQ(FormatCountEntry(false, 0), "0,0");
}

TEST(RatioList, ReachesRowsByKeyAndPosition) {
    TRatioList list;
    list.Add(std::make_unique<TRatio>("R1", 0, 1));
    list.Add(std::make_unique<TRatio>("R2", 255, 2));
    // Keys are compared without case. A key that is not there gives a null pointer from Find,
    // while Row throws for a position outside 0 to Count() - 1.
    EXPECT_EQ(list.IndexOf("r2"), 1);
    EXPECT_EQ(list.Find("R2")->Color, 255);
    EXPECT_EQ(list.Find("R3"), nullptr);
    EXPECT_THROW(list.Row(2), std::out_of_range);
    EXPECT_THROW(list.Row(-1), std::out_of_range);
    EXPECT_EQ(TRatio(std::string(40, 'K'), 0, 1).Key.size(), 31u);
}

using RatioSetTest = DeskTest;

TEST_F(RatioSetTest, EmptyFileGivesEachSetsDefaultRowsAndSwitches) {
    // Nine ratios fill the first rows and zeros the rest up to 18, because the number of rows
    // belongs to the set and not to the file.
    const std::vector<float> builtin18 = {0.382f, 0.5f, 0.618f, 1, 1.618f, 2, 2.618f, 3, 4.236f,
                                          0,      0,    0,      0, 0,      0, 0, 0,      0};
    const std::vector<float> projection = {0.382f, 0.5f, 0.618f, 0.786f, 1, 1.272f, 1.618f, 2,
                                           2.618f, 3,    4.236f, 0,      0, 0,      0,      0};
    // 0.236 goes in front and the other ratios move down one row at the cost of one trailing zero,
    // so the set stays at 16 rows.
    const std::vector<float> projection236 = {0.236f, 0.382f, 0.5f,   0.618f, 0.786f, 1, 1.272f, 1.618f,
                                              2,      2.618f, 3,      4.236f, 0,      0, 0,      0};
    // Unused Gann rows hold 1 instead of 0, the same value an unreadable pair gives.
    const std::vector<float> gann = {4, 3, 2, 1.5f, 1, 2.0f / 3, 0.5f, 1.0f / 3, 0.25f, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<float> price_pct = {17.5f, 25, 35, 50, 75, 100, 0, 0, 0, 0, 0, 0};
    const std::vector<float> ret_angle = {0.125f, 0.25f, 0.375f, 0.382f, 0.5f, 0.618f, 0.625f, 0.75f, 0.875f, 0, 0, 0};
    const std::vector<float> five = {0.382f, 0.5f, 0.618f, 1, 1.618f};
    const std::vector<float> twelve = {0.382f, 0.5f, 0.618f, 1, 1.618f, 2, 2.618f, 3, 4.236f, 0, 0, 0};

    struct Case { const char* name; std::function<TRatioList()> make; std::vector<float> rows; };
    const Case kCases[] = {
        {"internal", [] { return TRatioList::CreateInternalSet("Time2Ratios"); }, builtin18},
        {"long line", [] { return TRatioList::CreateLongLineSet("Time3Ratios"); }, builtin18},
        {"CT2", [] { return TRatioList::CreateCT2(); }, builtin18},
        {"projection", [] { return TRatioList::CreateProjectionSet("FibPriceRetRatios"); }, projection},
        {"projection 236", [] { return TRatioList::CreateProjectionSet236("FibWave4RetW1_3"); }, projection236},
        {"Gann", [] { return TRatioList::CreateGannOptions(); }, gann},
        {"price pct", [] { return TRatioList::CreatePricePctRatios(); }, price_pct},
        {"ret angle", [] { return TRatioList::CreateRetAngleRatios(); }, ret_angle},
        {"auto HHLL", [] { return TRatioList::CreateFibTimeAutoHHLL(); }, five},
        {"auto RET", [] { return TRatioList::CreateFibTimeAutoRET(); }, five},
        {"auto APP", [] { return TRatioList::CreateFibTimeAutoAPP(); }, five},
        {"from section", [] { return TRatioList::CreateFromSection("PTSquareAngleRatios", 12); }, twelve},
        {"square", [] { return TRatioList::CreateSquareOptions(); }, {}},
    };
    // Once without the file, once with an empty one.
    for (bool file : {false, true}) {
        // The first pass finds no file and the second finds one without sections; the same
        // built-in defaults have to appear in both.
        if (file) WriteDesk("");
        for (const auto& c : kCases) ExpectRatios(c.make(), c.rows, std::string(c.name) + (file ? " (empty file)" : ""));
    }

    const TRatioList internal = TRatioList::CreateInternalSet("Time2Ratios");
    EXPECT_EQ(internal.SectionName, "Time2Ratios");
    EXPECT_TRUE(internal.ShowLabels);
    EXPECT_FALSE(internal.UseInternal || internal.UseLongLines);
    EXPECT_EQ(internal.CurrentSet, "");
    EXPECT_EQ(internal.LineColor, 0);

    // Unlike the internal set, a projection does not remember its section, so its savers are given
    // a name or carry a fixed one.
    const TRatioList proj = TRatioList::CreateProjectionSet("FibPriceAppRatios");
    EXPECT_EQ(proj.SectionName, "");
    EXPECT_FALSE(proj.UsePercent || proj.UseCloses);
    EXPECT_TRUE(proj.ShowLabels && proj.ShowReferenceLines && proj.ShowAllProjections);

    const TRatioList g = TRatioList::CreateGannOptions();
    EXPECT_TRUE(g.DrawUp);
    EXPECT_FALSE(g.UseTics || g.Extend);
    EXPECT_EQ(g.TicsPerBar, 10);

    const TRatioList sq = TRatioList::CreateSquareOptions();
    EXPECT_TRUE(sq.ShowLabels && sq.DrawBorder && sq.DirectionUp);
    EXPECT_FALSE(sq.DefineByPriceTime || sq.DefineByPricePerBar || sq.UseTics);
    EXPECT_FALSE(sq.Reflect || sq.Snap || sq.Repeat || sq.BoxOnly);
    EXPECT_EQ(sq.Price, 100);
    EXPECT_EQ(sq.Time, 100);
    EXPECT_EQ(sq.PricePerTick, 1);
    EXPECT_EQ(sq.BoxColor, 8421504);

    EXPECT_EQ(TRatioList::CreatePricePctRatios().LineColor, 16711935);
    const TRatioList ra = TRatioList::CreateRetAngleRatios();
    EXPECT_EQ(ra.LineColor, 32768);
    EXPECT_FALSE(ra.UseCloses || ra.Automatic || ra.Snap);
    const TRatioList hhll = TRatioList::CreateFibTimeAutoHHLL();
    EXPECT_TRUE(hhll.ShowLabels);
    EXPECT_EQ(hhll.LineColor, 0);

    // Loading wrote nothing.
    EXPECT_EQ(ReadDesk(), "");
}

TEST_F(RatioSetTest, HandWrittenMixedCaseSectionWithCommaDecimals) {
    // Section and key names match whatever their case, blanks around the equals sign and the value
    // are dropped, and both kinds of line ending work. The entry for R2 therefore reads as off
    // with ratio 1.272.
    WriteDesk(
        "[fibpriceretratios]\r\n"
        "r1=1,0,618\r\n"
        "COLOR1=255\r\n"
        "width1 = 3\r\n"
        "R2 =  0,1,272  \r\n"
        "r3=1,2.5\r\n"
        "option=Percent\r\n"
        "PRICES=Close\r\n"
        "currentset=My Fibs\r\n"
        "showlabels=0\r\n"
        "ShowReferenceLines=true\r\n"
        "SHOWALLPROJECTIONS=7\r\n"
        "[CDTIMECOUNTS]\n"
        "showLabels=true\n"
        "RepeatEnabled=True\n"
        "r2=1,22\n",
        "QVDESK.INI");  // the file itself in another case too
    // Only three rows stand in the file; the list still has its 16, and the remaining ones come
    // from the defaults.
    const TRatioList p = TRatioList::CreateProjectionSet("FibPriceRetRatios");
    ASSERT_EQ(p.Count(), 16);
    EXPECT_TRUE(p.Row(0).Enabled);
    EXPECT_FLOAT_EQ(p.Row(0).Ratio, 0.618f);
    EXPECT_EQ(p.Row(0).Color, 255);
    EXPECT_EQ(p.Row(0).Width, 3);
    EXPECT_FALSE(p.Row(1).Enabled);
    EXPECT_FLOAT_EQ(p.Row(1).Ratio, 1.272f);
    EXPECT_FLOAT_EQ(p.Row(2).Ratio, 2.5f);
    EXPECT_FLOAT_EQ(p.Row(3).Ratio, 0.786f);  // not in the file: its default
    EXPECT_TRUE(p.UsePercent);
    EXPECT_TRUE(p.UseCloses);
    EXPECT_EQ(p.CurrentSet, "My Fibs");
    EXPECT_FALSE(p.ShowLabels);
    EXPECT_TRUE(p.ShowReferenceLines);  // "true" is no integer: the default
    EXPECT_TRUE(p.ShowAllProjections);  // any non-zero integer

    // ShowLabels is a text switch in this set but an integer in the projection set, so the word
    // true gives false here and would give the default there.
    const TCountsList c = TCountsList::CreateTimeCounts();
    EXPECT_FALSE(c.ShowLabels);  // a text switch: only "True" with its case
    EXPECT_TRUE(c.RepeatEnabled);
    EXPECT_TRUE(c.Row(1).Enabled);
    EXPECT_EQ(c.Row(1).Count, 22);
}

// The stored value in another case: text switches must not match it.
static std::string LowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(RatioSetTest, TextSwitchesAreComparedWithCase) {
    // A value that is present but does not match reads as the opposite, not as the default:
    // DrawDir=up turns DrawUp off although a missing entry leaves it on. Define1x1 chooses the
    // tics in the Gann section but the way of definition in the square section, where Units
    // carries the tics.
    WriteDesk(
        "[Time2Ratios]\nUseInternal=true\nUseLongLines=True\nShowLabels=1\n"
        "[GannOptions]\nDrawDir=up\nDefine1x1=UseTics\n"
        "[PTSquareOptions]\nDefine1x1=" + LowerCase(kDefineByPriceTimeValue) + "\nUnits=Tics\nDrawDirection=Down\n");
    const TRatioList t = TRatioList::CreateInternalSet("Time2Ratios");
    EXPECT_FALSE(t.UseInternal);
    EXPECT_TRUE(t.UseLongLines);
    EXPECT_FALSE(t.ShowLabels);  // a text switch: "1" is not "True"
    const TRatioList g = TRatioList::CreateGannOptions();
    EXPECT_FALSE(g.DrawUp);
    EXPECT_TRUE(g.UseTics);
    const TRatioList s = TRatioList::CreateSquareOptions();
    EXPECT_FALSE(s.DefineByPriceTime);
    EXPECT_FALSE(s.DefineByPricePerBar);
    EXPECT_TRUE(s.UseTics);
    EXPECT_FALSE(s.DirectionUp);
}

TEST_F(RatioSetTest, RowSetsRoundTripAndLeaveColoursAndWidthsToTheDialogs) {
    // Row 3 gets a colour and a width that the saver must leave alone, and the unrelated section
    // must survive the rewriting of the file.
    WriteDesk("[Time2Ratios]\nColor3=255\nWidth3=4\n[Other]\nKeep=me\n");
    // Each case: load, save, and the switches its saver keeps.
    struct Case {
        const char* name;
        // load runs twice, before and after the save; check looks only at what this set's saver is
        // expected to keep.
        std::function<TRatioList()> load;
        std::function<void(const TRatioList&)> save;
        std::function<void(const TRatioList&)> check;
    };
    const Case kCases[] = {
        {"internal", [] { return TRatioList::CreateInternalSet("Time2Ratios"); },
         [](const TRatioList& l) { l.SaveInternalSet(); },
         [](const TRatioList& b) {
             EXPECT_TRUE(b.UseInternal && b.UseLongLines);
             EXPECT_FALSE(b.ShowLabels);
             EXPECT_EQ(b.LineColor, 8421376);
             EXPECT_EQ(b.CurrentSet, "Set of internal");
             EXPECT_EQ(b.SectionName, "Time2Ratios");
         }},
        {"long line", [] { return TRatioList::CreateLongLineSet("Time3Ratios"); },
         [](const TRatioList& l) { l.SaveLongLineSet(); },
         [](const TRatioList& b) {
             EXPECT_TRUE(b.UseLongLines);
             EXPECT_FALSE(b.ShowLabels);
             EXPECT_EQ(b.LineColor, 8421376);
             EXPECT_EQ(b.CurrentSet, "Set of long line");
         }},
        {"with rows", [] { return TRatioList::CreateProjectionSet("FibWave5AppW1"); },
         [](const TRatioList& l) { l.SaveWithRows("FibWave5AppW1"); },
         [](const TRatioList& b) {
             EXPECT_TRUE(b.UsePercent && b.UseCloses);
             EXPECT_FALSE(b.ShowLabels || b.ShowReferenceLines || b.ShowAllProjections);
             EXPECT_EQ(b.CurrentSet, "Set of with rows");
         }},
        {"price pct", [] { return TRatioList::CreatePricePctRatios(); },
         [](const TRatioList& l) { l.SavePricePctRatios(); },
         [](const TRatioList& b) {
             EXPECT_EQ(b.LineColor, 8421376);
             EXPECT_EQ(b.CurrentSet, "");  // this set keeps none
         }},
        {"ret angle", [] { return TRatioList::CreateRetAngleRatios(); },
         [](const TRatioList& l) { l.SaveRetAngleRatios(); },
         [](const TRatioList& b) {
             EXPECT_EQ(b.LineColor, 8421376);
             EXPECT_TRUE(b.UseCloses && b.Automatic && b.Snap);
             EXPECT_EQ(b.CurrentSet, "Set of ret angle");
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TRatioList list = c.load();
        // Row(11) is changed below and would throw on a shorter list; the price pct set has
        // exactly 12 rows.
        ASSERT_GE(list.Count(), 12);
        list.Row(0).Enabled = true;
        // The ratios used here have at most three decimals, since the text form would round
        // anything finer and the comparison would fail.
        list.Row(0).Ratio = 0.707f;
        list.Row(2).Enabled = true;
        list.Row(11).Ratio = 12.125f;
        // The switches are turned away from their defaults whether or not the set uses them, so
        // one that its saver left out would come back at its default and fail the check.
        list.ShowLabels = false;
        list.UseInternal = true;
        list.UseLongLines = true;
        list.UsePercent = true;
        list.UseCloses = true;
        list.ShowReferenceLines = false;
        list.ShowAllProjections = false;
        list.CurrentSet = "Set of " + std::string(c.name);
        list.LineColor = 8421376;
        list.Automatic = true;
        list.Snap = true;
        c.save(list);

        const TRatioList back = c.load();
        ASSERT_EQ(back.Count(), list.Count());
        for (int i = 0; i < back.Count(); ++i) {
            EXPECT_EQ(back.Row(i).Enabled, list.Row(i).Enabled) << "row " << i + 1;
            EXPECT_FLOAT_EQ(back.Row(i).Ratio, list.Row(i).Ratio) << "row " << i + 1;
        }
        c.check(back);
    }
    // The internal set was saved by the first case; its hand-written colour and width must still
    // be there.
    const TRatioList t = TRatioList::CreateInternalSet("Time2Ratios");
    EXPECT_EQ(t.Row(2).Color, 255);
    EXPECT_EQ(t.Row(2).Width, 4);
    const std::string text = ReadDesk();
    EXPECT_NE(text.find("Keep=me"), std::string::npos);
    EXPECT_NE(text.find("UseInternal=True"), std::string::npos);
    EXPECT_NE(text.find("R1=1,0.707"), std::string::npos);
    EXPECT_EQ(text.find("Color1"), std::string::npos);  // savers write no colours
    EXPECT_EQ(text.find("Width1"), std::string::npos);
    const std::string pct = SectionText("PricePctRatios");
    EXPECT_NE(pct.find("R12="), std::string::npos);
    EXPECT_EQ(pct.find("CurrentSet"), std::string::npos);
}

TEST_F(RatioSetTest, SettingsSaversRoundTripAndWriteNoRows) {
    // Row 2 is 3 by default, so a ratio of 1/3 after the save can only come from this entry. Being
    // R2, it also leaves the closing search for R1= to find only what a saver wrote.
    WriteDesk("[GannOptions]\nR2=1,1x3\n");
    TRatioList g = TRatioList::CreateGannOptions();
    g.DrawUp = false;
    g.UseTics = true;
    g.Extend = true;
    g.TicsPerBar = 25;
    g.CurrentSet = "Angles";
    g.Row(0).Enabled = true;  // the saver leaves rows to the dialog
    g.SaveGannOptions();
    const TRatioList gb = TRatioList::CreateGannOptions();
    EXPECT_FALSE(gb.DrawUp);
    EXPECT_TRUE(gb.UseTics && gb.Extend);
    EXPECT_EQ(gb.TicsPerBar, 25);
    EXPECT_EQ(gb.CurrentSet, "Angles");
    EXPECT_FALSE(gb.Row(0).Enabled);
    EXPECT_TRUE(gb.Row(1).Enabled);
    EXPECT_FLOAT_EQ(gb.Row(1).Ratio, 1.0f / 3);

    // The passes choose neither definition, then price and time, then price per bar. Each one
    // loads what the previous one saved, so the last must replace an earlier choice and not add a
    // second.
    for (int define = 0; define < 3; ++define) {
        TRatioList s = TRatioList::CreateSquareOptions();
        s.ShowLabels = false;
        s.DefineByPriceTime = define == 1;
        s.DefineByPricePerBar = define == 2;
        s.DirectionUp = false;
        s.Price = 250;
        s.Time = 40;
        s.UseTics = true;
        s.CurrentSet = "Squares";
        s.Reflect = s.Repeat = s.BoxOnly = s.Snap = true;
        s.DrawBorder = false;
        s.PricePerTick = 4;
        s.BoxColor = 255;
        s.SaveSquareOptions();
        const TRatioList b = TRatioList::CreateSquareOptions();
        EXPECT_FALSE(b.ShowLabels || b.DirectionUp || b.DrawBorder) << define;
        EXPECT_EQ(b.DefineByPriceTime, define == 1);
        EXPECT_EQ(b.DefineByPricePerBar, define == 2);
        EXPECT_EQ(b.Price, 250);
        EXPECT_EQ(b.Time, 40);
        EXPECT_TRUE(b.UseTics && b.Reflect && b.Repeat && b.BoxOnly && b.Snap);
        EXPECT_EQ(b.PricePerTick, 4);
        EXPECT_EQ(b.BoxColor, 255);
        EXPECT_EQ(b.CurrentSet, "Squares");
        EXPECT_EQ(b.Count(), 0);
    }

    // Projection settings under the three fixed sections, rows untouched.
    struct Fixed { const char* section; void (TRatioList::*save)() const; };
    const Fixed kFixed[] = {{"AUTOFibPriceAppRatios", &TRatioList::SaveAutoFibPriceApp},
                            {"AUTOFibPriceRetRatios", &TRatioList::SaveAutoFibPriceRet},
                            {"FibPriceExpRatios", &TRatioList::SaveFibPriceExp}};
    for (const auto& f : kFixed) {
        TRatioList p = TRatioList::CreateProjectionSet(f.section);
        p.UsePercent = true;
        p.ShowAllProjections = false;
        p.CurrentSet = f.section;
        p.Row(0).Enabled = true;
        (p.*f.save)();
        const TRatioList b = TRatioList::CreateProjectionSet(f.section);
        EXPECT_TRUE(b.UsePercent) << f.section;
        EXPECT_FALSE(b.ShowAllProjections) << f.section;
        EXPECT_EQ(b.CurrentSet, f.section);
        EXPECT_FALSE(b.Row(0).Enabled) << f.section;
    }
    // The settings loaded from one section are saved under another; the source section must not
    // change with them.
    TRatioList p = TRatioList::CreateProjectionSet("CombinedFibPriceAppRatios");
    p.UseCloses = true;
    p.SaveProjectionSettingsAs("CombinedFibPriceRetRatios");
    EXPECT_TRUE(TRatioList::CreateProjectionSet("CombinedFibPriceRetRatios").UseCloses);
    EXPECT_FALSE(TRatioList::CreateProjectionSet("CombinedFibPriceAppRatios").UseCloses);
    EXPECT_EQ(ReadDesk().find("R1="), std::string::npos);
}

TEST_F(RatioSetTest, SetsWithoutSaverReadWhatTheDialogsWrite) {
    // The tool dialogs' ratio panels write rows with colour and width.
    WriteDesk(
        "[CT2Ratios]\nR1=1,0.25\nColor1=16711680\nWidth1=2\nUseInternal=True\nShowLabels=False\nCurrentSet=ct\n"
        "[FibTimeAutoRETRatios]\nR5=1,2.000\nLine Color=255\nShowLabels=False\n");
    const TRatioList ct2 = TRatioList::CreateCT2();
    EXPECT_TRUE(ct2.Row(0).Enabled);
    EXPECT_FLOAT_EQ(ct2.Row(0).Ratio, 0.25f);
    EXPECT_EQ(ct2.Row(0).Color, 16711680);
    EXPECT_EQ(ct2.Row(0).Width, 2);
    EXPECT_TRUE(ct2.UseInternal);
    EXPECT_FALSE(ct2.ShowLabels);
    EXPECT_EQ(ct2.CurrentSet, "ct");
    // R5 is Row(4), where the default would be 1.618, and the colour key is spelled with a blank
    // inside.
    const TRatioList ret = TRatioList::CreateFibTimeAutoRET();
    EXPECT_FLOAT_EQ(ret.Row(4).Ratio, 2);
    EXPECT_EQ(ret.LineColor, 255);
    EXPECT_FALSE(ret.ShowLabels);
}

TEST_F(RatioSetTest, CurrentSetKeepsAtMost31Characters) {
    WriteDesk("[Time3Ratios]\nCurrentSet=" + std::string(40, 'n') + "\n");
    TRatioList l = TRatioList::CreateLongLineSet("Time3Ratios");
    EXPECT_EQ(l.CurrentSet, std::string(31, 'n'));
    // 30 letters and the two bytes of the character make 32, so a cut at byte 31 would split it.
    // The whole character is dropped, and the b behind it as well, which leaves 30 bytes.
    l.CurrentSet = std::string(30, 'a') + "\xc3\xa9" + "b";  // a two-byte character across the limit
    l.SaveLongLineSet();
    EXPECT_EQ(TRatioList::CreateLongLineSet("Time3Ratios").CurrentSet, std::string(30, 'a'));
}

TEST_F(RatioSetTest, SavingASetWithoutSectionOrToAnUnwritableFileFails) {
    // A default-built list has no section name, so there is nowhere to write, and the call fails
    // as a misuse and not as a file error.
    EXPECT_THROW(TRatioList().SaveInternalSet(), std::logic_error);
    EXPECT_THROW(TRatioList().SaveLongLineSet(), std::logic_error);
    // A directory in the file's place makes writing impossible. Loading still gives the 12 default
    // rows, so only the save reports the failure.
    std::filesystem::create_directory(DeskPath());  // nothing can be written there
    TRatioList l = TRatioList::CreatePricePctRatios();
    EXPECT_EQ(l.Count(), 12);
    EXPECT_THROW(l.SavePricePctRatios(), std::runtime_error);
}
