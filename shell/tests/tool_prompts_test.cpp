// The tools' small windows reached from the running program, on real chart
// windows inside the real main window: "Notes..." and the "N" mark, "Set
// What-If Bar Prices", the keyboard shortcut list, the arrow pad, and the
// progress window while a workspace of many windows opens. The tools are
// registered as the program's start-up does.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/bar.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/price_format.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_prompts.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/ui/price_edit.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/tools_windows.h"
#include "tools/ui/up_down_form.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Does nothing unless QV_SHOTS names a folder. The picture is then written there as name plus
// ".png", and a failed save goes unnoticed, because grabbing and saving take no part in a test's
// verdict.
void Shot(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("QV_SHOTS")) w->grab().save(QString(dir) + "/" + name + ".png");
}

// Adds the tools' registration to the demo chart fixture and empties the two shared sets of slots
// after each test, so that what one test put there cannot reach the next.
class ToolPrompts : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterToolsWindows();
    }
    void TearDown() override {
        // Both calls return references to objects that outlive the test, so assigning fresh ones
        // empties every slot. The progress test needs this: the maker it puts in refers to that
        // test's local variables.
        PendingForms() = TPendingForms{};
        ShellPrompts() = TShellPrompts{};
        TDemoChartFixture::TearDown();
    }
    // Opens a chart window as the tests need it: with its tab, its pending events handled and the
    // main window's commands brought up to date. A null result is passed on for the caller to
    // check.
    static TChartChildWindow* Open(TQuovaneMainForm& main, int chart_no) {
        TChartOpenRequest request;
        request.chart_no = chart_no;
        TChartChildWindow* w = OpenChartWindow(*main.ScreenManager(), request);
        if (w) main.ScreenManager()->AddWindowTab(w);
        QApplication::processEvents();
        // Comes after the window is in place, since the commands' enabled state is what Command()
        // checks next.
        main.UpdateCommandStates();
        return w;
    }
    static QAction* Command(TQuovaneMainForm& main, TCommandId id) {
        QAction* a = main.CommandAction(id);
        EXPECT_NE(a, nullptr);
        // QAction::trigger does nothing on a disabled action. Without this check a disabled
        // command would look the same as one whose dialog failed to open.
        EXPECT_TRUE(a && a->isEnabled()) << CommandName(id);
        return a;
    }
};

TEST_F(ToolPrompts, NotesTypedKeptWithTheWorkspaceAndOpenedFromTheMark) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = Open(main, 3);
    ASSERT_NE(w, nullptr);
    auto* mark = w->findChild<QLabel*>("HasNotesLabel");
    ASSERT_NE(mark, nullptr);
    // isVisibleTo asks whether the mark would show if its window did, so the answer depends on the
    // mark's own state and not on whether the window is on the screen.
    EXPECT_FALSE(mark->isVisibleTo(w));
    // The handler is set up before the command is triggered, because the modal dialog holds up
    // trigger() until it closes. The handler therefore has to close the dialog itself, here with
    // OK.
    WhenModalShown([](QWidget* d) {
        ASSERT_NE(qobject_cast<TNotesForm*>(d), nullptr);
        EXPECT_EQ(d->windowTitle(), "Notes");
        QTest::keyClicks(d->findChild<QPlainTextEdit*>("NotesMemo"), "watch the gap");
        QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    Command(main, TCommandId::Notes1)->trigger();
    EXPECT_EQ(w->Notes(), "watch the gap");
    EXPECT_TRUE(mark->isVisibleTo(w));
    EXPECT_TRUE(w->IsModified());

    const std::string path = (fs::path(GetGroupsFolder()) / "notes.qvw").string();
    SaveCloseAndReopen(*main.ScreenManager(), path);
    // The window from before the save was closed, so w must not be used from here on. The reopened
    // one is looked up in the tab order.
    const auto windows = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 1u);
    auto* again = qobject_cast<TChartChildWindow*>(windows[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Notes(), "watch the gap");
    // Putting the notes back while the workspace is read must not count as a change by the user.
    EXPECT_FALSE(again->IsModified());
    auto* again_mark = again->findChild<QLabel*>("HasNotesLabel");
    ASSERT_TRUE(again_mark->isVisibleTo(again));

    // The mark opens the notes; Cancel keeps them, and nothing changed.
    WhenModalShown([](QWidget* d) {
        auto* memo = d->findChild<QPlainTextEdit*>("NotesMemo");
        EXPECT_EQ(memo->toPlainText(), "watch the gap");
        // Clear empties only the dialog's text. Escape then drops that edit, which is why the
        // chart window still has its notes afterwards.
        QTest::mouseClick(d->findChild<QPushButton*>("ClearButton"), Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(again_mark, Qt::LeftButton);
    EXPECT_EQ(again->Notes(), "watch the gap");
    EXPECT_FALSE(again->IsModified());
    // Cleared and confirmed, the mark goes.
    WhenModalShown([](QWidget* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("ClearButton"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    QTest::mouseClick(again_mark, Qt::LeftButton);
    EXPECT_EQ(again->Notes(), "");
    EXPECT_FALSE(again_mark->isVisibleTo(again));
    EXPECT_TRUE(again->IsModified());
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(ToolPrompts, WhatIfBarWritesAllFourPricesOnEachEditAndCanGo) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = Open(main, 3);
    ASSERT_NE(w, nullptr);
    TChart* chart = w->GetChart();
    ASSERT_NE(chart, nullptr);
    // This is the index of the last bar, not a count, so one added bar shows as bars + 1 and its
    // removal as bars again.
    const int bars = chart->LastBarIndex();
    // A copy, not a reference, so it still holds the real last bar's prices while the what-if bar
    // is being edited.
    const TBar last = chart->GetLastBar();
    int recomputed = 0;
    // Counts the runs of the analyses step that follows a change of the bars, which gives the
    // number of recomputes the dialog causes.
    w->ChartBox()->SetBarsUpdatedStep(TBarsUpdatedStep::kAnalyses, [&] { ++recomputed; });

    WhenModalShown([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Set What-If Bar Prices");
        Shot(d, "what-if");
        // The provisional bar is up and shown; filling the fields wrote nothing.
        EXPECT_EQ(chart->LastBarIndex(), bars + 1);
        EXPECT_TRUE(chart->HasProvisionalBar());
        // The one run belongs to adding the bar. Had filling the four fields written prices back,
        // the count would be higher.
        EXPECT_EQ(recomputed, 1);
        EXPECT_EQ(chart->GetLastBar().Close, last.Close);
        const TPriceFormat format = chart->GetPriceFormat();
        auto* label = d->findChild<QLabel*>("DenominatorLabel");
        // The denominator is shown only for fractional prices with more than one step to the
        // whole. Decimal prices and whole-number steps leave it hidden.
        EXPECT_EQ(label->isVisibleTo(d), !format.IsDecimal() && format.steps > 1);
        auto* close = d->findChild<TPriceEdit*>("CloseEdit");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Denominator(), format.steps);
        // Read before the click, as the expected close is this value plus one: a close of 101.25
        // must become 102.25.
        const double before = close->Value();
        QTest::mouseClick(close->findChild<QToolButton*>("WholeSpinUp"), Qt::LeftButton);
        EXPECT_EQ(recomputed, 2);   // one edit, one recompute
        const TBar& bar = chart->GetLastBar();
        const char* names[4] = {"OpenEdit", "HighEdit", "LowEdit", "CloseEdit"};
        // Taken after the click. The bar holds floats and the fields give doubles, so the fields'
        // values are narrowed before they are compared.
        const float prices[4] = {bar.Open, bar.High, bar.Low, bar.Close};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(prices[i], static_cast<float>(d->findChild<TPriceEdit*>(names[i])->Value())) << names[i];
        EXPECT_FLOAT_EQ(bar.Close, static_cast<float>(before + 1));
        QTest::mouseClick(d->findChild<QPushButton*>("RemoveBarButton"), Qt::LeftButton);
    });
    Command(main, TCommandId::WhatIfAction)->trigger();
    EXPECT_EQ(chart->LastBarIndex(), bars);
    EXPECT_FALSE(chart->HasProvisionalBar());
    EXPECT_FLOAT_EQ(chart->GetLastBar().Close, last.Close);

    // "Ok" keeps the bar.
    WhenModalShown([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("OkButton"), Qt::LeftButton); });
    Command(main, TCommandId::WhatIfAction)->trigger();
    EXPECT_EQ(chart->LastBarIndex(), bars + 1);
    EXPECT_TRUE(chart->HasProvisionalBar());
    main.ScreenManager()->CloseWorkspace(false);
}

// A what-if bar whose high was typed far above the chart, then Remove Bar:
// the chart shows the price range it had before, not the removed bar's. A
// whole part too long for the field, typed or pasted, is refused for its
// length when OK is pressed, naming the field, never taken as another number.
TEST_F(ToolPrompts, WhatIfBarRemovedTakesItsPricesAlongAndALongWholePartIsRefused) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = Open(main, 3);
    ASSERT_NE(w, nullptr);
    TChart* chart = w->GetChart();
    ASSERT_NE(chart, nullptr);
    // A reference, so TopPrice and PriceSpan can be read again after each repaint.
    TChartView& view = w->ChartBox()->View();
    // The range the chart shows after a what-if bar left as it came (the
    // dialog scrolls the chart to its end).
    WhenModalShown([](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("RemoveBarButton"), Qt::LeftButton); });
    Command(main, TCommandId::WhatIfAction)->trigger();
    w->RepaintChart();
    // Plain copies of the range from before the high is typed. They are what the range must return
    // to once the bar is removed.
    const float top = view.TopPrice, span = view.PriceSpan;
    const int bars = chart->LastBarIndex();
    // Collects the messages that would otherwise come up as boxes, so the refusal's wording can be
    // checked without another dialog to answer.
    TScriptedPrompt prompt;

    WhenModalShown([&](QWidget* d) {
        auto* high = d->findChild<TPriceEdit*>("HighEdit");
        ASSERT_NE(high, nullptr);
        QLineEdit* whole = high->WholeField();
        whole->setFocus();
        // With the whole text selected, the typed digits replace the old whole part instead of
        // being added to it.
        whole->selectAll();
        QTest::keyClicks(whole, "900");
        // Only the whole part was typed, so the fraction already in the field still counts: 16
        // with a denominator of 32 gives a high of 900.5.
        EXPECT_FLOAT_EQ(chart->GetLastBar().High, 900 + static_cast<float>(high->FractionValue()) / high->Denominator());
        w->RepaintChart();
        EXPECT_GT(view.TopPrice, 900) << "the typed high widens the chart's range";

        // Twenty digits pasted over the whole part: the bar keeps its high,
        // and OK says why and stays.
        QApplication::clipboard()->setText("12345678901234567890");
        whole->selectAll();
        QTest::keyClick(whole, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(whole->text(), "12345678901234567890") << "the text stays to be mended";
        // The bar still has the 900 and its fraction from before the paste, which is below 1000.
        EXPECT_LT(chart->GetLastBar().High, 1000) << "never taken as the largest whole number";
        QTest::mouseClick(d->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        // Exactly one message is required, which also makes reading the first one below valid. A
        // failed ASSERT in this handler leaves only the handler, not the test.
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "\"12345678901234567890\" has too many digits for \"High\": it takes a whole "
                                      "number of at most 9 digits.");
        EXPECT_TRUE(d->isVisible()) << "the dialog stays on the refused field";
        EXPECT_EQ(d->focusWidget(), whole) << "the keyboard on the refused field";
        // OK was refused and the dialog is still open, so it has to be ended here for the command
        // to return.
        QTest::mouseClick(d->findChild<QPushButton*>("RemoveBarButton"), Qt::LeftButton);
    });
    Command(main, TCommandId::WhatIfAction)->trigger();
    EXPECT_EQ(chart->LastBarIndex(), bars);
    w->RepaintChart();
    EXPECT_FLOAT_EQ(view.TopPrice, top) << "the removed bar took its high along";
    EXPECT_FLOAT_EQ(view.PriceSpan, span);
    main.ScreenManager()->CloseWorkspace(false);
}

// On charts whose prices show five to seven decimals, four decimals (a code
// of 8 or more), 32nds with tenths or ten thousands, the dialog shows the
// chart's own price texts, and the low spun up past the close writes a
// whole bar: the close goes up with it.
TEST_F(ToolPrompts, WhatIfBarShowsTheChartsPricesAndStaysWholeOnEveryCode) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = Open(main, 3);
    ASSERT_NE(w, nullptr);
    TChart* chart = w->GetChart();
    ASSERT_NE(chart, nullptr);
    const TBar last = chart->GetLastBar();
    // The low must start below the close, or spinning it up could not show the close being pushed
    // along.
    ASSERT_GT(last.Close, last.Low);
    for (int32_t code : {5, 7, 8, 45, 44, 10000, -24}) {
        // The code is set before the dialog opens, so that its fields are filled and divided for
        // the code under test.
        chart->BarList()->SetFormat(chart->GetIntervalCode(), code);
        // Set by the handler and checked after the command. All the price checks are inside the
        // handler, so a dialog that never opened would otherwise pass unnoticed.
        bool seen = false;
        WhenModalShown([&](QWidget* d) {
            seen = true;
            Shot(d, ("what-if-" + std::to_string(code)).c_str());
            const TBar& bar = chart->GetLastBar();
            const char* names[4] = {"OpenEdit", "HighEdit", "LowEdit", "CloseEdit"};
            const float prices[4] = {bar.Open, bar.High, bar.Low, bar.Close};
            for (int i = 0; i < 4; ++i) {
                auto* e = d->findChild<TPriceEdit*>(names[i]);
                ASSERT_NE(e, nullptr);
                // Both values go through the chart's own formatting, so they have to agree in
                // every digit a user can read, while a smaller rounding difference is allowed.
                EXPECT_EQ(chart->FormatPrice(false, false, e->Value()), chart->FormatPrice(false, false, prices[i]))
                    << "code " << code << " " << names[i];
            }
            // The low's whole part up, as often as it takes to pass the close.
            auto* low = d->findChild<TPriceEdit*>("LowEdit");
            auto* up = low->findChild<QToolButton*>("WholeSpinUp");
            // With a close of 101.5 and a low of 99.25, three clicks give 100.25, 101.25 and
            // 102.25, and the loop stops there. The limit of 20 ends the loop if the clicks have
            // no effect.
            for (int k = 0; k < 20 && chart->GetLastBar().Low <= last.Close; ++k) {
                QTest::mouseClick(up, Qt::LeftButton);
                QApplication::processEvents();
                const TBar& now = chart->GetLastBar();
                // Checked after each click and not just at the end, since every edit writes the
                // bar and the chart may be drawn from any of them.
                ASSERT_TRUE(now.Low <= now.Close && now.Low <= now.Open && now.High >= now.Close &&
                            now.High >= now.Open)
                    << "code " << code << " spin " << k;
            }
            EXPECT_GT(chart->GetLastBar().Low, last.Close) << "code " << code;
            // Compared exactly: a close that is passed takes the low's own value, 102.25 in the
            // example above.
            EXPECT_EQ(chart->GetLastBar().Close, chart->GetLastBar().Low) << "code " << code;
            // The close's field has to follow as well, or the dialog would show a price the bar no
            // longer has.
            EXPECT_EQ(chart->FormatPrice(false, false, d->findChild<TPriceEdit*>("CloseEdit")->Value()),
                      chart->FormatPrice(false, false, chart->GetLastBar().Close))
                << "code " << code;
            QTest::mouseClick(d->findChild<QPushButton*>("RemoveBarButton"), Qt::LeftButton);
        });
        Command(main, TCommandId::WhatIfAction)->trigger();
        ASSERT_TRUE(seen) << "code " << code;
        EXPECT_FALSE(chart->HasProvisionalBar());
        EXPECT_EQ(chart->GetLastBar().Close, last.Close) << "code " << code;
    }
    main.ScreenManager()->CloseWorkspace(false);
}

TEST_F(ToolPrompts, ShortcutListFromBothMenus) {
    TQuovaneMainForm main;
    main.show();
    // The same list is reached through two commands. Each round starts with shown false, so one
    // command's success cannot cover for the other.
    for (TCommandId id : {TCommandId::mnuToolsKeyboardShortcuts, TCommandId::ShowKeyboardShortcuts1}) {
        bool shown = false;
        WhenModalShown([&](QWidget* d) {
            shown = qobject_cast<TfrmKeyShortcuts*>(d) != nullptr;
            QTest::mouseClick(d->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        });
        Command(main, id)->trigger();
        EXPECT_TRUE(shown) << CommandName(id);
    }
}

TEST_F(ToolPrompts, ArrowPadMovesTheSelectionOfItsChartWindow) {
    TQuovaneMainForm main;
    main.show();
    TChartChildWindow* w = Open(main, 3);
    ASSERT_NE(w, nullptr);
    std::vector<TArrowDirection> moves;
    // Lowered by each move up that gets through, and read by the second function given to the pad,
    // which tells whether a direction is open. At 0, up is refused.
    int height = 2;   // steps the selection can still go up
    // A QPointer turns null when the form is deleted, which is how the end of this test sees that
    // the pad was freed.
    QPointer<TUpDownForm> pad = OpenArrowPad(
        *w, w->mapToGlobal(QPoint(40, 40)), false, [&](TArrowDirection d) {
            moves.push_back(d);
            if (d == TArrowDirection::kUp) --height;
        },
        [&](TArrowDirection d) { return d != TArrowDirection::kUp || height > 0; });
    ASSERT_TRUE(pad);
    Shot(pad, "arrow-pad-chart");
    EXPECT_TRUE(pad->isVisible());
    // Key presses need the pad to be the active window, so the test waits for that before sending
    // them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad));
    EXPECT_FALSE(pad->Button(TArrowDirection::kLeft)->isVisibleTo(pad));
    QTest::mouseClick(pad->Button(TArrowDirection::kUp), Qt::LeftButton);
    QTest::keyClick(pad, Qt::Key_Up);
    QTest::keyClick(pad, Qt::Key_Up);   // the selection is at its limit
    QTest::keyClick(pad, Qt::Key_Down);
    QTest::keyClick(pad, Qt::Key_Right);
    // The click and the first Up key use up both steps, and the third up is refused. Down is
    // recorded, while Right leaves no entry on this pad, whose Left button is hidden too.
    EXPECT_EQ(moves, (std::vector<TArrowDirection>{TArrowDirection::kUp, TArrowDirection::kUp,
                                                   TArrowDirection::kDown}));
    EXPECT_FALSE(pad->Button(TArrowDirection::kUp)->isEnabled());
    QTest::keyClick(pad, Qt::Key_Escape);
    // Deferred deletion waits for an event loop to carry it out. Sending those events here deletes
    // the closed pad at once, so the pointer can be checked on the next line.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad);   // freed once closed
    main.ScreenManager()->CloseWorkspace(false);
}

// The progress window as the workspace reader sees it, recording what it is told.
class TRecordingProgress : public IProgressWindow {
public:
    // Takes ownership of the real window but keeps only references to the step list and the
    // rectangle, so both must outlive this object.
    TRecordingProgress(std::unique_ptr<IProgressWindow> real, std::vector<int>& steps, QRect& placed)
        : real_(std::move(real)), steps_(steps), placed_(placed) {}
    QWidget* Widget() override { return real_->Widget(); }
    void SetMax(int count) override {
        real_->SetMax(count);
        // The maximum is stored negated so that it can share one list with the positions: a
        // maximum of 5 goes in as -5, ahead of the steps.
        steps_.push_back(-count);
    }
    void StepIt() override {
        real_->StepIt();
        auto* form = dynamic_cast<TprogressForm*>(real_.get());
        // Reads the position off the real bar after the step, so the list shows what a user would
        // see and not just how often it was called. -1000 marks a window of another kind.
        steps_.push_back(form ? form->Bar()->value() : -1000);
        // Noted at each step while the window is up, so the last step's place can still be checked
        // after the workspace has opened. A hidden window leaves an empty rectangle.
        placed_ = Widget()->isVisible() ? Widget()->geometry() : QRect();
    }

private:
    std::unique_ptr<IProgressWindow> real_;
    std::vector<int>& steps_;
    QRect& placed_;
};

TEST_F(ToolPrompts, WorkspaceOfFiveWindowsShowsTheProgressWindowStepping) {
    TQuovaneMainForm main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    std::vector<int> steps;
    QRect placed;
    // A copy of the maker taken before the slot is filled anew. The new maker calls this copy;
    // going through the slot would make it call itself.
    const auto real = ShellPrompts().Progress;
    ShellPrompts().Progress.Fill([&](QWidget* owner) -> std::unique_ptr<IProgressWindow> {
        return std::make_unique<TRecordingProgress>(real(owner), steps, placed);
    });
    // One count on each side of the choice whether to show progress: five windows must show it and
    // three must not.
    for (int count : {5, 3}) {
        for (int i = 0; i < count; ++i) ASSERT_NE(Open(main, 3), nullptr);
        const std::string path = (fs::path(GetGroupsFolder()) / ("w" + std::to_string(count) + ".qvw")).string();
        // Clears what the round before recorded, so that an empty list after three windows really
        // means no progress was reported.
        steps.clear();
        placed = {};
        SaveCloseAndReopen(*main.ScreenManager(), path);
        EXPECT_EQ(main.ScreenManager()->WindowsInTabOrder().size(), static_cast<size_t>(count));
        if (count == 5) {
            // The maximum comes first, then one step for each window, ending exactly at the
            // maximum.
            EXPECT_EQ(steps, (std::vector<int>{-5, 1, 2, 3, 4, 5}));
            const QRect frame = main.geometry();
            EXPECT_EQ(placed.top(), frame.top() + 5);
            // Centres are whole pixels, so an odd and an even width can differ by one. A main
            // window 900 wide at x 100 has its centre at 549.
            EXPECT_NEAR(placed.center().x(), frame.center().x(), 1);
        } else {
            EXPECT_TRUE(steps.empty()) << "three windows show no progress";
        }
        // The next round counts the windows in the tab order, so this round's must be gone before
        // it opens its own.
        ASSERT_TRUE(main.ScreenManager()->CloseWorkspace(false));
        QApplication::processEvents();
    }
}

}  // namespace
