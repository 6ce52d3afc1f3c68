// The line tools of the line-tools panel drawn with the mouse on a real chart
// window inside the real main window, on the offscreen platform, from left to
// right and from right to left: every straight line the tool commits shows
// on the pane over the whole stretch between its two points, and a line
// extended to the right goes on past the rightmost of them, whichever point
// was clicked first. Each tool's last click commits; the pane is then looked
// at, not the tool's fields.
#include "chart/line_set.h"
#include "chart/trend.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/ini_controls.h"
#include "shell/tests/line_tools_window.h"
#include "tools/tests/ui/shots.h"
#include "tools/line_tool.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A click of a drawing: `bar` bars before the last real bar, `dy` pixels
// below that bar's close.
struct TClick {
    int bar;
    int dy;
};

struct TToolCase {
    const char* name;
    TCommandId button;
    // The clicks drawn right to left; left to right is their mirror image
    // (the same bars in the other order) for the two points of the line.
    std::vector<TClick> clicks;
    // [TrendOptions] Extension for the trend tool ("" for the other tools).
    const char* extension = "";
};

const TToolCase kTools[] = {
    {"trend, Right", TCommandId::xcmdTrendLine, {{5, -30}, {35, 40}}, "Right"},
    {"trend, Both", TCommandId::xcmdTrendLine, {{5, -30}, {35, 40}}, "Both"},
    {"trend, None", TCommandId::xcmdTrendLine, {{5, -30}, {35, 40}}, "None"},
    {"trend, Arrow", TCommandId::xcmdTrendLine, {{5, -30}, {35, 40}}, "Arrow"},
    {"parallel", TCommandId::xcmdParallelLine, {{5, -30}, {35, 40}, {20, 60}}},
    {"regression", TCommandId::xcmdRegressionLines, {{5, 0}, {35, 0}, {20, 0}}},
    {"pitchfork", TCommandId::xcmdAndrewsLine, {{5, -20}, {30, 50}, {25, -60}}},
    {"Babson", TCommandId::xcmdBabsonLine, {{5, -30}, {35, 40}, {20, 60}}},
    {"Gann angles", TCommandId::xcmdGannAngles, {{5, -30}, {35, 40}}},
    {"retracement angles", TCommandId::xcmdRetAngles, {{5, -60}, {25, 70}, {35, -50}}},
};

// Every straight line (element "trend") of an object and of the sets inside it.
void CollectTrends(TLine* object, std::vector<TTrend*>& out) {
    if (auto* set = dynamic_cast<TLineSet*>(object)) {
        for (const auto& item : set->Items()) CollectTrends(item.get(), out);
        return;
    }
    if (object && std::string(object->ElementName()) == TTrend::kElementName) out.push_back(static_cast<TTrend*>(object));
}

class LinesDrawnRightToLeft : public TLineToolsWindowFixture {
protected:
    void TearDown() override {
        TQvDeskIni().WriteString("TrendOptions", "Extension", "None");
        TLineToolsWindowFixture::TearDown();
    }
    QPoint ClickAt(const TClick& c) const {
        const int real = box_->GetChart()->LastBarIndex();
        return At(real - c.bar) + QPoint(0, c.dy);
    }
    int X(double date) const { return box_->View().BarToX(box_->GetChart()->FindBarIndex(date)); }
    // How column x of the pane shows `line`, from the pane before the drawing
    // and after it: in the line's colour within two pixels of where the line
    // crosses it; missing where the pane was open there before; hidden where
    // the chart's bars (painted over the drawn objects) covered every one of
    // those pixels already, or where the line crosses outside the pane.
    enum class TSeen { kShown, kMissing, kHidden };
    TSeen SeenAt(const QImage& before, const QImage& after, const TTrend& line, int x) const {
        const TChartView& view = box_->View();
        const int x1 = X(line.Point1.Date), x2 = X(line.Point2.Date);
        const double y1 = view.PriceToY(line.Point1.Price), y2 = view.PriceToY(line.Point2.Price);
        const int y = static_cast<int>(std::lround(y1 + (y2 - y1) * (x - x1) / (x2 - x1)));
        if (y < 3 || y > after.height() - 4 || x < 0 || x >= after.width()) return TSeen::kHidden;
        const QColor ink = ColorFromWindows(line.Color);
        bool open = false;
        for (int dy = -2; dy <= 2; ++dy) {
            if (QColor(after.pixel(x, y + dy)) == ink) return TSeen::kShown;
            open = open || QColor(before.pixel(x, y + dy)) != QColor(Qt::black);
        }
        return open ? TSeen::kMissing : TSeen::kHidden;
    }
    // Of the columns `xs`, how many show the line and how many miss it.
    std::pair<int, int> Seen(const QImage& before, const QImage& after, const TTrend& line,
                             const std::vector<int>& xs) const {
        int shown = 0, missing = 0;
        for (int x : xs) {
            const TSeen seen = SeenAt(before, after, line, x);
            shown += seen == TSeen::kShown ? 1 : 0;
            missing += seen == TSeen::kMissing ? 1 : 0;
        }
        return {shown, missing};
    }
    // Each committed line over the stretch between its points, and past the
    // rightmost when it is extended, wherever the bars leave it to be seen.
    // `seen_somewhere`: at least one line must be seen (a drawing whose lines
    // all run under the bars or off the pane proves nothing).
    void ExpectEveryLineShown(const QImage& before, const std::vector<TTrend*>& lines, const std::string& row,
                              bool seen_somewhere) {
        const QImage after = box_->Image().copy();
        int looked_at = 0;
        for (const TTrend* line : lines) {
            const int x1 = X(line->Point1.Date), x2 = X(line->Point2.Date);
            if (std::abs(x2 - x1) < 12 || line->PenStyle != kPenSolid) continue;
            const int left = std::min(x1, x2), right = std::max(x1, x2);
            const std::string which = row + ": a line from x " + std::to_string(x1) + " to " + std::to_string(x2) +
                                      " (extension " + std::to_string(line->Extension) + ")";
            std::vector<int> inside, past;
            for (int k = 1; k <= 7; ++k) inside.push_back(left + (right - left) * k / 8);
            for (int x = right + 3; x <= right + 36; x += 3) past.push_back(x);
            const auto [shown, missing] = Seen(before, after, *line, inside);
            looked_at += shown + missing;
            EXPECT_GE(shown, missing) << which << " is missing between its points";
            if (line->Extension == 1 || line->Extension == 2) {
                const auto [beyond, lost] = Seen(before, after, *line, past);
                EXPECT_GE(beyond, lost) << which << " stops at its rightmost point";
            }
        }
        if (seen_somewhere) {
            EXPECT_GT(looked_at, 0) << row << ": no line could be seen anywhere";
        }
    }
    // The tool from its button, its clicks with the mouse moved to each as
    // a hand does; the lines it committed.
    std::vector<TTrend*> Draw(const TToolCase& c, const std::vector<TClick>& clicks) {
        PressButton(c.button);
        EXPECT_NE(LineToolSlot().CurrentTool(), nullptr) << c.name;
        const int before = box_->Lines().Count();
        QPoint last = ClickAt(clicks.front());
        for (const TClick& click : clicks) {
            const QPoint at = ClickAt(click);
            QTest::mouseMove(box_, (last + at) / 2);
            QTest::mouseMove(box_, at);
            QTest::mouseClick(box_, Qt::LeftButton, {}, at);
            last = at;
        }
        // A tool that waits for the next drawing is ended as the user ends it.
        if (LineToolSlot().CurrentTool()) QTest::mouseClick(box_, Qt::RightButton, {}, last);
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << c.name;
        std::vector<TTrend*> lines;
        for (int i = before; i < box_->Lines().Count(); ++i) CollectTrends(box_->Lines().GetLine(i), lines);
        return lines;
    }
};

}  // namespace

TEST_F(LinesDrawnRightToLeft, EveryToolShowsItsLinesBetweenTheirPointsEitherWay) {
    TScriptedPrompt prompt;
    // Two Gann angles, extended (no angle is chosen until the user chooses one).
    TQvDeskIni gann;
    gann.WriteString("GannOptions", "R1", "1,1x1");
    gann.WriteInteger("GannOptions", "Color1", 0x0000FF);
    gann.WriteString("GannOptions", "R2", "1,2x1");
    gann.WriteInteger("GannOptions", "Color2", 0xFF0000);
    gann.WriteBool("GannOptions", "Extend", true);
    // Two retracement angles likewise.
    gann.WriteString("RetAngleRatios", "R1", FormatRatioEntry(true, 0.5f));
    gann.WriteInteger("RetAngleRatios", "Color1", 0xFF0000);
    gann.WriteString("RetAngleRatios", "R2", FormatRatioEntry(true, 0.618f));
    gann.WriteInteger("RetAngleRatios", "Color2", 0x00FF00);
    for (const TToolCase& c : kTools) {
        if (*c.extension) TQvDeskIni().WriteString("TrendOptions", "Extension", c.extension);
        // Right to left as listed; left to right with the first two clicks
        // exchanged (a third click stays where it was).
        std::vector<TClick> left_to_right = c.clicks;
        std::swap(left_to_right[0], left_to_right[1]);
        for (const auto& [way, clicks] : {std::pair{"right to left", c.clicks}, std::pair{"left to right", left_to_right}}) {
            const std::string row = std::string(c.name) + ", " + way;
            const int before = box_->Lines().Count();
            const QImage bare = box_->Image().copy();
            const std::vector<TTrend*> lines = Draw(c, clicks);
            ASSERT_GT(box_->Lines().Count(), before) << row << ": nothing committed";
            ASSERT_FALSE(lines.empty()) << row;
            ExpectEveryLineShown(bare, lines, row, way == std::string("right to left"));
            SaveShot(window_, ("lines-" + row).c_str());
            window_->UndoLast();
            ASSERT_EQ(box_->Lines().Count(), before) << row;
        }
    }
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

// The trend line with the Right extension and the regression line, each
// drawn right to left: the pane shows the same as when the same line is
// drawn left to right.
TEST_F(LinesDrawnRightToLeft, ARightExtendedLineIsTheSameWhicheverPointComesFirst) {
    TQvDeskIni().WriteString("TrendOptions", "Extension", "Right");
    for (TCommandId button : {TCommandId::xcmdTrendLine, TCommandId::xcmdRegressionLines}) {
        const TToolCase c{"", button, {{5, -30}, {35, 40}, {20, 0}}};
        const bool regression = button == TCommandId::xcmdRegressionLines;
        std::vector<TClick> right_to_left = c.clicks, left_to_right = c.clicks;
        std::swap(left_to_right[0], left_to_right[1]);
        if (!regression) {
            right_to_left.pop_back();
            left_to_right.pop_back();
        }
        Draw(c, left_to_right);
        const QImage forward = box_->Image().copy();
        window_->UndoLast();
        const std::vector<TTrend*> lines = Draw(c, right_to_left);
        ASSERT_FALSE(lines.empty());
        for (const TTrend* line : lines) EXPECT_EQ(line->Extension, 1) << (regression ? "regression" : "trend");
        // The same two points in the other order: at most a pixel apart
        // where the line's slope is rounded from the other end.
        const QImage backward = box_->Image().copy();
        int differ = 0;
        for (int y = 0; y < forward.height(); ++y)
            for (int x = 0; x < forward.width(); ++x) differ += forward.pixel(x, y) != backward.pixel(x, y) ? 1 : 0;
        EXPECT_LT(differ, 40 * static_cast<int>(lines.size()))
            << (regression ? "regression" : "trend") << ": " << differ << " pixels differ from the line drawn left to right";
        window_->UndoLast();
    }
}
