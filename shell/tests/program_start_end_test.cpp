// The charting program's start and end as a user meets them: a damaged
// QV.INI told once in the log window, and the program ending when its main
// window closes although the log window is showing then.
#include "core/folders.h"
#include "core/table_schema.h"
#include "core/ui/log_form.h"
#include "platform/private_profile.h"
#include "platform/tests/child_process_support.h"
#include "shell/program/qv6_program.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_start.h"

#include <QApplication>
#include <QDialog>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

TLogForm* TheLogWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* log = qobject_cast<TLogForm*>(w)) return log;
    return nullptr;
}

TQuovaneMainForm* TheMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TQuovaneMainForm*>(w)) return main;
    return nullptr;
}

// Presses the default button of every message that comes up, as a user would.
QTimer* AnswerEveryMessage() {
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(QDialog::Accepted);
    });
    answer->start(50);
    return answer;
}

TEST(ProgramStart, ADamagedMainIniIsToldOnceInTheLogWindowAndKeptAsItIs) {
    ShellTestApp();
    const std::unique_ptr<QTimer> answer(AnswerEveryMessage());
    const fs::path base = fs::temp_directory_path() / ("qv_start_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    // Line 3 holds a NUL byte, line 6 text that is not UTF-8.
    const std::string damaged = "[Options]\r\nTimerVisible=1\r\n" + std::string("bad\0line=1\r\n", 12) +
                                "[log]\r\nstayOnTop=1\r\ncaf\xE9=1\r\n";
    std::ofstream(base / "QV.INI", std::ios::binary) << damaged;
    UseExeFolder((base / "bin").string() + "/");
    // Told afresh of files that earlier tests may have shown.
    platform::SetProfileWarningHandler(platform::SetProfileWarningHandler(nullptr));
    {
        static char name[] = "QV6";
        char* argv[] = {name, nullptr};
        StartProgramServices(1, argv);
        auto main = std::make_unique<TQuovaneMainForm>();
        CreateStartupForms(*main);
        TLogForm* log = TheLogWindow();
        ASSERT_TRUE(log);
        EXPECT_TRUE(log->isVisible()) << "a warning brings the log forward";
        const QStringList lines = log->findChild<QTextEdit*>("LogText")->toPlainText().split('\n');
        QStringList told;
        for (const QString& line : lines)
            if (line.contains("QV.INI")) told << line;
        ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromStdString("\"" + (base / "QV.INI").string() +
                                                            "\": 2 lines cannot be read and are skipped")))
            << told[0].toStdString();

        // A setting written from the log window changes its own line only
        // (the start-up's own settings follow as sections of their own).
        log->findChild<QToolButton*>("PinButton")->click();
        std::string want = damaged;
        want.replace(want.find("stayOnTop=1"), 11, "stayOnTop=0");
        const std::string now = child_process::FileText(base / "QV.INI");
        EXPECT_EQ(now.substr(0, want.size()), want);
        main.reset();
        StopProgramServices();
    }
    platform::SetProfileWriteNotifier(nullptr);
    UseExeFolder("");
    fs::remove_all(base);
}

// Started where its data folder is missing, the program says so once, naming
// the folder, rather than show empty portfolio lists without a word; with
// the folder's tables in place it has nothing to say of them.
TEST(ProgramStart, MissingTablesAreToldOnceNamingTheFolder) {
    ShellTestApp();
    const std::unique_ptr<QTimer> answer(AnswerEveryMessage());
    const fs::path base = fs::temp_directory_path() / ("qv_start_tables_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    UseExeFolder((base / "bin").string() + "/");
    for (const bool installed : {false, true}) {
        if (installed) CreateInstallationTables(base / "db");
        static char name[] = "QV6";
        char* argv[] = {name, nullptr};
        StartProgramServices(1, argv);
        auto main = std::make_unique<TQuovaneMainForm>();
        CreateStartupForms(*main);
        TLogForm* log = TheLogWindow();
        ASSERT_TRUE(log);
        const QStringList lines = log->findChild<QTextEdit*>("LogText")->toPlainText().split('\n');
        QStringList told;
        for (const QString& line : lines)
            if (line.contains("data folder")) told << line;
        if (installed) {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        } else {
            ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(told[0].contains(QString::fromStdString("The data folder is missing: " + (base / "db").string())))
                << told[0].toStdString();
            EXPECT_TRUE(log->isVisible()) << "the error brings the log forward";
        }
        main.reset();
        StopProgramServices();
    }
    UseExeFolder("");
    fs::remove_all(base);
}

// The user of the child: presses the default button of every message that
// comes up, and closes the main window once it has been on screen a while.
void ActAsTheUser() {
    AnswerEveryMessage();
    auto* close = new QTimer(qApp);
    QObject::connect(close, &QTimer::timeout, [close] {
        TQuovaneMainForm* main = TheMainWindow();
        if (!main || !main->isVisible() || QApplication::activeModalWidget()) return;
        close->stop();
        main->close();
        TLogForm* log = TheLogWindow();
        std::ofstream(child_process::ChildSetting("QV_END_MARK")) << (log && log->isVisible() ? "log showing" : "log hidden");
    });
    close->start(500);
}

TEST(QV6EndChild, RunsUntilItsMainWindowCloses) {
    const std::string base = child_process::ChildSetting("QV_END_BASE");
    if (base.empty()) GTEST_SKIP() << "run by ProgramEnd.*";
    UseExeFolder(base + "/bin/");
    // Once the program has made its application object.
    qAddPreRoutine([] { QMetaObject::invokeMethod(qApp, [] { ActAsTheUser(); }, Qt::QueuedConnection); });
    static char name[] = "QV6";
    char* argv[] = {name, nullptr};
    RunQV6(1, argv);
    std::ofstream(child_process::ChildSetting("QV_END_MARK") + ".ended") << "ended";
}

TEST(ProgramEnd, OnAReadOnlyBaseTheProgramEndsWhenItsMainWindowCloses) {
    child_process::TSmallDisk disk("qv_end_base");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    fs::create_directories(disk.Folder() / "bin");
    std::ofstream(disk.Folder() / "QV.INI") << "[Window]\nState=0\n";
    ASSERT_EQ(::mount(nullptr, disk.Folder().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const fs::path mark = fs::temp_directory_path() / ("qv_end_mark_" + std::to_string(::getpid()));
    fs::remove(mark);
    fs::remove(mark.string() + ".ended");

    const pid_t child = child_process::StartSelf(
        "QV6EndChild.*", {{"QV_END_BASE", disk.Folder().string()}, {"QV_END_MARK", mark.string()}});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(child_process::WaitForFile(mark, std::chrono::seconds(120))) << "the main window never closed";
    const int code = child_process::WaitChild(child, std::chrono::seconds(20));
    EXPECT_NE(code, -2) << "the program was still running 20 seconds after its main window closed";
    EXPECT_TRUE(fs::exists(mark.string() + ".ended")) << "the program did not come back from its event loop";
    EXPECT_EQ(child_process::FileText(mark), "log showing") << "the failed writes at close did not show the log";
    fs::remove(mark);
    fs::remove(mark.string() + ".ended");
}

}  // namespace
