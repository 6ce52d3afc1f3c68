// Number fields as the user leaves them or takes them out of reach, each
// dialog opened from the running program as a user opens it and typed into
// key by key (Tab too, sent to the widget that has the keyboard):
// - a field a check box or a choice disables still holds the number its
//   dialog keeps: OK (or "Save") refuses its text by name and writes nothing,
//   and takes a number it holds;
// - a window that acts on each number as it is typed ("Manual Swings", the
//   time projection report's range) refuses a text that is none when the
//   user tabs out of its box: the box keeps the text and the keyboard, and
//   nothing is saved from a number the box does not show;
// - an indicator panel's refused field keeps the keyboard when the user tabs
//   out of it, so the next key does not act on the control after it;
// - a ratio row's field shows its largest number whole.
#include "core/ini_access.h"
#include "core/ui/tests/clipped_texts.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/field_sweep_fixture.h"
#include "swings/manual_swings.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/run_report_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace field_sweep_ui_test {

class LeavingFields : public FieldSweepBase {
protected:
    const char* LocaleName() const override { return "C"; }

    // The way in whose path ends with `ending`, of all a user has; a right
    // click on a tool button of the line tools' palette for "Right click on "
    // and the button's command.
    TOpener WayIn(const std::string& ending) {
        if (ending == "Right click on xcmdGannAngles")
            return {ending, [this] {
                        if (auto* show = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::ShowLineToolsButton));
                            show && !main_->CommandWidget(TCommandId::xcmdGannAngles)->isVisible())
                            QTest::mouseClick(show, Qt::LeftButton);
                        QApplication::processEvents();
                        QWidget* gann = main_->CommandWidget(TCommandId::xcmdGannAngles);
                        if (gann && gann->isVisible()) QTest::mouseClick(gann, Qt::RightButton, {}, QPoint(3, 3));
                    }};
        for (const TOpener& o : Openers())
            if (o.path.size() >= ending.size() && o.path.compare(o.path.size() - ending.size(), ending.size(), ending) == 0)
                return o;
        ADD_FAILURE() << "no way in ends with \"" << ending << "\"";
        return {ending, [] {}};
    }
    // A click on a check box or a radio button, where a user clicks it.
    static void ClickBox(QAbstractButton* box) {
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QApplication::processEvents();
    }
    // Tab, as a user presses it, to the widget that has the keyboard; the
    // focus then settles.
    static void PressTab() {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys) << "no widget has the keyboard";
        QTest::keyClick(keys, Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static bool HasKeys(QWidget* field) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == field || field->isAncestorOf(focus));
    }
    // The last message said since `told` names `caption` as the user reads it.
    ::testing::AssertionResult ToldNaming(size_t told, const std::string& caption) const {
        if (prompt_->messages.size() <= told) return ::testing::AssertionFailure() << "nothing was told";
        const std::string& said = prompt_->messages.back();
        if (said.find("\"" + caption + "\"") == std::string::npos)
            return ::testing::AssertionFailure() << "told without naming \"" << caption << "\": " << said;
        return ::testing::AssertionSuccess();
    }
};

// "Tools > Configure...", page "Live Data": a count typed while "Limit bars
// when loading workspaces" is ticked, the box then unticked, "Save": a count
// that is none is refused by name, nothing is written (never a -1) and the
// field shows what was typed; a count it takes is saved with the box clear.
TEST_F(LeavingFields, ConfigurationCountsAreCheckedWithTheirBoxUnticked) {
    const struct {
        const char* field;
        const char* caption;
        const char* key;
        const char* typed;
        bool kept;
    } rows[] = {
        {"MaxBarsEdit", "Bars", "MaxBars", "0", false},   {"MaxBarsEdit", "Bars", "MaxBars", "abc", false},
        {"MaxBarsEdit", "Bars", "MaxBars", "", false},    {"MaxBarsEdit", "Bars", "MaxBars", "-5", false},
        {"MaxDaysEdit", "Days", "MaxDays", "0", false},   {"MaxDaysEdit", "Days", "MaxDays", "1,5", false},
        {"MaxDaysEdit", "Days", "MaxDays", "250", true},  {"MaxBarsEdit", "Bars", "MaxBars", "3000", true},
    };
    const TOpener way = WayIn("Tools > Configure...");
    for (const auto& row : rows) {
        const std::string name = std::string(row.caption) + " <- '" + row.typed + "'";
        bool worked = false;
        WithDialog(way, [&](QDialog& d) {
            auto* pages = d.findChild<QTabWidget*>("PageControl");
            ASSERT_TRUE(pages) << name;
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
            auto* limit = d.findChild<QCheckBox*>("LimitBarsCheckBox");
            auto* field = d.findChild<QLineEdit*>(row.field);
            auto* save = d.findChild<QPushButton*>("SaveButton");
            ASSERT_TRUE(limit && field && save) << name;
            if (!limit->isChecked()) ClickBox(limit);
            ASSERT_TRUE(field->isEnabled()) << name << ": the box enables the counts";
            const auto before = Stored();
            const TGlobalOptions options = GlobalOptions();
            TypeInto(field, row.typed);
            ClickBox(limit);
            ASSERT_FALSE(field->isEnabled()) << name;
            const size_t told = prompt_->messages.size();
            if (!save->isEnabled()) {
                // Save grey: nothing to be told, nothing written.
                EXPECT_FALSE(row.kept) << name << ": Save went grey on a count it takes";
                EXPECT_EQ(Stored(), before) << name;
                worked = true;
                return;
            }
            QTest::mouseClick(save, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(field->text(), QString(row.typed)) << name << ": the text typed went";
            if (row.kept) {
                EXPECT_EQ(prompt_->messages.size(), told) << name << ": " << prompt_->messages.back();
                EXPECT_EQ(ReadMainIniInteger("Livedata", row.key, -7), std::stoi(row.typed)) << name;
                EXPECT_FALSE(ReadMainIniBool("Livedata", "LimitLiveBarsOnLoad", true)) << name;
            } else {
                EXPECT_TRUE(ToldNaming(told, row.caption)) << name;
                EXPECT_EQ(Stored(), before) << name << ": a refusal wrote to a file";
                EXPECT_EQ(GlobalOptions().MaxBars, options.MaxBars) << name;
                EXPECT_EQ(GlobalOptions().MaxDays, options.MaxDays) << name;
                EXPECT_TRUE(d.isVisible()) << name;
            }
            EXPECT_NE(ReadMainIniInteger("Livedata", row.key, 1), -1) << name << ": a count stored as -1";
            worked = true;
        });
        EXPECT_TRUE(worked) << name << ": the dialog did not come up";
        if (HasFatalFailure()) return;
    }
}

// Fields of other dialogs that a choice or a check box disables: a text the
// field refuses, typed while it was enabled, is refused by name by OK once
// the choice has disabled it, and nothing is written; the dialog stays.
TEST_F(LeavingFields, AFieldAChoiceDisabledIsStillCheckedByOk) {
    const struct {
        const char* way;
        const char* enable;   // the choice that enables the field ("" when it is so at first)
        const char* field;
        const char* caption;
        const char* disable;  // the choice that disables it
    } rows[] = {
        {"Right click on xcmdGannAngles", "rbUseTics", "TicsPerBar", "Ticks per bar", "rbDraw"},
        {"Moving Average Oscillator...", "HistogramRadio", "SignalEdit", "Signal MA", "MALinesRadio"},
    };
    for (const auto& row : rows)
        for (const char* typed : {"abc", "1,5", ""}) {
            const std::string name = std::string(row.caption) + " <- '" + typed + "'";
            bool worked = false;
            WithDialog(WayIn(row.way), [&](QDialog& d) {
                auto* field = d.findChild<QWidget*>(row.field);
                ASSERT_TRUE(field) << name;
                if (*row.enable) {
                    auto* enable = d.findChild<QAbstractButton*>(row.enable);
                    if (enable && !enable->isChecked()) ClickBox(enable);
                }
                ASSERT_TRUE(field->isEnabled()) << name;
                const auto before = Stored();
                TypeInto(field, typed);
                ClickBox(d.findChild<QAbstractButton*>(row.disable));
                ASSERT_FALSE(field->isEnabled()) << name << ": the choice leaves the field enabled";
                const size_t told = prompt_->messages.size();
                QPushButton* ok = OkButtonOf(d);
                ASSERT_TRUE(ok) << name;
                QTest::mouseClick(ok, Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_TRUE(ToldNaming(told, row.caption)) << name;
                EXPECT_TRUE(d.isVisible()) << name << ": OK closed the dialog";
                EXPECT_EQ(FieldText(field), QString(typed)) << name << ": the text typed went";
                EXPECT_EQ(Stored(), before) << name << ": a refusal wrote to a file";
                worked = true;
            });
            EXPECT_TRUE(worked) << name << ": the dialog did not come up";
            if (HasFatalFailure()) return;
            while (window_->TimeStudies().PaneCount() > 0)
                window_->TimeStudies().ClosePane(window_->TimeStudies().PaneAt(window_->TimeStudies().PaneCount()));
        }
}

// The chart popup's "Make Manual Swing File...": "Min Bars" and "Minimum Swing %"
// keep a text that is none when the user tabs out, say so naming the box,
// and keep the keyboard; a text no key of which made a number leaves the
// swings as they were, and "Save" refuses the box too and saves nothing. A
// number the box takes builds the swings from it.
TEST_F(LeavingFields, ManualSwingsRefuseATextThatIsNoNumberWhenLeft) {
    const struct {
        const char* field;
        const char* caption;
    } boxes[] = {{"MinBarsEdit", "Min Bars"}, {"PrimaryMinPercentEdit", "Minimum Swing %"}};
    bool worked = false;
    WithDialog(WayIn("Make Manual Swing File..."), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Manual Swings");
        auto* manual = dynamic_cast<TManualSwings*>(PaneSwingsManager(*window_->ChartBox()));
        ASSERT_TRUE(manual) << "the chart has no manual swings";
        auto* save = d.findChild<QPushButton*>("cmdSave");
        ASSERT_TRUE(save);
        for (const auto& box : boxes)
            for (const auto& [typed, none_on_the_way] :
                 {std::pair<const char*, bool>{"abc", true}, {"0", true}, {"99999999", false}, {"1,5,", false}}) {
                const std::string name = std::string(box.caption) + " <- '" + typed + "'";
                auto* field = d.findChild<QAbstractSpinBox*>(box.field);
                ASSERT_TRUE(field) << name;
                const QString was = TypedText(field);
                const int bars = manual->GetPrimaryMinBars();
                const double fraction = manual->GetPrimarySwingFraction();
                TypeInto(field, typed);
                size_t told = prompt_->messages.size();
                PressTab();
                ASSERT_TRUE(WaitFor([&] { return prompt_->messages.size() > told; })) << name << ": refused without a word";
                EXPECT_TRUE(ToldNaming(told, box.caption)) << name;
                EXPECT_TRUE(HasKeys(field)) << name << ": the keyboard went on";
                EXPECT_EQ(FieldText(field), QString(typed)) << name << ": the text typed went";
                if (none_on_the_way) {
                    EXPECT_EQ(manual->GetPrimaryMinBars(), bars) << name;
                    EXPECT_DOUBLE_EQ(manual->GetPrimarySwingFraction(), fraction) << name;
                }
                told = prompt_->messages.size();
                if (save->isEnabled()) {
                    QTest::mouseClick(save, Qt::LeftButton);
                    QApplication::processEvents();
                    EXPECT_TRUE(ToldNaming(told, box.caption)) << name << ": Save";
                    EXPECT_EQ(manual->GetPrimarySwingsNo(), 0) << name << ": saved from a number the box does not show";
                }
                TypeInto(field, was);
                told = prompt_->messages.size();
                PressTab();
                EXPECT_EQ(prompt_->messages.size(), told) << name << ": its own '" << was.toStdString() << "' was refused";
            }
        // A number the box takes builds the swings from it.
        auto* bars = d.findChild<QAbstractSpinBox*>("MinBarsEdit");
        TypeInto(bars, "3");
        const size_t told = prompt_->messages.size();
        PressTab();
        EXPECT_EQ(prompt_->messages.size(), told);
        EXPECT_EQ(manual->GetPrimaryMinBars(), 3);
        worked = true;
    });
    EXPECT_TRUE(worked) << "Manual Swings did not come up";
}

// The time projection report ("Reports > DTP", "New"): "Start  projection"
// and "Length of projection range in bars:" refuse a text that is none when
// the user tabs out, naming the box, which keeps the text and the keyboard;
// a text no key of which made a number leaves the dates as they were. A
// number the box takes moves the dates.
TEST_F(LeavingFields, ReportRangeBoxesRefuseATextThatIsNoNumberWhenLeft) {
    TfrmRunReport* report = OpenNewTimeProjectionReport();
    ASSERT_TRUE(report);
    ASSERT_TRUE(ActivateForKeys(report));
    const struct {
        QSpinBox* box;
        const char* caption;
    } boxes[] = {{report->StartBox(), "Start  projection"}, {report->LengthBox(), "Length of projection range in bars"}};
    for (const auto& box : boxes)
        for (const auto& [typed, none_on_the_way] :
             {std::pair<const char*, bool>{"abc", true}, {"-5", true}, {"1000", false}, {"99999999", false}}) {
            const std::string name = std::string(box.caption) + " <- '" + typed + "'";
            const QString was = TypedText(box.box);
            const QString begin = report->BeginLabel()->text(), end = report->EndLabel()->text();
            TypeInto(box.box, typed);
            size_t told = prompt_->messages.size();
            PressTab();
            ASSERT_TRUE(WaitFor([&] { return prompt_->messages.size() > told; })) << name << ": refused without a word";
            EXPECT_TRUE(ToldNaming(told, box.caption)) << name;
            EXPECT_TRUE(HasKeys(box.box)) << name << ": the keyboard went on";
            EXPECT_EQ(FieldText(box.box), QString(typed)) << name << ": the text typed went";
            if (none_on_the_way) {
                EXPECT_EQ(report->BeginLabel()->text(), begin) << name;
                EXPECT_EQ(report->EndLabel()->text(), end) << name;
            }
            TypeInto(box.box, was);
            told = prompt_->messages.size();
            PressTab();
            EXPECT_EQ(prompt_->messages.size(), told) << name << ": its own '" << was.toStdString() << "' was refused";
        }
    const QString begin = report->BeginLabel()->text();
    TypeInto(report->StartBox(), "5");
    const size_t told = prompt_->messages.size();
    PressTab();
    EXPECT_EQ(prompt_->messages.size(), told);
    EXPECT_EQ(report->StartBox()->value(), 5);
    EXPECT_NE(report->BeginLabel()->text(), begin) << "the begin date did not follow the number";
    report->close();
    QApplication::processEvents();
}

// Indicators > "ATR...": a length beyond the field's range typed into "ATR
// Length", then Tab: the red line names the field, which keeps the keyboard,
// so Space after it does not tick "MA Band" off; the same for Shift+Tab.
TEST_F(LeavingFields, AnIndicatorPanelsRefusedFieldKeepsTheKeyboard) {
    for (const bool back : {false, true}) {
        bool worked = false;
        WithDialog(WayIn("ATR..."), [&](QDialog& d) {
            auto* length = d.findChild<QAbstractSpinBox*>("LengthEdit");
            auto* band = d.findChild<QCheckBox*>("MABandCheckBox");
            auto* line = d.findChild<QLabel*>("RangeReportLabel");
            ASSERT_TRUE(length && band && line);
            const bool banded = band->isChecked();
            TypeInto(length, "5000");
            QWidget* keys = QApplication::focusWidget();
            ASSERT_TRUE(keys);
            QTest::keyClick(keys, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
            ASSERT_TRUE(WaitFor([&] { return HasKeys(length); })) << "the keyboard went on from the refused field";
            EXPECT_TRUE(line->isVisible());
            EXPECT_TRUE(line->text().contains("ATR Length")) << line->text().toStdString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QApplication::processEvents();
            EXPECT_EQ(band->isChecked(), banded) << "Space after the refusal acted on \"MA Band\"";
            EXPECT_TRUE(HasKeys(length));
            worked = true;
        });
        EXPECT_TRUE(worked) << "the ATR panel did not come up";
        while (window_->TimeStudies().PaneCount() > 0)
            window_->TimeStudies().ClosePane(window_->TimeStudies().PaneAt(window_->TimeStudies().PaneCount()));
        if (HasFatalFailure()) return;
    }
}

// The rows of the ratio dialogs show their largest number whole: "100.000"
// in a row of "% of Price", "1000" in the Gann angles' whole numbers.
TEST_F(LeavingFields, RatioRowsShowTheirLargestNumberWhole) {
    const struct {
        const char* way;
        const char* field;
        const char* typed;
    } rows[] = {
        {"Right click on xcmdPctPrice", "value1_0", "100.000"},
        {"Right click on xcmdPctPrice", "value12_0", "-999.999"},
        {"Right click on xcmdGannAngles", "value1_1", "1000"},
    };
    for (const auto& row : rows) {
        const std::string name = std::string(row.way) + ", " + row.field + " <- '" + row.typed + "'";
        bool worked = false;
        WithDialog(WayIn(row.way), [&](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>(row.field);
            ASSERT_TRUE(field && field->isVisible()) << name;
            TypeInto(field, row.typed);
            QApplication::processEvents();
            for (const std::string& cut : clipped_texts::Find(&d))
                EXPECT_EQ(cut.find(row.typed), std::string::npos) << name << ": " << cut;
            worked = true;
        });
        EXPECT_TRUE(worked) << name << ": the dialog did not come up";
    }
}

}  // namespace field_sweep_ui_test
