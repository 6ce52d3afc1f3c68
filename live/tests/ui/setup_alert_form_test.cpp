// The alert setup dialogs offscreen: what each mode shows, the slow
// interval rules, the oscillator settings in QV.INI, the backtest score, the
// sounds folder, the e-mail question, and a fired alert's window re-arming
// on OK and staying fired on Close.
#include "chart/tests/ui/fake_shell_host.h"
#include "common/civil_date.h"
#include "common/tests/comma_locale.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/number_field.h"
#include "core/ui/system_date_locale.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alert_email.h"
#include "live/alerts.h"
#include "live/tests/alert_test_charts.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/configuration_form.h"
#include "live/ui/setup_alert_form.h"
#include "studies/formula_clauses.h"
#include "studies/study.h"
#include "studies/tests/unreadable_condition.h"
#include "studies/ui/edit_formula_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace setup_alert_form_test {

namespace fs = std::filesystem;

// Drives the alert setup dialogs offscreen through their named child widgets and checks what
// reaches the alert, QV.INI and the alerts file. Alerts mostly enter the list through AddQuiet,
// which skips the dialog; LoadSetupForm then fills a form from an alert and ReadSetupForm copies
// the form back. Where AddAlert itself opens a dialog, the handler that answers it has to be set
// beforehand, since the call returns only after the dialog closes. The scripted prompt collects
// messages and questions, and tests clear it before a step they count. The later tests run once
// for each process locale.
class SetupAlertFormTest : public ::testing::Test, public TTestBase {
protected:
    SetupAlertFormTest() {
        fs::create_directories(root_ / "bin" / "SOUNDS");
        // Two sounds with differently cased extensions and one file that is no sound, for the test
        // that counts the sound list.
        for (const char* name : {"ding.wav", "Chime.WAV", "notes.txt"}) std::ofstream(root_ / "bin" / "SOUNDS" / name) << "x";
        // Gives the list the function that makes its setup forms, for the tests where AddAlert or
        // ShowAlertWindow opens one.
        host_.create_setup_form = CreateAlertSetupForm;
        list_ = std::make_unique<TAlertList>(host_, (root_ / "alerts.qv").string());
    }
    // The list goes first, while the host, the prompt and the base's folder still exist.
    ~SetupAlertFormTest() override { list_.reset(); }

    // Adds an alert with no dialog. A last-bar alert gets a real three-clause condition; other
    // kinds get no clauses and a fixed formula text, as their own settings decide when they fire.
    TAlert* AddQuiet(int kind, const std::string& interval = "D") {
        TAlertRequest r;
        r.kind = kind;
        r.symbol = "ES";
        r.interval = interval;
        r.syntax_formula = kind == kAlertLastBar ? CloseAbove() : "";
        // The spelling differs on purpose from the "cl>100" a form builds from the clauses, so a
        // test can tell which of the two it was given.
        r.formula = kind == kAlertLastBar ? "CL > 100" : "QV Dual Time Frame Momentum Alert";
        r.quiet = true;
        return list_->AddAlert(r);
    }
    // The stored form of "close > 100": three clauses side by side, which the formula frame draws
    // as three labels.
    static std::string CloseAbove() {
        return clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
               clauses::EncodeIntegerClause("100");
    }
    template <class W>
    static W* Child(QWidget& form, const char* name) {
        // A missing widget is recorded as a failure and null is returned all the same, since
        // ASSERT cannot be used in a function that returns a value.
        W* w = form.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Shot(QWidget* w, const char* name) {
        // Pictures are saved only when QV_SHOT_DIR is set; an ordinary run writes none.
        if (const char* dir = std::getenv("QV_SHOT_DIR")) w->grab().save(QString(dir) + "/" + name);
    }
    // How many of the formula frame's labels are drawn in blue, as painted.
    static int BlueLabels(QWidget& form) {
        int blue = 0;
        // Looks at the rendered pixels, not at a style or palette, so it sees the colour a user
        // would. Each label adds at most one.
        for (QLabel* label : Child<TEditFormulaFrame>(form, "EditFormulaFrame")->Labels()) {
            const QImage image = label->grab().toImage();
            bool any = false;
            for (int y = 0; y < image.height() && !any; ++y)
                for (int x = 0; x < image.width() && !any; ++x) {
                    const QRgb p = image.pixel(x, y);
                    // Pure blue (0, 0, 255) passes; black fails on the blue limit, and white or a
                    // pale edge pixel fails on the red and green ones.
                    any = qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
                }
            blue += any ? 1 : 0;
        }
        return blue;
    }

    // Answers in place of the user and keeps what was said, so no message box can stop a test.
    TScriptedPrompt prompt_;
    TAlertHost host_;
    std::unique_ptr<TAlertList> list_;
};

TEST_F(SetupAlertFormTest, WhatEachModeShowsAndEnables) {
    TAlert* alert = AddQuiet(kAlertLastBar);
    alert->CompleteBarOnly = true;
    alert->HasBhlOption = true;
    // The same time is handed to ShowTriggered in the "fired" row below.
    alert->TriggerTime = 46005.5;
    TSetupAlertForm form;
    form.LoadSetupForm(*alert, false, false, {});
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Alert: ES - D");
    // The text is built from the clauses, not taken from the alert, whose stored formula is "CL >
    // 100".
    EXPECT_EQ(form.GetFormula(), "cl>100");
    Shot(&form, "setup_alert_plain.png");

    // Visible (V), hidden (-), and enabled (e) or disabled (d), per control.
    const char* names[] = {"OKButton", "CancelButton", "EditButton", "SaveToMyAlertsButton", "SyntaxButton",
                           "PlaySoundCheckBox", "EmailCheckBox", "ConfigureEmailButton", "CommentEdit",
                           "EditFormulaFrame", "BhlPanel", "CompletedBarLabel", "ShowChartButton"};
    // blue: the frame's labels drawn blue (close, > and 100 can be edited
    // while the frame is enabled; a disabled frame's labels are black).
    struct Mode {
        // One state of the dialog: how to enter it and what must then hold. The states text has
        // one pair for each entry of names, in the same order, so "-e" in third place says that
        // EditButton is hidden but enabled.
        const char* name;
        std::function<void()> enter;
        const char* states;
        int help;
        const char* cancel;
        int blue;
    };
    // The rows run in order on one form and each starts from the state the one before left. "back
    // to edit" needs the Edit button that "fired" brings up, and "read-only" comes last because no
    // row leads out of it.
    const Mode modes[] = {
        {"edit", [] {}, "Ve Ve -e Ve Ve Ve Ve Ve Ve Ve Ve Ve -e", 11005, "Cancel", 3},
        {"fired", [&] { form.ShowTriggered({}, "", alert->TriggerTime); },
         "-e Ve Ve -e -e -e -e -e Vd Vd Vd Ve -e", 11006, "Close", 0},
        {"back to edit", [&] { form.findChild<QPushButton*>("EditButton")->click(); },
         "Ve Ve -e Ve Ve Ve Ve Ve Ve Ve Ve Ve -e", 11005, "Cancel", 3},
        {"read-only", [&] { form.MakeReadOnly(); }, "Ve Ve -e -e -e Ve Ve Ve Ve Vd Vd Ve -e", 11007, "Cancel", 0},
    };
    for (const Mode& m : modes) {
        m.enter();
        QApplication::processEvents();
        std::string states;
        for (const char* n : names) {
            QWidget* w = Child<QWidget>(form, n);
            if (!states.empty()) states += ' ';
            // Qt reports a child as visible only if its parents are too, and as disabled if a
            // parent is, so these are the states the user meets, not just each widget's own flag.
            states += w->isVisible() ? 'V' : '-';
            states += w->isEnabled() ? 'e' : 'd';
        }
        EXPECT_EQ(states, m.states) << m.name;
        EXPECT_EQ(form.HelpContext(), m.help) << m.name;
        EXPECT_EQ(Child<QPushButton>(form, "CancelButton")->text(), m.cancel) << m.name;
        EXPECT_EQ(BlueLabels(form), m.blue) << m.name;
        if (std::string(m.name) == "fired") {
            // The time follows this text, so only the start is compared. The spelling "Triggerd"
            // is the caption's own and has to match.
            EXPECT_TRUE(form.windowTitle().startsWith("Alert: ES - D Alert Triggerd - ")) << form.windowTitle().toStdString();
            // As the default button, Close is what Enter presses in a fired alert's window.
            EXPECT_TRUE(Child<QPushButton>(form, "CancelButton")->isDefault());
        }
    }
    // Back in the edit mode the frame was rebuilt from its clauses.
    EXPECT_EQ(form.GetSyntaxFormula(), CloseAbove());
}

TEST_F(SetupAlertFormTest, SoundsOfTheFolderAndAnEmptyOrMissingFolder) {
    {
        TSetupAlertForm form;
        auto* sounds = Child<QComboBox>(form, "SoundComboBox");
        // ding.wav and Chime.WAV are listed, notes.txt is not.
        ASSERT_EQ(sounds->count(), 2);   // the .wav files only, any case
        form.SetSound("ding.wav");
        EXPECT_TRUE(Child<QCheckBox>(form, "PlaySoundCheckBox")->isChecked());
        EXPECT_TRUE(sounds->isEnabled());
        EXPECT_EQ(form.GetSound(), "ding.wav");
        // A name that is not in the list clears the check box and turns the list off.
        form.SetSound("gone.wav");
        EXPECT_FALSE(Child<QCheckBox>(form, "PlaySoundCheckBox")->isChecked());
        // The list still stands on its first entry, so its index does not say whether a sound is
        // chosen; GetSound returns an empty name because the box is unchecked.
        EXPECT_EQ(sounds->currentIndex(), 0);
        EXPECT_FALSE(sounds->isEnabled());
        EXPECT_EQ(form.GetSound(), "");
    }
    EXPECT_TRUE(prompt_.messages.empty());
    struct Case { bool keep_folder; const char* message; };
    for (const Case c : {Case{true, "No files in sounds directory"}, Case{false, "Cannot find sounds directory"}}) {
        // The folder is removed in both passes and made again, empty, only in the first: an empty
        // folder and a missing one have different messages.
        fs::remove_all(root_ / "bin" / "SOUNDS");
        if (c.keep_folder) fs::create_directories(root_ / "bin" / "SOUNDS");
        prompt_.messages.clear();
        TSetupAlertForm form;
        // The form has only been constructed at this point, so the message comes from the
        // constructor, before any alert is loaded.
        EXPECT_EQ(prompt_.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(Child<QCheckBox>(form, "PlaySoundCheckBox")->isEnabled()) << c.message;
        EXPECT_FALSE(Child<QToolButton>(form, "PlayButton")->isEnabled()) << c.message;
        // The alert is saved with no sound.
        TAlert* alert = AddQuiet(kAlertLastBar);
        // The alert names a sound the form cannot offer. Reading the form back replaces it with an
        // empty name instead of keeping the old one.
        alert->Sound = "ding.wav";
        form.LoadSetupForm(*alert, false, false, {});
        form.ReadSetupForm(*alert);
        EXPECT_EQ(alert->Sound, "") << c.message;
    }
}

TEST_F(SetupAlertFormTest, OkWithEmailAndNoRecipientAsksToConfigure) {
    TAlert* alert = AddQuiet(kAlertLastBar);
    alert->SendEmail = true;
    for (const int answer : {kMrNo, kMrYes}) {
        TSetupAlertForm form;
        form.LoadSetupForm(*alert, false, false, {});
        prompt_.questions.clear();
        // The answer must be waiting before the click, since the question is asked and answered
        // inside it.
        prompt_.Answer(answer);
        bool configured = false;
        if (answer == kMrYes)
            WhenModalShown([&](QWidget* w) {
                configured = w && w->windowTitle() == "QV Configuration";
                if (w) w->findChild<QPushButton*>("CloseButton")->click();
            });
        form.show();
        Child<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(prompt_.questions.size(), 1u);
        // The message has its line break as \n\r, and the comparison is exact.
        EXPECT_EQ(prompt_.questions[0].text,
                  "An email address is required for alert notification.\n\rDo you want to configure this now?");
        EXPECT_EQ(prompt_.questions[0].buttons, kBtnYes | kBtnNo);
        EXPECT_EQ(form.result(), QDialog::Accepted) << "closes with OK whatever the answer";
        // True only when the answer was Yes and the dialog that came up had the configuration
        // caption; for No the handler is never set.
        EXPECT_EQ(configured, answer == kMrYes);
    }
    // With a recipient nothing is asked.
    TEmailSettings mail;
    mail.alert_recipients = "me@example.com";
    // The recipient is stored through the mail settings, not given to the form, so OK has to look
    // it up there.
    ASSERT_TRUE(mail.Write());
    TSetupAlertForm form;
    form.LoadSetupForm(*alert, false, false, {});
    prompt_.questions.clear();
    form.show();
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_TRUE(prompt_.questions.empty());
}

// A new alert whose condition cannot be read has no formula stored beside
// it: OK in its setup dialog says so and keeps the dialog open rather than
// saving an alert that could never fire; Cancel closes it and no alert is
// added.
TEST_F(SetupAlertFormTest, OkRefusesANewAlertWhoseConditionCannotBeRead) {
    // The request is not quiet, so AddAlert opens the setup dialog. It also carries no formula, so
    // there is no readable text to fall back on.
    TAlertRequest r;
    r.kind = kAlertLastBar;
    r.symbol = "ES";
    r.interval = "D";
    // Two readable clauses and a time clause whose text, "the 3rd", is no date.
    r.syntax_formula = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                       clauses::EncodeClause(clauses::kTimeClause, "the 3rd", "F");
    bool stayed_open = false;
    // Set before AddAlert, which does not return until this handler has pressed Cancel.
    WhenShown<TSetupAlertForm>([&](TSetupAlertForm* form) {
        // An ASSERT in a lambda leaves only the lambda, so the checks after AddAlert still run.
        ASSERT_NE(form, nullptr);
        prompt_.messages.clear();
        Child<QPushButton>(*form, "OKButton")->click();
        ASSERT_EQ(prompt_.messages.size(), 1u);
        EXPECT_NE(prompt_.messages[0].find("cannot be read: Invalide Date Time Format: the 3rd"), std::string::npos)
            << prompt_.messages[0];
        EXPECT_NE(prompt_.messages[0].find("it is not saved"), std::string::npos) << prompt_.messages[0];
        // Noted between OK and Cancel, the one moment that shows whether OK left the dialog open.
        // Checked after AddAlert, it also proves that the handler ran at all.
        stayed_open = form->isVisible();
        Child<QPushButton>(*form, "CancelButton")->click();
    });
    EXPECT_EQ(list_->AddAlert(r), nullptr);
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(list_->Count(), 0);
}

TEST_F(SetupAlertFormTest, SlowIntervalButtonsByChartLetter) {
    TSetupDualTimeFrameMomentumAlertForm form;
    form.show();
    // Enabled: Intraday, Daily, Weekly, Monthly, Quarterly, minutes field.
    struct Row { char letter; const char* enabled; };
    // One mark for each name in buttons, in order. D leaves Weekly, Monthly and Quarterly; W
    // leaves Monthly and Quarterly; M leaves Quarterly alone. I, Q and the digit 5 leave all six
    // enabled.
    const Row rows[] = {{'D', "--eee-"}, {'I', "eeeeee"}, {'W', "---ee-"}, {'M', "----e-"}, {'Q', "eeeeee"},
                        {'5', "eeeeee"}};
    const char* buttons[] = {"IntradayButton", "DailyButton", "WeeklyButton", "MonthlyButton", "QuarterlyButton",
                             "MinutesEdit"};
    for (const Row& r : rows) {
        form.EnableSlowIntervals(r.letter);
        std::string enabled;
        for (const char* b : buttons) enabled += Child<QWidget>(form, b)->isEnabled() ? 'e' : '-';
        EXPECT_EQ(enabled, r.enabled) << r.letter;
        // The label goes with the Intraday button, whose mark is the first in the row.
        EXPECT_EQ(Child<QLabel>(form, "LongPeriodLabel")->isEnabled(), r.enabled[0] == 'e') << r.letter;
    }
    // The minutes field, "minute bars" and the note show for "Intraday" only.
    for (const char* b : {"IntradayButton", "DailyButton", "WeeklyButton", "MonthlyButton", "QuarterlyButton"}) {
        // A click on a disabled button does nothing in Qt. This loop relies on the last row above,
        // '5', having left all of them enabled.
        Child<QRadioButton>(form, b)->click();
        const bool intraday = std::string(b) == "IntradayButton";
        for (const char* w : {"MinutesEdit", "MinuteBarsLabel", "MultipleNoteLabel"})
            EXPECT_EQ(Child<QWidget>(form, w)->isVisible(), intraday) << b << " " << w;
    }
    struct Letter { char in; char out; };
    // Each known letter comes back as it went in; x matches no button's letter and ends up as Q.
    for (const Letter l : {Letter{'D', 'D'}, Letter{'I', 'I'}, Letter{'M', 'M'}, Letter{'W', 'W'}, Letter{'Q', 'Q'},
                           Letter{'x', 'Q'}}) {
        form.SetSlowIntervalLetter(l.in);
        EXPECT_EQ(form.GetSlowIntervalLetter(), l.out) << l.in;
    }
    Child<QLineEdit>(form, "MinutesEdit")->setText("abc");
    // A text that is no number gives -1 here and no message.
    EXPECT_EQ(form.GetSlowMinutes(), -1);
}

TEST_F(SetupAlertFormTest, NewDualTimeFrameAlertShowsAndWritesItsQvIniSection) {
    const TIniFile ini(GetMainIniPath());
    // Two keys are stored and the rest left out, so the form has to mix stored values with
    // defaults. RSILength belongs to the slow set and the Crossover keys to the fast one.
    ini.WriteInteger("DualTimeFrameMomentumAlert", "RSILength", 21);
    ini.WriteInteger("DualTimeFrameMomentumAlert", "CrossoverMA2Length", 3);
    TAlert* alert = AddQuiet(kAlertDualTimeFrame, "D");
    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(alert);
    // The starting point of the test: a new alert has no lengths of its own yet, so what the form
    // shows must come from QV.INI or the defaults.
    ASSERT_EQ(dual->SlowRSILength, 0);
    TSetupDualTimeFrameMomentumAlertForm form;
    form.LoadSetupForm(*alert, false, false, {});
    form.show();
    QApplication::processEvents();
    // Without a chart pane the dialog keeps its plain height; the backtest test below expects the
    // other one.
    EXPECT_EQ(form.height(), TSetupDualTimeFrameMomentumAlertForm::kPlainHeight);
    EXPECT_FALSE(Child<QWidget>(form, "BacktestPanel")->isVisible());
    EXPECT_FALSE(Child<QWidget>(form, "EditFormulaFrame")->isVisible());
    EXPECT_FALSE(Child<QWidget>(form, "SaveToMyAlertsButton")->isVisible());
    // For a daily chart the form starts with Weekly as the long period.
    EXPECT_TRUE(Child<QRadioButton>(form, "WeeklyButton")->isChecked());
    // QV.INI's values, and the defaults for keys it lacks.
    const char* slow[] = {"SlowRSIEdit", "SlowStochEdit", "SlowMA1Edit", "SlowMA2Edit", "SlowUpperEdit", "SlowLowerEdit"};
    const char* fast[] = {"FastRSIEdit", "FastStochEdit", "FastMA1Edit", "FastMA2Edit", "FastUpperEdit", "FastLowerEdit"};
    QStringList slow_texts, fast_texts;
    for (const char* n : slow) slow_texts << Child<QLineEdit>(form, n)->text();
    for (const char* n : fast) fast_texts << Child<QLineEdit>(form, n)->text();
    // The slow RSI is the stored 21 in place of the default, and the fast MA2 below is the stored
    // 3; the other ten numbers are defaults.
    EXPECT_EQ(slow_texts.join(' '), "21 8 5 5 80 20");
    EXPECT_EQ(fast_texts.join(' '), "13 8 5 3 80 20");
    // A preset, then OK: the section is written and the alert takes it all.
    Child<QPushButton>(form, "FastPreset0")->click();
    Child<QLineEdit>(form, "SlowUpperEdit")->setText("75");
    Child<QRadioButton>(form, "MonthlyButton")->click();
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // OK has written the section by itself: ReadSetupForm, which fills the alert, has not been
    // called yet.
    EXPECT_EQ(ini.ReadInteger("DualTimeFrameMomentumAlert", "UpperPct", 0), 75);
    EXPECT_EQ(ini.ReadInteger("DualTimeFrameMomentumAlert", "CrossoverRSILength", 0), 34);
    EXPECT_EQ(ini.ReadInteger("DualTimeFrameMomentumAlert", "CrossoverMA2Length", 0), 13);
    form.ReadSetupForm(*alert);
    EXPECT_EQ(dual->SlowRSILength, 21);
    EXPECT_EQ(dual->SlowUpperPct, 75);
    EXPECT_EQ(dual->FastStochLength, 21);
    EXPECT_EQ(dual->SlowChartType, 'M');
    // This kind has no clauses, so the formula is a fixed title and the syntax text stays empty.
    EXPECT_EQ(alert->Formula, "QV Dual Time Frame Momentum Alert");
    EXPECT_EQ(alert->SyntaxFormula, "");
    // An existing alert opens with its own numbers.
    TSetupDualTimeFrameMomentumAlertForm again;
    // QV.INI gives 5 for this length, so the 9 shown below can only come from the alert.
    dual->SlowMA1Length = 9;
    again.LoadSetupForm(*alert, false, false, {});
    EXPECT_EQ(Child<QLineEdit>(again, "SlowMA1Edit")->text(), "9");
}

TEST_F(SetupAlertFormTest, BacktestPanelAndItsScore) {
    TSetupDualTimeFrameMomentumAlertForm form;
    struct Row { int hits, reached; const char* score; };
    // The score is reached / hits in percent, rounded to a whole number: 2 of 3 gives 67, 1 of 3
    // gives 33, and 1 of 8, exactly 12.5, goes up to 13. With no hits, or -1, the score stays
    // blank and nothing is divided.
    for (const Row r : {Row{0, 0, ""}, Row{-1, 0, ""}, Row{3, 2, "67"}, Row{3, 1, "33"}, Row{8, 1, "13"},
                        Row{2, 1, "50"}, Row{4, 4, "100"}}) {
        form.SetBacktestFields(3, 5, r.hits, r.reached);
        form.UpdateScore();
        EXPECT_EQ(form.ScoreText().toStdString(), r.score) << r.hits << "/" << r.reached;
    }

    // A chart of two cycles, replayed through the dialog's own button.
    const auto chart = AlertTestChart(AlertWaveCloses(900));
    // The pane holds a plain pointer to the chart, which is declared first and so outlives it.
    AlertTestPane pane(chart.get());
    TAlertRequest r;
    r.kind = kAlertDualTimeFrame;
    r.symbol = "Dummy Symbol";
    r.interval = "Dummy Interval";
    r.scenario = "XXX";
    r.formula = r.user_formula = r.comment = "QV Dual Time Frame Momentum Alert";
    // The pane is what turns this request into a backtest: the dialog opens with its backtest
    // panel, and no alert is kept at the end.
    r.chart_box = &pane;
    bool shown = false;
    // Set before AddAlert below, which blocks while the dialog is open, so all the dialog's checks
    // run inside this handler.
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<TSetupDualTimeFrameMomentumAlertForm*>(w);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->height(), TSetupDualTimeFrameMomentumAlertForm::kBacktestHeight);
        EXPECT_TRUE(Child<QWidget>(*dialog, "BacktestPanel")->isVisible());
        // There is no alert to save from a backtest, so OK is hidden and Cancel reads "Close".
        EXPECT_FALSE(Child<QWidget>(*dialog, "OKButton")->isVisible());
        EXPECT_EQ(Child<QPushButton>(*dialog, "CancelButton")->text(), "Close");
        // The goal the pane's hit list holds (a new list's).
        EXPECT_EQ(Child<QLineEdit>(*dialog, "GoalEdit")->text(), "1");
        EXPECT_EQ(Child<QLineEdit>(*dialog, "BarsEdit")->text(), "5");
        // Not a number: the conversion error, nothing run.
        Child<QLineEdit>(*dialog, "GoalEdit")->setText("abc");
        Child<QPushButton>(*dialog, "BacktestButton")->click();
        EXPECT_NE(prompt_.messages.back().find("\"Goal\""), std::string::npos) << prompt_.messages.back();
        // The repaint count stands for runs of the backtest: 0 after the refused goal, 1 after the
        // good one.
        EXPECT_EQ(pane.repaints, 0);
        Child<QLineEdit>(*dialog, "GoalEdit")->setText("3");
        // The backtest takes 0 for both fast limits, and the run with them must find at least one
        // hit for the score below to mean something.
        for (const char* f : {"FastUpperEdit", "FastLowerEdit"}) Child<QLineEdit>(*dialog, f)->setText("0");
        Child<QPushButton>(*dialog, "BacktestButton")->click();
        EXPECT_EQ(pane.repaints, 1);
        const int hits = Child<QLabel>(*dialog, "TriggeredCountLabel")->text().toInt();
        const int reached = Child<QLabel>(*dialog, "AchievedCountLabel")->text().toInt();
        EXPECT_GT(hits, 0);
        // The labels are compared with the pane's own hit list, so the dialog and the chart must
        // tell the same story.
        EXPECT_EQ(hits, pane.hits.HitCount());
        EXPECT_EQ(reached, pane.hits.ReachedCount);
        // lround rounds halves away from zero, the same rule as the 1 of 8 row in the table above.
        EXPECT_EQ(dialog->ScoreText().toStdString(), std::to_string(std::lround(100.0 * reached / hits)));
        Shot(dialog, "dual_time_frame_backtest.png");
        // Clear empties the list that belongs to the pane, not just the labels in the dialog.
        Child<QPushButton>(*dialog, "ClearButton")->click();
        EXPECT_EQ(pane.hits.HitCount(), 0);
        // Ends the modal dialog, which lets AddAlert return.
        Child<QPushButton>(*dialog, "CancelButton")->click();
    });
    EXPECT_EQ(list_->AddAlert(r), nullptr) << "an alert bound to a pane is never kept";
    EXPECT_TRUE(shown);
    EXPECT_EQ(list_->Count(), 0);
}

TEST_F(SetupAlertFormTest, AFiredAlertsWindowReArmsOnOkAndStaysFiredOnClose) {
    for (const bool ok : {true, false}) {
        TAlert* alert = AddQuiet(kAlertLastBar);
        // Puts the alert in the fired state, Status 1, without any chart or price data.
        alert->SetTriggered("2026-12-14 10:15:30");
        // This window is not modal, so the call returns at once and the test can work with it
        // directly, with no handler.
        list_->ShowAlertWindow(alert);
        auto* window = dynamic_cast<TSetupAlertForm*>(alert->AlertWindow());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal());
        // The caption ends with the time and a space here; the oscillator test below shows a state
        // text following the time.
        EXPECT_TRUE(window->windowTitle().endsWith("Alert Triggerd - " + QString::fromStdString(AlertTimeText(alert->TriggerTime)) + " "));
        if (ok) {
            // A fired window hides OK and locks the comment, so Edit has to come first.
            Child<QPushButton>(*window, "EditButton")->click();
            Child<QLineEdit>(*window, "CommentEdit")->setText("again");
            Child<QPushButton>(*window, "OKButton")->click();
        } else {
            Child<QPushButton>(*window, "CancelButton")->click();
        }
        // The window is still read after it was closed, so closing has to hide it and not delete
        // it on the spot.
        EXPECT_FALSE(window->isVisible());
        // OK puts Status back to 0, so the alert can fire again; Close leaves it at 1 and drops
        // nothing but the window.
        EXPECT_EQ(alert->Status, ok ? 0 : 1) << ok;
        EXPECT_EQ(alert->Comment, ok ? "again" : "") << ok;
        list_->DeleteAlert(alert);
    }
}

// A stored condition the form cannot read (a price clause written "41,63"
// by an earlier build; text outside any clause; a formula without clauses)
// opens from the alerts window as its stored text with what cannot be read
// in it; neither OK nor Cancel puts anything in its place, in the list or in
// the alerts file.
TEST_F(SetupAlertFormTest, AnUnreadableStoredConditionSurvivesOkAndCancel) {
    // syntax, formula and user are the three texts stored in the alert; shown is the one the
    // dialog must display and why is the reason it must give.
    struct Case { const char* name; std::string syntax, formula, user, shown, why; };
    // The second row has no user text, so the dialog has to fall back on another stored text. In
    // the third the syntax text is empty, yet the stored formula must still be shown.
    const Case cases[] = {
        {"comma price", unreadable_condition::CommaPriceClauseText(), "cl>41.63", "close>41,63", "close>41,63",
         unreadable_condition::kCommaPriceWhy},
        {"no clause", "CL > 100", "CL > 100", "", "CL > 100", "it holds no clause that can be shown."},
        {"formula only", "", "CL < 5", "CL < 5", "CL < 5", "it holds no clause that can be shown."},
    };
    for (const Case& c : cases) {
        // All three alerts are added before the window opens, in table order, so Item(n) belongs
        // to cases[n]. Being quiet, they go in without the dialog that would refuse a new alert
        // with an unreadable condition.
        TAlertRequest r;
        r.kind = kAlertLastBar;
        r.symbol = "ES";
        r.interval = "D";
        r.syntax_formula = c.syntax;
        r.formula = c.formula;
        r.user_formula = c.user;
        r.quiet = true;
        ASSERT_NE(list_->AddAlert(r), nullptr) << c.name;
    }
    TFakeShellHost shell;
    shell.show();
    auto* alerts = new TAlertGridForm;
    shell.AdoptWindow(alerts);
    alerts->SetAlertList(list_.get());
    alerts->Initialize();
    // The row is opened with real mouse events further down, which need a window that is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    for (int n = 0; n < static_cast<int>(std::size(cases)); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        TAlert* alert = list_->Item(n);
        // OK comes first and stores the comment "kept"; the Cancel pass then types "dropped",
        // which must not replace it. The same comment check therefore serves both passes.
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(ok ? "OK" : "Cancel");
            // The alert's row in the alerts window, double-clicked.
            QTreeWidget* tree = alerts->Tree();
            // The rows sit under group items and an item in a closed group has no rectangle, so
            // the tree is opened before the click position is worked out.
            tree->expandAll();
            QTreeWidgetItem* row = nullptr;
            for (int g = 0; g < tree->topLevelItemCount() && !row; ++g)
                for (int i = 0; i < tree->topLevelItem(g)->childCount() && !row; ++i) {
                    // The tree items are not known to hold their alert, so each is made current in
                    // turn and the window is asked which alert that selects.
                    tree->setCurrentItem(tree->topLevelItem(g)->child(i));
                    if (alerts->SelectedAlert() == alert) row = tree->currentItem();
                }
            ASSERT_NE(row, nullptr);
            tree->scrollToItem(row);
            QApplication::processEvents();
            // visualItemRect is empty for an item that is not laid out in view, and a click at its
            // centre would miss the row.
            ASSERT_FALSE(tree->visualItemRect(row).isEmpty());
            const QPoint at = tree->visualItemRect(row).center();
            // The position is in viewport coordinates, as visualItemRect gives it, so the events
            // go to the viewport and not to the tree.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            auto* form = dynamic_cast<TSetupAlertForm*>(alert->AlertWindow());
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(WaitFor([&] { return form->isVisible(); }));

            auto* told = Child<QLabel>(*form, "UnreadableConditionLabel");
            ASSERT_NE(told, nullptr);
            EXPECT_TRUE(told->isVisible());
            // The stored text comes first in the label and the reason somewhere after it, so the
            // start is compared with one and the rest searched for the other.
            EXPECT_TRUE(told->text().startsWith(QString::fromStdString(c.shown))) << told->text().toStdString();
            EXPECT_TRUE(told->text().contains(QString::fromStdString(c.why))) << told->text().toStdString();
            // The frame shows no labels at all, so no half-read condition stands beside the
            // message.
            EXPECT_TRUE(Child<TEditFormulaFrame>(*form, "EditFormulaFrame")->Labels().empty());
            if (ok && n == 0) Shot(form, "setup_alert_unreadable.png");

            auto* comment = Child<QLineEdit>(*form, "CommentEdit");
            comment->selectAll();
            QTest::keyClicks(comment, ok ? "kept" : "dropped");
            QTest::mouseClick(Child<QPushButton>(*form, ok ? "OKButton" : "CancelButton"), Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
            // All three texts are compared after both buttons, since OK could otherwise replace
            // any of them with what the empty frame yields.
            EXPECT_EQ(alert->SyntaxFormula, c.syntax);
            EXPECT_EQ(alert->Formula, c.formula);
            EXPECT_EQ(alert->UserFormula, c.user);
            EXPECT_EQ(alert->Comment, "kept") << "OK took the rest of the form";
        }
        // What the list wrote reads back with the condition as it was.
        TAlertList reread(host_, (root_ / "alerts.qv").string());
        ASSERT_TRUE(reread.LoadFromFile(false));
        ASSERT_EQ(reread.Count(), list_->Count());
        const TAlert* back = reread.Item(n);
        EXPECT_EQ(back->SyntaxFormula, c.syntax);
        EXPECT_EQ(back->Formula, c.formula);
        EXPECT_EQ(back->UserFormula, c.user);
    }
}

TEST_F(SetupAlertFormTest, OscillatorAlertDialogAndItsFiredCaption) {
    const TIniFile ini(GetMainIniPath());
    // One key is stored; MA1 below shows a default, 5, for a key that is not there.
    ini.WriteInteger("QVOscillatorOBOSAlert", "LowerPct", 15);
    auto* alert = static_cast<TQVOscOBorOSAlert*>(AddQuiet(kAlertQVOscObOs));
    TSetupQVOscOBorOSAlertForm form;
    form.LoadSetupForm(*alert, false, false, {});
    EXPECT_EQ(Child<QLineEdit>(form, "LowerEdit")->text(), "15");
    EXPECT_EQ(Child<QLineEdit>(form, "MA1Edit")->text(), "5");
    EXPECT_TRUE(Child<QRadioButton>(form, "EitherButton")->isChecked());
    Child<QRadioButton>(form, "OSButton")->click();
    // The preset sets lengths, here RSI 8 and MA2 3, and leaves the lower limit at the 15 read
    // from QV.INI.
    Child<QPushButton>(form, "Preset3")->click();
    form.ReadSetupForm(*alert);
    // The OS button stands for trigger 1.
    EXPECT_EQ(alert->OBOSTrigger, 1);
    EXPECT_EQ(alert->RSILength, 8);
    EXPECT_EQ(alert->MA2Length, 3);
    EXPECT_EQ(alert->LowerPct, 15);
    // The stored formula is a fixed title, whatever the trigger and lengths are.
    EXPECT_EQ(alert->Formula, "QVOscillator OB or OS");

    alert->SetTriggered("2026-12-14 10:15:30");
    // This text is added after the time in the caption and also fills the state label.
    alert->StateText = "Overbought";
    TSetupQVOscOBorOSAlertForm fired;
    // With the second argument true the form opens straight into its fired state, with no call to
    // ShowTriggered.
    fired.LoadSetupForm(*alert, true, false, {});
    EXPECT_TRUE(fired.windowTitle().endsWith(QString::fromStdString(AlertTimeText(alert->TriggerTime)) + " - Overbought"))
        << fired.windowTitle().toStdString();
    EXPECT_EQ(Child<QLabel>(fired, "StateLabel")->text(), "Overbought");
}

// Every number field an alert's setup dialog offers, typed key by key under
// each locale: a text that is no number of the field (none, 0, negative,
// a fraction where whole numbers go) is refused by OK with a message naming
// the field, the dialog stays open and neither the alert nor QV.INI takes it.
class SetupAlertFieldsTest : public SetupAlertFormTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The locale changes after the base fixture has made its folder and list, and is undone before
    // the base is taken down, because locale_ is a member of this class.
    SetupAlertFieldsTest() : locale_(LC_ALL, GetParam()) {}
    static void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        // The Delete is needed for the empty text: with no keys to type, the old text would
        // otherwise stay selected and unchanged.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Each reachable number field of `form` refuses each of `texts` on OK.
    void EveryFieldRefuses(TSetupAlertForm& form, const std::vector<QString>& texts) {
        // The file's whole text is compared at the end, so a write to any section would be
        // noticed, not just to this dialog's own.
        const QString ini_before = IniText();
        int fields = 0;
        for (TNumberField* field : form.findChildren<TNumberField*>()) {
            // Skips fields the user cannot reach in this state, such as those on the hidden
            // backtest panel.
            if (!field->isVisible() || !field->isEnabled()) continue;
            ++fields;
            // Put back before the next field, so one field at a time is wrong and the message can
            // be tied to it.
            const QString kept = field->text();
            const QString caption = NumberFieldCaption(field);
            for (const QString& text : texts) {
                Type(field, text);
                // The field must let the characters in and judge them later. If it blocked keys,
                // the refusal below would be tested on some other text.
                ASSERT_EQ(field->text(), text);
                prompt_.messages.clear();
                Child<QPushButton>(form, "OKButton")->click();
                EXPECT_NE(form.result(), QDialog::Accepted) << caption.toStdString() << " took " << text.toStdString();
                EXPECT_TRUE(form.isVisible()) << caption.toStdString();
                // Exactly one message: the first refusal ends the check, and setting the focus
                // back does not raise another.
                ASSERT_EQ(prompt_.messages.size(), 1u) << caption.toStdString() << " " << text.toStdString();
                EXPECT_NE(prompt_.messages[0].find("\"" + caption.toStdString() + "\""), std::string::npos)
                    << prompt_.messages[0];
                EXPECT_TRUE(field->hasFocus()) << caption.toStdString();
            }
            Type(field, kept);
        }
        // Keeps the loop from passing without having tried anything, for instance after the fields
        // were renamed or hidden.
        EXPECT_GT(fields, 5);
        EXPECT_EQ(IniText(), ini_before) << "QV.INI was written";
    }
    static QString IniText() {
        std::ifstream in(GetMainIniPath());
        return QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    TScopedLocale locale_;
};

TEST_P(SetupAlertFieldsTest, DualTimeFrameFieldsRefuseWhatIsNoNumberOfThem) {
    // On an intraday chart the long period's minutes are asked for too.
    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(kAlertDualTimeFrame, "5"));
    // On a 5-minute chart this gives an intraday long period of 60 minutes, the value the later
    // checks expect to find untouched.
    dual->SetSlowTypeFromInterval();
    ASSERT_EQ(dual->SlowChartType, 'I');
    ASSERT_EQ(dual->SlowChartInterval, 60);
    TSetupDualTimeFrameMomentumAlertForm form;
    form.LoadSetupForm(*dual, false, false, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* minutes = Child<QLineEdit>(form, "MinutesEdit");
    ASSERT_TRUE(minutes->isVisible());
    // Both 1,5 and 1.5 are listed so that each locale meets its own decimal sign as well as the
    // other one; as these are whole-number fields, both are refused.
    EveryFieldRefuses(form, {"-5", "0", "abc", "1,5", "1.5", ""});
    // Past a day the long period is no intraday bar.
    Type(minutes, "1441");
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_NE(prompt_.messages.back().find("\"Long Period minute bars\""), std::string::npos);
    // Reads the form while 1441 still stands in the field: the alert keeps its 60 instead of
    // taking the text or a zero.
    form.ReadSetupForm(*dual);
    EXPECT_EQ(dual->SlowChartInterval, 60) << "a refused text never reaches the alert";
    // 90 is within the day and a multiple of the chart's 5 minutes, so OK takes it.
    Type(minutes, "90");
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.ReadSetupForm(*dual);
    EXPECT_EQ(dual->SlowChartInterval, 90);
    EXPECT_EQ(dual->SlowChartType, 'I');

    // A stored alert of no intraday minutes reads with the default.
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("DualTimeFrameAlert");
    // Below, at and far above the limits. The alert holds 90 at this point, so the 60 expected is
    // the default and not a value left over.
    for (const char* bad : {"-5", "0", "100000"}) {
        // append_attribute would add a second attribute of the same name, so the old one is
        // removed first; on the first pass there is none and the call does nothing.
        e.remove_attribute("slowChartInterval");
        e.append_attribute("slowChartInterval") = bad;
        dual->LoadFromXml(e);
        EXPECT_EQ(dual->SlowChartInterval, 60) << bad;
    }
}

TEST_P(SetupAlertFieldsTest, OscillatorFieldsRefuseWhatIsNoNumberOfThem) {
    auto* alert = static_cast<TQVOscOBorOSAlert*>(AddQuiet(kAlertQVOscObOs));
    TSetupQVOscOBorOSAlertForm form;
    form.LoadSetupForm(*alert, false, false, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EveryFieldRefuses(form, {"-5", "0", "abc", "2,5", ""});
    // With the fields back to their first texts the same button now accepts, so the refusals came
    // from the texts and not from the state of the form.
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The backtest's own fields are refused by the button that needs them.
TEST_P(SetupAlertFieldsTest, BacktestFieldsRefuseWhatIsNoNumberOfThem) {
    TSetupDualTimeFrameMomentumAlertForm form;
    int runs = 0;
    // Stands in for the backtest and counts its calls, so a refused field can be shown to stop the
    // run before it starts. The second handler is left empty, as no test step here needs it.
    form.SetBacktestHandlers([&runs](double, int) {
        ++runs;
        return TBacktestResult{};
    }, {});
    form.show();
    struct Row { const char* field; const char* text; const char* caption; };
    // Bars must be a whole number above zero, so 2,5 is refused there; the goal takes the same
    // text at the end of the test.
    for (const Row r : {Row{"BarsEdit", "-5", "% move in next (bars)"}, Row{"BarsEdit", "0", "% move in next (bars)"},
                        Row{"BarsEdit", "2,5", "% move in next (bars)"}, Row{"GoalEdit", "-3", "Goal"},
                        Row{"GoalEdit", "x", "Goal"}}) {
        auto* field = Child<QLineEdit>(form, r.field);
        const QString kept = field->text();
        Type(field, r.text);
        prompt_.messages.clear();
        Child<QPushButton>(form, "BacktestButton")->click();
        ASSERT_EQ(prompt_.messages.size(), 1u) << r.field << " " << r.text;
        EXPECT_NE(prompt_.messages[0].find(std::string("\"") + r.caption + "\""), std::string::npos)
            << prompt_.messages[0];
        Type(field, kept);
    }
    // Checked once after all rows: none of the five refusals started a run.
    EXPECT_EQ(runs, 0);
    Type(Child<QLineEdit>(form, "GoalEdit"), "2,5");
    Child<QPushButton>(form, "BacktestButton")->click();
    EXPECT_EQ(runs, 1) << "a comma decimal is a number";
}

// Each number field of the Dual Time Frame and QV oscillator dialogs, left
// by Tab (or Shift+Tab) with a text typed key by key that is no number of
// it, says so at once naming the field, keeps the text and takes the
// keyboard back, as OK would; a number goes on to the next field in
// silence, and Cancel drops a refused text without a word.
TEST_P(SetupAlertFieldsTest, AlertFieldsTellARefusedTextWhenLeft) {
    // The 5-minute interval makes the minutes field visible, so it is among the fields tried.
    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(kAlertDualTimeFrame, "5"));
    dual->SetSlowTypeFromInterval();
    TSetupDualTimeFrameMomentumAlertForm dual_form;
    dual_form.LoadSetupForm(*dual, false, false, {});
    auto* obos = static_cast<TQVOscOBorOSAlert*>(AddQuiet(kAlertQVOscObOs));
    TSetupQVOscOBorOSAlertForm obos_form;
    obos_form.LoadSetupForm(*obos, false, false, {});
    for (TSetupAlertForm* form : {static_cast<TSetupAlertForm*>(&dual_form), static_cast<TSetupAlertForm*>(&obos_form)}) {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Focus only moves by Tab in an active window, and both the leaving and the coming back of
        // the focus are under test.
        ASSERT_TRUE(ActivateForKeys(form));
        int fields = 0;
        for (TNumberField* field : form->findChildren<TNumberField*>()) {
            if (!field->isVisible() || !field->isEnabled()) continue;
            // The backtest's own fields read a text that is no number as 0,
            // and their button refuses it (see BacktestFieldsRefuse...).
            if (field->objectName() == "GoalEdit" || field->objectName() == "BarsEdit") continue;
            ++fields;
            const std::string caption = NumberFieldCaption(field).toStdString();
            const QString kept = field->text();
            const bool minutes = field->objectName() == "MinutesEdit";
            // The minutes have rules of their own: 1441 is past a day and 7 is no multiple of 5.
            // For the other fields 1000 is too large and 1,5 is no whole number.
            for (const char* typed : minutes ? std::vector<const char*>{"0", "1441", "abc", "7"}
                                             : std::vector<const char*>{"0", "1000", "abc", "1,5"}) {
                // Leaving forwards and backwards ends on different neighbours, and the text has to
                // be refused either way.
                for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                    Type(field, typed);
                    prompt_.messages.clear();
                    QTest::keyClick(field, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                    // The message and the return of the focus are waited for, so they may come
                    // from an event that runs after the key itself was handled.
                    ASSERT_TRUE(WaitFor([&] { return !prompt_.messages.empty(); }))
                        << caption << " left with " << typed << " said nothing";
                    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); })) << caption << ": the keyboard went";
                    // Taking the focus back must not set off a second message.
                    EXPECT_EQ(prompt_.messages.size(), 1u) << caption << " " << typed;
                    EXPECT_NE(prompt_.messages[0].find("\"" + caption + "\""), std::string::npos)
                        << prompt_.messages[0];
                    EXPECT_EQ(field->text().toStdString(), typed) << caption;
                }
            }
            Type(field, kept);
            prompt_.messages.clear();
            QTest::keyClick(field, Qt::Key_Tab);
            // A message could come late, so the test gives it 20 ms before it calls the field
            // silent.
            QTest::qWait(20);
            EXPECT_TRUE(prompt_.messages.empty()) << caption << " told of " << kept.toStdString();
            EXPECT_FALSE(field->hasFocus()) << caption;
        }
        // The Dual Time Frame form has six slow and six fast fields and the minutes, 13 in all;
        // the oscillator form has at least six.
        EXPECT_GE(fields, form == &dual_form ? 13 : 6);
        // Hidden before the next form is shown, so that one can become the active window.
        form->hide();
    }
    // Cancel with a refused text: closed, nothing told, nothing taken.
    dual_form.show();
    ASSERT_TRUE(ActivateForKeys(&dual_form));
    Type(Child<QLineEdit>(dual_form, "MinutesEdit"), "abc");
    prompt_.messages.clear();
    // A mouse click, unlike calling click(), can take the focus out of the field first. That is
    // the case meant here: leaving for Cancel must not raise the refusal.
    QTest::mouseClick(Child<QPushButton>(dual_form, "CancelButton"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_FALSE(dual_form.isVisible());
    EXPECT_TRUE(prompt_.messages.empty()) << prompt_.messages.front();
    EXPECT_EQ(dual->SlowChartInterval, 60);
}

// On a 5-minute chart the long period's minutes are a multiple of 5, as the
// dialog's note says: 7 is refused by OK and when the field is left, naming
// the field, and never reaches the alert or its file; 10 is taken. On a
// daily chart the minutes are not asked for.
TEST_P(SetupAlertFieldsTest, TheLongPeriodIsAMultipleOfTheChartPeriod) {
    auto* dual = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(kAlertDualTimeFrame, "5"));
    dual->SetSlowTypeFromInterval();
    TSetupDualTimeFrameMomentumAlertForm form;
    form.LoadSetupForm(*dual, false, false, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(ActivateForKeys(&form));
    // Makes sure the intraday choice is on, since the minutes field is shown for that choice
    // alone.
    Child<QRadioButton>(form, "IntradayButton")->click();
    auto* minutes = Child<QLineEdit>(form, "MinutesEdit");
    ASSERT_TRUE(minutes->isVisible());
    // All three lie within the day, so only the multiple rule can refuse them: 1439, for instance,
    // is 287 x 5 + 4.
    for (const char* typed : {"7", "12", "1439"}) {
        Type(minutes, typed);
        prompt_.messages.clear();
        Child<QPushButton>(form, "OKButton")->click();
        EXPECT_NE(form.result(), QDialog::Accepted) << typed;
        ASSERT_EQ(prompt_.messages.size(), 1u) << typed;
        EXPECT_NE(prompt_.messages[0].find("\"Long Period minute bars\""), std::string::npos) << prompt_.messages[0];
        EXPECT_NE(prompt_.messages[0].find("Long period must be a multiple of the chart period."), std::string::npos)
            << prompt_.messages[0];
        EXPECT_NE(prompt_.messages[0].find(std::string(typed) + " minute bars are no multiple of the chart's 5"),
                  std::string::npos)
            << prompt_.messages[0];
        EXPECT_TRUE(minutes->hasFocus());
    }
    // The field still holds the refused 1439 when the form is read, and the alert keeps the 60 it
    // had.
    form.ReadSetupForm(*dual);
    EXPECT_EQ(dual->SlowChartInterval, 60) << "a refused long period never reaches the alert";
    Type(minutes, "10");
    prompt_.messages.clear();
    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt_.messages.empty());
    form.ReadSetupForm(*dual);
    EXPECT_EQ(dual->SlowChartInterval, 10);
    EXPECT_EQ(dual->SlowChartType, 'I');
    ASSERT_TRUE(list_->SaveToFile());
    std::ifstream in(root_ / "alerts.qv");
    // The file is read as plain text, so the check does not depend on the loader, which replaces
    // bad minutes with 60.
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(file.find("slowChartInterval=\"10\""), std::string::npos);

    // A daily chart's alert: no minutes are asked for, whatever they hold.
    auto* daily = static_cast<TQVDualTimeFrameMomentumAlert*>(AddQuiet(kAlertDualTimeFrame, "D"));
    daily->SetSlowTypeFromInterval();
    TSetupDualTimeFrameMomentumAlertForm daily_form;
    daily_form.LoadSetupForm(*daily, false, false, {});
    // On the 5-minute chart 7 was refused. Here the long period is not intraday, so OK must ignore
    // the field and say nothing about it.
    daily_form.SetSlowMinutes(7);
    daily_form.show();
    prompt_.messages.clear();
    Child<QPushButton>(daily_form, "OKButton")->click();
    EXPECT_EQ(daily_form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt_.messages.empty());
}

// A time alert stored by an earlier build under en_US (its clause holding
// 11/12/2026, 12 November) or fr_FR (12/11/2026), its formula written year
// first beside it, opened under C, en_US, de_DE and fr_FR: the dialog shows
// 12 November in this user's short date, and the formula it writes back
// means that same day, as the loaded alert's does.
TEST_P(SetupAlertFieldsTest, AStoredSlashDateShowsAndWritesOneDay) {
    // The date locale is a setting apart from the process locale that the fixture changes, so the
    // test keeps it and puts it back itself.
    const TDateLocale saved = CurrentDateLocale();
    const double day = civil::SerialFromYmd(2026, 11, 12);
    struct Reader { const char* name; QLocale locale; const char* shown; };
    // The same day in each reader's short date. en_US and fr_FR have month and day the other way
    // round, so a date read the wrong way would show as 11 December.
    const Reader readers[] = {
        {"C", QLocale::c(), "12 Nov 2026"},
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "11/12/2026"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "12.11.2026"},
        {"fr_FR", QLocale(QLocale::French, QLocale::France), "12/11/2026"},
    };
    for (const char* written : {"11/12/2026", "12/11/2026"}) {
        for (const Reader& reader : readers) {
            const std::string what = std::string(written) + " read under " + reader.name;
            // Each file is written under the same date locale, whichever reader the pass before
            // had set.
            SetDateLocale(saved);
            {
                // This list lives only for the block, so the alert below is read from the file and
                // not from memory.
                TAlertList stored(host_, (root_ / "alerts.qv").string());
                TAlertRequest r;
                r.kind = kAlertFullChart;
                r.symbol = "ES";
                r.interval = "D";
                r.syntax_formula = clauses::EncodeFixedTimeTypeClause(false) + clauses::EncodeCompareClause(">") +
                                   clauses::EncodeClause(clauses::kTimeClause, written, "F");
                // The slash date in the clause can be read as either of two days. This year-first
                // formula is the same for both spellings and settles which one is meant.
                r.formula = "DT()>2026/11/12";
                r.user_formula = std::string("time>") + written;
                r.quiet = true;
                ASSERT_NE(stored.AddAlert(r), nullptr);
                ASSERT_TRUE(stored.SaveToFile());
            }
            // Changed between writing and loading, as if another user opened the file.
            SetDateLocale(DateLocaleFrom(reader.locale));
            // Checks the locale's short date first, so a failure here points to the date format
            // and not to the alert.
            ASSERT_EQ(clauses::ClauseDateText(day, false, false), reader.shown) << what;
            TAlertList list(host_, (root_ / "alerts.qv").string());
            list.LoadFromFile(false);
            ASSERT_EQ(list.Count(), 1) << what;
            TAlert* alert = list.Item(0);
            EXPECT_EQ(alert->Formula, "DT()>2026/11/12") << what;
            // The user's text is already rewritten to this reader's date by the load, before any
            // dialog is opened.
            EXPECT_EQ(alert->UserFormula, std::string("time>") + reader.shown) << what;
            TSetupAlertForm form;
            form.LoadSetupForm(*alert, false, false, {});
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            std::string labels;
            // The bar after each label shows where one ends: "time|>|12.11.2026|" for the German
            // reader.
            for (QLabel* label : Child<TEditFormulaFrame>(form, "EditFormulaFrame")->Labels())
                labels += label->text().toStdString() + "|";
            EXPECT_EQ(labels, std::string("time|>|") + reader.shown + "|") << what;
            EXPECT_EQ(form.GetFormula(), alert->Formula) << what;
            Child<QPushButton>(form, "OKButton")->click();
            EXPECT_EQ(form.result(), QDialog::Accepted) << what;
            form.ReadSetupForm(*alert);
            EXPECT_EQ(alert->Formula, "DT()>2026/11/12") << what;
            // After OK the clause itself holds the year-first date, so later readers no longer
            // need the formula to tell the day.
            EXPECT_NE(alert->SyntaxFormula.find("2026/11/12"), std::string::npos) << what;
        }
    }
    SetDateLocale(saved);
}

// A wave band's price-time clause, stored as drawn objects pass it (the
// later date and the higher price first), shows each bound pair lower
// first in the dialog, as its formula reads it.
TEST_P(SetupAlertFieldsTest, AWaveBandShowsItsLowerBoundsFirst) {
    const TDateLocale saved = CurrentDateLocale();
    const bool german = std::string(GetParam()) != "C";
    // The date locale follows the process locale here, so each run of the test checks one date
    // format.
    SetDateLocale(DateLocaleFrom(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c()));
    const double early = civil::SerialFromYmd(2026, 11, 24), late = civil::SerialFromYmd(2026, 12, 29);
    for (const bool high_first : {true, false}) {
        TAlertRequest r;
        r.kind = kAlertFullChart;
        r.symbol = "ES";
        r.interval = "D";
        // The two calls differ only in the order within each pair, prices and times alike, and
        // must come out as the same text.
        r.syntax_formula = high_first ? clauses::EncodeTimeAndPriceBetweenClause(false, 2, 41.5, 39.7, late, early)
                                      : clauses::EncodeTimeAndPriceBetweenClause(false, 2, 39.7, 41.5, early, late);
        r.quiet = true;
        // A formula with no link to the clause: the range text expected at the end can only have
        // been built from the clause.
        r.formula = "1";
        TAlert* alert = list_->AddAlert(r);
        ASSERT_NE(alert, nullptr);
        TSetupAlertForm form;
        form.LoadSetupForm(*alert, false, false, {});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        std::string labels;
        for (QLabel* label : Child<TEditFormulaFrame>(form, "EditFormulaFrame")->Labels())
            labels += label->text().toStdString();
        // Dates follow the reader's locale, while prices keep a point and two decimals in German
        // too: 39.7 is shown as 39.70.
        const std::string shown = german ? "(24.11.2026< T <29.12.2026) AND (39.70< P <41.50)"
                                         : "(24 Nov 2026< T <29 Dec 2026) AND (39.70< P <41.50)";
        EXPECT_EQ(labels, shown) << (high_first ? "higher first" : "lower first");
        EXPECT_EQ(form.GetUserFormula(), shown);
        // The formula does not follow the locale: year-first dates and points for decimals under
        // both, with the lower bound first.
        EXPECT_EQ(form.GetFormula(), "range(DT(),2026/11/24,2026/12/29) and range(CL(),39.7,41.5)");
    }
    SetDateLocale(saved);
}

// Each test of this suite runs under both locales. The names come from the index because a test
// name may not contain the dot and hyphen of "de_DE.UTF-8".
INSTANTIATE_TEST_SUITE_P(Locales, SetupAlertFieldsTest, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

}  // namespace setup_alert_form_test
