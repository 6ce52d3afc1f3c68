// Drives the main window, the screen manager and the base form on the
// offscreen platform as a user would.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/base/mdi_base_form.h"
#include "shell/ui/screen_manager.h"

#include <sys/wait.h>

#include <QMdiArea>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TQvApplication& App() { return ShellTestApp(); }

// A window whose state is one number, edited by the test.
class TTestWindow : public TQVMDIBaseForm {
public:
    // UpdateCaption runs in this body, after title_ and type_ are set; a virtual call it makes to
    // DefaultTitle therefore reaches the override below and finds the title. The base constructor
    // could not do that.
    explicit TTestWindow(std::string title, int type = 0) : title_(std::move(title)), type_(type) { UpdateCaption(); }
    std::string DefaultTitle() const override { return title_; }
    int WindowType() const override { return type_; }
    std::string ElementName() const override { return "chart"; }
    bool IsModified() const override { return modified; }
    void WriteUndo(pugi::xml_node e) override { e.append_attribute("value") = value; }
    // Reads back the attribute WriteUndo wrote. A copy without it gives -1, a number no test uses,
    // so a damaged copy cannot pass for the starting value 0.
    void ReadUndo(const pugi::xml_node& e) override { value = e.attribute("value").as_int(-1); }
    // The snapshot comes before the change, so each copy holds the value from before its edit:
    // Edit(1), Edit(2) and Edit(3) from 0 store 0, 1 and 2. Edit leaves modified alone; a test
    // that wants the save question sets it itself.
    void Edit(int v) {
        SaveUndoSnapshot();
        value = v;
    }
    int value = 0;
    bool modified = false;

private:
    std::string title_;
    int type_;
};

class ShellUi : public ::testing::Test {
protected:
    // The application must exist before a test makes its window. The folder carries the process
    // number, so test programs running side by side do not share it, and it is emptied first in
    // case an earlier run left one behind.
    void SetUp() override {
        App();
        base_ = fs::temp_directory_path() / ("qv_shell_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        UseExeFolder((base_ / "bin").string() + "/");
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(base_);
    }
    // QV.INI stands beside the bin folder, not in it. The temporary stream closes at the end of
    // the statement, so the text is on disk before a main window reads it.
    void WriteIni(const std::string& text) { std::ofstream(base_ / "QV.INI") << text; }
    // A missing file gives an empty string, because nothing is copied from a stream that did not
    // open. Tests can thus search the result without asking whether the file was ever written.
    std::string ReadIni() {
        std::stringstream s;
        s << std::ifstream(base_ / "QV.INI").rdbuf();
        return s.str();
    }
    // The window is first adopted by the screen manager and then given its tab. The returned
    // pointer is for driving the window; tests close it but never delete it.
    TTestWindow* Open(TQuovaneMainForm& main, const std::string& title, int type = 0) {
        auto* w = new TTestWindow(title, type);
        main.ScreenManager()->AdoptWindow(w);
        main.ScreenManager()->AddWindowTab(w);
        return w;
    }
    fs::path base_;
};

TEST_F(ShellUi, StartsWithThePlacementOfTheSettingsFile) {
    // The section and key names differ in case from those read back below, and the placement must
    // still be found.
    WriteIni("[window]\nstate=0\nLEFT=10\ntop=20\nwidth=600\nheight=400\n[Open]\nOpenLast=0\n");
    TQuovaneMainForm main;
    main.show();
    // The stored edges are the frame's: the title bar stands inside them.
    QTRY_COMPARE(main.frameGeometry(), QRect(10, 20, 600, 400));
    EXPECT_TRUE(QRect(10, 20, 600, 400).contains(main.geometry()));
    // Written back as read: the window does not creep at every start.
    main.SaveWindowPlacement();
    // The default of -1 equals none of the expected numbers, so a key that was not written fails
    // the check.
    EXPECT_EQ(ReadMainIniInteger("Window", "left", -1), 10);
    EXPECT_EQ(ReadMainIniInteger("Window", "top", -1), 20);
    EXPECT_EQ(ReadMainIniInteger("Window", "width", -1), 600);
    EXPECT_EQ(ReadMainIniInteger("Window", "height", -1), 400);
    EXPECT_TRUE(main.windowTitle().endsWith(" - Untitled")) << main.windowTitle().toStdString();
    QTRY_VERIFY(main.DeferredStartDone());
}

TEST_F(ShellUi, GarbagePlacementStillOpensOnScreen) {
    // Each value is bad in its own way: far off the screen, not a number, too large for 32 bits,
    // and negative. No exact place is expected, only that the window lies wholly on the primary
    // screen.
    WriteIni("[Window]\nState=0\nleft=-99999\ntop=banana\nwidth=99999999999\nHeight=-5\n");
    TQuovaneMainForm main;
    main.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(main.geometry())) << main.geometry().x() << "," << main.geometry().y();
}

TEST_F(ShellUi, TabBarFollowsTheWindows) {
    TQuovaneMainForm main;
    main.show();
    QTabBar* tabs = main.ChartTabBar();
    TTestWindow* a = Open(main, "Gold-D");
    EXPECT_FALSE(tabs->isVisible());
    TTestWindow* b = Open(main, "Corn-W");
    TTestWindow* c = Open(main, "Bonds-M");
    EXPECT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Gold-D");
    EXPECT_EQ(main.ScreenManager()->CurrentTabWindow(), c);

    // Dragging a tab changes the order the workspace is kept in.
    tabs->moveTab(2, 0);
    // Moving tab 2 to the front turns a, b, c into c, a, b. The click below on tab 1 therefore has
    // to activate a.
    auto order = main.ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], c);
    EXPECT_EQ(order[1], a);

    // Clicking a tab activates its window.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), a);

    b->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->count(), 2);
    c->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_FALSE(tabs->isVisible());
    // One tab is left, so index 5 is past the end and must give null.
    EXPECT_EQ(main.ScreenManager()->WindowOfTab(5), nullptr);
}

TEST_F(ShellUi, UndoCopiesRestoreEachEditInReverse) {
    TQuovaneMainForm main;
    main.show();
    TTestWindow* w = Open(main, "Gold-D");
    main.MdiArea()->setActiveSubWindow(w);
    w->Edit(1);
    w->Edit(2);
    w->Edit(3);
    main.UpdateCommandStates();
    EXPECT_TRUE(main.UndoAction()->isEnabled());
    // The value is 3 and the copies hold 0, 1 and 2; taking them back from the newest gives 2, 1,
    // 0.
    for (int expected : {2, 1, 0}) {
        main.UndoAction()->trigger();
        EXPECT_EQ(w->value, expected);
    }
    main.UndoAction()->trigger();  // nothing left to take back
    EXPECT_EQ(w->value, 0);
    EXPECT_FALSE(main.UndoAction()->isEnabled());
}

// A process number that is sure to have ended: a child that exits at once.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    // _exit leaves without running the exit handlers and static destructors copied from the
    // parent, which would act on the test program's own state.
    if (child == 0) _exit(0);
    // Waiting also reaps the child. Until then it is a zombie whose number still counts as a
    // process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Points TMPDIR at a folder of the test while it lives.
class TTempDirScope {
public:
    explicit TTempDirScope(const fs::path& dir) {
        const char* old = std::getenv("TMPDIR");
        // An unset TMPDIR is remembered apart from an empty one, so the destructor can unset it
        // again. The old text is copied because setenv may invalidate the pointer from getenv.
        had_ = old != nullptr;
        if (had_) old_ = old;
        fs::create_directories(dir);
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TTempDirScope() { had_ ? ::setenv("TMPDIR", old_.c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(ShellUi, StartUpRemovesOnlyItsOwnStaleUndoFolders) {
    const fs::path tmp = base_ / "tmp";
    // Declared before the main window and so destroyed after it: TMPDIR stays redirected for the
    // window's whole life.
    TTempDirScope scope(tmp);
    const fs::path user = UserTempFolder();
    ASSERT_FALSE(user.empty());
    // The folder's name ends in a slash; the first parent_path only drops that slash, the second
    // goes up to tmp.
    ASSERT_EQ(user.parent_path().parent_path(), tmp);
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "x";

    // The file inside makes the clean-up face a folder that is not empty, and shows later that a
    // kept folder kept its contents too.
    auto folder = [&](const fs::path& p) {
        fs::create_directories(p);
        std::ofstream(p / "QV1Undo0.~#~") << "<QV4UNDO/>";
        return p;
    };
    const auto undo_name = [](auto pid) { return "QVUndo-" + std::to_string(pid); };
    const fs::path stale = folder(user / undo_name(EndedProcess()));
    // The parent process is sure to be running during the test, so its folder is in use. The next
    // three names hold no plain process number: one is too large, one negative, and one has a
    // leading zero although its process has ended.
    const fs::path running = folder(user / undo_name(::getppid()));
    const fs::path overflow = folder(user / "QVUndo-99999999999999999999999999");
    const fs::path negative = folder(user / "QVUndo--5");
    const fs::path leading_zero = folder(user / ("QVUndo-0" + std::to_string(EndedProcess())));
    const fs::path shared_old = folder(tmp / undo_name(EndedProcess()));  // not ours to clean
    const fs::path link = user / undo_name(EndedProcess());
    // A link named like a stale folder: neither the link nor what it points to may be removed.
    fs::create_directory_symlink(elsewhere, link);
    const fs::path plain_file = user / undo_name(EndedProcess());
    std::ofstream(plain_file) << "x";
    // Someone else's folder: really another owner when the test may give one away.
    const fs::path foreign = folder(user / undo_name(EndedProcess()));
    // Only root can give a folder away. Otherwise it remains an ordinary stale folder of this
    // user, which the clean-up may remove, so its survival is checked only when chown succeeded.
    const bool can_chown = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;

    TQuovaneMainForm main;
    main.show();
    EXPECT_FALSE(fs::exists(stale));
    for (const fs::path& kept : {running, overflow, negative, leading_zero, shared_old})
        EXPECT_TRUE(fs::exists(kept / "QV1Undo0.~#~")) << kept;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    EXPECT_TRUE(fs::is_regular_file(plain_file));
    if (can_chown) {
        EXPECT_TRUE(fs::exists(foreign / "QV1Undo0.~#~"));
    }

    // This run's copies go to a folder of its own inside the user's folder.
    TTestWindow* w = Open(main, "Gold-D");
    w->Edit(1);
    const fs::path own = user / undo_name(::getpid());
    ASSERT_TRUE(fs::is_directory(own));
    // Masking with the group and other bits must leave nothing: only the owner may enter the
    // folder.
    EXPECT_EQ(fs::status(own).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::path(w->UndoManager().FileName(0)).parent_path(), own);
    EXPECT_TRUE(fs::exists(w->UndoManager().FileName(0)));
    w->close();
}

TEST_F(ShellUi, AFolderPlantedUnderTheUsersTemporaryNameGetsNoUndoCopies) {
    const fs::path tmp = base_ / "tmp";
    TTempDirScope scope(tmp);
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directories(elsewhere);
    // The scope above has already created tmp, so the link can take the place where the user's
    // folder would be made.
    fs::create_directory_symlink(elsewhere, tmp / ("qv-user-" + std::to_string(::getuid())));
    ASSERT_EQ(UserTempFolder(), "");

    TQuovaneMainForm main;
    main.show();
    TTestWindow* w = Open(main, "Gold-D");
    main.MdiArea()->setActiveSubWindow(w);
    w->Edit(1);
    main.UpdateCommandStates();
    // The edit itself goes through, but no copy was stored, so there is nothing to undo and
    // nothing was written through the link.
    EXPECT_FALSE(main.UndoAction()->isEnabled());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    w->close();
}

TEST_F(ShellUi, CloseAnsweredWithCancelKeepsTheProgramRunning) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    TTestWindow* w = Open(main, "Gold-D");
    w->modified = true;

    prompt.Answer(kMrCancel);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.ChartTabBar()->count(), 1);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Do you want to save your current workspace first?");
    // Also holds when no settings file exists yet, since ReadIni then returns an empty string.
    EXPECT_EQ(ReadIni().find("State"), std::string::npos) << "placement written on a refused close";

    // The window is still modified, so closing asks again; No lets it close, and only now is the
    // placement written.
    prompt.Answer(kMrNo);
    EXPECT_TRUE(main.close());
    EXPECT_NE(ReadIni().find("State="), std::string::npos);
}

TEST_F(ShellUi, AnExceptionReachingTheEventLoopIsShownAndTheProgramGoesOn) {
    TScriptedPrompt prompt;
    struct Thrower : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("Cannot access data file. Check symbol and try again.");
            return QObject::event(e);
        }
    } thrower;
    QEvent event(QEvent::User);
    // sendEvent delivers at once through the application's notify, where a handler's exception can
    // be caught. If it were not caught there, it would leave this line and fail the test before
    // the checks.
    QCoreApplication::sendEvent(&thrower, &event);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Cannot access data file. Check symbol and try again.");
}

}  // namespace
