// The tool option dialogs opened from the real main window, offscreen, as a
// user does: the right mouse button on a tool button opens the tool's dialog,
// OK writes its settings and starts the tool, Cancel writes nothing and
// starts none; the combined time-and-price buttons open "Price and Time" in
// their mode, the time counts button the counts of the chart's time mode, and
// the Fib price window's wave buttons their end-of-wave ratios.
#include "core/counts_list.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/line_tools_window.h"
#include "shell/command_ids.h"
#include "shell/ui/command_table.h"
#include "tools/date_file_tool.h"
#include "tools/angle_tools.h"
#include "tools/line_tool.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/ratios_setup.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include <QToolButton>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

class ToolOptionDialogs : public TLineToolsWindowFixture {
protected:
    void TearDown() override {
        if (FibPriceWindow()) FibPriceWindow()->close();
        TLineToolsWindowFixture::TearDown();
    }
    QAbstractButton* Button(TCommandId id) const { return qobject_cast<QAbstractButton*>(main_->CommandWidget(id)); }
    void RightClick(QWidget* w, const QString& title, std::function<void(QDialog&)> answer) {
        RightClickDialog(w, title, std::move(answer));
    }
    static void Press(QDialog& d, const char* button) { d.findChild<QPushButton*>(button)->click(); }
    static std::string Key(const char* section, const char* key) {
        return TQvDeskIni().ReadString(section, key, "<missing>");
    }
};

}  // namespace

TEST_F(ToolOptionDialogs, GannDialogFromTheRightButtonStartsTheToolOnlyOnOk) {
    PressButton(TCommandId::ShowLineToolsButton);
    QAbstractButton* gann = Button(TCommandId::xcmdGannAngles);
    ASSERT_TRUE(gann && gann->isVisible());
    RightClick(gann, "Gann Angles Options", [](QDialog& d) {
        d.findChild<QRadioButton*>("rbUseTics")->click();
        Press(d, "CancelButton");
    });
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_FALSE(gann->isChecked());
    EXPECT_EQ(Key("GannOptions", "Define1x1"), "<missing>");

    RightClick(gann, "Gann Angles Options", [](QDialog& d) {
        d.findChild<QRadioButton*>("rbUseTics")->click();
        d.findChild<QRadioButton*>("rbDown")->click();
        Press(d, "OKButton");
    });
    EXPECT_TRUE(dynamic_cast<TGannAnglesTool*>(LineToolSlot().CurrentTool()));
    EXPECT_TRUE(gann->isChecked());
    EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
    EXPECT_EQ(Key("GannOptions", "Define1x1"), "UseTics");
    EXPECT_EQ(Key("GannOptions", "DrawDir"), "Down");
}

TEST_F(ToolOptionDialogs, OtherToolButtonsAndWaveButtonsOpenTheirDialogs) {
    // The three-pivot combined button: "Price and Time" in mode 1.
    PressButton(TCommandId::CombinedPriceAndTimeButton);
    QAbstractButton* ap3 = Button(TCommandId::CombinedTime3AppUpButton);
    ASSERT_TRUE(ap3 && ap3->isVisible());
    RightClick(ap3, "Price and Time", [](QDialog& d) {
        auto* form = qobject_cast<TPriceAndTimeSetupForm*>(&d);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Mode(), 1);
        Press(d, "OKButton");
    });
    EXPECT_EQ(Key("CombinedApp3Ratios", "CurrentSet"), "");
    EXPECT_NE(LineToolSlot().CurrentTool(), nullptr);

    // Time counts on a chart counting bars: the bar counts, Cancel starts nothing.
    LineToolSlot().CancelCurrentTool();
    RightClick(Button(TCommandId::xcmdTimeCounts), "Time Projections Using Bar Counts",
               [](QDialog& d) { Press(d, "CancelButton"); });
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_EQ(Key("TDTimeCounts", "R1"), "<missing>");

    // The Fib price window's wave button W2.
    PressButton(TCommandId::xcmdFibPrice);
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    RightClick(fib->WaveButton(2), "End of Wave 2 Price Projections", [](QDialog& d) {
        d.findChild<QWidget*>("FibWave2RetW1")->findChild<QPushButton*>("DefaultsButton")->click();
        Press(d, "OKButton");
    });
    EXPECT_EQ(Key("FibWave2RetW1", "R2"), "1,0.500");
    EXPECT_EQ(Key("FibWave2RetW1", "R1"), "0,0.382");
}

// A row left without a number on the "Time" page is refused by OK and by "Save
// Set" while the "Price" page is showing: the time page comes forward with the
// row's field in focus, and nothing is written.
TEST_F(ToolOptionDialogs, PriceAndTimeRefusesABlankRowOnThePageNotShowing) {
    TScriptedPrompt prompt;
    PressButton(TCommandId::CombinedPriceAndTimeButton);
    QAbstractButton* ap3 = Button(TCommandId::CombinedTime3AppUpButton);
    ASSERT_TRUE(ap3 && ap3->isVisible());
    const std::string message = "\"Row 3\" is blank: it takes a number with at most 3 decimals.";
    RightClick(ap3, "Price and Time", [&](QDialog& d) {
        // A failed check below still ends the dialog, so the test goes on.
        const std::unique_ptr<QDialog, void (*)(QDialog*)> closer(&d, [](QDialog* open) { open->reject(); });
        auto* form = qobject_cast<TPriceAndTimeSetupForm*>(&d);
        ASSERT_TRUE(form);
        auto* tabs = d.findChild<QTabWidget*>("PageControl");
        ASSERT_TRUE(tabs);
        auto show_page = [tabs](int index) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
            ASSERT_EQ(tabs->currentIndex(), index);
        };
        show_page(1);
        QLineEdit* field = form->TimePanel()->Field(2);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        ASSERT_EQ(field->text(), "");

        for (const char* button : {"SaveSetButton", "OKButton"}) {
            SCOPED_TRACE(button);
            show_page(0);
            d.findChild<QWidget*>("PricePanel")->findChild<QLineEdit*>()->setFocus();
            EXPECT_EQ(FileDialogsDuring([&] { Press(d, button); }), 0);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(prompt.messages.empty() ? "" : prompt.messages.back(), message);
            EXPECT_EQ(tabs->currentWidget()->objectName(), "TimeTab");
            EXPECT_EQ(d.focusWidget(), field);
        }
        EXPECT_EQ(prompt.messages.size(), 2u);
        Press(d, "CancelButton");
    });
    EXPECT_EQ(Key("CombinedFibTime3Ratios", "R3"), "<missing>");
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
}

namespace {

// Right-presses `w` and gives what that opened: the title of a dialog, or
// "menu " and the name of a popup menu, each closed at once as a user who
// changed nothing; "" when it opened none.
std::string RightPressOpens(QWidget* w) {
    std::string seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (seen.empty()) seen = "menu " + popup->objectName().toStdString();
            popup->close();
        } else if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (seen.empty()) seen = modal->windowTitle().toStdString();
            qv_test_detail::EndOne(modal);
        }
    });
    watch.start(5);
    QTest::mouseClick(w, Qt::RightButton);
    QApplication::processEvents();
    return seen;
}

}  // namespace

// Every button of the side panels answers the right press as its row says:
// its options (or, for "Date counts", the dialog its click opens), the
// flyout's menu of lines, or nothing at all. Left without OK, none leaves a
// tool running or its button down.
TEST_F(ToolOptionDialogs, EverySidePanelButtonAnswersTheRightPressAsItsRowSays) {
    const std::map<TCommandId, std::string> kOpens = {
        {TCommandId::xcmdPctPrice, "% of Price"},
        {TCommandId::xcmdPriceCounts, "Price Counts"},
        {TCommandId::xcmdTimeCounts, "Time Projections Using Bar Counts"},
        {TCommandId::xcmdDates, "Bar Date-Price Label Options"},
        {TCommandId::CycleAccordionToolButton, "Cycle Accordion"},
        {TCommandId::PriceLineFlyoutButton, "menu PriceLinesPopUpMenu"},
        {TCommandId::cmdDateFileCounts, "Date Counts"},
        {TCommandId::PreviousDayProjectionButton, "Previous Day Levels"},
        {TCommandId::DailyPivotLevelsButton, "Daily Pivot Levels"},
    };
    size_t walked = 0;
    for (const TCommandRow& row : CommandTable()) {
        if (row.kind != TCommandKind::kButton || (row.flags & kHidden)) continue;
        if (row.parent != TCommandId::DocLeft && row.parent != TCommandId::DocRight) continue;
        const std::string name(CommandName(row.id));
        SCOPED_TRACE(name);
        auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(row.id));
        ASSERT_TRUE(button);
        if (!button->isVisible() || !button->isEnabled()) continue;
        LineToolSlot().CancelCurrentTool();
        const bool down = button->isChecked();
        const auto expected = kOpens.find(row.id);
        EXPECT_EQ(RightPressOpens(button), expected == kOpens.end() ? "" : expected->second);
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
        EXPECT_EQ(button->isChecked(), expected == kOpens.end() && down);
        walked += expected != kOpens.end();
    }
    // The day-level buttons serve intraday charts and stand disabled over
    // the daily demo chart; every drawing-tool button with a right press is walked.
    EXPECT_GE(walked, kOpens.size() - 2) << "a button with a right press was not shown";
}

// "Date counts" answers the right press as its click: OK there starts the
// date-file tool.
TEST_F(ToolOptionDialogs, DateCountsRightPressStartsItsToolOnOk) {
    std::filesystem::create_directories(base_ / "Dates");
    std::ofstream(base_ / "Dates" / "turns.txt") << "1/2/2024,Turn,Red,1\n";
    auto* dc = Button(TCommandId::cmdDateFileCounts);
    RightClick(dc, "Date Counts", [](QDialog& d) {
        auto* files = d.findChild<QListWidget*>("FileList");
        ASSERT_TRUE(files);
        const QList<QListWidgetItem*> found = files->findItems("turns.txt", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        files->setCurrentItem(found.front());
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(dynamic_cast<TDateFileTool*>(LineToolSlot().CurrentTool()));
    EXPECT_TRUE(dc->isChecked());
}

// A row the file keeps without a value ("R1=1,") shows in its dialog what
// the tool reads there, a count as a ratio, and OK takes the dialog as it
// opened: the dialog and the tool read a damaged row one way.
TEST_F(ToolOptionDialogs, ARowKeptWithoutAValueShowsWhatTheToolReads) {
    std::ofstream(base_ / "QvDesk.Ini") << "[TDTimeCounts]\nR1=1,\n[Time2Ratios]\nR1=1,\n";
    const TCountsList counts = TCountsList::CreateTradingDayCounts();
    const TRatioList ratios = TRatioList::CreateInternalSet("Time2Ratios");
    const struct {
        TCommandId button;
        const char* title;
        double value;
        bool checked;
    } kRows[] = {
        {TCommandId::xcmdTimeCounts, "Time Projections Using Bar Counts", static_cast<double>(counts.Row(0).Count),
         counts.Row(0).Enabled},
        {TCommandId::xcmdFibTime2, "Time Projection Ratios Using 2 Dates", ratios.Row(0).Ratio, ratios.Row(0).Enabled},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.title);
        TScriptedPrompt prompt;
        LineToolSlot().CancelCurrentTool();
        bool closed = false;
        RightClick(Button(r.button), r.title, [&](QDialog& d) {
            const std::unique_ptr<QDialog, void (*)(QDialog*)> closer(&d, [](QDialog* open) {
                if (open->isVisible()) open->reject();
            });
            auto* panel = d.findChild<TQVRatiosSetup*>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->CheckBox(0)->isChecked(), r.checked);
            ASSERT_FALSE(panel->Field(0)->text().isEmpty());
            EXPECT_NEAR(panel->Field(0)->text().toDouble(), r.value, 0.0005);
            Press(d, "OKButton");
            closed = !d.isVisible();
        });
        EXPECT_TRUE(closed) << "OK takes the row as shown";
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        EXPECT_NE(LineToolSlot().CurrentTool(), nullptr);
    }
}
