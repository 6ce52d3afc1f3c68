// The tool option dialogs opened from the real main window, offscreen, as a
// user does: the right mouse button on a tool button opens the tool's dialog,
// OK writes its settings and starts the tool, Cancel writes nothing and
// starts none; the combined time-and-price buttons open "Price and Time" in
// their mode, the time counts button the counts of the chart's time mode, and
// the Fib price window's wave buttons their end-of-wave ratios.
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/line_tools_window.h"
#include "tools/angle_tools.h"
#include "tools/line_tool.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include <QToolButton>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <memory>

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
