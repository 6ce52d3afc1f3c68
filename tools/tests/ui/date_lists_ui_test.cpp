// "Date Counts" and "Date Count Editor" driven as a user would: picking a
// list through the filters, OK and Cancel against [DateFileOptions], Delete,
// and the editor's changed mark, Save As and Close question.
#include "tools/ui/color_button.h"
#include "tools/ui/date_count_editor.h"
#include "tools/ui/date_counts_form.h"

#include "common/civil_date.h"
#include "core/folders.h"
#include "core/qv_desk_ini.h"
#include "common/tests/comma_locale.h"
#include "core/scripted_prompt.h"
#include "core/ui/date_field.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/user_date_locale.h"
#include "tools/date_list.h"
#include "tools/tests/ui/shots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <clocale>
#include <vector>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the two modal dialogs, one that picks a date list and one that edits it, on real files in
// the dates folder, and checks both the widgets and what is left on disk. A test writes its files,
// registers a WhenModalShown callback, then makes the blocking call; the callback works the dialog
// and closes it so that the call returns. Questions and messages go to a TScriptedPrompt, and an
// answer is queued before the click that needs it. Widgets are found by object name, so renaming
// one breaks the tests. Two parameterised fixtures repeat the typing under several locales.
class DateLists : public ::testing::Test, protected TTestBase {
protected:
    fs::path Dates() const { return fs::path(GetDatesFolder()); }
    std::string WriteList(const std::string& name, const std::string& text) const {
        // Binary mode keeps the line ends as given. The stream is a temporary, so the file is
        // flushed and closed at the end of this statement, before a dialog can read it.
        std::ofstream(Dates() / name, std::ios::binary) << text;
        return (Dates() / name).string();
    }
    // A file that cannot be opened reads as an empty string, so a check that some text is absent
    // also passes when there is no file.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string DeskIni() const { return Read(root_ / "QvDesk.Ini"); }

    template <class W>
    static W* Find(QWidget* parent, const char* name) {
        // A null parent or an unknown name gives a failure that does not stop the test, and null.
        // Callers that use the result more than once check it first.
        W* w = parent ? parent->findChild<W*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Click(QWidget* parent, const char* name) {
        if (auto* b = Find<QPushButton>(parent, name)) {
            // A click on a disabled button does nothing, so the state is checked here; otherwise
            // the failure would only show later, far from its cause.
            EXPECT_TRUE(b->isEnabled()) << name;
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    static void ClickItem(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        // The rows are drawn in the viewport, and visualItemRect() answers in its coordinates, so
        // the click goes there and not to the list. With equal rows, the first is clicked. A
        // failed ASSERT above leaves only this helper, not the test.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }
    static QStringList Items(QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    static void Type(QLineEdit* field, const char* text) {
        field->setFocus();
        // Selected first, so the typed keys replace the old text instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

TEST_F(DateLists, DateCountsFiltersAndOkSavesTheChoice) {
    TScriptedPrompt prompt;
    WriteList("a.txt", "x");
    const std::string geo = WriteList("b.geo", "x");
    WriteList("c.hel", "x");
    std::ofstream(root_ / "QvDesk.Ini") << "[DateFileOptions]\nDatafilename=" << geo << "\nShowLabels=0\n";
    // Constructed after the ini is written, because the constructor reads the stored section; the
    // other way round "b.geo" would not be selected below.
    TDateFileOptions options;
    // Set at the end of the callback. An early return there would otherwise look like a dialog
    // that passed its checks.
    bool checked = false;
    WhenModalShown([&](QWidget* w) {
        auto* files = Find<QListWidget>(w, "FileList");
        auto* filter = Find<QComboBox>(w, "FilterCombo");
        if (!files || !filter) return;
        EXPECT_EQ(w->windowTitle(), "Date Counts");
        auto* color = Find<TWin95ColorButton>(w, "ColorButton");
        EXPECT_TRUE(color && !color->ColorDlgFullOpen()) << "its colour button offers no full colour dialog";
        EXPECT_EQ(Items(files), (QStringList{"a.txt", "b.geo", "c.hel"}));
        ASSERT_EQ(files->selectedItems().size(), 1);
        EXPECT_EQ(files->selectedItems().front()->text(), "b.geo");  // the list chosen last time
        // The ini above names no long-lines setting, so this is the default.
        EXPECT_TRUE(Find<QCheckBox>(w, "LongLinesCheck")->isChecked());
        filter->setCurrentIndex(filter->findText("Geo files (*.geo)"));
        EXPECT_EQ(Items(files), QStringList{"b.geo"});
        filter->setCurrentIndex(filter->findText("Helio files (*.hel)"));
        EXPECT_EQ(Items(files), QStringList{"c.hel"});
        // "c.hel" is listed but the filter change selected nothing, and without a selected list
        // there is nothing for OK to take.
        EXPECT_FALSE(Find<QPushButton>(w, "OKBtn")->isEnabled());  // nothing selected
        filter->setCurrentIndex(filter->findText("All files"));
        ClickItem(files, "a.txt");
        // ShowLabels=0 was stored, so this click turns it on, and `stored.ShowLabels` below can
        // only be true if OK saved it.
        QTest::mouseClick(Find<QCheckBox>(w, "LabelsOnCheck"), Qt::LeftButton);
        SaveShot(w, "date-counts");
        checked = true;
        Click(w, "OKBtn");
    });
    EXPECT_TRUE(ExecuteDateCounts(nullptr, options));
    EXPECT_TRUE(checked);
    EXPECT_EQ(options.DataFileName, (Dates() / "a.txt").string());
    // A second object reads the section afresh, which shows that OK wrote the ini and did not only
    // fill `options`. LineColor was neither stored beforehand nor touched, so 16711935 (hex
    // FF00FF) is its default.
    const TDateFileOptions stored;
    EXPECT_EQ(stored.DataFileName, options.DataFileName);
    EXPECT_TRUE(stored.ShowLabels);
    EXPECT_TRUE(stored.LongLines);
    EXPECT_EQ(stored.LineColor, 16711935);
}

TEST_F(DateLists, DateCountsDeleteAsksEditOpensTheListAndCancelWritesNothing) {
    TScriptedPrompt prompt;
    const std::string doomed = WriteList("doomed.txt", "x");
    const std::string vanishing = WriteList("vanishing.txt", "x");
    WriteList("kept.txt", "x");
    TDateFileOptions options;
    WhenModalShown([&](QWidget* w) {
        auto* files = Find<QListWidget>(w, "FileList");
        if (!files) return;
        ClickItem(files, "doomed.txt");
        // Queued before the click, because the question is asked and answered inside Click().
        prompt.Answer(kMrYes);
        Click(w, "DeleteBtn");
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_NE(prompt.questions[0].text.find("\"" + doomed + "\""), std::string::npos);
        EXPECT_FALSE(fs::exists(doomed));
        EXPECT_EQ(Items(files), (QStringList{"kept.txt", "vanishing.txt"}));
        // A file that cannot be deleted stays listed, and the user is told.
        ClickItem(files, "vanishing.txt");
        // Removing the file behind the dialog's back makes its own delete fail. The row stays, as
        // the list is not read again after a failure.
        fs::remove(vanishing);
        prompt.Answer(kMrYes);
        Click(w, "DeleteBtn");
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Cannot delete \"" + vanishing + "\".");
        EXPECT_EQ(Items(files), (QStringList{"kept.txt", "vanishing.txt"}));
        // Answered No: nothing happens.
        ClickItem(files, "kept.txt");
        prompt.Answer(kMrNo);
        Click(w, "DeleteBtn");
        EXPECT_TRUE(fs::exists(Dates() / "kept.txt"));
        // "Edit file" opens the editor on the selected list.
        WhenModalShown([&](QWidget* editor) {
            ASSERT_NE(editor, w);
            EXPECT_EQ(Find<QLabel>(editor, "FileNameLabel")->text().toStdString(), (Dates() / "kept.txt").string());
            EXPECT_EQ(Items(Find<QListWidget>(editor, "LinesList")), QStringList{"x"});
            Click(editor, "CloseBtn");
        });
        Click(w, "EditFileBtn");
        // Changes an option just before Cancel, so that there is something Cancel could wrongly
        // save.
        QTest::mouseClick(Find<QCheckBox>(w, "LongLinesCheck"), Qt::LeftButton);
        Click(w, "CancelBtn");
    });
    EXPECT_FALSE(ExecuteDateCounts(nullptr, options));
    // Holds whether the ini lacks the section or does not exist at all.
    EXPECT_EQ(DeskIni().find("DateFileOptions"), std::string::npos);
}

TEST_F(DateLists, NewFileFromDateCountsBuildsAndSavesAList) {
    TScriptedPrompt prompt;
    TDateFileOptions options;
    WhenModalShown([&](QWidget* counts) {
        auto* filter = Find<QComboBox>(counts, "FilterCombo");
        if (!filter) return;
        // Chosen before "NewFileBtn": the filter gives the new list its extension and also decides
        // which files the list box shows afterwards.
        filter->setCurrentIndex(filter->findText("Geo files (*.geo)"));
        WhenModalShown([&](QWidget* w) {
            ASSERT_NE(w, counts);
            EXPECT_EQ(Find<QLabel>(w, "FileNameLabel")->text(), "Untitled");
            EXPECT_EQ(Find<QComboBox>(w, "ExtensionCombo")->currentText(), "geo (.geo)");  // from the filter
            auto* lines = Find<QListWidget>(w, "LinesList");
            Find<TDateField>(w, "DatePicker")->SetDate(QDate(2004, 3, 15));
            Find<TDateField>(w, "TimePicker")->SetTime(QTime(14, 30));
            Type(Find<QLineEdit>(w, "LabelEdit"), "Equinox");
            auto* color = Find<QComboBox>(w, "ColorCombo");
            EXPECT_EQ(color->currentText(), "Blue");
            color->setCurrentIndex(color->findText("Red"));
            Find<QSpinBox>(w, "ThicknessSpin")->setValue(2);
            EXPECT_FALSE(Find<QPushButton>(w, "SaveAsBtn")->isEnabled());  // no lines yet
            Click(w, "AddLineBtn");
            // The date has no leading zeros, the time is on the 24-hour clock, and label, colour
            // name and thickness follow, parted by commas.
            EXPECT_EQ(Items(lines), QStringList{"3/15/2004 14:30,Equinox,Red,2"});
            auto* editor = qobject_cast<TDateCountEditor*>(w);
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->Changed());
            // Changed but without a file name, so only Save As is offered.
            EXPECT_FALSE(Find<QPushButton>(w, "SaveBtn")->isEnabled());  // untitled
            Click(w, "SaveAsBtn");
            // Typed without an extension; ".geo" comes from the extension combo.
            Type(Find<QLineEdit>(w, "FileNameEdit"), "seasons");
            Click(w, "NameOKBtn");
            EXPECT_FALSE(editor->Changed());
            EXPECT_EQ(Find<QLabel>(w, "FileNameLabel")->text().toStdString(), (Dates() / "seasons.geo").string());
            Click(w, "CloseBtn");
        });
        Click(counts, "NewFileBtn");
        // The list box is filled again once the editor closes, so the new file shows without
        // reopening the dialog.
        EXPECT_EQ(Items(Find<QListWidget>(counts, "FileList")), QStringList{"seasons.geo"});
        Click(counts, "CancelBtn");
    });
    // Cancel drops only the choice of list. The file was saved by the editor and stays.
    EXPECT_FALSE(ExecuteDateCounts(nullptr, options));
    EXPECT_EQ(Read(Dates() / "seasons.geo"), "3/15/2004 14:30,Equinox,Red,2\n");
    // Save As cleared the changed mark, so Close had nothing to ask about.
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(DateLists, EditorMarksEveryChangeAndAsksBeforeDroppingIt) {
    TScriptedPrompt prompt;
    const std::string path = WriteList("list.txt", "yyyymmdd\n20040315,Equinox,Red,2\nnot a date,Label\n");
    TDateCountEditor editor;
    WhenModalShown([&](QWidget* w) {
        auto* lines = Find<QListWidget>(w, "LinesList");
        auto* label = Find<QLineEdit>(w, "LabelEdit");
        auto* time = Find<TDateField>(w, "TimePicker");
        if (!lines || !label || !time) return;
        EXPECT_EQ(Find<QLabel>(w, "FileNameLabel")->text().toStdString(), path);
        // The format line and the unreadable line are rows too, so the first added line lands at
        // index 3.
        EXPECT_EQ(lines->count(), 3);
        // A line whose date cannot be read clears only the label.
        Type(label, "typed");
        ClickItem(lines, "not a date,Label");
        EXPECT_TRUE(label->text().isEmpty());
        // Typing in a field and selecting a line do not mark the list; only a change to its lines
        // does.
        EXPECT_FALSE(editor.Changed());

        Find<TDateField>(w, "DatePicker")->SetDate(QDate(2008, 12, 25));
        Type(label, "Xmas");
        QTest::mouseClick(Find<QCheckBox>(w, "DateOnlyCheck"), Qt::LeftButton);
        // With "date only" on, the time is left out of the line, and its field is switched off.
        EXPECT_FALSE(time->isEnabled());
        Click(w, "AddLineBtn");
        // Written as the list's format line lays its dates out, so the list reads it back.
        EXPECT_EQ(lines->item(3)->text(), "20081225,Xmas,Blue,1");
        EXPECT_TRUE(editor.Changed());
        Click(w, "SaveBtn");
        EXPECT_FALSE(editor.Changed());

        // Clicking a date-only line sets the time to midnight and fills the rest.
        time->SetTime(QTime(9, 45));
        // 9:45 was set just before, so midnight can only come from the clicked line.
        ClickItem(lines, "20081225,Xmas,Blue,1");
        EXPECT_EQ(time->Time(), QTime(0, 0));
        EXPECT_EQ(label->text(), "Xmas");
        Type(label, "Christmas, day");  // a comma would cut the label
        Click(w, "ReplaceBtn");
        // The comma becomes a space beside the one already there, hence the two spaces in
        // "Christmas  day".
        EXPECT_EQ(lines->item(3)->text(), "20081225,Christmas  day,Blue,1");
        EXPECT_TRUE(editor.Changed());
        // Saving after each edit clears the mark, so the next check proves that the next edit sets
        // it by itself.
        Click(w, "SaveBtn");

        // Removes the current line, the one at index 3, so the saved file is back to its three
        // original lines.
        Click(w, "DeleteLineBtn");
        EXPECT_TRUE(editor.Changed());
        Click(w, "SaveBtn");

        QApplication::clipboard()->setText("1/1/2005\tNew\tLime\t3\n1/2/2005\tNext\n");
        Click(w, "PasteBtn");
        // Tabs become commas, and fields missing from a pasted row are not filled in. mid(3) skips
        // the three original lines.
        EXPECT_EQ(Items(lines).mid(3), (QStringList{"1/1/2005,New,Lime,3", "1/2/2005,Next"}));
        EXPECT_TRUE(editor.Changed());
        ClickItem(lines, "1/1/2005,New,Lime,3");
        SaveShot(w, "date-count-editor");

        // Close asks; No stays, Yes closes without saving.
        prompt.Answer(kMrNo);
        Click(w, "CloseBtn");
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "Do you want to exit without saving?");
        EXPECT_TRUE(w->isVisible());
        prompt.Answer(kMrYes);
        // Esc takes the same way out as Close and asks again, which makes the second question
        // counted below.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    editor.Execute(false, 0, path);
    EXPECT_EQ(prompt.questions.size(), 2u);
    // Equal to the text written at the start: the added line was saved and then deleted, the
    // pasted ones were never saved, and the unreadable line went through each save unharmed.
    EXPECT_EQ(Read(path), "yyyymmdd\n20040315,Equinox,Red,2\nnot a date,Label\n");
}

TEST_F(DateLists, EditorSaveAsAndUnreadableFilesLoseNothing) {
    TScriptedPrompt prompt;
    const std::string existing = WriteList("taken.txt", "keep me\n");
    const std::string missing = (Dates() / "missing.txt").string();
    TDateCountEditor editor;
    WhenModalShown([&](QWidget* w) {
        auto* name = Find<QLabel>(w, "FileNameLabel");
        auto* file_name = Find<QLineEdit>(w, "FileNameEdit");
        if (!name || !file_name) return;
        // The message is already there when the callback starts: the failed open is reported
        // before the dialog shows, and the editor then begins with an empty, untitled list.
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Cannot open \"" + missing + "\". It may be open in another application.");
        EXPECT_EQ(name->text(), "Untitled");
        EXPECT_EQ(Find<QListWidget>(w, "LinesList")->count(), 0);
        Click(w, "AddLineBtn");
        EXPECT_FALSE(Find<QPushButton>(w, "SaveBtn")->isEnabled());  // never over the unreadable file
        SaveShot(w, "date-count-editor-untitled");

        Click(w, "SaveAsBtn");
        // While the name panel is open, Close is off, so the dialog cannot end halfway through a
        // Save As.
        EXPECT_FALSE(Find<QPushButton>(w, "CloseBtn")->isEnabled());
        Click(w, "NameOKBtn");  // an empty name writes nothing
        EXPECT_EQ(name->text(), "Untitled");
        EXPECT_FALSE(Find<QWidget>(w, "NamePanel")->isVisible());

        Click(w, "SaveAsBtn");
        // Joined to the dates folder, this name would point into its parent, so the editor must
        // refuse it and write nothing there.
        Type(file_name, "../escape");
        Click(w, "NameOKBtn");
        EXPECT_EQ(prompt.messages.back(), "\"../escape\" is not a plain file name.");
        EXPECT_FALSE(fs::exists(Dates().parent_path() / "escape.txt"));

        // No new click on "SaveAsBtn" is needed: the panel stays open after a refused name, and
        // likewise after the No below, so OK can be pressed again.
        Type(file_name, "taken");
        prompt.Answer(kMrNo);
        Click(w, "NameOKBtn");
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_NE(prompt.questions[0].text.find(existing), std::string::npos);
        // Read before the second answer: No must leave the old content as it was.
        EXPECT_EQ(Read(existing), "keep me\n");
        EXPECT_EQ(name->text(), "Untitled");

        prompt.Answer(kMrYes);
        Click(w, "NameOKBtn");
        EXPECT_EQ(name->text().toStdString(), existing);
        EXPECT_FALSE(editor.Changed());
        Click(w, "CloseBtn");
    });
    editor.Execute(false, 0, missing);
    EXPECT_FALSE(fs::exists(missing));
    // The date before the first comma is whatever the pickers began with, so only the rest is
    // compared: an empty label, Blue and thickness 1.
    EXPECT_EQ(Read(existing).substr(Read(existing).find(',')), ",,Blue,1\n");
}

// "Choose Date" and "Time" typed key by key under each locale: with their
// separators or as digits alone, each line added as typed; an impossible
// date is refused naming its field and adds nothing.
class DateCountTyping : public DateLists, public ::testing::WithParamInterface<const char*> {
protected:
    // Holds the C locale of the whole process for the length of one test; TearDown puts an end to
    // it so that later tests are not affected.
    void SetUp() override { locale_ = std::make_unique<TScopedLocale>(LC_ALL, GetParam()); }
    void TearDown() override { locale_.reset(); }
    static void TypeInto(QWidget* field, const char* text) {
        field->setFocus();
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
        // Keys are sent to the widget that holds the focus, which may be an inner part of the
        // field. Ctrl+A selects the old value, so the typed text replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

private:
    std::unique_ptr<TScopedLocale> locale_;
};
INSTANTIATE_TEST_SUITE_P(Locales, DateCountTyping, ::testing::ValuesIn(kNumberLocales), LocaleTestName);

TEST_P(DateCountTyping, TypedDatesAndTimesMakeTheirLines) {
    TScriptedPrompt prompt;
    const std::string path = WriteList("typed.txt", "");
    TDateCountEditor editor;
    WhenModalShown([&](QWidget* w) {
        auto* date = Find<TDateField>(w, "DatePicker");
        auto* time = Find<TDateField>(w, "TimePicker");
        auto* lines = Find<QListWidget>(w, "LinesList");
        if (!date || !time || !lines) return;
        ASSERT_TRUE(ActivateForKeys(w));
        Type(Find<QLineEdit>(w, "LabelEdit"), "Equinox");
        // Digits alone are split by the field's layout: 03152004 is month 03, day 15, year 2004,
        // and 0230PM is 14:30. 1745 has no AM or PM and is taken on the 24-hour clock.
        const struct { const char* date; const char* time; const char* line; } cases[] = {
            {"3/15/2004", "2:30 PM", "3/15/2004 14:30,Equinox,Blue,1"},
            {"03152004", "0230PM", "3/15/2004 14:30,Equinox,Blue,1"},
            {"12/1/2029", "9:05 AM", "12/1/2029 9:05,Equinox,Blue,1"},
            {"2/29/2028", "1745", "2/29/2028 17:45,Equinox,Blue,1"},
        };
        for (const auto& c : cases) {
            TypeInto(date, c.date);
            TypeInto(time, c.time);
            Click(w, "AddLineBtn");
            // The streamed text is evaluated only when the check fails, which is when `messages`
            // has a front() to read.
            EXPECT_TRUE(prompt.messages.empty()) << c.date << ": " << prompt.messages.front();
            ASSERT_GT(lines->count(), 0);
            EXPECT_EQ(lines->item(lines->count() - 1)->text().toStdString(), c.line) << c.date << " " << c.time;
        }
        const int count = lines->count();
        // Each row spoils one field: February has no day 30, with or without separators, and hour
        // 13 contradicts PM.
        const struct { QWidget* field; const char* typed; const char* named; } refused[] = {
            {date, "2/30/2004", "\"Choose Date\""},
            {date, "02302004", "\"Choose Date\""},
            {time, "13:00 PM", "\"Time\""},
        };
        for (const auto& r : refused) {
            // Both fields get good values first, so the refusal can only be due to the one typed
            // next and not to a value left by the row before.
            TypeInto(date, "3/15/2004");
            TypeInto(time, "2:30 PM");
            TypeInto(r.field, r.typed);
            // Taken before the click, so the check asks for exactly one new message and not just
            // for some message.
            const size_t told = prompt.messages.size();
            Click(w, "AddLineBtn");
            ASSERT_EQ(prompt.messages.size(), told + 1) << r.typed;
            EXPECT_NE(prompt.messages.back().find(r.named), std::string::npos) << prompt.messages.back();
            EXPECT_EQ(lines->count(), count) << r.typed;
            // The refused field gets the focus, so the user can correct it at once.
            EXPECT_EQ(QApplication::focusWidget(), r.field) << r.typed;
        }
        // The accepted lines were never saved, so Close asks, and Yes leaves without writing them.
        prompt.Answer(kMrYes);
        Click(w, "CloseBtn");
    });
    editor.Execute(false, 0, path);
}


// "Choose Date" as the user of each locale writes a date: it shows and reads
// the user's short date, day first under de_DE; the lines it makes keep the
// list's own form, so the list reads back the date typed. A line whose year
// has two digits is that year of the one window, and Replace takes it.
class DateCountUserDates : public DateLists, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { user_ = std::make_unique<TUserDateLocale>(GetParam()); }
    void TearDown() override { user_.reset(); }
    static void TypeInto(QWidget* field, const QString& text) {
        field->setFocus();
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // As the field shows a date: the user's short date.
    static QString Shown(QDate date) { return FieldDateTimeText(QDateTime(date, QTime(0, 0)), UserShortDateFormat()); }
    // What the user types for each date: as his locale writes it, with the
    // separators, as digits alone and with a two-digit year; under the
    // plain locale, as the field shows it.
    struct TTyped {
        QString text;
        QDate date;
    };
    // The first two dates have a day and a month that are both at most 12, so a swap would go
    // through as another valid date: 03.04.2027 read month first would be 4 March, not 3 April.
    // The number of rows depends on the locale, so callers use size().
    std::vector<TTyped> Typed() const {
        if (user_->Is("de"))
            return {{"03.04.2027", {2027, 4, 3}}, {"05.06.2026", {2026, 6, 5}}, {"16.12.2026", {2026, 12, 16}},
                    {"16122026", {2026, 12, 16}}, {"16.12.26", {2026, 12, 16}}};
        if (user_->Is("en"))
            return {{"4/3/2027", {2027, 4, 3}}, {"6/5/2026", {2026, 6, 5}}, {"12/16/2026", {2026, 12, 16}},
                    {"12162026", {2026, 12, 16}}, {"12/16/26", {2026, 12, 16}}};
        std::vector<TTyped> out;
        for (QDate d : {QDate(2027, 4, 3), QDate(2026, 6, 5), QDate(2026, 12, 16)}) out.push_back({Shown(d), d});
        return out;
    }
    std::unique_ptr<TUserDateLocale> user_;
};
INSTANTIATE_TEST_SUITE_P(Locales, DateCountUserDates, ::testing::ValuesIn(kDateLocales), LocaleTestName);

TEST_P(DateCountUserDates, TheUsersDatesMakeTheListsLines) {
    TScriptedPrompt prompt;
    const std::string path = WriteList("user.txt", "6/15/26,Solstice,Red,2\n");
    TDateCountEditor editor;
    WhenModalShown([&](QWidget* w) {
        auto* date = Find<TDateField>(w, "DatePicker");
        auto* lines = Find<QListWidget>(w, "LinesList");
        if (!date || !lines) return;
        ASSERT_TRUE(ActivateForKeys(w));
        EXPECT_EQ(date->Format(), UserShortDateFormat());
        if (user_->Is("de")) {
            EXPECT_EQ(date->Format(), "dd.MM.yyyy");
        }
        if (user_->Is("en")) {
            EXPECT_EQ(date->Format(), "M/d/yyyy");
        }
        // The line of a two-digit year: 2026, shown as the user writes it; Replace keeps it so.
        ClickItem(lines, "6/15/26,Solstice,Red,2");
        EXPECT_EQ(date->Date(), QDate(2026, 6, 15));
        EXPECT_EQ(date->text(), Shown(QDate(2026, 6, 15)));
        if (user_->Is("de")) {
            EXPECT_EQ(date->text(), "15.06.2026");
        }
        // Without "date only", Replace would add a time to the line.
        QTest::mouseClick(Find<QCheckBox>(w, "DateOnlyCheck"), Qt::LeftButton);
        Click(w, "ReplaceBtn");
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        // Replace writes the year in full, so 6/15/26 becomes 6/15/2026.
        EXPECT_EQ(lines->item(0)->text(), "6/15/2026,Solstice,Red,2");

        // Only the label is typed: Red and 2 are still in the fields from the clicked line, hence
        // the ending "Typed,Red,2" below.
        Type(Find<QLineEdit>(w, "LabelEdit"), "Typed");
        for (const TTyped& t : Typed()) {
            const std::string row = t.text.toStdString();
            TypeInto(date, t.text);
            Click(w, "AddLineBtn");
            EXPECT_TRUE(prompt.messages.empty()) << row << ": " << prompt.messages.front();
            ASSERT_GT(lines->count(), 0);
            QListWidgetItem* made = lines->item(lines->count() - 1);
            // The list keeps its fixed month-first form.
            EXPECT_EQ(made->text(), QString("%1/%2/%3,Typed,Red,2").arg(t.date.month()).arg(t.date.day()).arg(t.date.year()))
                << row;
            // Clicked, the line shows its date as the user writes it.
            TypeInto(date, Shown(QDate(2000, 1, 1)));
            // The field was set to 1 January 2000 just before, so the right date can only come
            // from the click. 16 December is typed in several ways under de and en; the click then
            // lands on the first equal row, which holds the same date.
            ClickItem(lines, made->text());
            EXPECT_EQ(date->Date(), t.date) << row;
            EXPECT_EQ(date->text(), Shown(t.date)) << row;
        }
        // What is no date of the user's is refused naming the field, and adds nothing.
        const int count = lines->count();
        // No locale can take these. 31042027 is 31 April read day first and month 31 read month
        // first; the other two are 30 February in one order and month 30 in the other.
        for (const char* typed : {"30.02.2027", "2/30/2027", "31042027"}) {
            TypeInto(date, typed);
            const size_t told = prompt.messages.size();
            Click(w, "AddLineBtn");
            ASSERT_EQ(prompt.messages.size(), told + 1) << typed;
            EXPECT_NE(prompt.messages.back().find("\"Choose Date\""), std::string::npos) << prompt.messages.back();
            EXPECT_EQ(lines->count(), count) << typed;
        }
        Click(w, "SaveBtn");
        Click(w, "CloseBtn");
    });
    editor.Execute(false, 0, path);
    const TDateList list = ReadDateListFile(path);
    // One more than was typed, for the Solstice line already in the file.
    ASSERT_EQ(list.entries.size(), Typed().size() + 1);
    EXPECT_TRUE(list.skipped.empty());
    // The serial counts whole days, so equality also shows that the line carried no time.
    EXPECT_EQ(list.entries[0].DateTime, double(civil::SerialFromYmd(2026, 6, 15)));
    for (size_t i = 0; i < Typed().size(); ++i) {
        const QDate d = Typed()[i].date;
        EXPECT_EQ(list.entries[i + 1].DateTime, double(civil::SerialFromYmd(d.year(), d.month(), d.day()))) << i;
    }
}

// A list headed by a format line: a line clicked is read in that format, and
// a line added is written in it, so that the tool draws it where it was
// meant; a date that format cannot hold is refused, naming the format.
TEST_P(DateCountUserDates, AListsFormatLineLaysOutItsDates) {
    TScriptedPrompt prompt;
    const std::string path = WriteList("formatted.txt", "dd/mm/yyyy\n25/12/2008,Xmas,Red,3\n");
    const std::string digits = WriteList("digits.txt", "yymmdd\n081225,Xmas\n");
    TDateCountEditor editor;
    WhenModalShown([&](QWidget* w) {
        auto* date = Find<TDateField>(w, "DatePicker");
        auto* lines = Find<QListWidget>(w, "LinesList");
        if (!date || !lines) return;
        ASSERT_TRUE(ActivateForKeys(w));
        ClickItem(lines, "25/12/2008,Xmas,Red,3");
        EXPECT_EQ(date->Date(), QDate(2008, 12, 25));
        EXPECT_EQ(Find<QLineEdit>(w, "LabelEdit")->text(), "Xmas") << "the line was read";
        QTest::mouseClick(Find<QCheckBox>(w, "DateOnlyCheck"), Qt::LeftButton);
        TypeInto(date, Shown(QDate(2026, 6, 5)));
        Click(w, "AddLineBtn");
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        // Day first and padded to two digits, as the format line says. Label, colour and thickness
        // are left from the clicked line.
        EXPECT_EQ(lines->item(lines->count() - 1)->text(), "05/06/2026,Xmas,Red,3");
        Click(w, "SaveBtn");
        Click(w, "CloseBtn");
    });
    editor.Execute(false, 0, path);
    const TDateList list = ReadDateListFile(path);
    ASSERT_EQ(list.entries.size(), 2u);
    // Read month first, 05/06/2026 would be 6 May, so this shows that the reader follows the
    // format line too.
    EXPECT_EQ(list.entries[1].DateTime, double(civil::SerialFromYmd(2026, 6, 5)));

    TDateCountEditor second;
    WhenModalShown([&](QWidget* w) {
        auto* date = Find<TDateField>(w, "DatePicker");
        auto* lines = Find<QListWidget>(w, "LinesList");
        if (!date || !lines) return;
        ASSERT_TRUE(ActivateForKeys(w));
        QTest::mouseClick(Find<QCheckBox>(w, "DateOnlyCheck"), Qt::LeftButton);
        TypeInto(date, Shown(QDate(2026, 6, 5)));
        Click(w, "AddLineBtn");
        // A new editor starts with an empty label, Blue and 1, because no line has been clicked in
        // it. The date is year, month and day in two digits each.
        EXPECT_EQ(lines->item(lines->count() - 1)->text(), "260605,,Blue,1");
        // 2035 has no two digits that read back as 2035.
        TypeInto(date, Shown(QDate(2035, 6, 5)));
        const int count = lines->count();
        Click(w, "AddLineBtn");
        // The prompt serves both editors, so a count of one also shows that the first raised no
        // message.
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_NE(prompt.messages[0].find("\"yymmdd\""), std::string::npos) << prompt.messages[0];
        EXPECT_EQ(lines->count(), count);
        EXPECT_EQ(QApplication::focusWidget(), date);
        // The 260605 line was added but not saved, so Close asks before dropping it.
        prompt.Answer(kMrYes);
        Click(w, "CloseBtn");
    });
    second.Execute(false, 0, digits);
}

}  // namespace
