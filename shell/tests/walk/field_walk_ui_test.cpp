// Every number field of every dialog a user reaches from the running
// program (the menus, the chart pane's popup, the right clicks of the tool
// buttons and of the wave buttons of the Fibonacci price window), under the
// C locale and a comma locale: odd values typed as keys, then OK pressed by a
// mouse click (which moves the focus) and by Enter. Each value is either
// refused (a message naming the field, the dialog open, the settings files
// and the workspace unchanged) or kept: the dialog opened again shows the
// number typed ("0,5" and "0.5" both as 0.5) and that number is in a file.
// A field with a rule of its own for a text that is no number (blank counts
// as -1, say) shows the number of its rule. With QV_SWEEP_LIST set, the
// dialogs and fields reached are printed.
#include "shell/tests/field_sweep_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

namespace field_sweep_ui_test {

// The scan windows' fields, under each locale.
class FieldSweep : public FieldSweepBase, public ::testing::WithParamInterface<const char*> {
protected:
    const char* LocaleName() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Locales, FieldSweep, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

// The walk of every dialog, under each locale, in slices of the ways in
// (every kWalkSlices-th one); within a slice the rows (each value typed, OK
// clicked or Enter pressed) are cut in kWalkRowGroups groups (every
// kWalkRowGroups-th row), so that every case is short and runs as a shard of
// its own, also on a busy machine.
constexpr int kWalkSlices = QV_WALK_SLICES;
constexpr int kWalkRowGroups = QV_WALK_ROW_GROUPS;
using TWalkParam = std::tuple<const char*, int, int>;  // locale, slice, group of rows
class FieldWalk : public FieldSweepBase, public ::testing::WithParamInterface<TWalkParam> {
protected:
    const char* LocaleName() const override { return std::get<0>(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Locales, FieldWalk,
                         ::testing::Combine(::testing::ValuesIn(kNumberLocales), ::testing::Range(0, kWalkSlices),
                                            ::testing::Range(0, kWalkRowGroups)),
                         [](const ::testing::TestParamInfo<TWalkParam>& info) {
                             return LocaleTestName({std::get<0>(info.param), info.index}) + "_slice" +
                                    std::to_string(std::get<1>(info.param)) + "_rows" +
                                    std::to_string(std::get<2>(info.param));
                         });

TEST_P(FieldWalk, EveryNumberFieldRefusesOrKeepsWhatWasTyped) {
    const int slice = std::get<1>(GetParam());
    const int rows = std::get<2>(GetParam());
    const char* only = std::getenv("QV_SWEEP_ONLY");  // a part of the paths to walk, for a person looking
    std::set<std::string> titles;
    std::vector<std::string> plain;
    std::vector<std::string> without_ok;
    int reached = 0;
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        const TOpener& opener = openers[n];
        if (static_cast<int>(n % kWalkSlices) != slice) continue;
        if (only && opener.path.find(only) == std::string::npos) continue;
        // Each opening starts a new backtest at the alert's defaults: nothing
        // typed is to be shown again there. Its form is the alert's, walked
        // through the chart popup's alert items.
        if (opener.path.starts_with("Backtest > New")) continue;
        // What the way in opens, if it is a dialog with number fields.
        std::string title;
        std::vector<std::string> names;
        bool has_ok = false;
        WithDialog(opener, [&](QDialog& d) {
            title = d.windowTitle().toStdString();
            has_ok = OkButtonOf(d) != nullptr;
            for (QWidget* f : NumberFieldsOf(&d)) names.push_back(NumberFieldCaption(f).toStdString());
            for (const std::string& p : PlainNumberControlsOf(&d)) plain.push_back(opener.path + " [" + title + "]: " + p);
        });
        std::string key = title;
        for (const std::string& name : names) key += "|" + name;
        if (names.empty() || !titles.insert(key).second) continue;
        if (!has_ok) {
            // Neither OK nor a Close that keeps what was typed.
            without_ok.push_back(opener.path + " [" + title + "]");
            continue;
        }
        ++reached;
        QElapsedTimer clock;
        clock.start();
        int row = 0;
        for (const bool by_mouse : {true, false})
            for (const char* value : kValues) {
                if (row++ % kWalkRowGroups != rows) continue;
                SweepValue(opener, title, value, by_mouse);
                if (HasFatalFailure()) return;
            }
        if (list_) {
            std::printf("%s [%s] in %lld ms:", opener.path.c_str(), title.c_str(), static_cast<long long>(clock.elapsed()));
            for (const std::string& name : names) std::printf(" \"%s\"", name.c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    EXPECT_EQ(plain, std::vector<std::string>{}) << "number controls outside the one number field";
    // Every slice meets a dialog with number fields: a way in that stopped opening them shows here.
    if (!only) {
        EXPECT_GE(reached, 1) << "the walk's slice reached no dialog";
    }
    if (list_) {
        std::printf("%d dialogs, %d refusals, %d kept rows\n", reached, refusals_, kept_rows_);
        for (const std::string& d : enter_ignored_) std::printf("Enter presses no button in %s\n", d.c_str());
        for (const std::string& d : without_ok) std::printf("Not swept (no OK button): %s\n", d.c_str());
    }
}

// The scan windows: a number that is none is refused by "Scan" with a
// message naming its field, which keeps the text typed; a number of the
// field's range is kept and named by no refusal.
TEST_P(FieldSweep, ScanWindowsRefuseWhatIsNoNumberOfAField) {
    const struct {
        TCommandId item;
        TScanWindow kind;
    } scans[] = {
        {TCommandId::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator},
        {TCommandId::QVOscillatorWeeklytoDailyScanItem, TScanWindow::kDualTimeFrame},
    };
    int reached = 0;
    for (const auto& scan : scans) {
        main_->CommandAction(scan.item)->trigger();
        QApplication::processEvents();
        QWidget* form = main_->ScanWindow(scan.kind);
        ASSERT_NE(form, nullptr);
        ChooseDemoPortfolio(form);  // as a user does before scanning
        QApplication::processEvents();
        auto* run = form->findChild<QPushButton*>("ScanButton");
        ASSERT_NE(run, nullptr);
        const std::string title = form->windowTitle().toStdString();
        for (QWidget* field : NumberFieldsOf(form)) {
            const std::string name = NumberFieldCaption(field).toStdString();
            const QString was = TypedText(field);
            ++reached;
            for (const char* value : kValues) {
                const std::string row = title + ", " + name + " <- '" + value + "'";
                TypeInto(field, value);
                const size_t told = prompt_->messages.size();
                QTest::mouseClick(run, Qt::LeftButton);
                QApplication::processEvents();
                const bool named = prompt_->messages.size() > told &&
                                   prompt_->messages[told].find("\"" + name + "\"") != std::string::npos;
                double typed = 0;
                if (numtext::ReadTyped(value, typed) && Takes(field, typed)) {
                    EXPECT_FALSE(named) << row << ": a number of its range refused";
                    double shown = 0;
                    EXPECT_TRUE(ShownNumber(field, shown) && SameNumber(shown, typed)) << row;
                } else {
                    EXPECT_TRUE(named) << row << ": no message names the field";
                    EXPECT_EQ(FieldText(field), QString(value)) << row << ": the text typed went";
                }
                if (list_) std::printf("%s\n", row.c_str());
            }
            TypeInto(field, was);
        }
        form->close();
        QApplication::processEvents();
    }
    EXPECT_GE(reached, 10) << "the scan windows' number fields";
}

}  // namespace field_sweep_ui_test
