// The ways out of every dialog with number fields a user reaches from the
// running program (the menus, the chart pane's popup, the right clicks of the
// tool buttons and of the wave buttons of the Fibonacci price window): a
// text a field refuses typed as keys, then a click on the dialog's Cancel
// (or its Close where it has no Cancel), Esc, or the window manager's close
// box. Each leaves the dialog without a word, and nothing is written to the
// settings files or the workspace; the click is a real press and release,
// which moves the keyboard out of the field first. Only OK (or Save) refuses
// the text, once for the one click, with the keyboard back in the field.
// With QV_SWEEP_LIST set, the dialogs and fields tried are printed.
#include "shell/tests/field_sweep_fixture.h"

#include "chart/ui/markee.h"
#include "shell/tests/demo_swings.h"
#include "swings/ui/date_tool_forms.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

namespace {

// The dialog's button that leaves it dropping what was typed: its Cancel,
// else its Close; none when it has neither.
QPushButton* LeavingButtonOf(QDialog& d) {
    QPushButton* close = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        QString text = b->text();
        text.remove('&');
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (text == "Cancel") return b;
        if (text == "Close") close = b;
    }
    return close;
}

// The button that takes what was typed, and so refuses a text a field
// refuses: OK, Save or Apply (never Close, which leaves).
QPushButton* RefusingButtonOf(QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        QString text = b->text();
        text.remove('&');
        if (b->isVisible() && b->isEnabled() && (text == "OK" || text == "Ok" || text == "Save" || text == "Apply"))
            return b;
    }
    return nullptr;
}

// A text the field refuses: none when it takes all of these (a rule of its own).
const char* RefusedText(QWidget* field) {
    for (const char* typed : {"abc", "99999999999", "-99999999999"}) {
        double v = 0;
        if (!OwnRuleNumber(field, typed) && !(numtext::ReadTyped(typed, v) && Takes(field, v))) return typed;
    }
    return nullptr;
}

struct TWayOut {
    const char* name;
    // Takes the way out of `d`; false when the dialog has no such way.
    std::function<bool(QDialog& d)> take;
};

const TWayOut kWaysOut[] = {
    {"Cancel clicked",
     [](QDialog& d) {
         QPushButton* b = LeavingButtonOf(d);
         if (!b) return false;
         QTest::mouseClick(b, Qt::LeftButton);
         return true;
     }},
    {"Esc",
     [](QDialog& d) {
         QWidget* keys = QApplication::focusWidget();
         QTest::keyClick(keys ? keys : &d, Qt::Key_Escape);
         return true;
     }},
    {"the close box",
     [](QDialog& d) {
         d.windowHandle()->close();
         return true;
     }},
};

}  // namespace

constexpr int kWaysOutSlices = QV_WALK_SLICES;
class WaysOutWalk : public FieldSweepBase, public ::testing::WithParamInterface<int> {
protected:
    const char* LocaleName() const override { return "C"; }
};
INSTANTIATE_TEST_SUITE_P(Slices, WaysOutWalk, ::testing::Range(0, kWaysOutSlices),
                         [](const ::testing::TestParamInfo<int>& info) { return "slice" + std::to_string(info.param); });

TEST_P(WaysOutWalk, CancelEscAndTheCloseBoxLeaveOnlyOkRefuses) {
    const char* only = std::getenv("QV_SWEEP_ONLY");  // a part of the paths to walk, for a person looking
    std::set<std::string> titles;
    int reached = 0;
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        const TOpener& opener = openers[n];
        if (static_cast<int>(n % kWaysOutSlices) != GetParam()) continue;
        if (only && opener.path.find(only) == std::string::npos) continue;
        // Each opening starts a new backtest at the alert's defaults; its
        // form is the alert's, walked through the chart popup's alert items.
        if (opener.path.starts_with("Backtest > New")) continue;
        std::string title;
        size_t fields = 0;
        WithDialog(opener, [&](QDialog& d) {
            title = d.windowTitle().toStdString();
            fields = NumberFieldsOf(&d).size();
        });
        if (fields == 0 || !titles.insert(title + "|" + std::to_string(fields)).second) continue;
        ++reached;
        const int panes = window_->TimeStudies().PaneCount();
        // An indicator's way in makes a new pane each time, which the close
        // box keeps: the panes it made go, as a user closes them.
        const auto close_new_panes = [&] {
            while (window_->TimeStudies().PaneCount() > panes)
                window_->TimeStudies().ClosePane(window_->TimeStudies().PaneAt(window_->TimeStudies().PaneCount()));
            QApplication::processEvents();
        };
        // Each way out on another field, so that the walk meets each kind.
        size_t k = 0;
        for (const TWayOut& way : kWaysOut) {
            const auto before = Stored();
            std::string row = opener.path + " [" + title + "], " + way.name;
            bool left = false;
            WithDialog(opener, [&](QDialog& d) {
                // The next field that refuses a text (one with a rule of its
                // own for any text is passed by).
                const std::vector<QWidget*> all = NumberFieldsOf(&d);
                QWidget* field = nullptr;
                const char* typed = nullptr;
                for (size_t i = 0; i < all.size() && !typed; ++i) {
                    field = all[(k + i) % all.size()];
                    typed = RefusedText(field);
                }
                ++k;
                if (!typed) {
                    left = true;  // no field to refuse a text: nothing to try
                    return;
                }
                // Only its OK or its Cancel closes this dialog, as the window of
                // two-date time ratios was made: Esc and the close box do nothing
                // there, whatever its fields hold.
                if (d.objectName() == "frmTratio2dates" && std::string(way.name) != "Cancel clicked") {
                    left = true;
                    return;
                }
                row += ", \"" + NumberFieldCaption(field).toStdString() + "\" <- '" + typed + "'";
                if (list_) std::printf("%s\n", row.c_str());
                TypeInto(field, typed);
                const size_t told = prompt_->messages.size();
                if (!way.take(d)) {
                    left = true;  // no such button: nothing to try
                    return;
                }
                QApplication::processEvents();
                QApplication::processEvents();
                left = !d.isVisible();
                EXPECT_TRUE(left) << row << ": the dialog stayed"
                                  << (prompt_->messages.size() > told ? " telling " + prompt_->messages.back() : "");
                EXPECT_EQ(prompt_->messages.size(), told)
                    << row << ": " << (prompt_->messages.empty() ? "" : prompt_->messages.back());
            });
            EXPECT_TRUE(left) << row;
            EXPECT_EQ(Stored(), before) << row << ": a file was written";
            close_new_panes();
        }
        // OK refuses, once for the click, the keyboard back in the field.
        const auto before = Stored();
        WithDialog(opener, [&](QDialog& d) {
            QPushButton* ok = RefusingButtonOf(d);
            const std::vector<QWidget*> all = NumberFieldsOf(&d);
            QWidget* field = nullptr;
            const char* typed = nullptr;
            for (size_t i = 0; i < all.size() && !typed; ++i) {
                field = all[i];
                typed = RefusedText(field);
            }
            if (!ok || !typed) return;
            const std::string row = opener.path + " [" + title + "], OK clicked, \"" +
                                    NumberFieldCaption(field).toStdString() + "\" <- '" + typed + "'";
            TypeInto(field, typed);
            const size_t told = prompt_->messages.size();
            QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(d.isVisible()) << row << ": OK took it";
            EXPECT_EQ(prompt_->messages.size(), told + 1) << row << ": told " << prompt_->messages.size() - told
                                                          << " times";
            QWidget* keys = QApplication::focusWidget();
            EXPECT_TRUE(keys && (keys == field || field->isAncestorOf(keys))) << row << ": the keyboard left the field";
        });
        EXPECT_EQ(Stored(), before) << opener.path << " [" << title << "], OK: a refusal wrote a file";
        close_new_panes();
    }
    if (!only) {
        EXPECT_GE(reached, 1) << "the walk's slice reached no dialog";
    }
    if (list_) std::printf("%d dialogs\n", reached);
}

// The tool windows that act on a number once the user gives it, no dialog's
// OK to wait for: "Price Rhythm Zones" and "Time Rhythm Zones" (Reports,
// the marker on a pivot of the reference swings), "Future and Past Dates"
// (Tools) and the time projection report (Reports > DTP, "New"). A text the
// field refuses, then a click on the window's own way out ("Close PRZ",
// "Cancel TRZ", "Close") or its close box: the window goes without a word,
// nothing is written, and the window shown again shows its number. Where the
// window has an Ok, a click on it tells the refusal once and the field keeps
// the keyboard.
class WaysOutOfToolWindows : public FieldSweepBase {
protected:
    const char* LocaleName() const override { return "C"; }
    std::optional<TOpener> Way(const std::string& part) {
        for (const TOpener& o : Openers())
            if (o.path.find(part) != std::string::npos) return o;
        return std::nullopt;
    }
};

TEST_F(WaysOutOfToolWindows, CloseAndTheCloseBoxLeaveOnlyOkRefuses) {
    TQvChartBox* box = window_->ChartBox();
    InstallDemoSwings(*box);
    box->GetState().ShowSwings();
    box->Marker().ShowMarker();
    box->Marker().HandleKey(kKeyEnd, {});
    box->Marker().HandleKey(kKeyLeft, {});
    box->View().SetRange(280, 400);
    main_->UpdateCommandStates();
    const int panes = window_->TimeStudies().PaneCount();
    const auto menu = [this](const char* part) {
        return [this, part]() -> QWidget* {
            const std::optional<TOpener> way = Way(part);
            EXPECT_TRUE(way) << "no menu item " << part;
            if (!way) return nullptr;
            EXPECT_TRUE(ActivateForKeys(main_.get()));
            way->open();
            QApplication::processEvents();
            return nullptr;
        };
    };
    const struct {
        const char* window;
        std::function<QWidget*()> open;  // the window, opened as a user does
        const char* leave;               // its own way out
        const char* ok;                  // its Ok, if it has one
        const char* field;               // its field tried
        const char* typed;
    } rows[] = {
        {"Price Rhythm Zones",
         [&] {
             menu("Price Rhythm Zones (PRZ)")();
             return static_cast<QWidget*>(window_->findChild<TfrmPriceRhythmZones*>());
         },
         "cmdClosePRZ", "cmdOk", "txtHighLowDiscard", "60"},
        {"Time Rhythm Zones",
         [&] {
             menu("Time Rhythm Zone (TRZ)")();
             return static_cast<QWidget*>(window_->findChild<TfrmTimeRhythmZones*>());
         },
         "cmdCancelTRZ", "cmdOk", "txtHighLowDiscard", "60"},
        {"Future and Past Dates",
         [&] {
             menu("Future and Past Dates...")();
             return PendingForms().FuturePastDates();
         },
         "CloseButton", nullptr, "inpTimeUnits", "abc"},
        {"Time projection report",
         [&]() -> QWidget* {
             main_->UpdateCommandStates();
             QAction* dtp = main_->CommandAction(TCommandId::DTPAction);
             if (!dtp || !dtp->isEnabled()) return nullptr;
             dtp->trigger();
             QApplication::processEvents();
             TfrmReportManager* manager = ReportManagerWindow();
             if (!manager || !manager->isVisible()) return nullptr;
             QTest::mouseClick(manager->NewButton(), Qt::LeftButton);
             QApplication::processEvents();
             manager->close();
             return RunReportWindow();
         },
         "Close", nullptr, "StartBox", "-5"},
    };
    for (const auto& row : rows) {
        for (const bool by_close_box : {false, true}) {
            const std::string name = std::string(row.window) + " <- '" + row.typed + "', " +
                                     (by_close_box ? "the close box" : row.leave);
            QWidget* form = row.open();
            ASSERT_TRUE(form && form->isVisible()) << name << ": not opened";
            ASSERT_TRUE(ActivateForKeys(form)) << name;
            auto* field = form->findChild<QAbstractSpinBox*>(row.field);
            ASSERT_TRUE(field) << name;
            const QString was = TypedText(field);
            const auto before = Stored();
            TypeInto(field, row.typed);
            const size_t told = prompt_->messages.size();
            QPushButton* leave = nullptr;
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->objectName() == row.leave || b->text() == row.leave) leave = b;
            ASSERT_TRUE(leave) << name;
            if (by_close_box) form->windowHandle()->close();
            else QTest::mouseClick(leave, Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(form->isVisible()) << name << ": the window stayed";
            EXPECT_EQ(prompt_->messages.size(), told) << name << ": " << prompt_->messages.back();
            EXPECT_EQ(Stored(), before) << name << ": a file was written";
            EXPECT_EQ(TypedText(field), was) << name << ": the text dropped is still there";
            if (form->isVisible()) form->close();
        }
        if (row.ok) {
            QWidget* form = row.open();
            ASSERT_TRUE(form && ActivateForKeys(form)) << row.window;
            auto* field = form->findChild<QAbstractSpinBox*>(row.field);
            ASSERT_TRUE(field) << row.window;
            TypeInto(field, row.typed);
            const size_t told = prompt_->messages.size();
            QTest::mouseClick(form->findChild<QPushButton*>(row.ok), Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(form->isVisible()) << row.window << ": Ok took '" << row.typed << "'";
            EXPECT_EQ(prompt_->messages.size(), told + 1) << row.window << ": Ok told it "
                                                          << prompt_->messages.size() - told << " times";
            EXPECT_TRUE(field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget()))
                << row.window << ": the keyboard left the field";
            form->close();
            QApplication::processEvents();
        }
        while (window_->TimeStudies().PaneCount() > panes)
            window_->TimeStudies().ClosePane(window_->TimeStudies().PaneAt(window_->TimeStudies().PaneCount()));
        QApplication::processEvents();
    }
}

}  // namespace field_sweep_ui_test

namespace field_sweep_ui_test {

// The time projection report's "Start  projection" (0 to 999): "-5" typed
// over the whole text of the box (selected by Ctrl+A, or by Tab coming in),
// whatever it held, is what the box shows, and the next Tab tells that
// text, naming the box; the box keeps it and the keyboard.
TEST_F(WaysOutOfToolWindows, TheReportsStartBoxTellsTheTextTypedOverItsOwn) {
    TfrmRunReport* report = OpenNewTimeProjectionReport();
    ASSERT_TRUE(report);
    ASSERT_TRUE(ActivateForKeys(report));
    QSpinBox* start = report->StartBox();
    for (const char* before : {"12", "1000", "abc"})
        for (const bool by_tab : {false, true}) {
            const std::string name =
                std::string("'-5' over '") + before + "'" + (by_tab ? ", the box entered by Shift+Tab" : ", Ctrl+A");
            TypeInto(start, before);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            if (by_tab) {
                report->LengthBox()->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(WaitFor([&] { return report->LengthBox()->hasFocus(); })) << name;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                start->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(WaitFor([&] { return start->hasFocus(); })) << name;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            }
            ASSERT_TRUE(WaitFor([&] { return start->hasFocus(); })) << name;
            QTest::keyClicks(QApplication::focusWidget(), "-5");
            EXPECT_EQ(FieldText(start), "-5") << name << ": the keys typed went";
            const size_t told = prompt_->messages.size();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(WaitFor([&] { return prompt_->messages.size() > told; })) << name << ": left in silence";
            EXPECT_NE(prompt_->messages.back().find("\"-5\""), std::string::npos) << name << ": " << prompt_->messages.back();
            EXPECT_NE(prompt_->messages.back().find("\"Start  projection\""), std::string::npos)
                << name << ": " << prompt_->messages.back();
            EXPECT_EQ(FieldText(start), "-5") << name;
            EXPECT_TRUE(start->hasFocus()) << name << ": the keyboard went on";
        }
    report->close();
    QApplication::processEvents();
}

}  // namespace field_sweep_ui_test
