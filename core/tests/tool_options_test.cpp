/*
 * Checks the drawing tools' option records against the desk file that the fixture provides. A
 * record reads its section when it is constructed and writes it back only on Save, so each test
 * puts text in the file or saves a record, then constructs a new one and compares. The order
 * matters: a record built before a change to the file keeps its old values. The stored texts cover
 * missing, oddly written, out-of-range and unreadable values.
 */
#include "core/tool_options.h"

#include "core/ratio_list.h"

#include "core/tests/desk_fixture.h"

#include <gtest/gtest.h>

using ToolOptionsTest = DeskTest;

TEST_F(ToolOptionsTest, EmptyFileGivesTheDefaults) {
    WriteDesk("");
    const TDateFileOptions d;
    EXPECT_FALSE(d.ShowLabels);
    EXPECT_EQ(d.LineColor, 16711935);
    EXPECT_TRUE(d.LongLines);
    EXPECT_EQ(d.DataFileName, "");

    const TAndrewsOptions a;
    ASSERT_EQ(a.Count(), 10);
    // The ten rows are numbered from 0. Row 8 holds the last preset ratio, and row 9 is left free
    // with a ratio of 0.
    EXPECT_FLOAT_EQ(a.Row(8).Ratio, 4.236f);
    EXPECT_FLOAT_EQ(a.Row(9).Ratio, 0);
    EXPECT_FALSE(a.Row(0).Enabled);
    EXPECT_FALSE(a.AutoSchiff || a.Extend);
    EXPECT_EQ(a.LowerLineCount, 0);
    EXPECT_EQ(a.UpperLineCount, 0);
    EXPECT_EQ(a.LineColor, 16711935);
    EXPECT_EQ(a.CurrentSet, "");

    const TBabsonOptions b;
    ASSERT_EQ(b.Count(), 10);
    EXPECT_FALSE(b.FibDivisions || b.Extend);
    // Negative counts are held at 0 on loading, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(b.DivisionLineCount + b.LowerLineCount + b.UpperLineCount, 0);
    EXPECT_EQ(b.LineColor, 32768);

    const TBarLabelOptions l;
    EXPECT_FALSE(l.Date || l.Price || l.PriceChange || l.PercentChange || l.DeltaTD || l.DeltaCD || l.ShowClose ||
                 l.ROC || l.SwingRatios);

    EXPECT_EQ(TParallelOptions().LineColor, 16711680);

    const TRegressionOptions r;
    EXPECT_TRUE(r.ShowTrendLine && r.ShowSDBands);
    EXPECT_EQ(r.PriceType, 1);
    EXPECT_FALSE(r.AutoUpdate);
    EXPECT_FLOAT_EQ(r.UpperSDs, 1);
    EXPECT_FLOAT_EQ(r.LowerSDs, 1);
    EXPECT_EQ(r.LineColor, 8421376);

    const TTrendOptions t;
    EXPECT_EQ(t.Extension, "None");
    EXPECT_EQ(t.LineColor, 255);

    const TCycleAccordionOptions c;
    EXPECT_EQ(c.LineCount, 4);
    EXPECT_FALSE(c.ToEndOfScreen || c.ShowLabels);
    EXPECT_EQ(c.LineColor, 16711680);
    EXPECT_TRUE(c.LongLines);

    EXPECT_EQ(ReadDesk(), "");  // loading writes nothing
}

TEST_F(ToolOptionsTest, EveryRecordSavesAndLoadsBackUnchanged) {
    // The values saved in this test differ from the defaults wherever a record is saved just once.
    // A key that is not written, or is read under another name, would bring the default back and
    // fail the check.
    TDateFileOptions d;
    d.ShowLabels = true;
    d.LineColor = 255;
    d.LongLines = false;
    // The backslash must come back as it is, not as the start of an escape.
    d.DataFileName = "Dates\\Turns.txt";
    d.Save();
    const TDateFileOptions d2;
    EXPECT_TRUE(d2.ShowLabels);
    EXPECT_EQ(d2.LineColor, 255);
    EXPECT_FALSE(d2.LongLines);
    EXPECT_EQ(d2.DataFileName, "Dates\\Turns.txt");

    TAndrewsOptions a;
    a.CurrentSet = "Forks";
    a.AutoSchiff = true;
    a.LowerLineCount = 2;
    a.UpperLineCount = 3;
    a.Extend = true;
    a.LineColor = 8421504;
    a.Save();
    const TAndrewsOptions a2;
    EXPECT_EQ(a2.CurrentSet, "Forks");
    EXPECT_TRUE(a2.AutoSchiff && a2.Extend);
    EXPECT_EQ(a2.LowerLineCount, 2);
    EXPECT_EQ(a2.UpperLineCount, 3);
    EXPECT_EQ(a2.LineColor, 8421504);

    TBabsonOptions b;
    b.CurrentSet = "Babs";
    b.FibDivisions = true;
    b.DivisionLineCount = 5;
    b.LowerLineCount = 1;
    b.UpperLineCount = 6;
    b.Extend = true;
    b.LineColor = 0;
    b.Save();
    const TBabsonOptions b2;
    EXPECT_EQ(b2.CurrentSet, "Babs");
    EXPECT_TRUE(b2.FibDivisions && b2.Extend);
    EXPECT_EQ(b2.DivisionLineCount, 5);
    EXPECT_EQ(b2.LowerLineCount, 1);
    EXPECT_EQ(b2.UpperLineCount, 6);
    EXPECT_EQ(b2.LineColor, 0);

    // Each bar-label switch on its own, so a key swapped with another shows.
    bool TBarLabelOptions::*const kLabels[] = {
        &TBarLabelOptions::Date,    &TBarLabelOptions::Price,     &TBarLabelOptions::PriceChange,
        &TBarLabelOptions::PercentChange, &TBarLabelOptions::DeltaTD, &TBarLabelOptions::DeltaCD,
        &TBarLabelOptions::ShowClose, &TBarLabelOptions::ROC,     &TBarLabelOptions::SwingRatios,
    };
    for (auto on : kLabels) {
        TBarLabelOptions l;
        // The new record has loaded the switch that the round before saved, so all nine are set
        // afresh, leaving just one on.
        for (auto f : kLabels) l.*f = f == on;
        l.Save();
        const TBarLabelOptions l2;
        for (auto f : kLabels) EXPECT_EQ(l2.*f, f == on);
    }

    TParallelOptions p;
    p.LineColor = 32768;
    p.Save();
    // A temporary is enough to read the file again, since the constructor does the loading.
    EXPECT_EQ(TParallelOptions().LineColor, 32768);

    TRegressionOptions r;
    r.ShowTrendLine = false;
    r.ShowSDBands = false;
    r.PriceType = 7;
    r.AutoUpdate = true;
    // Both deviations fit in three decimals, the precision of the stored text (1.5 is written as
    // 1.500), so they come back unchanged.
    r.UpperSDs = 2.5f;
    r.LowerSDs = 0.125f;
    r.LineColor = 16711935;
    r.Save();
    const TRegressionOptions r2;
    EXPECT_FALSE(r2.ShowTrendLine || r2.ShowSDBands);
    EXPECT_EQ(r2.PriceType, 7);
    EXPECT_TRUE(r2.AutoUpdate);
    EXPECT_FLOAT_EQ(r2.UpperSDs, 2.5f);
    EXPECT_FLOAT_EQ(r2.LowerSDs, 0.125f);
    EXPECT_EQ(r2.LineColor, 16711935);

    // "None" is also the default and comes last, so it passes only if Save replaces the "Arrow"
    // left by the round before.
    for (const char* ext : {"Right", "Both", "Arrow", "None"}) {
        TTrendOptions t;
        t.Extension = ext;
        t.LineColor = 12345;
        t.Save();
        EXPECT_EQ(TTrendOptions().Extension, ext);
        EXPECT_EQ(TTrendOptions().LineColor, 12345);
    }

    TCycleAccordionOptions c;
    c.LineCount = 9;
    c.ToEndOfScreen = true;
    c.ShowLabels = true;
    c.LineColor = 255;
    c.LongLines = false;
    c.Save();
    const TCycleAccordionOptions c2;
    EXPECT_EQ(c2.LineCount, 9);
    EXPECT_TRUE(c2.ToEndOfScreen && c2.ShowLabels);
    EXPECT_EQ(c2.LineColor, 255);
    EXPECT_FALSE(c2.LongLines);
}

TEST_F(ToolOptionsTest, StoredTextsAsOlderVersionsAndUsersLeftThem) {
    // Section and key names match in any case, and blanks around the equals sign don't matter. A
    // row's text is its switch, a comma, then the ratio, which may have a decimal comma itself:
    // "1,0,55" is on with 0.55, so only the first comma splits.
    WriteDesk(
        "[andrewsoptions]\nUpperLineCnt=-3\nlowerlinecnt=2\nAutoSchiff=yes\nR2=1,0,55\n"
        "[BabsonOptions]\nFibDivisions=Yes\nDivisionLineCnt=-1\n"
        "[RegressionOptions]\nUpperSDs=1,5\nlowersds = 2.25\nPriceType=257\n"
        "[BarLabelOptions]\nDate=Yes\nPrice=YES\nROC=Yes \n");
    const TAndrewsOptions a;
    // A negative count becomes 0 rather than the number without its sign.
    EXPECT_EQ(a.UpperLineCount, 0);
    EXPECT_EQ(a.LowerLineCount, 2);
    EXPECT_FALSE(a.AutoSchiff);  // only "Yes" with its case
    // The keys count from 1 and the rows from 0, so R2 fills row 1.
    EXPECT_TRUE(a.Row(1).Enabled);
    EXPECT_FLOAT_EQ(a.Row(1).Ratio, 0.55f);

    const TBabsonOptions b;
    EXPECT_TRUE(b.FibDivisions);
    EXPECT_EQ(b.DivisionLineCount, 0);

    const TRegressionOptions r;
    EXPECT_FLOAT_EQ(r.UpperSDs, 1.5f);
    EXPECT_FLOAT_EQ(r.LowerSDs, 2.25f);
    EXPECT_EQ(r.PriceType, 1);  // kept in 8 bits
    // Saving writes the number in one form, with a point and three decimals, whatever separator
    // the user had typed.
    r.Save();
    EXPECT_NE(SectionText("RegressionOptions").find("UpperSDs=1.500"), std::string::npos);

    const TBarLabelOptions l;
    EXPECT_TRUE(l.Date);
    // "YES" is off for the same reason as "yes" above: the case must match.
    EXPECT_FALSE(l.Price);
    EXPECT_TRUE(l.ROC);  // values come back trimmed
}

// A count above what its dialog allows is held to that range, so a tool's
// loop never runs to a number left in the file; the log says so once.
TEST_F(ToolOptionsTest, CountsAreHeldToTheRangesTheirDialogsAllow) {
    // The numbers range from just past a limit (100 where 99 is the highest) to the largest 32-bit
    // integer, so both a near miss and an extreme value are held.
    WriteDesk("[AndrewsOptions]\nUpperLineCnt=200000000\nLowerLineCnt=12\n"
              "[BabsonOptions]\nUpperLineCnt=2147483647\nLowerLineCnt=100\nDivisionLineCnt=5000\n"
              "[CycleAccordion]\nLineCount=99999999\n"
              "[PTSquareOptions]\nPrice=123456\nTime=-4\nPricePerTick=10000\n");
    const TAndrewsOptions a;
    EXPECT_EQ(a.UpperLineCount, kAndrewsLineCounts.hi);
    EXPECT_EQ(a.LowerLineCount, 9);
    const TBabsonOptions b;
    EXPECT_EQ(b.UpperLineCount, kBabsonLineCounts.hi);
    EXPECT_EQ(b.LowerLineCount, 99);
    EXPECT_EQ(b.DivisionLineCount, 99);
    EXPECT_EQ(TCycleAccordionOptions().LineCount, kCycleAccordionLineCounts.hi);
    // The square's numbers are held to 0 through 9999: 123456 and 10000 come down to 9999, and -4
    // comes up to 0.
    const TRatioList square = TRatioList::CreateSquareOptions();
    EXPECT_EQ(square.Price, 9999);
    EXPECT_EQ(square.Time, 0);
    EXPECT_EQ(square.PricePerTick, 9999);

    WriteDesk("[CycleAccordion]\nLineCount=0\n");
    // The accordion needs at least one line, so 0 becomes 1, while the line counts of the other
    // tools may be 0. A count within the range, such as 12, stays as it is.
    EXPECT_EQ(TCycleAccordionOptions().LineCount, 1);
    WriteDesk("[CycleAccordion]\nLineCount=12\n");
    EXPECT_EQ(TCycleAccordionOptions().LineCount, 12);
}

TEST_F(ToolOptionsTest, CycleAccordionKeepsItsOwnColourKey) {
    TCycleAccordionOptions c;
    c.LineColor = 255;
    c.Save();
    // The text itself is searched, because a save and a load that agreed on another key would pass
    // a round trip. The search is case-sensitive, so the lower-case "c" in the key counts.
    const std::string s = SectionText("CycleAccordion");
    EXPECT_NE(s.find("Linecolor=255"), std::string::npos) << s;
    EXPECT_EQ(s.find("Line Color"), std::string::npos) << s;
}

TEST_F(ToolOptionsTest, RegressionCopyIsIndependentOfTheFile) {
    WriteDesk("[RegressionOptions]\nUpperSDs=3\n");
    TRegressionOptions r;
    // CreateCopy takes its values from the record it is given. At the end the file says 5 but the
    // copy still has the source's 3, and changing a copy leaves the source alone.
    TRegressionOptions copy = TRegressionOptions::CreateCopy(r);
    EXPECT_FLOAT_EQ(copy.UpperSDs, 3);
    copy.UpperSDs = 4;
    EXPECT_FLOAT_EQ(r.UpperSDs, 3);
    WriteDesk("[RegressionOptions]\nUpperSDs=5\n");
    EXPECT_FLOAT_EQ(TRegressionOptions::CreateCopy(r).UpperSDs, 3);
}

TEST_F(ToolOptionsTest, GarbledDeviationsReadAsTheirDefault) {
    // "wide" is no number, and 1e99 is one but exceeds what a float can hold, about 3.4e38; both
    // fall back to 1. A switch has no such fallback: "0" is not "Yes", so the bands are off
    // although their default is on.
    WriteDesk("[RegressionOptions]\nUpperSDs=wide\nLowerSDs=1e99\nShowSDBands=0\n");
    const TRegressionOptions r;
    EXPECT_FLOAT_EQ(r.UpperSDs, 1);
    EXPECT_FLOAT_EQ(r.LowerSDs, 1);
    EXPECT_FALSE(r.ShowSDBands);
}
