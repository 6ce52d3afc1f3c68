// Every date field and calendar of the charting program, reached as a user
// reaches them from the running program and typed key by key as the user of
// each locale writes a date: day first under de_DE, month first under
// en_US, and under the plain locale as its field shows one. What each one
// stores is read back: the date list "Date Count Editor" saves, the date
// each scan runs at, the session times of "Exchanges" and the dates of
// "Daylight Savings Crossovers". Digits typed into a calendar pick no day;
// its arrows and Enter do. The dates are ones whose day and month could be
// swapped, so a date read in the other order is another day, not a refusal.
#include "shell/tests/field_sweep_fixture.h"

#include "common/civil_date.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/table_copy.h"
#include "core/ui/date_field.h"
#include "core/ui/day_calendar.h"
#include "core/ui/daylight_savings_crossover_form.h"
#include "core/ui/edit_exchange_groups_form.h"
#include "core/ui/serial_time_text.h"
#include "core/ui/symbol_settings_form.h"
#include "core/ui/tests/user_date_locale.h"
#include "live/live_feeds.h"
#include "live/scan_tables.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "swings/ui/calendar_form.h"
#include "tools/date_list.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

class DateWalk : public FieldSweepBase, public ::testing::WithParamInterface<const char*> {
protected:
    const char* LocaleName() const override { return GetParam(); }
    void SetUp() override {
        user_ = std::make_unique<TUserDateLocale>(GetParam());
        FieldSweepBase::SetUp();
        QLocale::setDefault(user_->Locale());
    }
    void TearDown() override {
        FieldSweepBase::TearDown();
        user_.reset();
    }
    // A date as the user of this locale writes it; under the plain locale
    // as the field shows it.
    QString Written(QDate d) const {
        if (user_->Is("de")) return d.toString("dd.MM.yyyy");
        if (user_->Is("en")) return d.toString("M/d/yyyy");
        return FieldDateTimeText(QDateTime(d, QTime(0, 0)), UserShortDateFormat());
    }
    static QString Stored(QDate d) { return d.toString("M/d/yyyy"); }  // a date list's own form
    std::optional<TOpener> Way(const std::string& part) {
        for (const TOpener& o : Openers())
            if (o.path.find(part) != std::string::npos) return o;
        return std::nullopt;
    }
    // Opens the calendar of `field` by F4, types `keys` into it as the
    // toolkit sends them (to the calendar's focus widget), then Enter.
    static void KeysIntoTheCalendar(TDateField* field, const std::vector<QString>& keys) {
        // (The window is given the keyboard first: the test platform leaves
        // its last popup the active window, where a desktop gives it back.)
        ASSERT_TRUE(ActivateForKeys(field->window()));
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_F4);
        auto* calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
        ASSERT_NE(calendar, nullptr) << "no calendar opened";
        EXPECT_NE(qobject_cast<TDayCalendar*>(calendar), nullptr) << "a calendar other than the one";
        QWidget* at = calendar->focusWidget() ? calendar->focusWidget() : calendar;
        for (const QString& k : keys) {
            if (k == "Right") QTest::keyClick(at, Qt::Key_Right);
            else QTest::keyClicks(at, k);
        }
        QTest::keyClick(at, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<TUserDateLocale> user_;
};
INSTANTIATE_TEST_SUITE_P(Locales, DateWalk, ::testing::ValuesIn(kDateLocales), LocaleTestName);

// "Date Count Editor" (the "DC" button, "Date Counts", "New File"): each
// date typed in "Choose Date" with its time in "Time" as digits alone is
// the line's date, and Save As writes the list that reads them back.
TEST_P(DateWalk, DateCountEditorListsTheDatesTyped) {
    const TOpener opener = DateCountEditorWay();
    const QDate dates[] = {QDate(2027, 4, 3), QDate(2026, 6, 5), QDate(2026, 12, 16)};
    bool saved = false;
    ASSERT_TRUE(WithDialog(opener, [&](QDialog& d) {
        ASSERT_EQ(d.windowTitle(), "Date Count Editor");
        auto* date = d.findChild<TDateField*>("DatePicker");
        auto* time = d.findChild<TDateField*>("TimePicker");
        auto* lines = d.findChild<QListWidget*>("LinesList");
        auto* add = d.findChild<QPushButton*>("AddLineBtn");
        ASSERT_TRUE(date && time && lines && add);
        EXPECT_EQ(date->Format(), UserShortDateFormat());
        TypeInto(d.findChild<QLineEdit*>("LabelEdit"), "Walk");
        for (const QDate day : dates) {
            TypeInto(date, Written(day));
            TypeInto(time, "930");
            QTest::mouseClick(add, Qt::LeftButton);
            ASSERT_TRUE(prompt_->messages.empty()) << Written(day).toStdString() << ": " << prompt_->messages.back();
            EXPECT_EQ(lines->item(lines->count() - 1)->text(), Stored(day) + " 9:30,Walk,Blue,1")
                << Written(day).toStdString();
        }
        QTest::mouseClick(d.findChild<QPushButton*>("SaveAsBtn"), Qt::LeftButton);
        TypeInto(d.findChild<QLineEdit*>("FileNameEdit"), "walk");
        QTest::mouseClick(d.findChild<QPushButton*>("NameOKBtn"), Qt::LeftButton);
        saved = true;
    }));
    ASSERT_TRUE(saved);
    const TDateList list = ReadDateListFile((std::filesystem::path(GetDatesFolder()) / "walk.txt").string());
    ASSERT_EQ(list.entries.size(), std::size(dates));
    for (size_t i = 0; i < std::size(dates); ++i) {
        const double day = static_cast<double>(civil::SerialFromYmd(dates[i].year(), dates[i].month(), dates[i].day()));
        EXPECT_NEAR(list.entries[i].DateTime, day + civil::SerialTime(9, 30), 1e-6) << i;
    }
}

// The scan date of both scans that take one (the Scans menu): typed as the
// user writes it, the scan runs at that day, exactly as at the day given
// outright; its calendar picks a day by the arrows, never by digits.
TEST_P(DateWalk, EachScanRunsAtTheDateTyped) {
    QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(LoadScanChart(3, 'D', charts_->db)->GetLastBar().Date));
    while (day.day() > 12 || day.day() == day.month()) day = day.addDays(-1);
    const struct {
        TCommandId item;
        TScanWindow kind;
    } scans[] = {
        {TCommandId::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator},
        {TCommandId::QVOscillatorWeeklytoDailyScanItem, TScanWindow::kDualTimeFrame},
    };
    for (const auto& scan : scans) {
        main_->CommandAction(scan.item)->trigger();
        QApplication::processEvents();
        QWidget* form = main_->ScanWindow(scan.kind);
        ASSERT_NE(form, nullptr);
        const std::string title = form->windowTitle().toStdString();
        ChooseDemoPortfolio(form);
        if (auto* daily = form->findChild<QCheckBox*>("Daily")) daily->setChecked(true);
        auto* date = form->findChild<TDateField*>();
        auto* run = form->findChild<QPushButton*>("ScanButton");
        ASSERT_TRUE(date && run) << title;
        EXPECT_EQ(date->Format(), UserShortDateFormat()) << title;
        ASSERT_TRUE(ActivateForKeys(form)) << title;
        auto rows = [&] {
            std::vector<std::vector<std::string>> out;
            const TStringTable* grid = nullptr;
            if (auto* roc = qobject_cast<TRocAndQVOscScanForm*>(form)) grid = &roc->Grid();
            if (auto* dual = qobject_cast<TQVOscillatorWeeklytoDailyScanForm*>(form)) grid = &dual->Grid();
            for (int r = 1; grid && r < grid->RowCount(); ++r) out.push_back(grid->Row(r));
            return out;
        };
        TypeInto(date, Written(day));
        QTest::mouseClick(run, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(prompt_->messages.empty()) << title << ": " << prompt_->messages.back();
        EXPECT_EQ(date->Date(), day) << title << " <- " << Written(day).toStdString();
        const auto typed = rows();
        date->SetDate(day);
        QTest::mouseClick(run, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(rows(), typed) << title << ": the scan of the date typed is not the scan of its day";
        if (scan.kind == TScanWindow::kRocAndOscillator) {
            EXPECT_FALSE(typed.empty()) << title;
        }

        for (const char* digits : {"7", "2026", "20270230"}) {
            KeysIntoTheCalendar(date, {digits});
            if (HasFatalFailure()) return;
            EXPECT_EQ(date->Date(), day) << title << ": \"" << digits << "\" typed into its calendar";
            EXPECT_EQ(date->text(), Written(day)) << title;
        }
        KeysIntoTheCalendar(date, {"Right"});
        if (HasFatalFailure()) return;
        EXPECT_EQ(date->Date(), day.addDays(1)) << title << ": the arrows pick the next day";
        form->close();
        QApplication::processEvents();
    }
}

// eSignal > "Symbol Defaults...", "Edit / New Symbol Type", "Edit List":
// a date of the user's own typed into a crossover cell, which takes the
// grid's year-first dates, is refused naming its column and stays in the
// cell's editor; typed as the grid writes it, and as digits alone, it is
// stored; digits typed into the cell's calendar pick no day. The exchange
// opening at "930" and closing at "1600" is stored as 9:30 and 16:00.
TEST_P(DateWalk, SessionTimesAndCrossoverDatesAreStoredAsTyped) {
    WriteIniInteger("QV.INI", "Livedata", "DataFeed", kDataFeedESignal);
    main_->HandleAppIdle();
    const std::optional<TOpener> way = Way("eSignal > Symbol Defaults...");
    ASSERT_TRUE(way) << "no menu item opens the symbol settings";
    bool dates_typed = false, saved = false;
    WhenShown<TSymbolSettingsForm>([&](TSymbolSettingsForm* settings) {
        WhenShown<TEditExchangeGroupsForm>([&](TEditExchangeGroupsForm* exchanges) {
            ASSERT_TRUE(ActivateForKeys(exchanges));
            WhenShown<TDaylightSavingsCrossoverForm>([&](TDaylightSavingsCrossoverForm* form) {
                ASSERT_TRUE(ActivateForKeys(form));
                QTableView* grid = NewCrossoverRule(form, "Walk Rule");
                ASSERT_TRUE(grid);
                if (HasFatalFailure()) return;
                // The user's own date and time: the grid writes its dates year first.
                const QString own = Written(QDate(2027, 3, 14)) + " 02:00";
                const size_t told = prompt_->messages.size();
                TypeIntoCell(grid, 0, 1, own, false);
                if (HasFatalFailure()) return;
                ASSERT_EQ(prompt_->messages.size(), told + 1) << own.toStdString() << " taken without a word";
                EXPECT_NE(prompt_->messages.back().find("\"Start of Daylight Saving Time\""), std::string::npos)
                    << prompt_->messages.back();
                auto* editor = qobject_cast<TDateField*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr) << "the cell's editor lost the keyboard";
                EXPECT_EQ(editor->text(), own) << "the text typed went";
                QTest::keyClick(editor, Qt::Key_Escape);
                QApplication::processEvents();
                TypeIntoCell(grid, 0, 1, "2027-03-14 02:00", false);
                TypeIntoCell(grid, 0, 2, "202711070200", true);
                EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2027-03-14 02:00");
                EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "2027-11-07 02:00");
                EXPECT_EQ(prompt_->messages.size(), told + 1) << prompt_->messages.back();
                // The cell's calendar: digits pick no day, Enter keeps the date.
                grid->setFocus(Qt::MouseFocusReason);
                grid->setCurrentIndex(grid->model()->index(0, 2));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
                ASSERT_TRUE(WaitFor([] { return qobject_cast<TDateField*>(QApplication::focusWidget()) != nullptr; }));
                auto* cell = qobject_cast<TDateField*>(QApplication::focusWidget());
                KeysIntoTheCalendar(cell, {"20270230"});
                if (HasFatalFailure()) return;
                EXPECT_EQ(cell->text(), "2027-11-07 02:00");
                QTest::keyClick(cell, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "2027-11-07 02:00");
                QTest::mouseClick(form->CloseButton, Qt::LeftButton);
                dates_typed = true;
            });
            ClickButton(exchanges, "EditListButton");
            ASSERT_TRUE(dates_typed);
            const size_t told = prompt_->messages.size();
            SaveNewExchange(exchanges, "Walk Exchange", "930", "1600", "Walk Rule");
            if (HasFatalFailure()) return;
            ASSERT_EQ(prompt_->messages.size(), told) << prompt_->messages.back();
            saved = true;
            ClickButton(exchanges, "CloseButton");
        });
        ClickButton(settings, "EditExchangeButton");
        if (auto* ok = settings->findChild<QPushButton*>("OKButton")) QTest::mouseClick(ok, Qt::LeftButton);
        else settings->accept();
    });
    EXPECT_TRUE(ActivateForKeys(main_.get()));
    way->open();
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(saved);
    TTableCopy groups, crossovers;
    groups.Load(GetDbFolder(), "SymbolGroups");
    crossovers.Load(GetDbFolder(), "Crossovers");
    int group = -1;
    for (int r = 0; r < groups.RowCount(); ++r)
        if (groups.Text(r, "Name") == "Walk Exchange") group = r;
    ASSERT_GE(group, 0);
    EXPECT_NEAR(groups.Float(group, "OpenTime"), civil::SerialTime(9, 30), 1e-9);
    EXPECT_NEAR(groups.Float(group, "CloseTime"), civil::SerialTime(16, 0), 1e-9);
    ASSERT_EQ(crossovers.RowCount(), 1);
    EXPECT_EQ(SerialToDateTime(crossovers.Float(0, "Daylight_DateTime")), QDateTime(QDate(2027, 3, 14), QTime(2, 0)));
    EXPECT_EQ(SerialToDateTime(crossovers.Float(0, "Standard_DateTime")), QDateTime(QDate(2027, 11, 7), QTime(2, 0)));
}

// Tools > "Calendar": the one day calendar, on which digits typed pick no day
// and the arrows move it.
TEST_P(DateWalk, TheCalendarWindowTakesNoTypedDate) {
    EXPECT_TRUE(ActivateForKeys(main_.get()));
    main_->CommandAction(TCommandId::Calendar1)->trigger();
    QApplication::processEvents();
    TCalendarForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TCalendarForm*>(w); f && f->isVisible()) form = f;
    ASSERT_NE(form, nullptr);
    TDayCalendar* calendar = form->Calendar();
    ASSERT_TRUE(ActivateForKeys(form));
    calendar->setSelectedDate(QDate(2027, 4, 3));
    calendar->setFocus();
    ASSERT_TRUE(WaitFor([calendar] {
        return QApplication::focusWidget() == calendar || calendar->isAncestorOf(QApplication::focusWidget());
    }));
    for (const char* digits : {"7", "2026", "20270230", "03.04.2027"}) {
        QTest::keyClicks(QApplication::focusWidget(), digits);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(calendar->selectedDate(), QDate(2027, 4, 3)) << digits;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(calendar->selectedDate(), QDate(2027, 4, 4));
    form->close();
}

}  // namespace field_sweep_ui_test
