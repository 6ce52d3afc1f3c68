// The "ATR Alert" form opened from the chart window's popup on the
// offscreen platform, with the program's alert list running: a new stop at
// the last bar with its alert and "not tested"; the bar buttons stepping one
// bar while swings are hidden and the pivot buttons stepping from pivot to
// pivot after "Show Swings"; Cancel putting the stop back; a stop read with
// a fired alert showing " - Triggered " until Reset re-arms it; Remove, and
// deleting the alert in the list, taking the stop off the chart; the sounds
// folder read without regard to case, and an empty one logged; the stop's
// alert opening this window, not the formula alert's, when it fires and
// from the Alerts list.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/iso_date_time.h"
#include "core/log.h"
#include "core/pivot.h"
#include "core/qv_state.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/message_forms.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/user_date_locale.h"
#include "core/ui/tool_window_places.h"
#include "live/alerts.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/alert_service.h"
#include "live/ui/setup_alert_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/ui/monotonic_atr_form.h"
#include "studies/ui/price_band_slots.h"
#include "swings/ui/swings_plugin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace atr_alert_form_ui_test {

class TAtrFormLog : public TLog {
public:
    void AddLine(int level, std::string_view text, bool) override { lines.push_back({level, std::string(text)}); }
    bool Has(int level, const std::string& text) const {
        for (const auto& [l, t] : lines)
            if (l == level && t == text) return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> lines;
};

class AtrAlertFormUi : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        RegisterSwings();
        RegisterPriceBandSlots();
        InstallMonotonicATR();
        StartAlertService({}, false);
        SetAtrAlertSoundPlayer([this](const std::string& path) { played_.push_back(path); });
        sounds_ = base_ / "bin" / "sounds";
        std::filesystem::create_directories(sounds_);
        for (const char* name : {"Ding.WAV", "chime.wav", "notes.txt"}) std::ofstream(sounds_ / name) << "RIFF";
        previous_log_ = SetLog(&log_);
    }
    void TearDown() override {
        SetLog(previous_log_);
        main_->ScreenManager()->CloseWorkspace(false);
        StopAlertService();
        ChartWindowServices().TrailingATRAlert.Clear();
        ChartWindowServices().TrailingATROn = nullptr;
        SetPriceAnalysisMaker(TPriceSlot::kTrailingATRStop, nullptr);
        SetMonotonicATRFormMaker(nullptr);
        SetAtrAlertSoundPlayer(nullptr);
        RegisterChartBoxIndicators({});
        TMainWindowChartFixture::TearDown();
    }

    // Chooses "Trailing ATR Alert" from the chart's popup and lets `act`
    // work the form; its modal result.
    int RunFromPopup(const std::function<void(TfrmTIMonotonicATR&)>& act) {
        QTest::mouseClick(box_, Qt::RightButton, {}, box_->rect().center());
        QApplication::processEvents();
        QMenu* popup = window_->CurrentChartPopup();
        EXPECT_TRUE(popup);
        QAction* item = popup ? popup->findChild<QAction*>("TrailingATRAlertItem") : nullptr;
        EXPECT_TRUE(item);
        if (!item) return -1;
        if (popup->isVisible()) popup->hide();
        int result = -1;
        bool acted = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = dynamic_cast<TfrmTIMonotonicATR*>(w);
            ASSERT_TRUE(form);
            QObject::connect(form, &QDialog::finished, form, [&result](int r) { result = r; });
            act(*form);
            acted = true;
            if (form->isVisible()) form->reject();
        });
        item->trigger();
        EXPECT_TRUE(acted);
        return result;
    }
    // Whether the popup's item shows the stop as on.
    bool PopupChecked() {
        QAction* item = window_->findChild<QAction*>("TrailingATRAlertItem");
        if (auto* menu = qobject_cast<QMenu*>(item->parent())) QMetaObject::invokeMethod(menu, "aboutToShow");
        return item->isChecked();
    }
    static void Click(QWidget& form, const char* name) {
        auto* b = form.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static bool Enabled(QWidget& form, const char* name) { return form.findChild<QWidget*>(name)->isEnabled(); }
    TTIMonotonicATRAnalysis* Stop() const { return PaneMonotonicATR(*box_); }
    TChart& Chart() const { return *box_->GetChart(); }
    // A stop made as a workspace element would make it.
    void ReadStop(const std::string& element) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(element.c_str()));
        SetPaneMonotonicATR(*box_, TTIMonotonicATRAnalysis::CreateForXml(&box_->View(), doc.first_child()));
    }
    std::string Caption() const { return "ATR Alert : " + Chart().GetSymbol() + "  " + Chart().GetInterval(); }

    std::filesystem::path sounds_;
    std::vector<std::string> played_;
    TAtrFormLog log_;
    TLog* previous_log_ = nullptr;
};

TEST_F(AtrAlertFormUi, NewStopAtTheLastBarStepsByBarsThenByPivotsAfterShowSwings) {
    // A chart of four swings, its automatic swings hidden.
    ShowChartMaximized(AddTurningChart("Zigzag", {{1, 100}, {30, 130}, {60, 105}, {90, 140}, {120, 110}, {150, 150}}));
    ASSERT_TRUE(box_);
    box_->UseAutoSwings();
    box_->GetState().HideSwings();
    ASSERT_TRUE(box_->HasPrimarySwings());
    const int last = Chart().LastBarIndex();
    EXPECT_FALSE(PopupChecked());
    const int result = RunFromPopup([&](TfrmTIMonotonicATR& form) {
        TTIMonotonicATRAnalysis* stop = Stop();
        ASSERT_TRUE(stop);
        EXPECT_DOUBLE_EQ(stop->Settings().StartBar, Chart().GetBar(last).Date);
        EXPECT_EQ(stop->Settings().Length, 10);
        EXPECT_TRUE(stop->AlertTestSuspended());
        ASSERT_EQ(ProgramAlertList()->Count(), 1);
        EXPECT_EQ(ProgramAlertList()->Item(0)->GetKind(), kAlertIndicator);
        EXPECT_EQ(ProgramAlertList()->Item(0)->UserFormula, "low <= Prev low - 1.00 * ATR(10)");
        EXPECT_TRUE(form.findChild<QLabel*>("lblNotTested")->isVisible());
        EXPECT_EQ(form.findChild<QLabel*>("lblFormula")->text(), "low <= Prev low - 1.00 * ATR(10)");
        EXPECT_EQ(form.windowTitle().toStdString(), Caption());
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(Enabled(form, "btnReset"));

        // Swings hidden: no pivot steps, the bar buttons step one bar.
        EXPECT_FALSE(Enabled(form, "btnPrevPivot"));
        EXPECT_FALSE(Enabled(form, "btnNextPivot"));
        EXPECT_FALSE(Enabled(form, "btnNextBar")) << "already at the last bar";
        Click(form, "btnPrevBar");
        Click(form, "btnPrevBar");
        EXPECT_EQ(form.BeginBar(), last - 2);
        EXPECT_DOUBLE_EQ(Stop()->Settings().StartBar, Chart().GetBar(last - 2).Date);
        EXPECT_EQ(form.findChild<QLineEdit*>("edBeginDate")->text().toStdString(),
                  Chart().FormatBarLongDate(last - 2));

        // Swings shown: the pivot buttons go from primary pivot to pivot.
        Click(form, "btnSwings");
        EXPECT_TRUE(box_->GetState().SwingsShown());
        EXPECT_EQ(form.findChild<QPushButton*>("btnSwings")->text(), "Hide Swings");
        ASSERT_TRUE(form.HasMarker());
        int previous = form.BeginBar();
        for (int step = 0; step < 2; ++step) {
            Click(form, "btnPrevPivot");
            const int bar = form.BeginBar();
            EXPECT_LT(bar, previous) << "step " << step;
            const std::optional<TPivot> pivot = box_->SwingsManager()->GetPrimaryPivotNearBar(bar);
            ASSERT_TRUE(pivot);
            EXPECT_EQ(Chart().FindBarIndex(pivot->GetDate()), bar) << "step " << step << " lands on a pivot";
            EXPECT_DOUBLE_EQ(Stop()->Settings().StartBar, Chart().GetBar(bar).Date);
            previous = bar;
        }
        Click(form, "btnNextBar");
        EXPECT_EQ(form.BeginBar(), previous + 1) << "Ctrl+Right through the marker";
        EXPECT_EQ(box_->Marker().BarIndex(), previous + 1);
        Click(form, "btnOK");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(Stop());
    EXPECT_FALSE(Stop()->AlertTestSuspended()) << "the test runs again once the form closed";
    EXPECT_TRUE(Stop()->Valid());
    EXPECT_TRUE(PopupChecked());
}

TEST_F(AtrAlertFormUi, CancelPutsTheStopBackAndKeepsTheComment) {
    const int start = Chart().LastBarIndex() - 30;
    ReadStop("<monotonicATR AltertActive=\"1\" length=\"5\" factor=\"2\" isBull=\"0\" startBar=\"" +
             FormatIsoDateTime(Chart().GetBar(start).Date) + "\"/>");
    ASSERT_TRUE(Stop());
    const TMonotonicATRSettings before = Stop()->Settings();
    const int result = RunFromPopup([&](TfrmTIMonotonicATR& form) {
        EXPECT_EQ(form.BeginBar(), start);
        EXPECT_TRUE(form.findChild<QRadioButton*>("rbBear")->isChecked());
        EXPECT_EQ(form.findChild<QLineEdit*>("edFactor")->text(), "2");
        for (int i = 0; i < 3; ++i) Click(form, "btnNextBar");
        form.findChild<QLineEdit*>("edFactor")->setText("abc");   // no number: the stop keeps its factor
        EXPECT_DOUBLE_EQ(Stop()->Settings().Factor, 2.0);
        EXPECT_DOUBLE_EQ(Stop()->Settings().StartBar, Chart().GetBar(start + 3).Date);
        form.findChild<QLineEdit*>("edComment")->setText("keep me");
        Click(form, "btnCancel");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_TRUE(Stop());
    EXPECT_EQ(Stop()->Settings(), before);
    EXPECT_EQ(Stop()->AlertSettings.Comment, "keep me");
    EXPECT_EQ(ProgramAlertList()->Item(0)->Comment, "keep me");
}

// From the keyboard: a Length that is no length (0, empty) is reported when
// OK is pressed and the form stays; a valid one then closes it with the
// factor typed meanwhile.
TEST_F(AtrAlertFormUi, AnInvalidLengthIsReportedAndOkKeepsTheFormOpen) {
    TScriptedPrompt prompt;
    bool open_after_zero = false, open_after_empty = false;
    const auto type_into = [](QWidget* field, const char* text) {
        field->setFocus();
        static_cast<QLineEdit*>(field)->selectAll();
        if (*text) QTest::keyClicks(QApplication::focusWidget(), text);
        else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    };
    const auto press_ok = [](TfrmTIMonotonicATR& form) {
        form.findChild<QPushButton*>("btnOK")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    };
    const int result = RunFromPopup([&](TfrmTIMonotonicATR& form) {
        ASSERT_TRUE(ActivateForKeys(&form));
        type_into(form.findChild<QLineEdit*>("edLength"), "0");
        type_into(form.findChild<QLineEdit*>("edFactor"), "2,5");  // a comma is the decimal point too
        press_ok(form);
        open_after_zero = form.isVisible();
        EXPECT_EQ(QApplication::focusWidget(), form.findChild<QLineEdit*>("edLength")) << "the field to mend";
        type_into(form.findChild<QLineEdit*>("edLength"), "");
        press_ok(form);
        open_after_empty = form.isVisible();
        type_into(form.findChild<QLineEdit*>("edLength"), "7");
        press_ok(form);
    });
    EXPECT_TRUE(open_after_zero);
    EXPECT_TRUE(open_after_empty);
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"\"0\" does not fit \"Length\": it takes a whole number from 1 to 999.",
                                                         "\"Length\" is blank: it takes a whole number from 1 to 999."}));
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(Stop());
    EXPECT_EQ(Stop()->Settings().Length, 7);
    EXPECT_DOUBLE_EQ(Stop()->Settings().Factor, 2.5);
}

// "Factor" takes a factor as typed: what is none ("abc", an exponent, a
// blank, nothing above zero) is refused by OK naming the field, the form
// stays with the text and the keyboard there, and the stop keeps the factor
// it had; a factor typed over it then closes the form with that factor.
TEST_F(AtrAlertFormUi, WhatIsNoFactorIsRefusedByOk) {
    TScriptedPrompt prompt;
    ReadStop("<monotonicATR AltertActive=\"1\" length=\"5\" factor=\"2\" isBull=\"0\" startBar=\"" +
             FormatIsoDateTime(Chart().GetBar(Chart().LastBarIndex() - 30).Date) + "\"/>");
    ASSERT_TRUE(Stop());
    const char* const refused[] = {"abc", "1e3", "", "  ", "-5", "0", "1,234.5"};
    const int result = RunFromPopup([&](TfrmTIMonotonicATR& form) {
        ASSERT_TRUE(ActivateForKeys(&form));
        auto* factor = form.findChild<QLineEdit*>("edFactor");
        ASSERT_TRUE(factor);
        for (const char* text : refused) {
            factor->setFocus();
            factor->selectAll();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            QTest::keyClicks(QApplication::focusWidget(), text);
            EXPECT_DOUBLE_EQ(Stop()->Settings().Factor, 2.0) << "'" << text << "' taken while typed";
            const size_t told = prompt.messages.size();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // OK is the default button
            ASSERT_EQ(prompt.messages.size(), told + 1) << "'" << text << "': refused without a word";
            EXPECT_NE(prompt.messages.back().find("\"Factor\""), std::string::npos) << prompt.messages.back();
            EXPECT_TRUE(form.isVisible()) << "'" << text << "'";
            EXPECT_EQ(factor->text(), text);
            EXPECT_EQ(QApplication::focusWidget(), factor) << "'" << text << "'";
            EXPECT_DOUBLE_EQ(Stop()->Settings().Factor, 2.0) << "'" << text << "'";
        }
        factor->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "2,5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(Stop());
    EXPECT_DOUBLE_EQ(Stop()->Settings().Factor, 2.5);
}

// The form stays on top of the other windows; the box that refuses its
// length stands above it (transient for it and on top too), where the user
// sees it, rather than hidden behind the form it keeps from every click.
TEST_F(AtrAlertFormUi, TheBoxThatRefusesALengthStandsAboveTheOnTopForm) {
    TQtPrompt prompt;
    bool seen = false;
    RunFromPopup([&](TfrmTIMonotonicATR& form) {
        ASSERT_TRUE(ActivateForKeys(&form));
        ASSERT_TRUE(StaysOnTop(&form));
        auto* length = form.findChild<QLineEdit*>("edLength");
        length->setFocus();
        length->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "0");
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<TQVMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                seen = true;
                ASSERT_NE(box->windowHandle(), nullptr);
                EXPECT_EQ(box->windowHandle()->transientParent(), form.windowHandle());
                EXPECT_TRUE(ToldToStayOnTop(box)) << "behind the on-top form";
                box->done(kMrOk);
                return;
            }
            if (clock.elapsed() > 10000) form.reject();  // no box: the form ends, the check below fails
        });
        watch.start(5);
        QTest::mouseClick(form.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        watch.stop();
    });
    EXPECT_TRUE(seen) << "no box refused the length";
}

TEST_F(AtrAlertFormUi, AFiredStopShowsTriggeredUntilResetRearmsIt) {
    ReadStop(R"(<monotonicATR AltertActive="0" TriggerTime="2023-05-02 10:30:00" AlertSound="chime.wav" )"
             R"(length="10" factor="1.5" startBar="2000-01-03 00:00:00" isBull="1"/>)");
    ASSERT_EQ(ProgramAlertList()->Count(), 1);
    TAlert* alert = ProgramAlertList()->Item(0);
    EXPECT_EQ(alert->Status, 1);
    EXPECT_DOUBLE_EQ(alert->TriggerTime, fixtures::At(2023, 5, 2, 10, 30));
    const int result = RunFromPopup([&](TfrmTIMonotonicATR& form) {
        const QString triggered =
            QString::fromStdString(Caption()) + " - Triggered " +
            QLocale().toString(QDateTime(QDate(2023, 5, 2), QTime(10, 30)), QLocale::ShortFormat);
        EXPECT_EQ(form.windowTitle(), triggered);
        EXPECT_FALSE(form.findChild<QLabel*>("lblNotTested")->isVisible());
        EXPECT_TRUE(form.findChild<QCheckBox*>("cbPlaySound")->isChecked());
        EXPECT_EQ(form.findChild<QComboBox*>("cbSounds")->currentText(), "chime.wav");
        Click(form, "btnPlay");
        Click(form, "btnReset");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(alert->Status, 0) << "re-armed";
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(std::filesystem::path(played_[0]).filename(), "chime.wav");
}

// Under every locale the user may run: a stop whose workspace holds its
// fired alert's time (in the stored form, or as an older file wrote it, in
// the short date and time of that locale) opens fired at that time, its
// window says so and offers Reset, and saving and reading it again keeps
// the time where it was.
TEST_F(AtrAlertFormUi, AFiredStopKeepsItsTimeAndShowsTriggeredUnderEveryLocale) {
    const double fired = fixtures::At(2023, 5, 2, 10, 30);
    const std::string stored = "2023-05-02 10:30:00";
    const auto element = [](const std::string& trigger) {
        return R"(<monotonicATR AltertActive="0" TriggerTime=")" + trigger +
               R"(" length="10" factor="1.5" startBar="2000-01-03 00:00:00" isBull="1"/>)";
    };
    for (const char* name : {"C", "en_US.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "fr_FR.UTF-8"}) {
        const TUserDateLocale user(name);
        for (const std::string& trigger : {stored, AlertTimeText(fired)}) {
            ReadStop(element(trigger));
            ASSERT_EQ(ProgramAlertList()->Count(), 1) << name;
            TAlert* alert = ProgramAlertList()->Item(0);
            EXPECT_EQ(alert->Status, 1) << name << " " << trigger;
            EXPECT_DOUBLE_EQ(alert->TriggerTime, fired) << name << " " << trigger;
            RunFromPopup([&](TfrmTIMonotonicATR& form) {
                const QString triggered =
                    QString::fromStdString(Caption()) + " - Triggered " +
                    QLocale().toString(QDateTime(QDate(2023, 5, 2), QTime(10, 30)), QLocale::ShortFormat);
                EXPECT_EQ(form.windowTitle(), triggered) << name << " " << trigger;
                EXPECT_FALSE(form.findChild<QLabel*>("lblNotTested")->isVisible()) << name << " " << trigger;
                EXPECT_TRUE(Enabled(form, "btnReset")) << name << " " << trigger;
            });
            ASSERT_TRUE(Stop()) << name;
            pugi::xml_document doc;
            const pugi::xml_node written = Stop()->WriteToXml(doc);
            EXPECT_EQ(std::string(written.attribute("TriggerTime").value()), stored) << name << " " << trigger;
            EXPECT_STREQ(written.attribute("AltertActive").value(), "0") << name;
            // Read again, as the next opening of the workspace reads it.
            std::ostringstream text;
            written.print(text, "", pugi::format_raw);
            ReadStop(text.str());
            ASSERT_EQ(ProgramAlertList()->Count(), 1) << name;
            EXPECT_DOUBLE_EQ(ProgramAlertList()->Item(0)->TriggerTime, fired) << name << " " << trigger;
        }
    }
}

TEST_F(AtrAlertFormUi, RemoveOrDeletingTheAlertTakesTheStopOffTheChart) {
    RunFromPopup([&](TfrmTIMonotonicATR& form) {
        ASSERT_TRUE(Stop());
        ASSERT_EQ(ProgramAlertList()->Count(), 1);
        Click(form, "btnRemove");
    });
    EXPECT_FALSE(Stop());
    EXPECT_EQ(ProgramAlertList()->Count(), 0);
    EXPECT_FALSE(PopupChecked());

    // The other road: the alert deleted in the list frees the stop.
    ReadStop(R"(<monotonicATR AltertActive="1" length="10"/>)");
    ASSERT_TRUE(Stop());
    ASSERT_EQ(ProgramAlertList()->Count(), 1);
    ProgramAlertList()->DeleteAlert(ProgramAlertList()->Item(0));
    EXPECT_FALSE(Stop());
    QApplication::processEvents();
}

TEST_F(AtrAlertFormUi, SoundsAreFoundWithoutRegardToCaseAndAnEmptyFolderIsLogged) {
    RunFromPopup([&](TfrmTIMonotonicATR& form) {
        auto* list = form.findChild<QComboBox*>("cbSounds");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "chime.wav");
        EXPECT_EQ(list->itemText(1), "Ding.WAV");
        EXPECT_TRUE(Enabled(form, "cbPlaySound"));
        EXPECT_FALSE(Enabled(form, "cbSounds")) << "until Play Sound is checked";
        Click(form, "btnCancel");
    });
    std::filesystem::remove(sounds_ / "Ding.WAV");
    std::filesystem::remove(sounds_ / "chime.wav");
    RunFromPopup([&](TfrmTIMonotonicATR& form) {
        EXPECT_FALSE(Enabled(form, "cbPlaySound"));
        Click(form, "btnCancel");
    });
    EXPECT_TRUE(log_.Has(kLogWarning, "No files in sounds directory"));
    std::filesystem::remove_all(sounds_);
    RunFromPopup([&](TfrmTIMonotonicATR& form) { Click(form, "btnOK"); });
    EXPECT_TRUE(log_.Has(kLogWarning, "Cannot find sounds directory"));
}

// The stop's alert has no clause of its own: firing, and "Edit" in the
// Alerts list, open the stop's own "ATR Alert" window, never the formula
// alert's; the comment, sound and e-mail choice made there stay with the
// alert, Reset re-arms it, and nothing is logged as an error on the way.
TEST_F(AtrAlertFormUi, TheStopsAlertOpensItsOwnWindowWhenItFiresAndFromTheAlertsList) {
    const bool popup = GlobalOptions().AlertPopUp;
    GlobalOptions().AlertPopUp = true;   // a firing alert shows its window
    struct TRestore {
        bool popup;
        ~TRestore() { GlobalOptions().AlertPopUp = popup; }
    } restore{popup};
    // A chart whose last thirty bars fall.
    ShowChartMaximized(AddTurningChart("Falling", {{1, 100}, {60, 150}, {90, 110}}));
    ASSERT_TRUE(box_);
    const int last = Chart().LastBarIndex();

    // Made from the chart's popup: a bull stop begun twenty bars back.
    RunFromPopup([&](TfrmTIMonotonicATR& form) {
        for (int i = 0; i < 20; ++i) Click(form, "btnPrevBar");
        EXPECT_EQ(form.BeginBar(), last - 20);
        Click(form, "btnOK");
    });
    ASSERT_TRUE(Stop());
    ASSERT_EQ(ProgramAlertList()->Count(), 1);
    TAlert* alert = ProgramAlertList()->Item(0);
    ASSERT_EQ(alert->GetKind(), kAlertIndicator);
    EXPECT_EQ(alert->Status, 0);

    const auto shown_window = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmTIMonotonicATR*>(w); form && form->isVisible()) return form;
        return static_cast<TfrmTIMonotonicATR*>(nullptr);
    };
    const auto no_formula_window = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TSetupAlertForm*>(w) && w->isVisible()) return false;
        return true;
    };
    const QString triggered = QString::fromStdString(Caption()) + " - Triggered ";

    // The chart's bars read again: the falling bars reach the stop.
    window_->AfterBarsChanged();
    ASSERT_TRUE(WaitFor([&] { return shown_window() != nullptr; })) << "no ATR Alert window as the alert fired";
    EXPECT_EQ(alert->Status, 1);
    TfrmTIMonotonicATR* form = shown_window();
    EXPECT_TRUE(no_formula_window());
    EXPECT_TRUE(form->windowTitle().startsWith(triggered)) << form->windowTitle().toStdString();
    EXPECT_TRUE(Enabled(*form, "btnReset"));
    EXPECT_FALSE(form->findChild<QLabel*>("lblNotTested")->isVisible());
    EXPECT_TRUE(Stop()->AlertTestSuspended()) << "not tested while its window is open";
    // Its comment, e-mail and sound changed, OK.
    form->findChild<QLineEdit*>("edComment")->setText("sell at the stop");
    QTest::mouseClick(form->findChild<QCheckBox*>("cbEmail"), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QCheckBox*>("cbPlaySound"), Qt::LeftButton);
    form->findChild<QComboBox*>("cbSounds")->setCurrentText("Ding.WAV");
    Click(*form, "btnOK");
    ASSERT_TRUE(WaitFor([&] { return shown_window() == nullptr; }));
    EXPECT_EQ(alert->Comment, "sell at the stop");
    EXPECT_TRUE(alert->SendEmail);
    EXPECT_EQ(alert->Sound, "Ding.WAV");
    EXPECT_EQ(Stop()->AlertSettings.Comment, "sell at the stop");
    EXPECT_EQ(alert->Status, 1) << "OK keeps it fired";
    EXPECT_FALSE(Stop()->AlertTestSuspended());

    // The Alerts list's Edit on its row: the same window, with what was kept.
    main_->CommandAction(TCommandId::AlertGridAction)->trigger();
    QApplication::processEvents();
    TAlertGridForm* list = nullptr;
    for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
        if (auto* found = qobject_cast<TAlertGridForm*>(w); found && !found->IsClosed()) list = found;
    ASSERT_TRUE(list);
    const auto edit_from_list = [&] {
        QTreeWidget* tree = list->Tree();
        tree->expandAll();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
                tree->setCurrentItem(tree->topLevelItem(g)->child(i));
                if (list->SelectedAlert() == alert) {
                    list->UpdatePopupMenu();   // as the list's popup opens on the row
                    ASSERT_TRUE(list->EditAction->isEnabled());
                    list->EditAction->trigger();
                    return;
                }
            }
        FAIL() << "the alert has no row in the Alerts list";
    };
    edit_from_list();
    ASSERT_TRUE(WaitFor([&] { return shown_window() != nullptr; })) << "no ATR Alert window from the list";
    form = shown_window();
    EXPECT_TRUE(no_formula_window());
    EXPECT_TRUE(form->windowTitle().startsWith(triggered)) << form->windowTitle().toStdString();
    EXPECT_EQ(form->findChild<QLineEdit*>("edComment")->text(), "sell at the stop");
    EXPECT_TRUE(form->findChild<QCheckBox*>("cbEmail")->isChecked());
    EXPECT_TRUE(form->findChild<QCheckBox*>("cbPlaySound")->isChecked());
    EXPECT_EQ(form->findChild<QComboBox*>("cbSounds")->currentText(), "Ding.WAV");
    Click(*form, "btnReset");
    ASSERT_TRUE(WaitFor([&] { return shown_window() == nullptr; }));
    EXPECT_EQ(alert->Status, 0) << "Reset re-arms it";
    EXPECT_EQ(alert->Comment, "sell at the stop");
    EXPECT_FALSE(Stop()->AlertTestSuspended());

    // Armed, the list opens it as armed: not tested while open, no Reset.
    edit_from_list();
    ASSERT_TRUE(WaitFor([&] { return shown_window() != nullptr; }));
    form = shown_window();
    EXPECT_EQ(form->windowTitle().toStdString(), Caption());
    EXPECT_FALSE(Enabled(*form, "btnReset"));
    EXPECT_TRUE(form->findChild<QLabel*>("lblNotTested")->isVisible());
    Click(*form, "btnCancel");
    ASSERT_TRUE(WaitFor([&] { return shown_window() == nullptr; }));
    EXPECT_EQ(alert->Status, 0);
    EXPECT_EQ(ProgramAlertList()->Count(), 1);

    for (const auto& [level, text] : log_.lines) EXPECT_NE(level, kLogError) << text;
}

}  // namespace atr_alert_form_ui_test
