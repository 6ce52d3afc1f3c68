// The date-file tool on a fake pane: the lines of a date list that fall on
// the chart with their colours, widths and labels, nothing for a date
// outside it, and a missing list raising its error with the tool still
// waiting for its first click.
#include "tools/date_file_tool.h"

#include "tools/tests/time_tools_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

class DateFileToolTest : public TimeToolTest {
protected:
    std::string WriteList(const std::string& text) const {
        const std::string path = (root_ / "Dates.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void UseList(const std::string& path, bool labels) {
        WriteDesk("[DateFileOptions]\nDatafilename=" + path + "\nShowLabels=" + (labels ? "1" : "0") +
                  "\nLine Color=4660\nLong Lines=0\n");
    }
};

TEST_F(DateFileToolTest, ListedDatesOnTheChartBecomeLabelledLines) {
    UseList(WriteList("dd/mm/yyyy\n"
                      "' a comment, then a blank line\n"
                      "\n"
                      "15/03/2024,Equinox,Red,2\n"
                      "01/04/2024\tTabs and a label longer than the tool shows\tPink\tthick\n"
                      "25/12/2030,Far beyond the chart,Blue,1\n"
                      "1503202,One digit short,Red,2\n"),
            true);
    TDateFileTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 47);
    EXPECT_EQ(ClickBar(tool, 5, 120), TLineTool::kWaitClick2);
    MoveBar(tool, 8, 220);
    EXPECT_EQ(ClickBar(tool, 8, 220), TLineTool::kFinished);
    ASSERT_EQ(Lines().Count(), 1);
    const TTimeLineSet& set = *SetAt(0);
    ASSERT_EQ(set.Count(), 2) << "no anchor, and nothing for the far or broken dates";
    const TTime& equinox = TimeAt(set, 0);
    EXPECT_EQ(equinox.GetDate1(), Ymd(2024, 3, 15));
    EXPECT_EQ(equinox.Color, 0x0000FF);
    EXPECT_EQ(equinox.Width, 2);
    EXPECT_EQ(equinox.Text, "Equinox");
    EXPECT_EQ(equinox.LabelType, 38);
    EXPECT_EQ(equinox.Extension, 3) << "short lines";
    EXPECT_FLOAT_EQ(equinox.Point2.Price, 220);
    const TTime& tabbed = TimeAt(set, 1);
    EXPECT_EQ(tabbed.GetDate1(), Ymd(2024, 4, 1));
    EXPECT_EQ(tabbed.Color, 4660) << "an unknown colour name takes the tool's colour";
    EXPECT_EQ(tabbed.Width, 1) << "a thickness that is no number";
    EXPECT_EQ(tabbed.Text, "Tabs and a label longer ") << "the first 24 characters";
    EXPECT_TRUE(XorBalanced());
}

TEST_F(DateFileToolTest, AMissingListRaisesItsErrorAndTheToolWaits) {
    UseList((root_ / "Dates" / "gone.txt").string(), false);
    TDateFileTool tool(pane.view, services);
    EXPECT_THROW(ClickBar(tool, 5), std::runtime_error);
    EXPECT_EQ(tool.State, TLineTool::kWaitClick1);
    EXPECT_FALSE(tool.TempSet);
    EXPECT_EQ(Lines().Count(), 0);
    // An empty list gives an empty set.
    UseList(WriteList(""), false);
    EXPECT_EQ(ClickBar(tool, 5), TLineTool::kWaitClick2);
    EXPECT_EQ(tool.TempSet->Count(), 0);
}

}  // namespace
