// The live-data option dialogs and the two workspace builders, reached as a
// user reaches them in the running program: the Tools menu's "eSignal
// Settings...", quote.com "Settings..." and "Default Template...", a right
// click on a chart window's auto-update button, and the Workspaces menu's
// "Build Workspaces from ..." items. The workspaces the builders write are
// then read back as the workspace reader reads them.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/xml_attr.h"
#include "live/live_data_services.h"
#include "live/live_workspace_files.h"
#include "live/ui/build_quotecom_workspaces_form.h"
#include "live/ui/build_workspaces_form.h"
#include "live/ui/live_option_forms.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/workspace_file.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace live_data_forms_ui_test {

namespace fs = std::filesystem;
using I = TCommandId;

// Looks the widget up by its object name at any depth below the parent. A missing widget, or a
// null parent, is recorded as a failure carrying that name, and null is returned. The check is
// EXPECT because ASSERT cannot be used in a function that returns a value. Many callers use the
// result at once, so a renamed widget ends in a null dereference right after the message.
template <class W>
W* Child(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A button that is not found has already been reported by Child, so the click is then skipped. Qt
// ignores click() on a disabled button, so a test that needs the click to work has to check the
// enabled state itself.
void Click(QWidget* parent, const char* button) {
    if (auto* b = Child<QPushButton>(parent, button)) b->click();
}

// A right click as the window system reports it: the context-menu request.
void RequestContextMenu(QWidget* w) {
    // The event carries the same spot twice, in the widget's own coordinates and on the screen.
    // sendEvent delivers it before returning, so a dialog that the handler runs modally is worked
    // while this call is still on the stack.
    const QPoint at(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

// Saves a picture of the dialog when QV_SHOT_DIR names a folder.
void Shot(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("QV_SHOT_DIR")) w->grab().save(QString(dir) + "/" + name);
}

// Binary mode keeps the line ends as they are on disk, which the line-end test at the bottom
// depends on. A file that cannot be opened reads as an empty string with no error, so check that
// it exists before testing that some text is absent.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Fixture for tests that drive dialogs through the main window's commands. RunItem opens a dialog
// and hands it to the test's lambda; SelectLiveGroup answers the second dialog that the two
// builders open from inside their own.
class LiveDataForms : public TMainWindowChartFixture {
protected:
    // The base fixture goes first because the live services are installed on the main_ it
    // provides. The "Live" folder must exist before a builder test picks it as the destination
    // group.
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        InstallLiveMainServices(*main_);
        groups_ = fs::path(GetGroupsFolder());
        fs::create_directories(groups_ / "Live");
    }
    // The services, pending forms, command entries and window kinds are reached through free
    // functions and outlive the fixture object. Each is reset here so that the next test in the
    // same process does not find handlers installed by this one. A new hook set by the live
    // services needs its own reset in this list.
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        MainFormServices() = {};
        LiveDataServices() = {};
        PendingForms().DefaultTemplate.Clear();
        PendingForms().Configuration.Clear();
        ChartWindowServices().AutoUpdateOptions.Clear();
        ChartWindowServices().EditMyAlerts.Clear();
        InstallCommandEntry("BuildWorkspacesfromPortfolioItem", nullptr);
        InstallCommandEntry("GroupofWorkspacesfromQuoteComSymbolListItem", nullptr);
        InstallCommandEntry("EditSymbolHistoryAction", nullptr);
        WindowKinds().create_alerts_window = nullptr;
        WindowKinds().create_quotes_window = nullptr;
    }
    // Runs the command of a menu item and lets `act` work the dialog it opens.
    void RunItem(I id, const QString& title, std::function<void(QDialog&)> act) {
        // Set as the last step of the dialog's work and checked after the command returns. It
        // catches a command that opened nothing, and also a modal widget that was not a QDialog,
        // since the ASSERT below leaves just the lambda.
        bool acted = false;
        // Has to be armed before the trigger, because a modal dialog holds up trigger() until it
        // closes. For the same reason the lambda may capture the locals by reference.
        WhenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr) << title.toStdString();
            EXPECT_EQ(dialog->windowTitle(), title);
            act(*dialog);
            acted = true;
            // Closes a dialog that `act` left open, so that trigger() can return. This also covers
            // a failed ASSERT inside `act`: it ends `act` alone, the dialog is rejected here, and
            // the test goes on with the lines after RunItem.
            if (dialog->isVisible()) dialog->reject();
        });
        main_->CommandAction(id)->trigger();
        EXPECT_TRUE(acted) << title.toStdString();
    }
    // "Select Group..." answered in the workspace dialog with the "Live" group.
    void SelectLiveGroup(QDialog& builder) {
        // Runs while the builder dialog is itself still open, so one modal dialog is answered on
        // top of another. As in RunItem, the handler must be in place before the button is
        // clicked.
        WhenModalShown([this](QWidget* w) {
            auto* d = qobject_cast<TManageWorkspacesForm*>(w);
            ASSERT_NE(d, nullptr);
            d->SetFolder((groups_ / "Live").string());
            d->CancelButton->click();  // "Close" answers the group shown
        });
        Click(&builder, "SelectGroupButton");
        // The label shows the last part of the chosen path, not the whole folder name.
        EXPECT_EQ(Child<QLabel>(&builder, "GroupLabel")->text(), "Live");
    }

    // Stands in for the message boxes for as long as the test lives. The builder tests read the
    // last text it collected to learn how a build ended.
    TScriptedPrompt prompt_;
    fs::path groups_;
};

TEST_F(LiveDataForms, ESignalSettingsShowTheLoginAndWriteThePace) {
    // The data manager's settings file, where this system keeps such files: the user's configuration folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate the pointer that getenv returned. Afterwards
    // `config` is used just as a flag, telling a variable that was unset from one that was set but
    // empty.
    const std::string kept_config = config ? config : "";
    fs::create_directories(base_ / "config");
    ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the dialog reads it.
    std::ofstream(base_ / "config" / "WinRos.Ini") << "[Winros]\nInternetUserName=joe\nInternetPassword=secret\n";
    // OK in this dialog changes the running program's options as well as the INI file, so the old
    // value is kept to be put back at the end of the test.
    const int sharing = GlobalOptions().CPUSharing;
    RunItem(I::GetESignalSettingsAction, "eSignal", [](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(&d, "UserNameEdit")->text(), "joe");
        auto* password = Child<QLineEdit>(&d, "PasswordEdit");
        // The login comes from the data manager's file and is shown for information: the password
        // is masked and cannot be edited here.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(password->isReadOnly());
        EXPECT_EQ(Child<QSpinBox>(&d, "TimeoutSpin")->value(), 40);
        EXPECT_EQ(Child<QSpinBox>(&d, "CPUSpin")->value(), 5);
        EXPECT_EQ(Child<QSpinBox>(&d, "TimeSliceSpin")->value(), 1);
        Shot(&d, "esignal_settings.png");
        Child<QSpinBox>(&d, "TimeoutSpin")->setValue(60);
        Child<QSpinBox>(&d, "CPUSpin")->setValue(7);
        Child<QSpinBox>(&d, "TimeSliceSpin")->setValue(3);
        Click(&d, "OKButton");
    });
    // The timeout goes to WaitSeconds, the CPU value to CPUSharing and the time slice to CPUSleep.
    // The last two must also reach GlobalOptions at once, without a restart. The fallback of 0
    // differs from every expected value, so a key that was not written fails the check.
    EXPECT_EQ(ReadMainIniInteger("eSignal", "WaitSeconds", 0), 60);
    EXPECT_EQ(ReadMainIniInteger("eSignal", "CPUSharing", 0), 7);
    EXPECT_EQ(ReadMainIniInteger("eSignal", "CPUSleep", 0), 3);
    EXPECT_EQ(GlobalOptions().CPUSharing, 7);
    EXPECT_EQ(GlobalOptions().CPUSleep, 3);
    GlobalOptions().CPUSharing = sharing;
    GlobalOptions().CPUSleep = 1;
    if (config) ::setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(LiveDataForms, QuoteComDialUpDefaultsAreStored) {
    RunItem(I::QuoteComSettingsItem, "Quote.Com", [](QDialog& d) {
        // The two arrays run in parallel: spins[i] is expected to show shown[i]. A field added to
        // one needs its value at the same place in the other.
        const char* spins[] = {"MinBarsPercentSpin", "MaxAttemptsSpin", "DelayBetweenAttemptsSpin",
                               "MaxAttemptsForRequestSpin"};
        const int shown[] = {50, 50, 100, 20};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Child<QSpinBox>(&d, spins[i])->value(), shown[i]) << spins[i];
        Shot(&d, "quote_com_settings.png");
        // The preset button fills the fields and OK stores them. Of the four values,
        // MinBarsPercent stays at 50, while the others go from 50, 100 and 20 to 60, 200 and 30.
        Click(&d, "DialUpButton");
        Click(&d, "OKButton");
    });
    EXPECT_EQ(ReadMainIniInteger("Quote.com Connection", "MinBarsPercent", 0), 50);
    EXPECT_EQ(ReadMainIniInteger("Quote.com Connection", "MaxAttempts", 0), 60);
    EXPECT_EQ(ReadMainIniInteger("Quote.com Connection", "DelayBetweenAttempts", 0), 200);
    EXPECT_EQ(ReadMainIniInteger("Quote.com Connection", "MaxAttemptsForRequest", 0), 30);
    // Broadband, then Cancel: nothing changes.
    RunItem(I::QuoteComSettingsItem, "Quote.Com", [](QDialog& d) {
        // The dialog opens with the 60 stored by the first run, so it reads the INI file each time
        // it is shown. Broadband then puts 50 in the field, and Cancel must leave the stored 60
        // alone.
        EXPECT_EQ(Child<QSpinBox>(&d, "MaxAttemptsSpin")->value(), 60);
        Click(&d, "BroadbandButton");
        EXPECT_EQ(Child<QSpinBox>(&d, "MaxAttemptsSpin")->value(), 50);
        Click(&d, "CancelButton");
    });
    EXPECT_EQ(ReadMainIniInteger("Quote.com Connection", "MaxAttempts", 0), 60);
}

TEST_F(LiveDataForms, DefaultTemplateIsChosenFromTheTemplatesFolder) {
    // Three files go in and two are listed, since notes.txt is not a template. They are created
    // with b.tpl first, yet the test expects a.tpl in row 0, so the list order does not follow
    // creation.
    for (const char* name : {"b.tpl", "a.tpl", "notes.txt"}) std::ofstream(fs::path(GetTemplatesFolder()) / name) << "x";
    WriteIniString("QV.INI", "Livedata", "DefaultTemplate", "b.tpl");
    RunItem(I::DefaultTemplateItem, "Default Template", [](QDialog& d) {
        auto* files = Child<QListWidget>(&d, "TemplateFileList");
        auto* name = Child<QLineEdit>(&d, "TemplateNameEdit");
        ASSERT_EQ(files->count(), 2);
        EXPECT_EQ(files->currentItem()->text(), "b.tpl");
        EXPECT_EQ(name->text(), "b.tpl");
        Shot(&d, "default_template.png");
        // Item views take mouse input on their viewport, and visualItemRect is in viewport
        // coordinates, so the click has to go there and not to the list widget itself.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
        EXPECT_EQ(name->text(), "a.tpl");
        Click(&d, "OKButton");
    });
    EXPECT_EQ(ReadIniString("QV.INI", "Livedata", "DefaultTemplate", ""), "a.tpl");
    RunItem(I::DefaultTemplateItem, "Default Template", [](QDialog& d) {
        Click(&d, "ClearButton");
        EXPECT_EQ(Child<QLineEdit>(&d, "TemplateNameEdit")->text(), "");
        Click(&d, "OKButton");
    });
    // The fallback differs from the expected result, so a missing key cannot pass for a cleared
    // one.
    EXPECT_EQ(ReadIniString("QV.INI", "Livedata", "DefaultTemplate", "x"), "");
}

TEST_F(LiveDataForms, AutoUpdateOptionsFromTheChartWindowsButton) {
    QToolButton* button = window_->AutoUpdateButton();
    ASSERT_NE(button, nullptr);
    AnswerDialogOpenedBy([button] { RequestContextMenu(button); }, "Auto Update Options", [](QDialog& d) {
        EXPECT_EQ(Child<QSpinBox>(&d, "FrequencySpin")->value(), 10);
        EXPECT_EQ(Child<QComboBox>(&d, "UnitCombo")->currentText(), "Seconds");
        Shot(&d, "auto_update_options.png");
        Child<QSpinBox>(&d, "FrequencySpin")->setValue(5);
        Child<QComboBox>(&d, "UnitCombo")->setCurrentText("Minutes");
        Click(&d, "OKButton");
    });
    // The count and its unit are stored apart, with Minutes written as 60: five minutes becomes
    // Frequency 5 and Interval 60.
    EXPECT_EQ(ReadMainIniInteger("AutoUpdate", "Frequency", 0), 5);
    EXPECT_EQ(ReadMainIniInteger("AutoUpdate", "Interval", 0), 60);
    // A unit that is neither seconds nor minutes is kept as stored.
    WriteMainIniInteger("AutoUpdate", "Interval", 7);
    // The stored 7 matches no entry of the unit list, so the combo opens with nothing selected
    // (index -1). OK must then leave Interval as it is and not write a unit for an empty choice.
    AnswerDialogOpenedBy([button] { RequestContextMenu(button); }, "Auto Update Options", [](QDialog& d) {
        EXPECT_EQ(Child<QComboBox>(&d, "UnitCombo")->currentIndex(), -1);
        Click(&d, "OKButton");
    });
    EXPECT_EQ(ReadMainIniInteger("AutoUpdate", "Interval", 0), 7);
}

TEST_F(LiveDataForms, PortfolioBuilderPicksChartsAndBuildsOpenableWorkspaces) {
    // How a newly opened daily chart shows itself (Beta, opened by "New Chart...").
    const uint32_t fresh_state = box_->GetState().DisplaySet();
    ASSERT_TRUE(box_->GetState().BarsShown());
    RunItem(I::BuildWorkspacesfromPortfolioItem, "Build workspaces from portfolio", [this](QDialog& d) {
        auto* portfolios = Child<QListWidget>(&d, "PortfolioList");
        auto* charts = Child<QListWidget>(&d, "ChartList");
        auto* selected = Child<QListWidget>(&d, "SelectedList");
        auto* build = Child<QPushButton>(&d, "BuildButton");
        auto* selected_count = Child<QLabel>(&d, "SelectedCountLabel");
        ASSERT_EQ(portfolios->count(), 2);
        EXPECT_EQ(portfolios->item(0)->text(), "Another");
        EXPECT_EQ(Child<QLabel>(&d, "ChartCountLabel")->text(), "0 charts in portfolio");
        // Row 0 is "Another"; row 1 is the portfolio with the three charts. Changing the row is
        // enough to fill the chart list and its count.
        portfolios->setCurrentRow(1);
        EXPECT_EQ(Child<QLabel>(&d, "ChartCountLabel")->text(), "3 charts in portfolio");
        EXPECT_FALSE(Child<QCheckBox>(&d, "UseTemplateCheckBox")->isEnabled()) << "no templates";
        // ">" adds the current chart once; ">>" the rest.
        charts->setCurrentRow(1);  // Beta
        Click(&d, "AddButton");
        Click(&d, "AddButton");
        EXPECT_EQ(selected->count(), 1);
        EXPECT_EQ(selected_count->text(), "1 charts selected.");
        EXPECT_FALSE(build->isEnabled()) << "no destination yet";
        // Adding all skips charts already selected: Beta is in the list, so the count becomes 3
        // and not 4, and Beta keeps its place at the top.
        Click(&d, "AddAllButton");
        ASSERT_EQ(selected->count(), 3);
        EXPECT_EQ(selected->item(0)->text(), "Beta");
        // The Delete key takes the selected line; its neighbour stays selected.
        selected->setCurrentRow(1);
        // With row 1 of three deleted, the old row 2 moves up and is now the selected row 1. The
        // Remove button then takes that one, and as nothing follows it the selection falls back to
        // row 0.
        QTest::keyClick(selected, Qt::Key_Delete);
        EXPECT_EQ(selected->count(), 2);
        EXPECT_EQ(selected->currentRow(), 1);
        Click(&d, "RemoveButton");
        EXPECT_EQ(selected->count(), 1);
        EXPECT_EQ(selected->currentRow(), 0);
        Click(&d, "RemoveAllButton");
        EXPECT_EQ(selected_count->text(), "0 charts selected.");
        // Build needs both a destination group and at least one selected chart. Above it was
        // disabled with charts but no group; here it is disabled with a group but no charts.
        SelectLiveGroup(d);
        EXPECT_FALSE(build->isEnabled()) << "nothing selected";
        const QPoint beta = charts->visualItemRect(charts->item(1)).center();
        QTest::mouseClick(charts->viewport(), Qt::LeftButton, {}, beta);
        QTest::mouseDClick(charts->viewport(), Qt::LeftButton, {}, beta);
        EXPECT_EQ(selected->count(), 1);
        EXPECT_TRUE(build->isEnabled());
        Shot(&d, "build_workspaces.png");
        build->click();
        // ASSERT and not EXPECT, because back() on an empty list of messages is undefined.
        ASSERT_FALSE(prompt_.messages.empty());
        EXPECT_EQ(prompt_.messages.back(), "Your workspaces have been saved.");
        // A build without errors empties the selection, which disables Build again. A build with
        // errors keeps it, as the last of the form tests checks.
        EXPECT_EQ(selected->count(), 0);
        EXPECT_FALSE(build->isEnabled());
        Click(&d, "CloseButton");
    });
    const fs::path built = groups_ / "Live" / "Beta.qvw";
    ASSERT_TRUE(fs::exists(built));
    // The screen manager opens it: one maximized window of the stored chart.
    ASSERT_TRUE(main_->ScreenManager()->CloseWorkspace(false));
    main_->ScreenManager()->ReadWorkspaceFile(built.string(), false);
    QApplication::processEvents();
    std::vector<TChartChildWindow*> open;
    // The window list can still hold a chart window that has been closed but not yet deleted, so
    // closed ones are left out.
    for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
        if (auto* chart = qobject_cast<TChartChildWindow*>(w); chart && !chart->IsClosed()) open.push_back(chart);
    ASSERT_EQ(open.size(), 1u);
    TChartChildWindow* opened = open[0];
    ASSERT_NE(opened->GetChart(), nullptr);
    EXPECT_EQ(opened->GetChart()->GetSymbol(), "Beta");

    // The built file holds no state: the chart shows itself as a newly
    // opened one, its bars drawn.
    EXPECT_EQ(ReadFile(built).find("<state"), std::string::npos);
    TQvChartBox* box = opened->ChartBox();
    EXPECT_EQ(box->GetState().DisplaySet(), fresh_state);
    EXPECT_TRUE(box->GetState().BarsShown());
    box->RepaintNow();
    // Copied because the box is about to be repainted without its bars. The two pictures differ
    // just in the bars mode, so the pixels that differ are the ones the bars cover. The mode is
    // set back once both are taken.
    const QImage shown = box->Image().copy();
    box->GetState().SetBarsMode(TQvState::kBarsHidden);
    box->RepaintNow();
    const QImage hidden = box->Image().copy();
    box->GetState().SetBarsMode(TQvState::kBarsShown);
    // The loop below takes its bounds from one picture and reads both, so the sizes have to match.
    ASSERT_EQ(shown.size(), hidden.size());
    // The pixels the bars cover: a column for each visible bar.
    int bar_pixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y)) ++bar_pixels;
    const TChartView& view = box->View();
    // Asks for more than four changed pixels per visible bar on average. With bars 1 to 20 in
    // view, for example, that means more than 4 * 19 = 76.
    EXPECT_GT(bar_pixels, 4 * (view.LastVisibleBar - view.FirstVisibleBar)) << "the bars are drawn";
}

TEST_F(LiveDataForms, QuoteComBuilderWritesLiveWorkspacesFromASymbolFile) {
    const fs::path symbols = base_ / "lists" / "futures.txt";
    fs::create_directories(symbols.parent_path());
    // Saved by a spreadsheet: a byte-order mark first.
    std::ofstream(symbols, std::ios::binary) << "\xEF\xBB\xBF" "=GLOBEX:ES\r\nNQ\r\n=A&B<\"\r\n";
    std::string offered_folder;
    RunItem(I::GroupofWorkspacesfromQuoteComSymbolListItem, "Build Workspaces", [&](QDialog& d) {
        auto* form = qobject_cast<TBuildQuoteComWorkspacesForm*>(&d);
        ASSERT_NE(form, nullptr);
        // Takes the place of the file chooser: it notes the folder the form offers and answers
        // with the prepared file.
        form->browse_file = [&](QWidget*, const std::string& folder) {
            offered_folder = folder;
            return symbols.string();
        };
        Click(&d, "BrowseButton");
        auto* list = Child<QListWidget>(&d, "SymbolList");
        // The file's three lines give three symbols, and the final line end adds no empty fourth.
        // The byte-order mark and a leading '=' are dropped, so "=GLOBEX:ES" becomes "GLOBEX:ES",
        // while NQ, which has no '=', is taken as it stands.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), "GLOBEX:ES");
        EXPECT_EQ(list->item(2)->text(), "A&B<\"");
        EXPECT_EQ(Child<QLabel>(&d, "FileLabel")->text(), "futures.txt");
        auto* i1 = Child<QComboBox>(&d, "Interval1Combo");
        auto* i2 = Child<QComboBox>(&d, "Interval2Combo");
        // The first interval has no "None" entry, so a workspace gets at least one chart; the
        // second may stay at "None".
        EXPECT_EQ(i1->itemText(0), "1");
        EXPECT_EQ(i2->itemText(0), "None");
        EXPECT_EQ(i2->currentText(), "None");
        EXPECT_EQ(Child<QLineEdit>(&d, "BarsEdit")->text(), "500");
        i1->setCurrentText("5");
        i2->setCurrentText("Daily");
        Child<QCheckBox>(&d, "AllSessionsCheckBox")->setChecked(true);
        Click(&d, "AddAllButton");
        auto* grid = Child<QTableWidget>(&d, "SymbolGrid");
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(Child<QLabel>(&d, "SymbolCountLabel")->text(), "3 symbols selected.");
        const char* first_row[] = {"GLOBEX:ES", "500", "x", "5", "Daily", "", ""};
        for (int c = 0; c < 7; ++c) EXPECT_EQ(grid->item(0, c)->text().toStdString(), first_row[c]) << c;
        // The current cell's row decides what Remove takes. With NQ gone, the third symbol moves
        // up to row 1.
        grid->setCurrentCell(1, 0);
        Click(&d, "RemoveButton");  // NQ
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 0)->text(), "A&B<\"");
        EXPECT_FALSE(Child<QPushButton>(&d, "BuildButton")->isEnabled());
        SelectLiveGroup(d);
        Shot(&d, "build_quotecom_workspaces.png");
        Child<QPushButton>(&d, "BuildButton")->click();
        ASSERT_FALSE(prompt_.messages.empty());
        EXPECT_EQ(prompt_.messages.back(), "Your workspaces have been saved.");
        EXPECT_EQ(grid->rowCount(), 0);
        Click(&d, "CloseButton");
    });
    EXPECT_EQ(offered_folder, QDir::homePath().toStdString()) << "the default folder does not exist here";
    EXPECT_EQ(ReadIniString("QV.INI", "QuoteComBuild", "dir", ""), symbols.parent_path().string());
    // Once a file has been picked, its folder is remembered and becomes the symbol folder in place
    // of the default.
    EXPECT_EQ(QuoteComSymbolFolder(), symbols.parent_path().string());
    EXPECT_EQ(ReadIniString("QV.INI", "QuoteComBuild", "interval1", ""), "5");
    EXPECT_EQ(ReadIniString("QV.INI", "QuoteComBuild", "interval2", ""), "Daily");
    // An interval left alone is stored as the word "None", the same text the list shows.
    EXPECT_EQ(ReadIniString("QV.INI", "QuoteComBuild", "interval3", ""), "None");
    EXPECT_FALSE(fs::exists(groups_ / "Live" / "NQ.qvw"));

    // ES: two charts, intraday then daily.
    const auto es = LoadWorkspaceFile((groups_ / "Live" / "ES.qvw").string());
    ASSERT_EQ(es->status, TLoadedWorkspace::Status::Ok);
    ASSERT_EQ(es->windows.size(), 2u);
    struct Row { const char* type; const char* interval; int bar_type; };
    // One row for each window, in the order the intervals were chosen. An interval of minutes
    // gives chart type "I", and "Daily" gives "D"; the bar type differs with it.
    const Row rows[] = {{"I", "5", 4}, {"D", "Daily", 2}};
    for (size_t i = 0; i < 2; ++i) {
        const pugi::xml_node box = es->windows[i].child("chartbox");
        EXPECT_STREQ(box.attribute("chartType").value(), rows[i].type);
        EXPECT_STREQ(box.attribute("interval").value(), rows[i].interval);
        EXPECT_STREQ(box.attribute("symbol").value(), "GLOBEX:ES");
        // The fallbacks, 0 here and false below, differ from the expected values, so a missing
        // attribute fails the check.
        EXPECT_EQ(ReadXmlInt(box, "barCount", 0), 500);
        EXPECT_TRUE(ReadXmlBool(box, "allSessions", false));
        EXPECT_EQ(ReadXmlInt(es->windows[i].child("state"), "barType", 0), rows[i].bar_type);
    }
    // The symbol with '&', '<' and a quote comes back as it was.
    const auto odd = LoadWorkspaceFile((groups_ / "Live" / "A&B<\".qvw").string());
    ASSERT_EQ(odd->status, TLoadedWorkspace::Status::Ok);
    ASSERT_EQ(odd->windows.size(), 2u);
    EXPECT_STREQ(odd->windows[0].child("chartbox").attribute("symbol").value(), "A&B<\"");
}

TEST_F(LiveDataForms, ABuildThatCannotWriteSaysSo) {
    RunItem(I::BuildWorkspacesfromPortfolioItem, "Build workspaces from portfolio", [this](QDialog& d) {
        Child<QListWidget>(&d, "PortfolioList")->setCurrentRow(1);
        Click(&d, "AddAllButton");
        SelectLiveGroup(d);
        // Gamma's file cannot be put in place; Alpha and Beta are written all the same.
        fs::create_directories(groups_ / "Live" / "Gamma.qvw");
        Child<QPushButton>(&d, "BuildButton")->click();
        ASSERT_FALSE(prompt_.messages.empty());
        // The message has one heading, then the full path of the failed file in quotes with the
        // reason. The reason arises because a folder already stands where the file should go.
        EXPECT_EQ(prompt_.messages.back(), "An error occurred in one or more workspaces.\n\r\"" +
                                               (groups_ / "Live" / "Gamma.qvw").string() + "\": it is not a file");
        // All three stay selected, including the two whose files were written, so a second try
        // writes those again.
        EXPECT_EQ(Child<QListWidget>(&d, "SelectedList")->count(), 3) << "kept for another try";
        Click(&d, "CloseButton");
    });
    EXPECT_TRUE(fs::exists(groups_ / "Live" / "Alpha.qvw"));
    EXPECT_TRUE(fs::exists(groups_ / "Live" / "Beta.qvw"));
}

// The workspace reader takes a built file whatever its line ends.
TEST(LiveWorkspaceReading, AnyLineEndOpens) {
    // The process id keeps test programs running at the same time out of each other's folder, and
    // remove_all clears what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("qv_lws_read_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(WriteLiveWorkspace(dir.string(), "GLOBEX:ES", 500, true, "5", "Daily", "", "", ""));
    // From here the test works on the text in memory, so the folder can go before any check that
    // might end the test early.
    std::string lf = ReadFile(dir / "ES.qvw");
    fs::remove_all(dir);
    std::string crlf, cr;
    for (char c : lf) {
        // Both variants are made from the written text one character at a time: "a\nb" becomes
        // "a\r\nb" in one and "a\rb" in the other, so the three texts differ in their line ends
        // alone.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    for (const std::string* text : {&lf, &crlf, &cr}) {
        const auto w = LoadWorkspaceText(*text);
        ASSERT_EQ(w->status, TLoadedWorkspace::Status::Ok);
        ASSERT_EQ(w->windows.size(), 2u);
        EXPECT_TRUE(w->header.last_bars);
        EXPECT_STREQ(w->windows[1].child("chartbox").attribute("interval").value(), "Daily");
        EXPECT_STREQ(w->windows[1].attribute("windowStatus").value(), "2");
    }
}

}  // namespace live_data_forms_ui_test
