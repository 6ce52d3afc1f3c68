// Odd values typed into the fields of the dialogs, as a user reaches them in
// the running program: blank, spaces, letters, a negative number, zero and a
// huge number. Each is either refused with a clear message (the dialog stays
// open and nothing stored changes) or stored in a form that the dialog, opened
// again, shows the same.
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/alert_service.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/live_services.h"
#include "studies/ui/indicator_panel_table.h"
#include "chart/ui/indicator_option_forms.h"
#include "tools/ui/ratios_setup.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace field_sweep_ui_test {

// Types six odd values into eight dialog fields reached through the main window and checks what
// became of each. Every table row pairs an opener with a field name; the opener finds a tool
// button or menu action and passes it to Modal, which runs the caller's steps while the dialog is
// up. A refused value is judged by comparing the settings files before and after, a kept one by
// opening the dialog a second time. All 48 rounds share one main window and one prompt, so each
// round must close its dialog and starts from whatever the previous one stored.
class FieldSweep : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterToolsWindows();
        // The option forms live outside the fixture, so they are emptied before the panels are
        // installed and again in TearDown.
        ClearIndicatorOptionForms();
        InstallIndicatorPanels();
        // The prompt exists before the main window and is released after it, so messages raised
        // while the window is built or destroyed still have somewhere to go.
        prompt_ = std::make_unique<TScriptedPrompt>();
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        window_ = OpenChartWithTab(*main_, 3, true);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        prompt_.reset();
        // These callbacks also outlive the fixture; they are cleared only once the window is gone.
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().free_lists = nullptr;
        MainFormServices().add_pane_alert = nullptr;
        ClearIndicatorOptionForms();
        TDemoChartFixture::TearDown();
    }

public:
    // The settings files as they stand.
    std::string Stored() const {
        // Only what has reached the disk counts. A file that does not exist yet adds nothing, so
        // its later creation also shows up as a change.
        std::string all;
        for (const char* name : {"QV.INI", "QvDesk.Ini"}) {
            std::ifstream in(base_ / name);
            std::ostringstream s;
            s << in.rdbuf();
            all += s.str();
        }
        return all;
    }
    // Opens a dialog the way `row` says and lets `act` work it.
    struct Dialog {
        const char* name;
        std::function<void(FieldSweep&, std::function<void(QDialog&)>)> open;
        const char* field;
    };
    // The callback is set before start() because start() does not return until the dialog closes;
    // act must therefore close it. An ASSERT that fails in the callback leaves only the callback,
    // and acted then stays false and fails the check here as well.
    static void Modal(const std::function<void()>& start, std::function<void(QDialog&)> act) {
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<QDialog*>(w);
            ASSERT_TRUE(d);
            // Keyboard focus takes effect only in an active window, and act goes on to focus a
            // field.
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            act(*d);
            acted = true;
        });
        start();
        QApplication::processEvents();
        ASSERT_TRUE(acted);
    }
    void RightClickTool(TCommandId id, std::function<void(QDialog&)> act) {
        auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(button);
        if (!button->isVisible())
            qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::ShowLineToolsButton))->click();
        Modal([button] { QTest::mouseClick(button, Qt::RightButton, {}, QPoint(3, 3)); }, std::move(act));
        // The next round uses the same window and must not begin with this tool still in hand.
        LineToolSlot().CancelCurrentTool();
    }
    void WindowItem(const char* item, std::function<void(QDialog&)> act) {
        QAction* a = window_->findChild<QAction*>(item);
        ASSERT_TRUE(a) << item;
        Modal([a] { a->trigger(); }, std::move(act));
    }
    void MainItem(const char* item, std::function<void(QDialog&)> act) {
        QAction* a = main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>(item);
        ASSERT_TRUE(a) << item;
        Modal([a] { a->trigger(); }, std::move(act));
    }

    std::unique_ptr<TScriptedPrompt> prompt_;
    // Declared after prompt_, so it is destroyed first even without the resets in TearDown.
    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
};

// The text a field shows: a line edit's or a spin box's.
QString FieldText(QWidget* field) {
    // Any other kind of widget gives an empty text, which the sweep reports as a blank field if
    // the dialog accepts it.
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) return s->text();
    return {};
}

TEST_F(FieldSweep, OddValuesAreRefusedOrKeptAsShown) {
    using F = FieldSweep;
    const Dialog kDialogs[] = {
        {"% of Price, first ratio", [](F& f, auto act) { f.RightClickTool(TCommandId::xcmdPctPrice, act); },
         "RatiosPanel/0/0"},
        {"Gann Angles Options, second field of the first pair",
         [](F& f, auto act) { f.RightClickTool(TCommandId::xcmdGannAngles, act); }, "RatiosPanel/0/1"},
        {"Price Counts, first count", [](F& f, auto act) { f.RightClickTool(TCommandId::xcmdPriceCounts, act); },
         "RatiosPanel/0/0"},
        {"Dual Time Frame Momentum Alert, long RSI length",
         [](F& f, auto act) { f.WindowItem("DualTimeFrameAlertItem", act); }, "SlowRSIEdit"},
        {"Dual Time Frame Momentum Alert, short lower band",
         [](F& f, auto act) { f.WindowItem("DualTimeFrameAlertItem", act); }, "FastLowerEdit"},
        {"QVOscillator Alert, upper band", [](F& f, auto act) { f.WindowItem("OscillatorAlertItem", act); },
         "UpperEdit"},
        {"QVOscillator Alert, MA 2 length", [](F& f, auto act) { f.WindowItem("OscillatorAlertItem", act); },
         "MA2Edit"},
        {"Relative Strength Index, length", [](F& f, auto act) { f.MainItem("mnutiRSI", act); }, "RSILengthEdit"},
    };
    // The last value does not fit in a 32-bit int, whose maximum is 2147483647.
    const char* const kValues[] = {"", "   ", "abc", "-5", "0", "99999999999"};

    for (const Dialog& dialog : kDialogs) {
        // A ratio panel's field is reached through its row and column.
        auto find = [&dialog](QDialog& d) -> QWidget* {
            const std::string path = dialog.field;
            // The prefix is 12 characters long, so "RatiosPanel/0/1" has its row at index 12 and
            // its column at index 14, giving Field(0, 1). Row and column must be single digits.
            if (path.rfind("RatiosPanel/", 0) == 0) {
                auto* panel = d.findChild<TQVRatiosSetup*>();
                return panel ? panel->Field(path[12] - '0', path[14] - '0') : nullptr;
            }
            return d.findChild<QWidget*>(dialog.field);
        };
        for (const char* value : kValues) {
            const std::string row = std::string(dialog.name) + " <- '" + value + "'";
            const std::string before = Stored();
            // Messages pile up over the rounds, so a new one is recognised by the count having
            // grown.
            const size_t messages = prompt_->messages.size();
            QString shown;
            bool refused = false;
            bool told = false;
            dialog.open(*this, [&](QDialog& d) {
                QWidget* field = find(d);
                ASSERT_TRUE(field) << row;
                field->setFocus();
                // Without clearing, the keys would join the old text: "-5" typed after "14" would
                // read "14-5".
                if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
                if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) s->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, value);
                // Read back after typing, because a field may drop keys. If it ignores the minus
                // of "-5", it shows "5", and "5" is what must return.
                shown = FieldText(field);
                d.findChild<QPushButton*>("OKButton")->click();
                QApplication::processEvents();
                // A dialog still visible after OK has refused the value. The reason may come
                // through the prompt or in the dialog's own label, which not every dialog needs to
                // have.
                refused = d.isVisible();
                auto* report = d.findChild<QLabel*>("RangeReportLabel");
                told = prompt_->messages.size() > messages || (report && report->isVisible() && !report->text().isEmpty());
                // Closing it here ends the modal loop; otherwise the opener would never return.
                if (refused) d.findChild<QPushButton*>("CancelButton")->click();
            });
            if (refused) {
                EXPECT_TRUE(told) << row << ": refused without a word";
                EXPECT_EQ(Stored(), before) << row << ": a refusal stores nothing";
                continue;
            }
            // Kept: the dialog opened again shows what was shown when OK was pressed.
            QString again;
            dialog.open(*this, [&](QDialog& d) {
                QWidget* field = find(d);
                ASSERT_TRUE(field) << row;
                again = FieldText(field);
                d.findChild<QPushButton*>("CancelButton")->click();
            });
            EXPECT_FALSE(shown.trimmed().isEmpty()) << row << ": a blank field was taken";
            // Blanks around the text are ignored on both sides.
            EXPECT_EQ(again.trimmed().toStdString(), shown.trimmed().toStdString()) << row;
        }
    }
}

}  // namespace field_sweep_ui_test
