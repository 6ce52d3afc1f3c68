// Tests of the erase, text, pivot-label, bar-label and training cut-off tools
// driven through MouseDown and MouseMove on a fake pane: what each click
// leaves in the pane's set, the undo copies taken (and not taken), and the
// XOR figures the text frame leaves behind.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_pane.h"
#include "chart/text_objects.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "tools/erase_tool.h"
#include "tools/label_tools.h"
#include "tools/line_tool_factory.h"
#include "tools/tests/fake_tool_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

const double kMonday = fixtures::Day(2024, 1, 1);

// Bars 11..30 on a pane 210 wide and 100 high covering prices 100 to 200.
class SmallToolsTest : public ::testing::Test {
protected:
    SmallToolsTest() : pane(210, 100), services(pane) {
        pane.chart = TChart::CreateFromBars('D', 2, fixtures::Weekdays(kMonday, 100));
        // Level() anchors at bar 11, the first bar in view. A span of 100 prices over 100 pixel
        // rows gives one row per price unit, so level 170 lies 20 rows below level 190.
        pane.view.SetRange(11, 30);
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 100;
    }

    // Takes only the date from the bar. The price is the caller's and need not lie inside the bar,
    // so tests that compare dates alone pass 0.
    TChartPoint At(int bar, float price) const {
        TChartPoint p;
        p.Date = pane.chart->GetBar(bar).Date;
        p.Price = price;
        return p;
    }
    int X(int bar) const { return pane.view.DateToX(pane.chart->GetBar(bar).Date); }
    int Y(float price) const { return pane.view.PriceToY(price); }
    std::unique_ptr<TPrice> Level(float price) { return std::make_unique<TPrice>(pane.view, At(11, price)); }

    // Must stay ahead of services, which keeps a reference to this pane and builds its line set on
    // pane.view. Members are constructed in this order and destroyed in reverse.
    TFakePane pane;
    TFakeToolServices services;
};

// Every price level of the set, depth first, as "price" or "(nested ...)".
std::string Shape(const TLineSet& set) {
    // The cast also matches classes derived from TLineSet, so a TFibRetLineSet prints in brackets
    // too. A group left empty would show as "()", which makes a forgotten empty set visible.
    // Prices are cut to whole numbers, so use whole levels here.
    std::string text;
    for (const auto& item : set.Items()) {
        if (!text.empty()) text += " ";
        if (const auto* nested = dynamic_cast<const TLineSet*>(item.get()))
            text += "(" + Shape(*nested) + ")";
        else
            text += std::to_string(static_cast<int>(item->Point1.Price));
    }
    return text;
}

// ---- erase ----

// A top-level level 190; a group of 170 and 150 holding a group of 130 and 110,
// 20 pixels apart so that 5 pixels off one level is nearest to it.
class EraseToolTest : public SmallToolsTest {
protected:
    EraseToolTest() { Build(); }
    // The set afresh, no undo copies or repaints counted.
    void Build() {
        // The table test rebuilds before each case, so the old objects and the counters of the
        // case before must both go; otherwise its check for exactly one undo copy would fail from
        // the second case on.
        services.lines->Clear();
        services.undo_snapshots = services.repaints = 0;
        services.snapshot_counts.clear();
        services.lines->Add(Level(190));
        auto group = std::make_unique<TFibRetLineSet>(pane.view);
        group->Add(Level(170));
        group->Add(Level(150));
        auto inner = std::make_unique<TLineSet>(pane.view);
        inner->Add(Level(130));
        inner->Add(Level(110));
        // Added after 170 and 150, because Shape() prints in insertion order: "190 (170 150 (130
        // 110))" is the starting state the tests compare with. Ownership moves to the group, so
        // inner is null afterwards.
        group->Add(std::move(inner));
        services.lines->Add(std::move(group));
    }
};

TEST_F(EraseToolTest, EachKindOnEachNestingLevel) {
    struct Case {
        uint8_t kind;
        float price;
        const char* left;
    };
    // The set directly holding the hit level decides what goes. Erasing the group at 170 takes the
    // outer group with the inner one nested in it, while 130 takes only the inner pair. Keeping
    // 150 removes its neighbours 170 and the whole inner group. A level at the top has no group:
    // there the group kind removes just 190, and keeping it changes nothing, though an undo copy
    // is still expected.
    const Case cases[] = {
        {TEraseTool::kEraseOne, 190, "(170 150 (130 110))"},
        {TEraseTool::kEraseOne, 150, "190 (170 (130 110))"},
        {TEraseTool::kEraseOne, 110, "190 (170 150 (130))"},
        {TEraseTool::kEraseGroup, 190, "(170 150 (130 110))"},
        {TEraseTool::kEraseGroup, 170, "190"},
        {TEraseTool::kEraseGroup, 130, "190 (170 150)"},
        {TEraseTool::kKeepMe, 150, "190 (150)"},
        {TEraseTool::kKeepMe, 110, "190 (170 150 (110))"},
        {TEraseTool::kKeepMe, 190, "190 (170 150 (130 110))"},
    };
    for (const Case& c : cases) {
        Build();
        // A new tool for each case, since the kind is fixed when the tool is made. The levels are
        // anchored at bar 11 but clicked at bar 20, so a hit depends on the row and not on being
        // near the anchor.
        TEraseTool tool(pane.view, services, c.kind);
        // 5 pixels off still hits.
        EXPECT_EQ(tool.MouseDown(X(20), Y(c.price) + 5, true), TLineTool::kWaitClick1);
        EXPECT_EQ(Shape(*services.lines), c.left) << "kind " << int(c.kind) << " at " << c.price;
        EXPECT_EQ(services.undo_snapshots, 1) << "kind " << int(c.kind) << " at " << c.price;
        EXPECT_GE(services.repaints, 1);
    }
}

TEST_F(EraseToolTest, SixPixelsAwayErasesNothingAndTakesNoUndo) {
    TEraseTool tool(pane.view, services, TEraseTool::kEraseOne);
    // The clicks fall outside the outermost levels, at about 196 and 104, so the level tested is
    // the nearest one and no neighbour can take the hit instead.
    EXPECT_EQ(tool.MouseDown(X(20), Y(190) - 6, false), TLineTool::kWaitClick1);
    EXPECT_EQ(tool.MouseDown(X(20), Y(110) + 6, false), TLineTool::kWaitClick1);
    EXPECT_EQ(Shape(*services.lines), "190 (170 150 (130 110))");
    EXPECT_EQ(services.undo_snapshots, 0);
    EXPECT_EQ(services.repaints, 0);
}

// The copies record the number of top-level items, not of levels: 190 and the group make 2, then
// the group alone makes 1 for both later clicks. A copy taken after the erase would record 1 first
// instead of 2.
TEST_F(EraseToolTest, KeepsErasingClickAfterClickOneUndoEach) {
    TEraseTool tool(pane.view, services, TEraseTool::kEraseOne);
    tool.MouseDown(X(20), Y(190), false);
    tool.MouseDown(X(20), Y(130), false);
    tool.MouseDown(X(20), Y(110), false);  // empties the inner group, which goes too
    EXPECT_EQ(Shape(*services.lines), "(170 150)");
    EXPECT_EQ(services.undo_snapshots, 3);
    // Each copy is taken before the object goes.
    EXPECT_EQ(services.snapshot_counts, (std::vector<int>{2, 1, 1}));
}

TEST_F(EraseToolTest, CursorByKind) {
    // Only the constructor runs here, so the cursor has to be set when the tool is made, before
    // any mouse event.
    const std::pair<uint8_t, int> cases[] = {{0, 1}, {1, 2}, {3, 48}};
    for (const auto& [kind, cursor] : cases) {
        TEraseTool tool(pane.view, services, kind);
        EXPECT_EQ(services.cursor, cursor) << "kind " << int(kind);
    }
}

TEST_F(EraseToolTest, EraseAllAsksAndTakesNoUndo) {
    {
        // The inner block ends this prompt before the second run makes its own, which keeps the No
        // and Yes answers and their question lists apart.
        TScriptedPrompt prompt;
        prompt.Answer(kMrNo);
        // Set away from the fixture's starting value of 0, so the check at the end proves that the
        // call itself put the mode back.
        services.mouse_mode = 2;
        EraseAllLinesOfView(pane.view, services);
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "Do you want to erase ALL lines, labels and text now?");
        EXPECT_EQ(prompt.questions[0].buttons, kBtnYes | kBtnNo);
        EXPECT_EQ(services.lines->Count(), 2);
        EXPECT_EQ(services.relayouts, 0);
        EXPECT_EQ(services.mouse_mode, 0);  // back to the default mode either way
    }
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    services.mouse_mode = 2;
    EraseAllLinesOfView(pane.view, services);
    // Yes empties the whole set in one go and asks for one relayout. The undo count stays 0,
    // unlike the single erase clicks, which take a copy each.
    EXPECT_EQ(services.lines->Count(), 0);
    EXPECT_EQ(services.undo_snapshots, 0);
    EXPECT_EQ(services.relayouts, 1);
    EXPECT_GE(services.repaints, 1);
    EXPECT_EQ(services.mouse_mode, 0);
}

// ---- text ----

class FakeMemo : public IAddTextMemo {
public:
    // Two lines of different length, so that the frame's width must come from the longer one: 4
    // characters at 6 pixels give 24, where "ab" would give 12.
    std::vector<std::string> Lines() const override { return {"ab", "abcd"}; }
    TTextFont Font() const override {
        TTextFont f;
        // Negative on purpose: the expected height of 32 is worked out from 10, so the tool has to
        // use the size without its sign.
        f.Size = -10;
        f.Color = 0x0000FF;
        return f;
    }
    int32_t LineWidth(const std::string& line) const override { return 6 * static_cast<int32_t>(line.size()); }
    int32_t PixelsPerInch() const override { return 96; }
};

// Every figure drawn an even number of times: nothing left on the pane.
bool Balanced(const std::vector<std::string>& figures) {
    // Drawing an XOR figure twice restores the pixels, so an even count means it is gone. Figures
    // are matched by their exact text: a frame erased one pixel off counts as two odd figures. An
    // empty list also passes, so tests that need a frame check the figures separately.
    std::map<std::string, int> n;
    for (const auto& f : figures) ++n[f];
    return std::all_of(n.begin(), n.end(), [](const auto& kv) { return kv.second % 2 == 0; });
}

TEST_F(SmallToolsTest, TextFrameOnlyAfterTheFirstMoveAndOnlyWhenThePixelChanges) {
    FakeMemo memo;
    TAddTextTool tool(pane.view, services, memo);
    EXPECT_EQ(services.cursor, 12);
    EXPECT_EQ(tool.TextWidth, 24);
    EXPECT_EQ(tool.TextHeight, 32);  // (ceil(10 x 96 / 72) + 2) x 2 lines
    // No mouse position is known yet, so a redraw at this point has nothing to draw.
    tool.RedrawRubberBand();
    EXPECT_TRUE(pane.figures.empty());
    // The mouse is the frame's top left corner: 50 + 24 = 74 and 40 + 32 = 72.
    tool.MouseMove(50, 40, false);
    EXPECT_EQ(pane.figures, (std::vector<std::string>{"rect 50,40,74,72"}));
    // A second draw at the same pixel would erase the XOR frame, so the tool has to skip it.
    tool.MouseMove(50, 40, false);
    EXPECT_EQ(pane.figures.size(), 1u);
    // The old frame is drawn again to remove it before the new one appears, which makes three
    // figures in all.
    tool.MouseMove(60, 45, false);
    EXPECT_EQ(pane.figures, (std::vector<std::string>{"rect 50,40,74,72", "rect 50,40,74,72", "rect 60,45,84,77"}));

    // The first click places the text and removes the frame, yet the tool stays active and waits
    // for one more click.
    EXPECT_EQ(tool.MouseDown(X(15), Y(150), false), TLineTool::kWaitClick2);
    EXPECT_TRUE(Balanced(pane.figures));
    ASSERT_EQ(services.lines->Count(), 1);
    const auto* text = dynamic_cast<const TText*>(services.lines->GetLine(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines, (std::vector<std::string>{"ab", "abcd"}));
    EXPECT_EQ(text->TextWidth, 24);
    EXPECT_EQ(text->TextHeight, 32);
    EXPECT_EQ(text->Point1.Date, At(15, 0).Date);
    EXPECT_EQ(services.undo_snapshots, 1);
    // The copy is taken while the set is still empty, so undoing brings back the state without the
    // text.
    EXPECT_EQ(services.snapshot_counts, std::vector<int>{0});

    // After the text no frame follows the mouse; the next click ends the tool.
    tool.MouseMove(70, 50, false);
    EXPECT_TRUE(Balanced(pane.figures));
    EXPECT_EQ(tool.MouseDown(X(20), Y(150), false), TLineTool::kFinished);
    EXPECT_EQ(services.lines->Count(), 1);
}

TEST_F(SmallToolsTest, CancelledTextToolLeavesNoFrameAndNoText) {
    FakeMemo memo;
    // The services own the tool from here on. The fake's CancelCurrentTool only resets that slot,
    // so the frame has to be removed while the tool is being destroyed.
    services.SetupForNewTool(std::make_unique<TAddTextTool>(pane.view, services, memo));
    services.CurrentTool()->MouseMove(30, 30, false);
    pane.figures.clear();  // a repaint: the frame is drawn again after it
    services.CurrentTool()->RedrawRubberBand();
    services.CancelCurrentTool();
    // One figure from the redraw and one from the cancel. The exact count matters, because an
    // empty list would pass as balanced too.
    EXPECT_EQ(pane.figures.size(), 2u);
    EXPECT_TRUE(Balanced(pane.figures));
    EXPECT_EQ(services.lines->Count(), 0);
    EXPECT_EQ(services.undo_snapshots, 0);
}

// ---- pivot labels ----

class FakeLabelButton : public IPivotLabelButton {
public:
    explicit FakeLabelButton(std::string caption) : caption_(std::move(caption)) {}
    std::string Caption() const override { return caption_; }
    TTextFont Font() const override { return {}; }

private:
    std::string caption_;
};

TEST_F(SmallToolsTest, PivotLabelsAdvanceThroughTheButtonsAndWrap) {
    std::vector<FakeLabelButton> buttons;
    // All the buttons are added before the first address is taken, since a growing vector may move
    // its elements and leave such pointers dangling.
    for (const char* c : {"1", "2", "3", "4", "5"}) buttons.emplace_back(c);
    size_t pressed = 2;  // "3"
    // Stands for the program pressing the next button, wrapping from index 4 to 0. It captures
    // buttons and pressed by reference, so both are declared before the tool and outlive it.
    auto next = [&]() -> IPivotLabelButton* {
        pressed = (pressed + 1) % buttons.size();
        return &buttons[pressed];
    };
    TPivotLabelsTool tool(pane.view, services, &buttons[pressed], next);
    EXPECT_EQ(services.cursor, 13);
    for (int bar : {12, 15, 18, 21}) {
        tool.MouseMove(X(bar), Y(160), false);
        EXPECT_EQ(tool.MouseDown(X(bar), Y(160), false), TLineTool::kWaitClick1);
    }
    EXPECT_TRUE(pane.figures.empty());  // no rubber band
    std::vector<std::string> labels;
    for (const auto& item : services.lines->Items())
        labels.push_back(dynamic_cast<const TPivotLabel&>(*item).Label);
    // The first click uses the button passed in and the callback serves the later ones, so "3" is
    // not skipped; the fourth click wraps round to "1".
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "4", "5", "1"}));
    EXPECT_EQ(services.undo_snapshots, 4);
    EXPECT_EQ(services.snapshot_counts, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SmallToolsTest, PivotLabelsStayOnTheirButtonWithoutANextLabel) {
    FakeLabelButton a("A");
    // No callback is given, so both clicks have to use the same button.
    TPivotLabelsTool tool(pane.view, services, &a);
    tool.MouseDown(X(12), Y(160), false);
    tool.MouseDown(X(14), Y(160), false);
    ASSERT_EQ(services.lines->Count(), 2);
    EXPECT_EQ(dynamic_cast<const TPivotLabel&>(*services.lines->GetLine(1)).Label, "A");
}

// ---- bar labels and the training cut-off ----

TEST_F(SmallToolsTest, BarLabelsGoIntoOneSetInDateOrderWithoutUndo) {
    // An unrelated object is there first, so a count of 2 after two clicks means this level plus a
    // single label set, not one set per click.
    services.lines->Add(Level(190));
    TBarLabelsTool tool(pane.view, services);
    EXPECT_EQ(services.cursor, 31);
    // The later bar is clicked first, so the order 15, 20 found below must come from sorting by
    // date and not from the order of the clicks.
    EXPECT_EQ(tool.MouseDown(X(20), Y(150), false), TLineTool::kWaitClick1);
    EXPECT_EQ(tool.MouseDown(X(15), Y(150), false), TLineTool::kWaitClick1);
    ASSERT_EQ(services.lines->Count(), 2);
    const TBarLabelSet* labels = services.lines->FindBarLabelSet();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->Count(), 2);
    EXPECT_EQ(labels->GetLine(0)->Point1.Date, At(15, 0).Date);
    EXPECT_EQ(labels->GetLine(1)->Point1.Date, At(20, 0).Date);
    EXPECT_EQ(services.undo_snapshots, 0);
}

TEST_F(SmallToolsTest, TrainingCutoffButtonReplacesTheToolAndTheClickPicksTheBar) {
    FakeLabelButton a("A");
    services.SetupForNewTool(std::make_unique<TPivotLabelsTool>(pane.view, services, &a));
    // SetupForNewTool has just set the mode to 2. Clearing it shows that the 2 expected below
    // comes from StartTrainingCutoffTool.
    services.mouse_mode = 0;
    StartTrainingCutoffTool(pane.view, services);
    // A borrowed pointer: the services own the tool, and it is valid only until the slot is given
    // another tool or cancelled.
    TLineTool* tool = services.CurrentTool();
    ASSERT_NE(dynamic_cast<TTrainingModeCutoffTool*>(tool), nullptr);
    EXPECT_EQ(services.mouse_mode, 2);
    EXPECT_EQ(services.cursor, 35);
    EXPECT_EQ(TrainingCutoffBarOf(tool), 0) << "no bar before the click";
    EXPECT_EQ(tool->MouseDown(X(17), Y(150), false), TLineTool::kFinished);
    EXPECT_EQ(TrainingCutoffBarOf(tool), 17);
    EXPECT_EQ(services.lines->Count(), 0);
    // A tool of another type and a null tool both answer 0, the same value as a cut-off tool not
    // yet clicked, so callers need no check of their own beforehand.
    TBarLabelsTool other(pane.view, services);
    EXPECT_EQ(TrainingCutoffBarOf(&other), 0);
    EXPECT_EQ(TrainingCutoffBarOf(nullptr), 0);
}

TEST_F(SmallToolsTest, FactoryMakesTheEraseKindsAndTheButtonTools) {
    InstallLineTools();
    const std::pair<int, uint8_t> kinds[] = {{0, 0}, {1, 1}, {3, 3}};
    for (const auto& [code, kind] : kinds) {
        auto tool = CreateEraseTool(code, pane.view, services);
        auto* erase = dynamic_cast<TEraseTool*>(tool.get());
        ASSERT_NE(erase, nullptr) << "erase kind " << code;
        EXPECT_EQ(erase->Kind, kind);
    }
    // The codes have a gap: 2 makes no tool, and the caller gets null.
    EXPECT_EQ(CreateEraseTool(2, pane.view, services), nullptr);
    EXPECT_NE(dynamic_cast<TBarLabelsTool*>(CreateLineTool(TLineToolKind::kBarLabels, pane.view, services).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TTrainingModeCutoffTool*>(
                  CreateLineTool(TLineToolKind::kTrainingCutoff, pane.view, services).get()),
              nullptr);
}

}  // namespace
