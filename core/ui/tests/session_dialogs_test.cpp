// Tests of the dialogs over the session tables, driven as the user drives
// them: pick a group, type, press the buttons, close; then the table files
// are read back to see what was stored.
#include "core/ui/daylight_savings_crossover_form.h"
#include "core/ui/edit_exchange_groups_form.h"
#include "core/ui/symbol_defaults_form.h"
#include "core/ui/symbol_settings_form.h"

#include "common/civil_date.h"
#include "common/tests/comma_locale.h"
#include "core/ui/date_field.h"
#include "core/exchange_sessions.h"
#include "core/scripted_prompt.h"
#include "core/symbol_info_service.h"
#include "core/table_copy.h"
#include "core/table_schema.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <clocale>
#include <memory>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// Gives a time of day as a fraction of a serial day, so it can be added to a day number: 9:30 is
// 9.5/24, about 0.3958, and 2026-03-08 01:00 is 46089 plus At(1, 0).
double At(int h, int m) { return civil::SerialTime(h, m); }

class SessionDialogs : public ::testing::Test, protected TTestBase {
protected:
    // Fills the tables before a test body runs, and many checks count on these numbers. Group
    // codes end at 4, so the next new group gets 5; rule numbers end at 2, so the next rule gets
    // 3. A rule of 0 means the group keeps no daylight time, as Forex does here.
    SessionDialogs() {
        db_ = root_ / "db";
        CreateInstallationTables(db_);
        AddRule(1, "US");
        AddRule(2, "Australia");
        AddGroup(1, "US Stocks", "M", false, 1);
        AddGroup(2, "Forex", "O", true, 0);
        AddGroup(3, "Bonds", "S", false, 1);
        AddGroup(4, "Notes", "W", false, 1);
        AddSymbol("IBM", 1);
        AddSymbol("MSFT", 1);
        AddSymbol("EUR A0-FX", 2);
        AddSymbol("ZB", 3);
        // The US row goes in first because CrossoverTyping reads row 0 as the US rule's 2026 row.
        // 46089 is 2026-03-08 and 46327 is 2026-11-01. The Australian row has its daylight start
        // later in the year than its standard start, 46300 against 46117.
        AddCrossover(1, 2026, 46089.0, 46327.0);
        AddCrossover(2, 2026, 46300.0, 46117.0);
    }

    // Opens the one table, adds one row and lets go of the database object on return, so the
    // fixture holds no open table of its own while a dialog works on the same folder.
    void Insert(const char* table, const TFieldList& fields) {
        TTableDb db(db_, {table});
        db.InsertRow(db.Table(table), fields);
    }
    void AddRule(int number, const std::string& name) {
        Insert("DayLightSavings", TFieldList().Add("Record_Number", int64_t{number}).Add("Name", name));
    }
    // An all-day group is stored with both times 0. ObserveDST follows from the rule number, while
    // DSTOffset is 60 in either case, so a group with rule 0 still carries an offset in its row.
    void AddGroup(int code, const std::string& name, const std::string& base, bool allDay, int rule) {
        Insert("SymbolGroups", TFieldList()
                                   .Add("Exchange_Code", int64_t{code})
                                   .Add("Name", name)
                                   .Add("Base_Code", base)
                                   .Add("OpenTime", allDay ? 0.0 : At(9, 30))
                                   .Add("CloseTime", allDay ? 0.0 : At(16, 0))
                                   .Add("TimeZoneOffset", int64_t{-5})
                                   .Add("ObserveDST", int64_t{rule != 0})
                                   .Add("DSTOffset", int64_t{60})
                                   .Add("DaylightSavings_Number", int64_t{rule})
                                   .Add("ALL_DAY", int64_t{allDay}));
    }
    void AddSymbol(const std::string& symbol, int code) {
        Insert("Symbols", TFieldList().Add("Symbol", symbol).Add("Exchange_Code", int64_t{code}));
    }
    // This table spells its rule column with a small first letter, "daylightSavings_Number", while
    // SymbolGroups has "DaylightSavings_Number". The tests read the columns back in the same
    // spellings.
    void AddCrossover(int rule, int year, double daylight, double standard) {
        Insert("Crossovers", TFieldList()
                                 .Add("daylightSavings_Number", int64_t{rule})
                                 .Add("Year", int64_t{year})
                                 .Add("Daylight_DateTime", daylight)
                                 .Add("Standard_DateTime", standard));
    }

    // Loads a fresh copy from the table folder on each call. A copy is a snapshot: to see what a
    // later click or a closing dialog stored, call it again. Tests use this to tell what is
    // written at once from what waits for the close.
    TTableCopy Read(const char* table) const {
        TTableCopy t;
        t.Load(db_, table);
        return t;
    }
    // Symbol -> Exchange_Code as stored.
    std::map<std::string, int64_t> Symbols() const {
        // Keyed by the exact text of the symbol, so "ibm" and "IBM" are two entries, but two rows
        // with the same text fall into one. A test that must rule out duplicate rows has to check
        // RowCount as well.
        std::map<std::string, int64_t> out;
        const TTableCopy t = Read("Symbols");
        for (int r = 0; r < t.RowCount(); ++r) out[t.Text(r, "Symbol")] = t.Int(r, "Exchange_Code");
        return out;
    }
    // Reads the raw bytes, in binary mode so that line ends are not translated. It does not go
    // through the table reader, so it works on a file that is no valid table. A file that cannot
    // be opened gives an empty string.
    std::string FileBytes(const char* name) const {
        std::ifstream in(db_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path db_;
    // Stands for the user's side of message boxes. Answers are queued with Answer before the
    // action that asks and are taken in that order; the questions and messages are kept, so tests
    // can check both their number and their text.
    TScriptedPrompt prompt_;
};

// A mouse click sent to a disabled button does nothing, which would show up only later as a
// puzzling failure, so the state is checked first. A failed ASSERT leaves this helper but not the
// test that called it.
void Click(QPushButton* b) {
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the item showing `text` in a list.
void Pick(QListWidget* list, const QString& text) {
    // Exactly one item must carry the text, or the click could land on the wrong row. The item's
    // rectangle is in viewport coordinates, so the click goes to the viewport, and the current
    // item is then checked to prove that the click hit.
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    ASSERT_EQ(list->currentItem(), found[0]) << text.toStdString();
}

// Replaces the whole text by keys instead of setText, so the field reports the change as a user's
// edit. This is what takes a form from Browse to Edit when a name is typed.
void Type(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Return follows the last line too, so the memo ends with an empty line. An empty string in the
// list gives a blank line in the middle; the form has to pass over both.
void TypeLines(QPlainTextEdit* memo, const QStringList& lines) {
    for (const QString& line : lines) {
        QTest::keyClicks(memo, line);
        QTest::keyClick(memo, Qt::Key_Return);
    }
}

// The user's way into a cell of a grid: the cell chosen, F2, the text typed
// key by key over what the editor shows, Enter.
void TypeCell(QTableView* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    // The keys below go to whichever widget has the keyboard, so the grid must really have it
    // before F2 is sent. That needs an active window: call ActivateForKeys on the form first.
    ASSERT_TRUE(WaitFor([grid] { return grid->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    // The editor is recognised as a focused widget below the grid that is not the grid itself.
    // This holds for the year's spin box as well as the date field, so one helper serves the three
    // columns.
    ASSERT_TRUE(WaitFor([grid] {
        QWidget* f = QApplication::focusWidget();
        return f && f != grid && grid->isAncestorOf(f);
    })) << "no editor for the cell";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid takes the value on its next turn
}

// Keeps the order shown, so comparing the result with a list checks the sorting as well as the
// contents.
QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// ---------------------------------------------------------------- Symbol Settings

TEST_F(SessionDialogs, AddAssignsTheTypedSymbolsToTheChosenGroupAtOnce) {
    TSymbolSettingsForm form;
    form.show();
    EXPECT_FALSE(form.SymbolLabel->isVisible());
    EXPECT_EQ(form.StepLabel->text(), "Enter list of symbols for these settings");
    // The groups are listed by name, not in the order of their codes: the fixture added US Stocks
    // first, and it comes last here.
    EXPECT_EQ(Items(form.GroupGrid), (QStringList{"Bonds", "Forex", "Notes", "US Stocks"}));
    EXPECT_FALSE(form.AddButton->isEnabled());

    Pick(form.GroupGrid, "Bonds");
    EXPECT_EQ(Items(form.KnownGrid), QStringList{"ZB"});
    // "ibm" is known as "IBM" in US Stocks: the row moves and keeps the new case.
    TypeLines(form.SymbolsMemo, {"  ibm ", "", "ZN", "ZN"});
    // Of the four typed lines, the first loses its blanks, the empty one is skipped and the second
    // ZN adds nothing. The list then sorts without regard to case, since "ibm" stands before "ZB".
    Click(form.AddButton);
    EXPECT_TRUE(form.SymbolsMemo->toPlainText().isEmpty());
    EXPECT_EQ(Items(form.KnownGrid), (QStringList{"ibm", "ZB", "ZN"}));
    const std::map<std::string, int64_t> want = {
        {"ibm", 3}, {"MSFT", 1}, {"EUR A0-FX", 2}, {"ZB", 3}, {"ZN", 3}};
    EXPECT_EQ(Symbols(), want);  // written before the dialog closes
    // Four symbols from the fixture plus ZN make five. The map compared above would hide a second
    // ZN row, so the rows are counted too.
    EXPECT_EQ(Read("Symbols").RowCount(), 5);
    EXPECT_TRUE(prompt_.questions.empty());

    Click(form.OKButton);
    EXPECT_EQ(Symbols(), want);
}

TEST_F(SessionDialogs, AnEqualsTwoSymbolForATwentyFourHourGroupIsAskedAbout) {
    TSymbolSettingsForm form;
    form.show();
    Pick(form.GroupGrid, "Forex");
    // The answers are queued in the order of the symbols that cause a question: No belongs to ES=2
    // and Yes to NQ=2. GC has no "=2" and asks nothing, hence two questions for three symbols. A
    // No leaves out its own symbol and lets the following ones through.
    prompt_.Answer(kMrNo);
    prompt_.Answer(kMrYes);
    TypeLines(form.SymbolsMemo, {"ES=2", "NQ=2", "GC"});
    Click(form.AddButton);
    ASSERT_EQ(prompt_.questions.size(), 2u);
    EXPECT_EQ(prompt_.questions[0].text,
              "\"=2\" should be used for day sessions only.\n\r Are you sure you want to assign this to a 24 hour "
              "session?");
    const auto stored = Symbols();
    EXPECT_EQ(stored.count("ES=2"), 0u);
    EXPECT_EQ(stored.at("NQ=2"), 2);
    EXPECT_EQ(stored.at("GC"), 2);

    // A day-session group takes it without asking.
    Pick(form.GroupGrid, "US Stocks");
    TypeLines(form.SymbolsMemo, {"ES=2"});
    Click(form.AddButton);
    // The count is still 2 from the Forex part, which shows that US Stocks, a group with session
    // times, raised no third question.
    EXPECT_EQ(prompt_.questions.size(), 2u);
    EXPECT_EQ(Symbols().at("ES=2"), 1);
}

TEST_F(SessionDialogs, TheChosenGroupShowsItsFormatAndSession) {
    TSymbolSettingsForm form("es #f");
    form.show();
    EXPECT_TRUE(form.SymbolLabel->isVisible());
    EXPECT_EQ(form.SymbolLabel->text(), "Symbol:");
    EXPECT_EQ(form.SymbolText->text(), "es #f");
    EXPECT_EQ(form.SymbolsMemo->toPlainText(), "es #f");
    // The four groups carry the base codes S, W, M and O, one per format text, and Forex is the
    // one all-day group. The formats and times are shown for reading here, so the combo must stay
    // disabled whichever group is chosen.
    const struct { const char* group; const char* format; bool allDay; } cases[] = {
        {"Bonds", "32nds and tenths of 32nds", false},
        {"Notes", "32nds and half of 32nds", false},
        {"US Stocks", ".01", false},
        {"Forex", ".0001", true},
    };
    for (const auto& c : cases) {
        Pick(form.GroupGrid, c.group);
        EXPECT_EQ(form.BaseCodeCombo->currentText(), c.format) << c.group;
        EXPECT_FALSE(form.BaseCodeCombo->isEnabled()) << c.group;
        EXPECT_EQ(form.AllDayLabel->isVisible(), c.allDay) << c.group;
        EXPECT_EQ(form.OpenTimeText->isVisible(), !c.allDay) << c.group;
        if (!c.allDay) {
            EXPECT_EQ(form.OpenTimeText->text(), "9:30") << c.group;
            EXPECT_EQ(form.CloseTimeText->text(), "16:00") << c.group;
        }
    }
}

TEST_F(SessionDialogs, DeleteSymbolRemovesTheChosenOneWithoutAsking) {
    TSymbolSettingsForm form;
    form.show();
    Pick(form.GroupGrid, "US Stocks");
    // Choosing a group does not choose one of its symbols, so there is nothing to delete yet. The
    // button comes alive with a pick in the list of known symbols.
    EXPECT_FALSE(form.DeleteSymbolButton->isEnabled());
    Pick(form.KnownGrid, "MSFT");
    Click(form.DeleteSymbolButton);
    EXPECT_TRUE(prompt_.questions.empty());
    EXPECT_EQ(Items(form.KnownGrid), QStringList{"IBM"});
    EXPECT_EQ(Symbols().count("MSFT"), 0u);
    // Four symbols less MSFT leave three. The table is read while the dialog is still open, so the
    // deletion was stored by the button and not by the closing.
    EXPECT_EQ(Symbols().size(), 3u);
}

TEST_F(SessionDialogs, AGroupDeletedInExchangesTakesItsSymbolsForGood) {
    TSymbolSettingsForm form;
    form.show();
    Pick(form.GroupGrid, "Bonds");
    QString positioned;
    // Both the answer and the callback must be in place before EditExchangeButton is clicked: that
    // click returns only when the inner dialog has closed, and the callback is what works the
    // inner dialog meanwhile.
    prompt_.Answer(kMrYes);
    WhenModalShown([&](QWidget* w) {
        auto* groups = qobject_cast<TEditExchangeGroupsForm*>(w);
        ASSERT_NE(groups, nullptr);
        positioned = groups->GroupGrid->currentItem()->text();
        Pick(groups->GroupGrid, "US Stocks");
        Click(groups->DeleteButton);
        Click(groups->CloseButton);
    });
    Click(form.EditExchangeButton);
    // The inner dialog opened on the group that was current in this one. The text was copied out
    // inside the callback because the inner form is not there to ask after the click returns.
    EXPECT_EQ(positioned, "Bonds");
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "Are you sure you want to\n\rdelete \"US Stocks\" AND all its symbols?");
    EXPECT_EQ(Items(form.GroupGrid), (QStringList{"Bonds", "Forex", "Notes"}));
    EXPECT_EQ(form.GroupGrid->currentItem()->text(), "Bonds");

    // A second deletion, now from the outer form, which was open while the inner dialog removed
    // IBM and MSFT. If the form wrote back the symbols it had loaded earlier, those two would
    // return; only EUR A0-FX may be left.
    Pick(form.KnownGrid, "ZB");
    Click(form.DeleteSymbolButton);
    const std::map<std::string, int64_t> want = {{"EUR A0-FX", 2}};
    EXPECT_EQ(Symbols(), want);
    EXPECT_EQ(Read("SymbolGroups").Find("Exchange_Code", 1), -1);
}

TEST_F(SessionDialogs, TheSessionLookupLetsTheUserAssignAnUnknownSymbol) {
    TSymbolSettingsLauncher launcher;
    QString memo;
    // Armed before the lookup, because GetExchangeSession does not return until the dialog it
    // opens through the launcher is closed. The callback serves one dialog, so the second lookup
    // below arms its own.
    WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TSymbolSettingsForm*>(w);
        ASSERT_NE(form, nullptr);
        memo = form->SymbolsMemo->toPlainText();
        Pick(form->GroupGrid, "Notes");
        Click(form->AddButton);
        Click(form->OKButton);
    });
    // The lookup finds no row for the symbol, lets the user assign it and then looks again, so the
    // result already carries the W of Notes. The day lies in 2026, the one year for which the
    // fixture gives the US rule its dates.
    const TExchangeSession s = GetExchangeSession(db_, "TY #F", &launcher, civil::SerialFromYmd(2026, 7, 1));
    EXPECT_EQ(memo, "TY #F");
    EXPECT_TRUE(s.Found) << s.Message;
    EXPECT_EQ(s.BaseCode, 'W');

    // Closed without adding: nothing stored, and the lookup says so.
    WhenModalShown([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    const TExchangeSession none = GetExchangeSession(db_, "QQQ", &launcher, civil::SerialFromYmd(2026, 7, 1));
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.Message, "Exchange data for \"QQQ\" not available");
    EXPECT_EQ(Symbols().count("QQQ"), 0u);
}

TEST_F(SessionDialogs, ATableThatCannotBeReadIsToldAndNeverWrittenOver) {
    { std::ofstream(db_ / "SymbolGroups.cds", std::ios::trunc | std::ios::binary) << "damaged"; }
    {
        // The form has a scope of its own, so that it is closed and destroyed before the bytes are
        // compared. A write from the destructor would be caught as well as one from the Close
        // button.
        TEditExchangeGroupsForm form;
        form.show();
        ASSERT_EQ(prompt_.messages.size(), 1u);
        EXPECT_NE(prompt_.messages[0].find("SymbolGroups.cds"), std::string::npos) << prompt_.messages[0];
        Click(form.CloseButton);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(FileBytes("SymbolGroups.cds"), "damaged");
}

// ---------------------------------------------------------------- Exchanges

TEST_F(SessionDialogs, NewGroupsAreSavedWithFreshCodesWhenTheDialogCloses) {
    // No group has the code -1, so the form is not asked to open on a particular one; other tests
    // pass 1, 2 or 3 to start on that group.
    TEditExchangeGroupsForm form(-1);
    form.show();
    // Two groups are made before anything is written. The second code must therefore take the
    // unsaved first group into account: 4 is the highest stored code, Grains gets 5 and Metals 6.
    // Working from the file alone would give 5 twice.
    for (const char* name : {"Grains", "Metals"}) {
        Click(form.NewButton);
        EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Insert);
        EXPECT_TRUE(form.ObserveDstCheck->isChecked());
        EXPECT_FALSE(form.CloseButton->isEnabled());
        Type(form.NameEdit, name);
        Type(form.OpenEdit, "9:30");
        Type(form.CloseEdit, "1:15 pm");
        Type(form.TimeZoneEdit, "-6");
        EXPECT_FALSE(form.SaveButton->isEnabled()) << "observes DST without an offset and a rule";
        Type(form.DstOffsetEdit, "60");
        form.RuleCombo->setCurrentIndex(form.RuleCombo->findText("US"));
        Pick(form.BaseCodeList, "1/8");
        Click(form.SaveButton);
        EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Browse);
    }
    EXPECT_EQ(Read("SymbolGroups").RowCount(), 4) << "written only when the dialog closes";
    Click(form.CloseButton);

    const TTableCopy g = Read("SymbolGroups");
    ASSERT_EQ(g.RowCount(), 6);
    const int grains = g.FindText("Name", "Grains"), metals = g.FindText("Name", "Metals");
    ASSERT_GE(grains, 0);
    ASSERT_GE(metals, 0);
    EXPECT_EQ(g.Int(grains, "Exchange_Code"), 5);
    EXPECT_EQ(g.Int(metals, "Exchange_Code"), 6);
    EXPECT_EQ(g.Text(grains, "Base_Code"), "H");
    EXPECT_NEAR(g.Float(grains, "OpenTime"), At(9, 30), 1e-9);
    // "1:15 pm" was typed and must come back as 13:15, that is 13.25/24 or about 0.5521. The small
    // tolerance allows for rounding in the fraction.
    EXPECT_NEAR(g.Float(grains, "CloseTime"), At(13, 15), 1e-9);
    EXPECT_EQ(g.Int(grains, "TimeZoneOffset"), -6);
    EXPECT_TRUE(g.Bool(grains, "ObserveDST"));
    EXPECT_EQ(g.Int(grains, "DSTOffset"), 60);
    EXPECT_EQ(g.Int(grains, "DaylightSavings_Number"), 1);
    EXPECT_FALSE(g.Bool(grains, "ALL_DAY"));
}

// The session times are typed as times of day: on the 24-hour clock, with
// AM or PM, or as digits alone; a time that is none is refused naming its
// field, and the group stays in its edit, unsaved.
TEST_F(SessionDialogs, ExchangeTimesAreTimesOfDayOrRefusedByName) {
    TEditExchangeGroupsForm form(-1);
    form.show();
    ASSERT_TRUE(ActivateForKeys(&form));
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* named;  // nullptr: taken
        double stored;
    } cases[] = {
        {form.OpenEdit, "25:00", "\"Exchange Open\"", 0},
        {form.CloseEdit, "4:75 pm", "\"Exchange Close\"", 0},
        {form.OpenEdit, "0830", nullptr, At(8, 30)},
        {form.CloseEdit, "3:15 PM", nullptr, At(15, 15)},
    };
    // Counts the groups accepted so far and numbers their names. The two refused cases are
    // cancelled without raising it, so "0830" is saved as "Softs 0" and "3:15 PM" as "Softs 1".
    int made = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("Softs %1").arg(made);
        Click(form.NewButton);
        Type(form.NameEdit, name);
        Type(form.OpenEdit, "9:30");
        Type(form.CloseEdit, "16:00");
        Type(form.TimeZoneEdit, "-5");
        Type(form.DstOffsetEdit, "60");
        form.RuleCombo->setCurrentIndex(form.RuleCombo->findText("US"));
        c.field->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        // Taken just before Save, so that the checks below concern this case alone; messages from
        // the refused cases before it stay in the list.
        const size_t told = prompt_.messages.size();
        Click(form.SaveButton);
        if (c.named) {
            ASSERT_EQ(prompt_.messages.size(), told + 1) << c.typed;
            EXPECT_NE(prompt_.messages.back().find(c.named), std::string::npos) << prompt_.messages.back();
            EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Insert) << c.typed;
            EXPECT_EQ(QApplication::focusWidget(), c.field) << c.typed;
            // A refused group is still open in Insert, where the form holds the user until Save or
            // Cancel. Cancelling returns it to Browse, so that the next pass can click New.
            Click(form.CancelButton);
            continue;
        }
        EXPECT_EQ(prompt_.messages.size(), told) << c.typed << ": " << prompt_.messages.back();
        EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Browse) << c.typed;
        ++made;
    }
    Click(form.CloseButton);
    const TTableCopy g = Read("SymbolGroups");
    int row = 0;
    // Walks the same cases again, skipping the refused ones, so that row runs through the names
    // just as made did. Each accepted case is checked in the column of the field it typed into.
    for (const auto& c : cases) {
        if (c.named) continue;
        const int r = g.FindText("Name", QStringLiteral("Softs %1").arg(row++).toStdString());
        ASSERT_GE(r, 0) << c.typed;
        EXPECT_NEAR(g.Float(r, c.field == form.OpenEdit ? "OpenTime" : "CloseTime"), c.stored, 1e-9) << c.typed;
    }
    EXPECT_EQ(row, 2);
}

TEST_F(SessionDialogs, CancelDropsTheEditAndClosingStoresNothingElse) {
    const std::string before = FileBytes("SymbolGroups.cds");
    TEditExchangeGroupsForm form(3);
    form.show();
    EXPECT_EQ(form.GroupGrid->currentItem()->text(), "Bonds");
    EXPECT_EQ(form.BaseCodeList->currentItem()->text(), "32nds and tenths of 32nds");
    Type(form.NameEdit, "Junk");
    EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Edit);
    // Typing a name opened the edit, and Cancel must bring back the stored name in the field as
    // well as drop the change.
    Click(form.CancelButton);
    EXPECT_EQ(form.NameEdit->text(), "Bonds");
    Click(form.NewButton);
    Type(form.NameEdit, "Never");
    form.reject();  // the window closed while a new group is open
    // Closing the window with a new group still open counts as dropping it: the table keeps its
    // four rows, and Bonds has the name it had before the cancelled edit.
    const TTableCopy g = Read("SymbolGroups");
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.FindText("Name", "Never"), -1);
    EXPECT_EQ(g.Text(g.Find("Exchange_Code", 3), "Name"), "Bonds");
}

TEST_F(SessionDialogs, ABaseCodeClickEditsTheGroupAndSavesItsLetter) {
    TEditExchangeGroupsForm form(1);
    form.show();
    EXPECT_EQ(form.BaseCodeList->currentItem()->text(), ".01");
    Pick(form.BaseCodeList, "32nds and half of 32nds");
    // One click in the list of formats is enough to open the edit, with no key typed. The session
    // times must come through the save unchanged, which the OpenTime check at the end covers.
    EXPECT_EQ(form.State(), TEditExchangeGroupsForm::TState::Edit);
    Click(form.SaveButton);
    Click(form.CloseButton);
    const TTableCopy g = Read("SymbolGroups");
    EXPECT_EQ(g.Text(g.Find("Exchange_Code", 1), "Base_Code"), "W");
    EXPECT_NEAR(g.Float(g.Find("Exchange_Code", 1), "OpenTime"), At(9, 30), 1e-9);
}

TEST_F(SessionDialogs, NewTwentyFourHourAndCopyStartFromTheirOwnFields) {
    TEditExchangeGroupsForm form(1);
    form.show();
    // An all-day group has no session times to enter, so their fields disappear, and both are
    // stored as 0. The daylight box starts checked; clearing it below lets Save work without an
    // offset or a rule.
    Click(form.New24Button);
    EXPECT_FALSE(form.OpenEdit->isVisible());
    EXPECT_FALSE(form.CloseLabel->isVisible());
    Type(form.NameEdit, "Crypto");
    Type(form.TimeZoneEdit, "0");
    form.ObserveDstCheck->click();  // keeps no daylight time
    Click(form.SaveButton);

    Pick(form.GroupGrid, "US Stocks");
    Click(form.CopyButton);
    EXPECT_TRUE(form.NameEdit->text().isEmpty());
    EXPECT_EQ(form.OpenEdit->text(), "9:30");
    // A copy takes over the fields but not the name, and a group without a name cannot be saved.
    EXPECT_FALSE(form.SaveButton->isEnabled());
    Type(form.NameEdit, "US Stocks 2");
    Click(form.SaveButton);
    Click(form.CloseButton);

    const TTableCopy g = Read("SymbolGroups");
    const int crypto = g.FindText("Name", "Crypto"), copy = g.FindText("Name", "US Stocks 2");
    ASSERT_GE(crypto, 0);
    ASSERT_GE(copy, 0);
    EXPECT_TRUE(g.Bool(crypto, "ALL_DAY"));
    EXPECT_EQ(g.Float(crypto, "OpenTime"), 0.0);
    EXPECT_FALSE(g.Bool(crypto, "ObserveDST"));
    EXPECT_EQ(g.Int(copy, "Exchange_Code"), 6);
    // Compares the copy with its source in the eight columns other than the code and the name, as
    // text, so one loop serves numbers, flags and letters alike.
    for (const char* field : {"Base_Code", "OpenTime", "CloseTime", "TimeZoneOffset", "ObserveDST", "DSTOffset",
                              "DaylightSavings_Number", "ALL_DAY"})
        EXPECT_EQ(g.Text(copy, field), g.Text(g.Find("Exchange_Code", 1), field)) << field;
}

TEST_F(SessionDialogs, DeletingAGroupAsksFirst) {
    TEditExchangeGroupsForm form(2);
    form.show();
    // One answer is queued per click. After No the four groups are still listed; after Yes the
    // symbols of the group are gone from their table while the dialog is still open, and the
    // group's own row is checked after the close.
    prompt_.Answer(kMrNo);
    Click(form.DeleteButton);
    EXPECT_EQ(Items(form.GroupGrid).size(), 4);
    prompt_.Answer(kMrYes);
    Click(form.DeleteButton);
    EXPECT_EQ(Items(form.GroupGrid), (QStringList{"Bonds", "Notes", "US Stocks"}));
    EXPECT_EQ(Symbols().count("EUR A0-FX"), 0u);  // at once
    Click(form.CloseButton);
    EXPECT_EQ(Read("SymbolGroups").Find("Exchange_Code", 2), -1);
}

// ---------------------------------------------------------------- Crossovers

TEST_F(SessionDialogs, ANewRuleAndItsYearsAreWrittenWhenTheDialogCloses) {
    TDaylightSavingsCrossoverForm form;
    form.show();
    // Rules are listed in table order, unlike the exchange groups, which are sorted by name. The
    // first one, US, is the rule whose dates the grid shows.
    EXPECT_EQ(Items(form.RuleGrid), (QStringList{"US", "Australia"}));
    EXPECT_EQ(form.DatesGrid->model()->rowCount(), 2);  // 2026 and the line for a new year
    EXPECT_EQ(form.DatesGrid->model()->index(0, 1).data().toString(), "2026-03-08 00:00");

    Click(form.NewButton);
    EXPECT_FALSE(form.DatesGrid->isVisible());
    EXPECT_FALSE(form.RuleGrid->isEnabled());
    EXPECT_FALSE(form.SaveButton->isEnabled());
    Type(form.NameEdit, "Europe");
    Click(form.SaveButton);
    EXPECT_TRUE(form.DatesGrid->isVisible());
    EXPECT_EQ(form.RuleGrid->currentItem()->text(), "Europe");

    // The user types a year on the blank line, then its two dates.
    QTableView* grid = form.DatesGrid;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Opens the year cell directly and sends the keys to its spin box, so this part does not
    // depend on which window has the keyboard. The date cells further down use TypeCell, which
    // does.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->edit(grid->model()->index(0, 0));
    auto* year = grid->findChild<QSpinBox*>();
    ASSERT_NE(year, nullptr);
    year->selectAll();
    QTest::keyClicks(year, "2027");
    QTest::keyClick(year, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid takes the value on its next turn
    // The new rule began with the blank line alone. Giving it a year makes a real row of it, and a
    // new blank line follows for the next year.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The dates typed into their cells.
    ASSERT_TRUE(ActivateForKeys(&form));
    TypeCell(grid, 0, 1, "2027-03-28 01:00");
    TypeCell(grid, 0, 2, "2027-10-31 01:00");
    EXPECT_EQ(grid->model()->index(0, 0).data().toInt(), 2027);
    Click(form.CloseButton);

    const TTableCopy rules = Read("DayLightSavings");
    ASSERT_EQ(rules.RowCount(), 3);
    EXPECT_EQ(rules.Int(2, "Record_Number"), 3);
    EXPECT_EQ(rules.Text(2, "Name"), "Europe");
    const TTableCopy dates = Read("Crossovers");
    ASSERT_EQ(dates.RowCount(), 3);
    // The new rule's number, 3, must appear in its dates as well, or the year would belong to no
    // rule. The new row is third because the fixture already stored two.
    EXPECT_EQ(dates.Int(2, "daylightSavings_Number"), 3);
    EXPECT_EQ(dates.Int(2, "Year"), 2027);
    EXPECT_NEAR(dates.Float(2, "Daylight_DateTime"), civil::SerialFromYmd(2027, 3, 28) + At(1, 0), 1e-6);
    EXPECT_NEAR(dates.Float(2, "Standard_DateTime"), civil::SerialFromYmd(2027, 10, 31) + At(1, 0), 1e-6);
}

// The dates grid under each locale, typed key by key as it shows its dates.
class CrossoverTyping : public SessionDialogs, public ::testing::WithParamInterface<const char*> {
protected:
    // Runs after the fixture's constructor, so the tables are filled before the locale changes,
    // and before the form is made in the test body. Both the C library's locale and Qt's default
    // are set, since either could affect how numbers and dates are read.
    void SetUp() override {
        locale_ = std::make_unique<TScopedLocale>(LC_ALL, GetParam());
        if (std::string(GetParam()) != "C") QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Puts both settings back after each run, so a German default cannot reach the tests that
    // follow. Qt's default goes to the C locale and not to whatever the system offers.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        locale_.reset();
    }
    // Reads the file and not the grid, so it shows a new date only after the dialog has been
    // closed.
    double Stored(const char* column) const {
        const TTableCopy dates = Read("Crossovers");
        return dates.Float(0, column);  // the US rule's 2026 row
    }

private:
    std::unique_ptr<TScopedLocale> locale_;
};
INSTANTIATE_TEST_SUITE_P(Locales, CrossoverTyping, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(CrossoverTyping, ADateTypedIntoTheGridIsStoredAsTyped) {
    const struct {
        int column;
        const char* typed;
        int y, m, d, h;
        const char* shown;
    } cases[] = {
        {1, "2027-03-14 02:00", 2027, 3, 14, 2, "2027-03-14 02:00"},
        {2, "2026-11-01 02:00", 2026, 11, 1, 2, "2026-11-01 02:00"},
        {1, "202603080300", 2026, 3, 8, 3, "2026-03-08 03:00"},
        {2, "2026-11-1 1:00", 2026, 11, 1, 1, "2026-11-01 01:00"},
    };
    // Each case opens a new dialog on what the one before it stored, so the third starts from
    // 2027-03-14 02:00 in its cell. The forms tried are the full date, digits alone and a day and
    // hour of one digit: "2026-11-1 1:00" becomes 46327 + 1/24.
    for (const auto& c : cases) {
        TDaylightSavingsCrossoverForm form;
        form.show();
        ASSERT_TRUE(ActivateForKeys(&form));
        TypeCell(form.DatesGrid, 0, c.column, c.typed);
        // The text after the check is evaluated only when the check fails, so front() is reached
        // only when there is a message.
        EXPECT_TRUE(prompt_.messages.empty()) << c.typed << ": " << prompt_.messages.front();
        EXPECT_EQ(form.DatesGrid->model()->index(0, c.column).data().toString().toStdString(), c.shown) << c.typed;
        Click(form.CloseButton);
        const char* column = c.column == 1 ? "Daylight_DateTime" : "Standard_DateTime";
        EXPECT_NEAR(Stored(column), civil::SerialFromYmd(c.y, c.m, c.d) + At(c.h, 0), 1e-6) << c.typed;
    }
}

TEST_P(CrossoverTyping, AnImpossibleDateIsToldNamingItsColumnAndNothingIsStored) {
    TDaylightSavingsCrossoverForm form;
    form.show();
    ASSERT_TRUE(ActivateForKeys(&form));
    // A day that February does not have, the same day as digits alone, and a date that stops after
    // the month. The count is taken before TypeCell, so a second message about the previous date,
    // as its editor is left, would fail the check too.
    for (const char* typed : {"2027-02-30 02:00", "202702300200", "2027-03"}) {
        const size_t told = prompt_.messages.size();
        TypeCell(form.DatesGrid, 0, 1, typed);
        ASSERT_EQ(prompt_.messages.size(), told + 1) << typed;
        EXPECT_NE(prompt_.messages.back().find("\"Start of Daylight Saving Time\""), std::string::npos)
            << prompt_.messages.back();
        EXPECT_EQ(form.DatesGrid->model()->index(0, 1).data().toString(), "2026-03-08 00:00") << typed;
        EXPECT_TRUE(form.isVisible());
    }
    Click(form.CloseButton);
    EXPECT_NEAR(Stored("Daylight_DateTime"), 46089.0, 1e-9);
}

// A refused date is told once, naming its column, and stays in the cell's
// editor with the keyboard, whether it was given by Enter, by Tab or by a
// click on another cell: the user mends it there, or drops it with Esc.
TEST_P(CrossoverTyping, ARefusedDateStaysInTheEditorToBeMended) {
    TDaylightSavingsCrossoverForm form;
    form.show();
    ASSERT_TRUE(ActivateForKeys(&form));
    QTableView* grid = form.DatesGrid;
    const char* typed = "2027-02-30 02:00";
    // "click" and "Esc" give the date in the same way, by a click on the next cell; they differ in
    // what follows, mending the date or dropping it. "Esc" comes last and changes nothing, so the
    // stored date at the end is the one the earlier passes put back.
    for (const char* how : {"Enter", "Tab", "click", "Esc"}) {
        const size_t told = prompt_.messages.size();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TDateField*>(QApplication::focusWidget()) != nullptr; })) << how;
        auto* editor = qobject_cast<TDateField*>(QApplication::focusWidget());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        // Made a std::string so that the comparisons below are of text and not of pointers.
        const std::string give = how;
        if (give == "Enter") QTest::keyClick(editor, Qt::Key_Return);
        if (give == "Tab") QTest::keyClick(editor, Qt::Key_Tab);
        if (give == "click" || give == "Esc")
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(prompt_.messages.size(), told + 1) << how;
        EXPECT_NE(prompt_.messages.back().find("\"Start of Daylight Saving Time\""), std::string::npos)
            << prompt_.messages.back();
        // The keyboard may come back a little after the message, so this waits for it. It must be
        // the same editor, not a new one opened on the stored date, or the typed text would be
        // lost.
        ASSERT_TRUE(WaitFor([editor] { return QApplication::focusWidget() == editor; })) << how << ": the keyboard went";
        EXPECT_TRUE(editor->isVisible()) << how;
        EXPECT_EQ(editor->text().toStdString(), typed) << how << ": the text typed went";
        // Tab and the click both lead away to another cell; the refusal has to bring the current
        // cell back to the one being edited.
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1)) << how;
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2026-03-08 00:00") << how;
        // Given again unchanged, it is not told twice.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt_.messages.size(), told + 1) << how;
        if (give == "Esc") {
            QTest::keyClick(editor, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_FALSE(editor->isVisible()) << "Esc drops the edit";
            EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2026-03-08 00:00");
            continue;
        }
        // Mended in the editor: the day set right, then Enter.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "2027-03-14 02:00");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt_.messages.size(), told + 1) << how << ": " << prompt_.messages.back();
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2027-03-14 02:00") << how;
        // Puts the first date back, so that the next pass starts from the same text and the file
        // ends at 46089.
        TypeCell(grid, 0, 1, "2026-03-08 00:00");
    }
    Click(form.CloseButton);
    EXPECT_NEAR(Stored("Daylight_DateTime"), 46089.0, 1e-9);
}

// A year added without its dates: its date cells open in that year, not at
// the start of the serial days.
TEST_P(CrossoverTyping, ARowWithoutADateOpensItsEditorInItsYear) {
    TDaylightSavingsCrossoverForm form;
    form.show();
    ASSERT_TRUE(ActivateForKeys(&form));
    QTableView* grid = form.DatesGrid;
    // Row 0 is 2026 and row 1 the blank line, so this adds a year with neither date filled in. The
    // grid then shows 2026, 2031 and a new blank line.
    TypeCell(grid, 1, 0, "2031");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(WaitFor([] { return qobject_cast<TDateField*>(QApplication::focusWidget()) != nullptr; }));
    auto* editor = qobject_cast<TDateField*>(QApplication::focusWidget());
    EXPECT_EQ(editor->text(), "2031-01-01 00:00");
    // Only the month and day typed over the editor's date, by the arrows.
    editor->setCursorPosition(6);
    // Position 6 lies within the month of "2031-01-01", so the arrows step the month: nine steps
    // up from 01 give 10, and the year and day stay as they were.
    for (int i = 0; i < 9; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), "2031-10-01 00:00");
    Click(form.CloseButton);
    const TTableCopy dates = Read("Crossovers");
    // The US and Australian rows of 2026 and the new one. The year is stored although only one of
    // its two dates was entered.
    ASSERT_EQ(dates.RowCount(), 3);
    EXPECT_EQ(dates.Int(2, "Year"), 2031);
    EXPECT_NEAR(dates.Float(2, "Standard_DateTime"), civil::SerialFromYmd(2031, 10, 1), 1e-6);
}

TEST_F(SessionDialogs, DeletingARuleTakesItsYearsAlong) {
    TDaylightSavingsCrossoverForm form;
    form.show();
    Pick(form.RuleGrid, "Australia");
    prompt_.Answer(kMrYes);
    Click(form.DeleteButton);
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "Are you sure you want to\n\rdelete \"Australia\" AND all its times?");
    // The rule is gone from the dialog, but the file still holds both rows. Closing by reject
    // writes the finished deletion just as the Close button would; what it drops is an edit still
    // open.
    EXPECT_EQ(Read("Crossovers").RowCount(), 2) << "written only when the dialog closes";
    form.reject();
    EXPECT_EQ(Read("DayLightSavings").Find("Record_Number", 2), -1);
    const TTableCopy dates = Read("Crossovers");
    ASSERT_EQ(dates.RowCount(), 1);
    EXPECT_EQ(dates.Int(0, "daylightSavings_Number"), 1);
}

TEST_F(SessionDialogs, ACancelledRuleEditStoresNothing) {
    const std::string rules = FileBytes("DayLightSavings.cds");
    TDaylightSavingsCrossoverForm form;
    form.show();
    Type(form.NameEdit, "Renamed");
    // While a rule's name is being edited the dialog cannot be closed by its button; Save or
    // Cancel has to end the edit first. Cancel brings back the stored name.
    EXPECT_FALSE(form.CloseButton->isEnabled());
    Click(form.CancelButton);
    EXPECT_EQ(form.NameEdit->text(), "US");
    Click(form.CloseButton);
    EXPECT_EQ(Read("DayLightSavings").Text(0, "Name"), "US");
}

// ---------------------------------------------------------------- Symbol Data

class FakeSymbolInfo final : public ISymbolInfoService {
public:
    // Returns the symbol it was asked about, so the test can see that the blanks typed around "
    // IBM " were removed before the question reached the feed.
    std::string GetSymbolExchangeName(const std::string& s) override { return "NYSE " + s; }
    std::string GetSymbolLongName(const std::string&) override { return "International Machines"; }
    std::string GetSymbolPriceType(const std::string&) override { return ".01"; }
    double GetSymbolOpenTime(const std::string&) override { return At(9, 30); }
    // A time of 0 stands for one the feed does not know, and the dialog must show it as "Unknown"
    // and not as midnight.
    double GetSymbolCloseTime(const std::string&) override { return 0; }
};

TEST_F(SessionDialogs, SymbolDataShowsWhatTheFeedKnowsOrUnknown) {
    TSymbolDefaultsForm form;
    form.show();
    EXPECT_FALSE(form.GetDataButton->isEnabled());
    QTest::keyClicks(form.SymbolEdit, " IBM ");
    Click(form.GetDataButton);
    // With no feed set, the button still works and the five fields say "Unknown" instead of
    // staying empty.
    for (QLabel* l : {form.ExchangeText, form.OpenText, form.CloseText, form.PriceTypeText, form.LongNameText})
        EXPECT_EQ(l->text(), "Unknown");

    FakeSymbolInfo feed;
    SetSymbolInfoService(&feed);
    Click(form.GetDataButton);
    // The feed is a local object passed by address, so it is taken out again right after the
    // click. The checks below need only the texts already shown, and no later test finds a pointer
    // to an object that has gone.
    SetSymbolInfoService(nullptr);
    EXPECT_EQ(form.ExchangeText->text(), "NYSE IBM");
    EXPECT_EQ(form.OpenText->text(), "9:30 am");
    EXPECT_EQ(form.CloseText->text(), "Unknown");
    EXPECT_EQ(form.PriceTypeText->text(), ".01");
    EXPECT_EQ(form.LongNameText->text(), "International Machines");
}

}  // namespace
