// The Backup command from the running main window's Tools menu, over a base
// folder with the demo charts: refused while a chart window is open, Cancel
// writes nothing, and a backup made through the save dialog shows its
// "Progress" form, rises to the end and leaves a self-extracting file.
#include "chart/ui/chart_child_window.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/sea_archive.h"
#include "core/tests/sea_fixtures.h"
#include "core/ui/tests/qt_test_support.h"
#include "platform/user_keys.h"
#include "shell/base/command_entries.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/backup_form.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test drives a real main window over the demo base folder, with HOME and the XDG folders
// pointed at a scratch folder, so what the command looks up or stores through those variables
// stays out of the real user's home.
class BackupFromMenu : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        home_ = base_.parent_path() / ("qv_backup_home_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "out");
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* was = std::getenv(name);
            saved_env_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        }
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        // The menu command is given no stub path and must find this file in bin itself. Its 2000
        // bytes are the offset at which the zip starts in the finished backup, checked further
        // down.
        sea_fixtures::WriteAll(base_ / "bin" / "qvbackupsea.EXE", sea_fixtures::BytesOf(std::string(2000, 'S')));
        fs::create_directories(base_ / "Groups" / "Day");
        std::ofstream(base_ / "Groups" / "Day" / "one.qvw") << "<workspace/>";
        std::ofstream(base_ / "QV.INI") << "[Open]\n";
        InstallBackupCommand();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        // The window that could trigger the command is gone by now; an empty entry then takes the
        // command's place for whatever test runs next in this process.
        InstallCommandEntry("BackupAction", {});
        for (const auto& [name, value] : saved_env_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fs::remove_all(home_);
        TDemoChartFixture::TearDown();
    }
    // The command runs inside trigger(), modal dialog included, so a test must set its
    // WhenModalShown handler and scripted answers before calling this. A failed ASSERT here leaves
    // only this helper, not the test.
    void TriggerBackup() {
        QAction* item = main_->CommandAction(TCommandId::BackupQVDatabase);
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        QApplication::processEvents();
    }
    std::string DeskValue(const char* key) { return ReadIniString(GetDeskIniName(), "Backup", key, "<none>"); }

    fs::path home_;
    std::unique_ptr<TQuovaneMainForm> main_;
    // The value is nullopt where the variable was not set at all, so that TearDown unsets it again
    // instead of leaving it empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

TEST_F(BackupFromMenu, RefusedWhileAWindowIsOpenAndCancelWritesNothing) {
    TScriptedPrompt prompt;
    TChartOpenRequest request;
    request.chart_no = 3;
    main_->ScreenManager()->AddWindowTab(OpenChartWindow(*main_->ScreenManager(), request));
    // No dialog handler is set yet: the refusal has to come as a message, before a save dialog
    // opens.
    TriggerBackup();
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Please close workspace first."});
    // With the chart still open the next trigger would be refused too, and the Cancel handler
    // below would not run.
    ASSERT_TRUE(main_->ScreenManager()->CloseWorkspace(false));
    QApplication::processEvents();

    // Stays empty if no file dialog comes up, so the comparison with the home folder also proves
    // that the dialog was shown.
    QString opened_in;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        opened_in = dialog->directory().absolutePath();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    TriggerBackup();
    EXPECT_EQ(opened_in.toStdString(), home_.string()) << "no [Backup] section: the home folder";
    EXPECT_EQ(DeskValue("Directory"), "<none>");
    EXPECT_EQ(DeskValue("Last backup"), "<none>");
    EXPECT_FALSE(fs::exists(home_ / "data" / "qvRestore.ini"));
    // The one message is the earlier refusal; Cancel adds none.
    EXPECT_EQ(prompt.messages.size(), 1u);
}

TEST_F(BackupFromMenu, MakesTheBackupThroughTheSaveDialogWithItsProgressForm) {
    TScriptedPrompt prompt;
    const std::string chosen = (home_ / "out" / "qv.2009").string();
    std::vector<int> meter;
    std::vector<std::string> statuses;
    bool form_seen = false;
    WhenModalShown([&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(QString::fromStdString(chosen));
        // Once the dialog is gone the command shows its form: watch it.
        QTimer::singleShot(0, [&] {
            // The command hands out no pointer to its form, so it is searched for among the
            // top-level widgets. Both signals must be connected before the first status is shown,
            // or the exact comparison of statuses below would miss a line.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* form = dynamic_cast<TbackupRestoreForm*>(top);
                if (!form || !form->isVisible()) continue;
                form_seen = form->windowTitle() == "Progress" && form->parentWidget() == main_.get();
                QObject::connect(form->StatusMeter, &QProgressBar::valueChanged, [&](int v) { meter.push_back(v); });
                QObject::connect(form, &TbackupRestoreForm::StatusShown,
                                 [&](const QString& s) { statuses.push_back(s.toStdString()); });
            }
        });
        // Pressed only after the timer is queued, because Return closes the dialog and lets the
        // command go on.
        QTest::keyClick(name, Qt::Key_Return);
    });
    TriggerBackup();
    ASSERT_TRUE(form_seen);
    // Only ".exe" is a backup's extension: the dotted name keeps its tail.
    const std::string exe = (home_ / "out" / "qv.2009.exe").string();
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Backup complete"});
    EXPECT_EQ(statuses, (std::vector<std::string>{"Creating self-extracting archive: " + exe,
                                                  "Copying file to final destination. This may take a minute or so."}));
    ASSERT_FALSE(meter.empty());
    EXPECT_TRUE(std::is_sorted(meter.begin(), meter.end()));
    EXPECT_EQ(meter.back(), 100);
    EXPECT_EQ(DeskValue("Directory"), (home_ / "out").string());
    EXPECT_EQ(DeskValue("Last backup"), exe);
    EXPECT_EQ(platform::ReadUserKey("\\Software\\Ostrand\\QV", "Path").value_or(""), GetBaseFolder());

    const auto archive = TSeaArchive::Open(exe);
    EXPECT_EQ(archive->Layout().zip_start, 2000u);
    EXPECT_GE(archive->Layout().Find("qvRestore.ini"), 0);
    // Members are stored without the leading slash of their path, so the lookup goes through
    // BackupMemberName too.
    EXPECT_GE(archive->Layout().Find(BackupMemberName((base_ / "Groups" / "Day" / "one.qvw").string())), 0);
    EXPECT_GE(archive->Layout().Find(BackupMemberName(GetDbFolder() + "Charts.cds")), 0);
    EXPECT_EQ(archive->FirstBadMember(), "");

    // Again over the same name: the save dialog asks first, and No keeps
    // the file and the dialog open for another name.
    const auto before = sea_fixtures::ReadAll(exe);
    // Starts as true so that the check below also fails if the dialog never appears.
    bool took = true;
    WhenModalShown([&](QWidget* w) { took = ChooseInFileDialog(w, chosen).took; });
    // Queued before the trigger, since the question is asked while trigger() is still running.
    prompt.Answer(kMrNo);
    TriggerBackup();
    EXPECT_FALSE(took);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_NE(prompt.questions[0].text.find("\"qv.2009.exe\""), std::string::npos);
    EXPECT_EQ(sea_fixtures::ReadAll(exe), before);
    EXPECT_EQ(prompt.messages.size(), 1u);
    // Cutting "qv.2009" at its last dot would have given "qv.exe", the name of a different backup.
    EXPECT_FALSE(std::filesystem::exists(home_ / "out" / "qv.exe")) << "no other backup's name is taken";
}

}  // namespace
