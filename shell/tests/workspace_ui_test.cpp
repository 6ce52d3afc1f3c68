// Workspaces driven through the main window on the offscreen platform: a
// stand-in chart window kind whose content is a chart element, saved, closed
// and reopened; damaged files; flipping; the dialogs; tiling; printing.
#include "core/ui/tests/qt_test_support.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/message_dialogs.h"
#include "core/ui/message_forms.h"
#include "chart/chart_element.h"
#include "core/text_utils.h"
#include "shell/window_tiling.h"
#include "shell/workspace_file.h"
#include "shell/workspace_folders.h"
#include "shell/tests/shell_test_app.h"
#include "shell/tests/workspace_menu_steps.h"
#include "platform/tests/child_process_support.h"
#include "core/ui/file_list_boxes.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/base/mdi_base_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/base/window_kinds.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_prompts.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/tools_windows.h"

#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds a real main form per test and drives its screen manager, menus, tabs and keys against
// files in a temporary folder. The fixture points the program's folder and TMPDIR there and
// installs a factory for TTestChart. Windows come either from OpenChart directly or from workspace
// text that the screen manager reads through LoadChartElement. Two globals steer that loading: the
// symbols that may load, and a hook run halfway through. Modal boxes block the call that shows
// them, so their handler or scripted answer has to be set up beforehand.
TQvApplication& App() { return ShellTestApp(); }

// The charts that exist on disk for the stand-in chart window.
std::set<std::string> g_existing_charts;
// Runs inside a chart window's loading, as a key press or a timer could.
std::function<void()> g_while_loading;

// A chart window whose whole content is a chart element; its chart is the
// "symbol" of its chart pane, and it fails to load a chart that does not exist.
class TTestChart : public TQVMDIBaseForm, public IChartWindow {
public:
    // Gives the window an id from the start, so one built directly by a test has an id to write,
    // and LoadChartElement has one to hand to TChartElement::Read.
    TTestChart() { content.id = NewChartWindowId(); }
    // Follows the pane's current symbol. A chart without a user title is therefore named by it:
    // the rename prompt for the CORN chart starts with "CORN".
    std::string DefaultTitle() const override { return Symbol(); }
    // The same 0 that WorkspaceText writes as windowType for its charts; the list windows of the
    // tests further down use 1 and 3.
    int WindowType() const override { return 0; }
    std::string ElementName() const override { return "chart"; }
    // Plain flag, raised by the tests by hand. Nothing in this class sets it to true, not even
    // SetSymbol, so a test that wants the save question has to set it.
    bool IsModified() const override { return modified; }
    // Writes through the same TChartElement that LoadChartElement fills, which is how notes,
    // update settings and pane come through a save and a reopening.
    void WriteContent(pugi::xml_node e) override { content.WriteContent(e); }
    // Clearing the flag here lets a test see that a save really reached the window; the Ctrl+S
    // test relies on it.
    void MarkSaved() override { modified = false; }
    // Reads placement and content first, since the symbol to be checked is only known from the
    // content. Then it runs the hook, and only after that decides whether the chart exists. On
    // failure the window keeps what it read, its caption is not updated, and the reason comes back
    // to the caller: "no chart CORN" ends up in the log as "Unable to open chart: no chart CORN".
    bool LoadChartElement(const pugi::xml_node& e, bool, std::string& reason) override {
        ReadPlacement(e);
        // The window's present id is passed in before the assignment replaces content, so Read
        // still sees the id given by the constructor.
        content = TChartElement::Read(e, content.id);
        // The hook runs while the screen manager is still in the middle of reading a workspace.
        // The flipping test uses this moment to request a second flip.
        if (g_while_loading) g_while_loading();
        // An element without a chart pane or symbol gives an empty string, which is not among the
        // fixture's symbols, so it fails like a missing chart.
        if (!g_existing_charts.count(Symbol())) {
            reason = "no chart " + Symbol();
            return false;
        }
        // Comes last because the caption may fall back on DefaultTitle, which needs the content
        // just read.
        UpdateCaption();
        return true;
    }
    // Keeps the rectangle it was given, so the print test can check the margin arithmetic without
    // looking into the PDF. The frame and the symbol put something on the page.
    void PrintToRect(QPainter& painter, const QRect& rect) override {
        printed = rect;
        painter.drawRect(rect);
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(Symbol()));
    }
    void ArrangePanes() override {}
    void RepaintChart() override {}
    // Records the last request only; there is no panel to show.
    void ShowTopPanel(bool on) override { last_bar_panel = on; }
    bool HasUnsavedSwings() const override { return swings; }
    std::string ChartSymbol() const override { return Symbol(); }
    std::string ChartIntervalText() const override { return "D"; }
    std::string ChartId() const override { return content.id; }
    // There is no bar data behind this window. What the tests need to know about its chart comes
    // from the symbol in the pane's element.
    TChart* GetChart() const override { return nullptr; }
    void RefreshPanes() override {}
    bool HasTimeIndicators() const override { return false; }
    bool IsTrainingMode() const override { return false; }
    void MarkBar(int) override {}
    void ToggleTabbedStudies() override {}
    void UpdateFromFile() override {}

    // pugixml returns an empty string for an attribute of a missing node, so this works before a
    // pane has been set and gives "" then.
    std::string Symbol() const { return content.chartbox.Node().attribute("symbol").value(); }
    // Replaces the whole pane by one that carries nothing but the symbol; other attributes or
    // children would be lost. The document ends with this method, so later calls of Symbol()
    // depend on Set keeping the element beyond it. The window is not marked as modified.
    void SetSymbol(const std::string& symbol) {
        pugi::xml_document d;
        d.append_child("chartbox").append_attribute("symbol") = symbol.c_str();
        content.chartbox.Set(d.first_child());
        UpdateCaption();
    }

    // The one store behind reading, writing, the symbol and the id. It is open to the tests so
    // they can put in notes or update settings without a user interface.
    TChartElement content;
    bool modified = false;
    // Set by a test to stand for swings not yet saved to their file, which brings up a question of
    // its own when the workspace is saved.
    bool swings = false;
    // Starts as true, so the first click in the panel test is seen as a change to false.
    bool last_bar_panel = true;
    // Stays a null rectangle until PrintToRect has been called.
    QRect printed;
};

// Collects log texts for as long as the object lives. The constructor puts it in place of the
// current log and the destructor puts that one back, so several of them must end in the reverse
// order of their creation, as local variables do.
class TRecordingLog final : public TLog {
public:
    // The member lines is declared before previous_ and is therefore built first. It is ready
    // before SetLog makes this object the log and a line can arrive; swapping the two declarations
    // would break that.
    TRecordingLog() : previous_(SetLog(this)) {}
    // The destructor's body runs before the members are destroyed, so the old log is back before
    // the list goes away.
    ~TRecordingLog() override { SetLog(previous_); }
    // Drops the level and the flag; the tests compare texts alone.
    void AddLine(int, std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;

private:
    TLog* previous_;
};

// Gives each test a fresh folder tree and the chart window factory, and undoes both afterwards.
// The exe folder, TMPDIR, the window kinds and the two globals belong to the whole process, so a
// change to one of them in SetUp needs its counterpart in TearDown.
class Workspaces : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        base_ = fs::temp_directory_path() / ("qv_ws_" + std::to_string(::getpid()));
        // Clears what a broken-off run with the same process id may have left, so no old workspace
        // or QV.INI is read.
        fs::remove_all(base_);
        fs::create_directories(base_ / "bin");
        fs::create_directories(base_ / "tmp");
        // From here on the program takes base_/bin as its own folder. The tests find its settings
        // in base_/QV.INI, one level up from there.
        UseExeFolder((base_ / "bin").string() + "/");
        const char* tmp = std::getenv("TMPDIR");
        // Copied into a string at once, because the setenv that follows may make the pointer
        // returned by getenv invalid.
        old_tmp_ = tmp ? tmp : "";
        ::setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
        // Asked for only after UseExeFolder, so that the groups folder belongs to this test's tree
        // and not to a real installation.
        groups_ = fs::path(GetGroupsFolder());
        // Set anew for each test, because some erase CORN or add symbols of their own.
        g_existing_charts = {"GOLD", "CORN", "BONDS", "SILVER", "WHEAT"};
        g_while_loading = nullptr;
        // Ignores the host and the parent it is given and hands back a bare window.
        WindowKinds().create_chart_window = [](IShellHost&, QWidget*) { return new TTestChart; };
    }
    void TearDown() override {
        WindowKinds().create_chart_window = nullptr;
        g_while_loading = nullptr;
        // An empty old_tmp_ means that TMPDIR was not set or was empty; in both cases the variable
        // is removed instead of being set to nothing.
        if (old_tmp_.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", old_tmp_.c_str(), 1);
        UseExeFolder("");
        // Gives the owner's rights back on base_ itself, not on the folders below it. A test that
        // locks a deeper folder has to unlock it itself, or remove_all may fail there.
        fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(base_);
    }
    // Opens a chart without a file and without LoadChartElement, so the symbol need not be in
    // g_existing_charts. The symbol and title are set before the tab is added, so the tab can
    // start with the right text. A null rectangle leaves the size and place that adoption gave; an
    // empty title leaves the symbol as the title.
    TTestChart* OpenChart(TQuovaneMainForm& main, const std::string& symbol, QRect at = {},
                          const std::string& title = "") {
        auto* w = new TTestChart;
        w->SetSymbol(symbol);
        main.ScreenManager()->AdoptWindow(w);
        if (!at.isNull()) w->setGeometry(at);
        if (!title.empty()) w->SetUserTitle(title);
        w->UpdateCaption();
        main.ScreenManager()->AddWindowTab(w);
        return w;
    }
    // Keeps one entry per window in tab order, so an index here is also a tab's index. A window of
    // another class becomes a null pointer instead of being left out, which keeps the positions
    // right.
    std::vector<TTestChart*> Charts(TQuovaneMainForm& main) {
        std::vector<TTestChart*> out;
        for (TQVMDIBaseForm* w : main.ScreenManager()->WindowsInTabOrder()) out.push_back(dynamic_cast<TTestChart*>(w));
        return out;
    }
    // Shows a window that is not a TTestChart as "?", so a comparison fails visibly instead of
    // going through a null pointer.
    std::vector<std::string> Symbols(TQuovaneMainForm& main) {
        std::vector<std::string> out;
        for (TTestChart* c : Charts(main)) out.push_back(c ? c->Symbol() : "?");
        return out;
    }
    // A file that cannot be opened gives an empty string, with no error. The failed-save test uses
    // this to compare before and after even where there was no file.
    static std::string Read(const fs::path& p) {
        std::stringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        return s.str();
    }
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete on disk when the test goes on to read it.
        std::ofstream(p, std::ios::binary) << text;
    }
    // A workspace file of one chart window per symbol.
    static std::string WorkspaceText(const std::vector<std::string>& symbols) {
        // Several tests search for pieces of this text, such as selectedIndex="-1", left="0" and
        // width="300", and replace them by length. A change of the wording here has to be followed
        // there.
        std::string t = "<?xml version=\"1.0\"?>\n<QV6 version=\"6.01\">\n  <Workspace selectedIndex=\"-1\">\n";
        int left = 0;
        for (const auto& s : symbols) {
            t += "    <chart windowType=\"0\" windowStatus=\"0\" left=\"" + std::to_string(left) +
                 "\" top=\"10\" width=\"300\" height=\"200\" userTitle=\"\" notes=\"\" id=\"7\">"
                 "<chartbox symbol=\"" + s + "\"/></chart>\n";
            // Moves each window 20 to the right of the one before: for GOLD, CORN and BONDS the
            // left edges are 0, 20 and 40.
            left += 20;
        }
        return t + "  </Workspace>\n</QV6>\n";
    }
    fs::path base_, groups_;
    std::string old_tmp_;
};

// Compares the saved file byte for byte at three points: saved twice without a change, and saved
// again after closing and reopening. Whatever a window loses or gains on the way through reading
// and writing shows up as a difference, even where no expectation names it.
TEST_F(Workspaces, ThreeChartsSavedClosedAndReopenedAsTheyWere) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    TTestChart* gold = OpenChart(main, "GOLD", {10, 20, 300, 200});
    OpenChart(main, "CORN", {40, 60, 320, 180}, "My corn");
    TTestChart* bonds = OpenChart(main, "BONDS", {70, 5, 250, 240});
    gold->content.notes = "watch the gap";
    bonds->content.update = {true, 5, 60};
    // The tabs were GOLD, CORN, BONDS and are now BONDS, GOLD, CORN. Tab 1, selected next, is
    // therefore GOLD, and the file has to follow the tab order instead of the order of opening.
    main.ChartTabBar()->moveTab(2, 0);  // dragged to the front
    main.SelectTab(1);
    main.PdlAction()->setChecked(true);

    const fs::path file = groups_ / "Metals" / "Morning.qvw";
    // Saving does not make the folder: a later test expects "No such file or directory" when it is
    // missing.
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
    const std::string first = Read(file);
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
    EXPECT_EQ(Read(file), first) << "a second save of an unchanged workspace";
    EXPECT_TRUE(main.windowTitle().endsWith(" - (Metals) - Morning")) << main.windowTitle().toStdString();

    struct Seen { std::string symbol, tab, id, notes; QRect geometry; };
    // Plain copies of what the windows show, because the windows are closed before the comparison.
    std::vector<Seen> before;
    for (TTestChart* c : Charts(main))
        before.push_back({c->Symbol(), "", c->ChartId(), c->content.notes, c->geometry()});
    for (int i = 0; i < 3; ++i) before[i].tab = main.ChartTabBar()->tabText(i).toStdString();

    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
    EXPECT_TRUE(Charts(main).empty());
    EXPECT_TRUE(main.windowTitle().endsWith(" - Untitled"));
    // Switched off by hand, so that finding it checked later proves the workspace file set it and
    // it was not merely left over.
    main.PdlAction()->setChecked(false);

    main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
    const auto after = Charts(main);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i]->Symbol(), before[i].symbol) << i;
        EXPECT_EQ(main.ChartTabBar()->tabText(static_cast<int>(i)).toStdString(), before[i].tab) << i;
        EXPECT_EQ(after[i]->ChartId(), before[i].id) << i;
        EXPECT_EQ(after[i]->content.notes, before[i].notes) << i;
        EXPECT_EQ(after[i]->geometry(), before[i].geometry) << i;
    }
    // Checks the copy itself: had the drag not changed the order, before and after could agree and
    // still both be wrong.
    EXPECT_EQ(before[0].symbol, "BONDS");
    EXPECT_EQ(before[2].tab, "My corn");
    EXPECT_EQ(after[0]->content.update, (TChartUpdate{true, 5, 60}));
    EXPECT_EQ(main.ChartTabBar()->currentIndex(), 1);
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), after[1]);
    EXPECT_TRUE(main.PdlAction()->isChecked());
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), file.string());
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
    EXPECT_EQ(Read(file), first) << "reopened and saved again";
    EXPECT_TRUE(prompt.messages.empty());

    // The next start opens it again when asked to.
    main.ScreenManager()->CloseWorkspace();
    // Stored with other separators and case, as a carried-over installation may have it.
    std::string stored = (groups_ / "METALS" / "morning.QVW").string();
    // Together with the changed case this gives a path ending in \METALS\morning.QVW for a file
    // stored as Metals/Morning.qvw. The start-up has to find the real file from it, although the
    // file system here may tell the two apart.
    std::replace(stored.begin(), stored.end(), '/', '\\');
    Write(base_ / "QV.INI", "[Open]\nOpenLast=1\nDefaultWorkspace=" + stored + "\n");
    TQuovaneMainForm next;
    next.show();
    // Polls instead of comparing at once, since the last workspace may be opened from the event
    // loop after the window is shown.
    QTRY_COMPARE(Charts(next).size(), size_t(3));
    EXPECT_EQ(Symbols(next), (std::vector<std::string>{"BONDS", "GOLD", "CORN"}));
}

// Windows' placements read from files and written again: a minimized window
// keeps its normal size (not its icon's) and stays minimized, selected tab or
// not; a maximized window that is not the selected tab stays within the area
// and comes back to its normal bounds; a width or height below 0 keeps the
// window's own.
TEST_F(Workspaces, MinimizedAndMaximizedWindowsComeBackAsSavedWithTheirNormalSize) {
    // One arrangement of three windows: which tab is selected and what state each window was saved
    // in.
    struct Case {
        const char* what;
        int selected;
        std::vector<int> status;   // per window: 0 normal, 1 minimized, 2 maximized
    };
    const Case cases[] = {
        {"minimized and selected, another maximized", 0, {1, 2, 0}},
        {"maximized not selected", 1, {2, 0, 1}},
        {"minimized not selected", 1, {1, 0, 0}},
    };
    const std::vector<std::string> symbols = {"GOLD", "CORN", "BONDS"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string t = "<?xml version=\"1.0\"?>\n<QV6 version=\"6.01\">\n  <Workspace selectedIndex=\"" +
                        std::to_string(c.selected) + "\">\n";
        // Gives each window its own corner, so a mix-up shows: the three lie at (20, 10), (50, 30)
        // and (80, 50), all 310 by 210.
        for (size_t i = 0; i < symbols.size(); ++i)
            t += "    <chart windowType=\"0\" windowStatus=\"" + std::to_string(c.status[i]) + "\" left=\"" +
                 std::to_string(20 + 30 * i) + "\" top=\"" + std::to_string(10 + 20 * i) +
                 "\" width=\"310\" height=\"210\" userTitle=\"\" notes=\"\" id=\"7\"><chartbox symbol=\"" + symbols[i] +
                 "\"/></chart>\n";
        const fs::path file = groups_ / "Placed" / "three.qvw";
        Write(file, t + "  </Workspace>\n</QV6>\n");
        TScriptedPrompt prompt;
        TQuovaneMainForm main;
        // Makes the area large enough for three windows of 310 by 210 at these corners, so a
        // smaller size found later does not come from lack of room.
        main.resize(900, 700);
        main.show();
        main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
        QApplication::processEvents();
        const auto charts = Charts(main);
        ASSERT_EQ(charts.size(), 3u);
        EXPECT_EQ(main.ChartTabBar()->currentIndex(), c.selected);
        const QSize area = main.MdiArea()->viewport()->size();
        for (size_t i = 0; i < charts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(charts[i]->isMinimized(), c.status[i] == 1);
            if (c.status[i] == 2) {
                EXPECT_TRUE(charts[i]->isMaximized());
            }
            // Holds for the maximized window too, even when it is not the selected tab: it may
            // fill the area but not go beyond it.
            EXPECT_LE(charts[i]->width(), area.width());
            EXPECT_LE(charts[i]->height(), area.height());
        }
        ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(file.c_str()));
        std::vector<pugi::xml_node> elements;
        for (pugi::xml_node e : saved.child("QV6").child("Workspace").children("chart")) elements.push_back(e);
        ASSERT_EQ(elements.size(), c.status.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(i);
            const pugi::xml_node e = elements[i];
            const int status = e.attribute("windowStatus").as_int();
            // A maximized window the area switched away from may come back normal; none is lost to an icon.
            if (c.status[i] == 1) {
                EXPECT_EQ(status, 1);
            }
            // Checked for all three states. For a minimized window this is the normal size, which
            // would be lost if the icon's size were written.
            EXPECT_EQ(e.attribute("width").as_int(), 310);
            EXPECT_EQ(e.attribute("height").as_int(), 210);
            // For a minimized window only the size and status are checked in the file; its place
            // is checked below, by restoring it.
            if (status != 1) {
                EXPECT_EQ(e.attribute("left").as_int(), static_cast<int>(20 + 30 * i));
                EXPECT_EQ(e.attribute("top").as_int(), static_cast<int>(10 + 20 * i));
            }
        }
        // Restored, the icon takes its normal bounds again (beside a
        // maximized window the area would maximize it).
        const bool any_maximized = std::count(c.status.begin(), c.status.end(), 2) > 0;
        for (size_t k = 0; k < charts.size(); ++k)
            if (c.status[k] == 1 && !any_maximized) {
                charts[k]->showNormal();
                EXPECT_EQ(charts[k]->geometry(), QRect(static_cast<int>(20 + 30 * k), static_cast<int>(10 + 20 * k), 310, 210));
            }
        main.ScreenManager()->CloseWorkspace(false);
    }

    // A width or height below 0 keeps the window's own size; one too large is brought within bounds.
    struct SizeCase {
        // Text instead of numbers, so ReadPlacement meets the attribute just as a file would hold
        // it.
        const char* width;
        const char* height;
        QSize expected;
    };
    const SizeCase sizes[] = {
        {"-5", "200", {kBaseFormWidth, 200}},
        {"300", "-1", {300, kBaseFormHeight}},
        {"-300", "-300", {kBaseFormWidth, kBaseFormHeight}},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        // Needs no main form: placement is read by the window alone. In the first case, -5 by 200,
        // only the width falls back, giving kBaseFormWidth by 200; the two sides are judged
        // separately.
        TTestChart w;
        pugi::xml_document d;
        pugi::xml_node e = d.append_child("chart");
        e.append_attribute("left") = 5;
        e.append_attribute("top") = 6;
        e.append_attribute("width") = c.width;
        e.append_attribute("height") = c.height;
        w.ReadPlacement(e);
        EXPECT_EQ(w.geometry(), QRect(QPoint(5, 6), c.expected));
    }
}

// Makes the second save fail at the system's level, then checks four things: the return value, the
// old file's bytes, the one message, and that the folder holds nothing but the workspace.
TEST_F(Workspaces, AFailedSaveKeepsTheOldFileAndSaysSo) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    OpenChart(main, "GOLD", {10, 20, 300, 200});
    const fs::path folder = groups_ / "Locked";
    const fs::path file = folder / "Day.qvw";
    fs::create_directories(folder);
    ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
    const std::string old = Read(file);

    OpenChart(main, "CORN", {40, 60, 320, 180});
    // Without the write right nothing can be created or renamed in the folder, while the file in
    // it can still be read.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Rights do not stop the superuser; a file-size limit stops every writer.
    const bool superuser = ::geteuid() == 0;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over a file-size limit sends SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write return an error that the program can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    if (superuser) {
        rlimit small = saved;
        // A workspace with two charts is longer than 64 bytes, so the write stops partway. Only
        // the soft limit is lowered; the hard limit stays, which allows it to be raised again.
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The result is kept and checked only after the limit, the signal handler and the folder's
    // rights are restored. Otherwise the limit would also hit the files and output of the test
    // program itself.
    const bool written = main.ScreenManager()->WriteWorkspaceFile(file.string());
    if (superuser) ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_FALSE(written);
    EXPECT_EQ(Read(file), old);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("Unable to save the workspace \"" + file.string() + "\""), std::string::npos)
        << prompt.messages[0];
    // Counts the folder's entries: one means Day.qvw alone, with no half-written temporary file
    // next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no file left beside";
}

// Closing the program with a changed chart, Yes to "save first?", and a save
// the system refuses: the program stays open as after Cancel, the message
// names the system's reason and speaks of a kept file only when there was
// one; once the fault is gone the next close asks again and saves the chart.
// Made as root would meet them: a file its owner made read-only, a folder
// that is a file, a folder gone, a small full disk.
TEST_F(Workspaces, AFailedSaveAtCloseKeepsTheProgramOpenAndAsksAgain) {
    child_process::TSmallDisk disk("qv_ws_disk");
    // One way for a save to fail: how to cause it, how to undo it, the system's reason expected in
    // the message, and whether a file was there before. The last decides if the message may say
    // that something was kept.
    struct Case {
        const char* name;
        fs::path file;
        std::function<void()> make_fault, remove_fault;
        const char* why;
        bool existed;
    };
    const fs::path locked = groups_ / "Locked" / "Day.qvw";
    const fs::path under_file = groups_ / "NotAFolder" / "Day.qvw";
    const fs::path gone = groups_ / "Gone" / "Day.qvw";
    const fs::path full = disk.Folder() / "Day.qvw";
    // The functions in this list hold references to the paths and the disk above, so those have to
    // stay in scope for as long as the list is used.
    std::vector<Case> cases = {
        {"read-only file", locked,
         [&] {
             Write(locked, "old");
             fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         [&] { fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write); }, "The file is read-only",
         true},
        {"folder that is a file", under_file, [&] { Write(under_file.parent_path(), "a file"); },
         [&] {
             // The plain file has to go first, since a folder cannot be made where a file of that
             // name lies.
             fs::remove(under_file.parent_path());
             fs::create_directories(under_file.parent_path());
         },
         "Not a directory", false},
        {"folder gone", gone, [] {}, [&] { fs::create_directories(gone.parent_path()); }, "No such file or directory",
         false},
    };
    if (disk.Mounted())
        cases.push_back({"full disk", full,
                         [&] {
                             Write(full, "old");
                             disk.Fill();
                         },
                         [&] { fs::remove(disk.Folder() / "filler"); }, "No space left on device", true});
    else
        std::cout << "[ NOTE     ] the full disk is not tried: " << disk.Why() << "\n";
    for (const Case& c : cases) {
        // Declared before the main form and so destroyed after it; the form's questions and
        // messages have a prompt to go to for its whole life.
        TScriptedPrompt prompt;
        auto main = std::make_unique<TQuovaneMainForm>();
        main->show();
        TTestChart* gold = OpenChart(*main, "GOLD", {10, 20, 300, 200});
        gold->modified = true;
        // Names the workspace without writing it. The save at closing then goes straight to this
        // path, without a Save As dialog.
        main->ScreenManager()->SetWorkspaceFile(c.file.string());
        c.make_fault();
        // Empty in the cases without a file; the comparison after the failed save then checks that
        // nothing readable was made there.
        const std::string before = Read(c.file);

        prompt.Answer(kMrYes);  // "Do you want to save your current workspace first?"
        main->close();
        // A refused close leaves the window visible, and this is how the test tells it from an
        // accepted one.
        ASSERT_TRUE(main->isVisible()) << c.name << ": the program ended after a failed save";
        ASSERT_EQ(prompt.questions.size(), 1u) << c.name;
        EXPECT_EQ(Symbols(*main), std::vector<std::string>{"GOLD"}) << c.name;
        EXPECT_TRUE(gold->IsModified()) << c.name;
        EXPECT_EQ(Read(c.file), before) << c.name;
        ASSERT_EQ(prompt.messages.size(), 1u) << c.name;
        const std::string& told = prompt.messages[0];
        EXPECT_NE(told.find("Unable to save the workspace \"" + c.file.string() + "\": " + c.why), std::string::npos)
            << c.name << ": " << told;
        // Compares two truths: the word "kept" has to be there when a file existed and has to be
        // missing when none did.
        EXPECT_EQ(told.find("kept") != std::string::npos, c.existed) << c.name << ": " << told;

        // The fault gone, closing asks again and the chart goes into the file.
        c.remove_fault();
        prompt.Answer(kMrYes);
        main->close();
        EXPECT_FALSE(main->isVisible()) << c.name;
        // Two in all, one for each attempt to close. The failed save neither asked a second time
        // by itself nor cleared the chart's modified flag.
        EXPECT_EQ(prompt.questions.size(), 2u) << c.name;
        EXPECT_NE(Read(c.file).find("symbol=\"GOLD\""), std::string::npos) << c.name;
    }
}

// Runs one damaged or odd file after another through the same main form. The counts of messages
// and log lines are running totals, so a step added in the middle shifts the numbers expected
// after it.
TEST_F(Workspaces, BadFilesSayWhatIsWrongAndOpenTheRest) {
    TScriptedPrompt prompt;
    TRecordingLog log;
    TQuovaneMainForm main;
    main.show();
    // Four windows or more bring up the progress window while they load.
    const std::string whole = WorkspaceText({"GOLD", "CORN", "BONDS", "SILVER"});

    // Truncated inside the third window.
    const fs::path cut = groups_ / "cut.qvw";
    // The text stops just before the word BONDS, inside the symbol attribute. GOLD and CORN are
    // complete elements before that point; the third has no end and must not open.
    Write(cut, whole.substr(0, whole.find("BONDS")));
    main.ScreenManager()->ReadWorkspaceFile(cut.string(), true);
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"GOLD", "CORN"}));
    ASSERT_EQ(prompt.messages.size(), 1u);
    // rfind with position 0 tests for the beginning of the text: the message has to start with
    // these words, and whatever follows is left open.
    EXPECT_EQ(prompt.messages[0].rfind("The workspace \"" + cut.string() + "\" is damaged", 0), 0u)
        << prompt.messages[0];
    main.ScreenManager()->CloseWorkspace();

    // Not XML at all: nothing opens, the workspace stays untitled.
    const fs::path junk = groups_ / "junk.qvw";
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The count is 8 bytes of signature, 2 zeros and 6 letters.
    Write(junk, std::string("\x89PNG\r\n\x1a\n\0\0binary", 16));
    main.ScreenManager()->ReadWorkspaceFile(junk.string(), true);
    EXPECT_TRUE(Charts(main).empty());
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[1], "Unable to open \"" + junk.string() + "\"");
    EXPECT_FALSE(main.ScreenManager()->HasWorkspaceFile());

    // A chart that no longer exists is logged; the others open.
    g_existing_charts.erase("CORN");
    const fs::path gone = groups_ / "gone.qvw";
    Write(gone, whole);
    main.ScreenManager()->ReadWorkspaceFile(gone.string(), true);
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"GOLD", "BONDS", "SILVER"}));
    EXPECT_EQ(main.ChartTabBar()->count(), 3);
    // The first line of the whole test: the two damaged files before it were told in message
    // boxes, not in the log. A missing chart is the other way round, so the message count stays at
    // 2.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Unable to open chart: no chart CORN");
    EXPECT_EQ(prompt.messages.size(), 2u);

    // Without a chart window kind the charts are logged and skipped.
    main.ScreenManager()->CloseWorkspace();
    WindowKinds().create_chart_window = nullptr;
    main.ScreenManager()->ReadWorkspaceFile(gone.string(), true);
    EXPECT_TRUE(Charts(main).empty());
    // The one line from before and one for each of the file's four charts, which makes 5.
    EXPECT_EQ(log.lines.size(), 5u);

    // Placements no screen could show are brought within bounds.
    WindowKinds().create_chart_window = [](IShellHost&, QWidget*) { return new TTestChart; };
    main.ScreenManager()->CloseWorkspace();
    std::string huge = WorkspaceText({"GOLD"});
    // The smallest int as the left edge and a width near a thousand million: arithmetic on them
    // could overflow if they were taken as they stand. The counts 8 and 11 are the lengths of the
    // texts replaced.
    huge.replace(huge.find("left=\"0\""), 8, "left=\"-2147483648\"");
    huge.replace(huge.find("width=\"300\""), 11, "width=\"999999999\"");
    Write(groups_ / "huge.qvw", huge);
    main.ScreenManager()->ReadWorkspaceFile((groups_ / "huge.qvw").string(), true);
    ASSERT_EQ(Charts(main).size(), 1u);
    EXPECT_LE(Charts(main)[0]->width(), 10000);
    EXPECT_GE(Charts(main)[0]->x(), -10000);

    // A missing file does nothing at all.
    main.ScreenManager()->ReadWorkspaceFile((groups_ / "none.qvw").string(), true);
    // Still the two messages of the damaged files. Neither the charts that did not open nor the
    // file that is not there brought up a box.
    EXPECT_EQ(prompt.messages.size(), 2u);
}

// The selected window is named by its element's place in the file: a chart
// that does not open neither moves the selection to the window after it nor
// shifts it when its kept element is written back.
TEST_F(Workspaces, TheSelectedWindowIsTheOneItsElementOpened) {
    TRecordingLog log;
    TQuovaneMainForm main;
    main.show();
    g_existing_charts.erase("CORN");
    std::string text = WorkspaceText({"GOLD", "CORN", "BONDS", "SILVER"});
    // The 18 is the length of selectedIndex="-1". Index 2 counts elements from 0, so it names
    // BONDS. As CORN does not open, BONDS is on tab 1; taking 2 as a tab's number would select
    // SILVER.
    text.replace(text.find("selectedIndex=\"-1\""), 18, "selectedIndex=\"2\"");
    const fs::path file = groups_ / "Metals" / "four.qvw";
    Write(file, text);
    main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
    ASSERT_EQ(Symbols(main), (std::vector<std::string>{"GOLD", "BONDS", "SILVER"}));
    ASSERT_TRUE(main.ScreenManager()->CurrentTabWindow());
    EXPECT_EQ(dynamic_cast<TTestChart*>(main.ScreenManager()->CurrentTabWindow())->Symbol(), "BONDS");
    // SILVER's tab clicked, then saved: its element is the fourth.
    QTabBar* tabs = main.ChartTabBar();
    // A real click on tab 2, SILVER, the last of the three that opened.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(dynamic_cast<TTestChart*>(main.ScreenManager()->CurrentTabWindow())->Symbol(), "SILVER");
    MenuAction(main, "&Save Workspace")->trigger();
    const auto saved = LoadWorkspaceFile(file.string());
    ASSERT_EQ(saved->windows.size(), 4u);
    // CORN opened no window, yet its element is written back in second place. That makes SILVER
    // the fourth element, so the saved index is 3 while its tab is 2.
    EXPECT_STREQ(saved->windows[1].child("chartbox").attribute("symbol").value(), "CORN");
    EXPECT_EQ(saved->header.selected_index, 3);
}

// Twelve windows, damaged inside the sixth: the five before it open; saving
// over the file after adding a chart keeps the damaged file whole beside it,
// and the message names the copy. Later saves write the file alone.
TEST_F(Workspaces, SavingOverADamagedWorkspaceKeepsTheDamagedFileBesideIt) {
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back("S" + std::to_string(i));
    for (const std::string& s : twelve) g_existing_charts.insert(s);
    const std::string whole = WorkspaceText(twelve);
    // Points at the symbol attribute of the sixth chart. Five complete chart elements lie before
    // it, which is why S1 to S5 open in both cases.
    const size_t sixth = whole.find("symbol=\"S6\"");
    struct Case { const char* name; std::string text; };
    std::string random_bytes = whole;
    // A fixed sequence that only looks random: it starts with 11, 168 and 69 and is the same in
    // each run, so a failure can be repeated. It overwrites 40 bytes and leaves the length of the
    // text as it was.
    for (size_t i = 0; i < 40; ++i) random_bytes[sixth + i] = static_cast<char>((i * 157 + 11) % 256);
    const Case cases[] = {
        {"cut", whole.substr(0, sixth)},
        {"random", random_bytes},
    };
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        TQuovaneMainForm main;
        main.show();
        const fs::path file = groups_ / "Damaged" / (std::string(c.name) + ".qvw");
        Write(file, c.text);
        main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
        ASSERT_EQ(Symbols(main), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5"})) << c.name;
        // Adds a sixth window and marks it as modified, so that closing asks about saving over the
        // damaged file.
        OpenChart(main, "GOLD", {10, 20, 300, 200})->modified = true;

        prompt.Answer(kMrYes);  // "Do you want to save your current workspace first?"
        ASSERT_TRUE(main.ScreenManager()->CloseWorkspace()) << c.name;
        const fs::path kept = file.string() + ".bak";
        EXPECT_EQ(Read(kept), c.text) << c.name << ": the copy is the damaged file, every window it held";
        // The first message came when the damaged file was opened; the second comes with the save
        // and names the copy.
        ASSERT_EQ(prompt.messages.size(), 2u) << c.name;
        EXPECT_NE(prompt.messages[1].find("\"" + kept.string() + "\""), std::string::npos) << prompt.messages[1];

        // The new file holds the windows that were open; saved again, no second copy.
        main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
        // The new file is undamaged and holds the five windows that could be read and the added
        // one. The other seven of the twelve live on only in the copy.
        EXPECT_EQ(Symbols(main), (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "GOLD"})) << c.name;
        ASSERT_TRUE(main.ScreenManager()->WriteWorkspaceFile(file.string()));
        EXPECT_FALSE(fs::exists(file.string() + ".bak2")) << c.name;
        EXPECT_EQ(prompt.messages.size(), 2u) << c.name;
        main.ScreenManager()->CloseWorkspace(false);
    }
}

// The alerts or quotes window of the test: one of a kind, placement only.
class TTestListWindow : public TQVMDIBaseForm {
public:
    // UpdateCaption may call DefaultTitle. Inside this constructor such a call reaches this
    // class's own version, and type_ is already set by then, so the title is right from the start.
    explicit TTestListWindow(int type) : type_(type) { UpdateCaption(); }
    std::string DefaultTitle() const override { return type_ == 3 ? "Alerts" : "Quotes"; }
    int WindowType() const override { return type_; }
    std::string ElementName() const override { return type_ == 3 ? "alertGrid" : "quoteList"; }

private:
    int type_;
};

// Reads one quotes and one alerts element with an unknown element between them. The unknown one
// opens nothing and does not disturb the placement of the two around it.
TEST_F(Workspaces, AlertsAndQuotesWindowsComeBackWithTheirPlacement) {
    WindowKinds().create_alerts_window = [](IShellHost&) { return new TTestListWindow(3); };
    WindowKinds().create_quotes_window = [](IShellHost&) { return new TTestListWindow(1); };
    TQuovaneMainForm main;
    main.show();
    TScreenManager& sm = *main.ScreenManager();
    const std::string list = "<QV6><Workspace>"
                             "<quoteList windowType=\"1\" left=\"30\" top=\"40\" width=\"210\" height=\"120\" userTitle=\"Q\"/>"
                             "<unknownWindow/>"
                             "<alertGrid windowType=\"3\" left=\"5\" top=\"6\" width=\"200\" height=\"100\"/>"
                             "</Workspace></QV6>";
    Write(groups_ / "lists.qvw", list);
    sm.ReadWorkspaceFile((groups_ / "lists.qvw").string(), true);
    auto windows = sm.WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->geometry(), QRect(30, 40, 210, 120));
    EXPECT_EQ(main.ChartTabBar()->tabText(0), "Q");
    EXPECT_EQ(windows[1]->geometry(), QRect(5, 6, 200, 100));
    ASSERT_TRUE(sm.WriteWorkspaceFile((groups_ / "lists.qvw").string()));
    const std::string saved = Read(groups_ / "lists.qvw");
    // The element read had no windowStatus; the written one has it as 0. The order of the
    // attributes is part of what is compared.
    EXPECT_NE(saved.find("<quoteList windowType=\"1\" windowStatus=\"0\" left=\"30\" top=\"40\" width=\"210\" "
                         "height=\"120\" userTitle=\"Q\" />"),
              std::string::npos)
        << saved;

    // A second alerts element closes the window the first one opened.
    sm.CloseWorkspace();
    // The second element ends up with no window at all: the alerts window exists once, and the
    // second element closes it instead of making another.
    Write(groups_ / "twice.qvw", "<QV6><Workspace><alertGrid/><alertGrid/></Workspace></QV6>");
    sm.ReadWorkspaceFile((groups_ / "twice.qvw").string(), true);
    EXPECT_TRUE(sm.WindowsInTabOrder().empty());
    WindowKinds().create_alerts_window = nullptr;
    WindowKinds().create_quotes_window = nullptr;
}

// Walks through a group forwards and backwards, then sends flips at awkward moments: during
// loading, during the save question, and by the timer. The steps build on one another, each
// starting from the workspace the last one left open.
TEST_F(Workspaces, FlippingStepsThroughTheGroupAndIgnoresAFlipUnderWay) {
    TScriptedPrompt prompt;
    const fs::path g = groups_ / "Grains";
    Write(g / "a.qvw", WorkspaceText({"GOLD"}));
    // The capital B tests the order of names. Case is ignored, giving a, B, c; by plain character
    // codes B would come first, and the step from a would lead to c.
    Write(g / "B.qvw", WorkspaceText({"CORN", "WHEAT"}));
    Write(g / "c.qvw", WorkspaceText({"BONDS"}));
    TQuovaneMainForm main;
    main.show();
    TScreenManager& sm = *main.ScreenManager();
    sm.FlipNext();  // no workspace open: nothing to flip from
    EXPECT_TRUE(Charts(main).empty());

    sm.ReadWorkspaceFile((g / "a.qvw").string(), true);
    struct Step { bool forward; const char* file; std::vector<std::string> symbols; };
    const Step steps[] = {
        {true, "B.qvw", {"CORN", "WHEAT"}}, {true, "c.qvw", {"BONDS"}}, {true, "a.qvw", {"GOLD"}},
        {false, "c.qvw", {"BONDS"}},
    };
    for (const auto& s : steps) {
        // The third step forward wraps from c to a, and the one step back wraps from a to c.
        s.forward ? sm.FlipNext() : sm.FlipPrevious();
        EXPECT_EQ(sm.WorkspaceFile(), (g / s.file).string());
        EXPECT_EQ(Symbols(main), s.symbols) << s.file;
    }
    EXPECT_TRUE(sm.FlippingEnabled());

    // A flip arriving while a workspace is being read is dropped before it closes anything.
    int nested = 0;
    // Called once for each chart being loaded. The workspace flipped to, a.qvw, has one chart, so
    // the count stays 1; had the inner flip gone through, loading B.qvw would have raised it.
    g_while_loading = [&] {
        ++nested;
        sm.FlipNext();
    };
    sm.FlipNext();
    g_while_loading = nullptr;
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"GOLD"}));

    // A flip arriving while the save question is up is dropped too.
    struct TFlipDuringQuestion final : TPrompt {
        TScreenManager* sm = nullptr;
        // Installs itself while it is being built and remembers the prompt it replaces, so the
        // scripted one is back when the inner scope ends.
        TPrompt* previous = SetPrompt(this);
        ~TFlipDuringQuestion() override { SetPrompt(previous); }
        void ShowMessage(const std::string&, const std::string&) override {}
        // Sends a flip while the outer flip waits for this answer, then says No, so that the outer
        // one goes on without saving.
        int AskButtons(const std::string&, uint16_t) override {
            sm->FlipNext();
            return kMrNo;
        }
    };
    {
        TFlipDuringQuestion asking;
        asking.sm = &sm;
        Charts(main)[0]->modified = true;
        sm.FlipNext();
    }
    // One step from a, although two flips were asked for; had the inner one counted, the workspace
    // would have moved differently.
    EXPECT_EQ(sm.WorkspaceFile(), (g / "B.qvw").string());
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"CORN", "WHEAT"}));
    sm.FlipPrevious();

    // A modified workspace whose save question is cancelled stays.
    Charts(main)[0]->modified = true;
    prompt.Answer(kMrCancel);
    sm.FlipNext();
    EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());
    // Cleared so that the automatic flip below meets no save question. The scripted prompt has no
    // answer waiting for one.
    Charts(main)[0]->modified = false;

    // Auto flip: the timer moves on by itself; only the stop item stays in the menu.
    sm.SetAutoFlipInterval(1);
    main.AutoFlipAction()->trigger();
    EXPECT_TRUE(sm.AutoFlipRunning());
    EXPECT_TRUE(main.StopAutoFlipAction()->isVisible());
    EXPECT_FALSE(main.ChartTabBar()->isEnabled());
    // Gives a one-second timer up to three seconds, so a slow machine does not fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(sm.WorkspaceFile()), QString::fromStdString((g / "B.qvw").string()),
                              3000);
    main.StopAutoFlipAction()->trigger();
    EXPECT_FALSE(sm.AutoFlipRunning());
    EXPECT_FALSE(main.StopAutoFlipAction()->isVisible());
    EXPECT_TRUE(main.ChartTabBar()->isEnabled());
}

// Cancel to the save question of the automatic flip keeps the workspace and
// ends the flip, the window the user's again: no question comes back by
// itself. The next "Auto Flip" starts it anew, and its next tick asks again.
// While a box is up, no tick flips or asks over it; once it is answered,
// the flip goes on.
TEST_F(Workspaces, AutoFlipEndsAtACancelledSaveQuestionAndNeverAsksOverAnOpenBox) {
    // Real boxes are needed here: a scripted prompt would answer at once, and the timer would
    // never meet an open dialog.
    TQtPrompt boxes;   // the program's own boxes
    const fs::path g = groups_ / "Metals";
    Write(g / "a.qvw", WorkspaceText({"GOLD"}));
    Write(g / "b.qvw", WorkspaceText({"SILVER"}));
    TQuovaneMainForm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TScreenManager& sm = *main.ScreenManager();
    OpenWorkspaceThroughTheMenu(main, g / "a.qvw");
    sm.SetAutoFlipInterval(1);
    ASSERT_EQ(Charts(main).size(), 1u);
    Charts(main)[0]->modified = true;
    int asked = 0;
    // Checks that the box is the save question before answering it, and counts the times it was
    // shown.
    auto cancel = [&asked](QWidget* box) {
        ++asked;
        const auto labels = box->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text().contains("Do you want to save your current workspace first?");
        }));
        QTest::keyClick(box, Qt::Key_C);   // C presses Cancel
    };
    // Runs the same steps twice. The chart stays modified after Cancel, so a restarted flip has to
    // ask once more; the count must equal the round's number.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        WhenModalShown(cancel, {}, "the save question");
        main.AutoFlipAction()->trigger();
        ASSERT_TRUE(sm.AutoFlipRunning());
        // Waits for both: the question has been answered and the flip has ended. The answer alone
        // comes a moment before the screen manager has acted on it.
        ASSERT_TRUE(WaitFor([&] { return asked == round && !sm.AutoFlipRunning(); }, 10000))
            << "asked " << asked << " times";
        EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());
        EXPECT_FALSE(main.StopAutoFlipAction()->isVisible()) << "the menus are back";
        EXPECT_TRUE(main.ChartTabBar()->isEnabled()) << "the charts are free again";
        // Three intervals on, nothing asked again.
        QTest::qWait(3000);
        EXPECT_EQ(asked, round);
        EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());
    }

    // A box up while the flip runs: no tick flips under it; answered, the flip goes on.
    Charts(main)[0]->modified = false;
    main.AutoFlipAction()->trigger();
    ASSERT_TRUE(sm.AutoFlipRunning());
    bool held = false;
    // The handler runs inside the box's own event loop. Its wait of three intervals lets the timer
    // tick while the box is still open, which is the case to be tested.
    WhenModalShown([&](QWidget* box) {
        QTest::qWait(3000);
        held = true;
        EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string()) << "flipped under an open box";
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Returns only when the handler has closed the box, so the variable held shows here that the
    // wait under the box really took place.
    ShowMessageBox("A question of a chart's tool");
    EXPECT_TRUE(held);
    EXPECT_TRUE(WaitFor([&] { return sm.WorkspaceFile() == (g / "b.qvw").string(); }, 10000));
    main.StopAutoFlipAction()->trigger();
    EXPECT_FALSE(sm.AutoFlipRunning());
}

TEST_F(Workspaces, AutoFlipIntervalIsKeptBetweenOneAndSixty) {
    // Registers the tools' windows, among them the whole-number prompt that the interval item
    // shows.
    RegisterToolsWindows();
    TQuovaneMainForm main;
    main.show();
    // Values outside 1 to 60 are ignored instead of being moved to the nearest limit, so the
    // interval remains at its default of 7.
    for (int bad : {0, 61, -5}) main.ScreenManager()->SetAutoFlipInterval(bad);
    EXPECT_EQ(main.ScreenManager()->AutoFlipInterval(), 7);
    // The whole-number prompt, from the keyboard: the interval typed over the
    // current one, Return for OK.
    WhenModalShown([](QWidget* w) {
        ASSERT_NE(qobject_cast<TGetIntegerForm*>(w), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(w->windowTitle(), "Auto Flipping");
        EXPECT_EQ(w->findChild<QLabel*>("PromptLabel")->text(), "Interval (seconds):");
        auto* spin = w->findChild<QSpinBox*>("ValueSpin");
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 60);
        EXPECT_EQ(spin->value(), 7);
        // Goes to the widget that has the focus, without clicking or clearing first. The result of
        // 12 shows that the 7 was selected and is replaced; otherwise the digits would have been
        // added to it.
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    main.SetAutoFlipIntervalItemClick();
    EXPECT_EQ(main.ScreenManager()->AutoFlipInterval(), 12);
    EXPECT_NE(Read(base_ / "QV.INI").find("AutoFlipInterval=12"), std::string::npos);
    // Cancel leaves it.
    WhenModalShown([](QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(QApplication::focusWidget(), "30");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    main.SetAutoFlipIntervalItemClick();
    EXPECT_EQ(main.ScreenManager()->AutoFlipInterval(), 12);
    // Both registries outlive the test. Emptying them lets the tests that follow start without the
    // tools' windows.
    ShellPrompts() = TShellPrompts{};
    PendingForms() = TPendingForms{};
}

// The interval stored in QV.INI is held to the prompt's 1 to 60 seconds: a 0
// must not flip without pause. No number, or one past an int, gives the default.
TEST_F(Workspaces, AStoredAutoFlipIntervalIsHeldToTheDialogsRange) {
    const std::pair<const char*, int> cases[] = {{"0", 1},  {"-1", 1},   {"99999999999", 7}, {"abc", 7},
                                                 {"61", 60}, {"2147483647", 60}, {"30", 30}};
    for (const auto& [stored, held] : cases) {
        // Written before the main form is built, because the interval is taken from the file when
        // the program starts. Unlike SetAutoFlipInterval, which ignores a value out of range, a
        // stored number is moved to the nearest limit: 0 becomes 1 and 61 becomes 60.
        WriteIniString(GetMainIniName(), "Workspace", "AutoFlipInterval", stored);
        TQuovaneMainForm main;
        EXPECT_EQ(main.ScreenManager()->AutoFlipInterval(), held) << stored;
    }
}

// Workspaces > Save Workspace As..., and the name typed as soon as the
// dialog shows, then Enter: the keys go into the name field, and the
// workspace is saved under that name.
TEST_F(Workspaces, SaveAsOpensWithItsNameFieldTakingTheKeys) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    OpenChart(main, "GOLD", {0, 0, 200, 100});
    bool ran = false;
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        ran = true;
        ASSERT_TRUE(ActivateForKeys(d));
        EXPECT_EQ(QApplication::focusWidget(), d->NameEdit) << "the keyboard is elsewhere";
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Closes the dialog if Enter did not, so that the modal call can return and the test fails
        // instead of hanging.
        if (d->isVisible()) d->reject();
    });
    // Whether an item is enabled is worked out by this call; without it the state could still be
    // the one from before the chart was opened.
    main.UpdateCommandStates();
    QAction* save_as = main.CommandAction(TCommandId::SaveWorkspaceAsMenuItem);
    ASSERT_TRUE(save_as && save_as->isEnabled());
    save_as->trigger();
    // Guards against a test that passes without doing anything: if the dialog never came up, the
    // checks in the handler would not have run.
    ASSERT_TRUE(ran);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{});
    EXPECT_EQ(fs::path(main.ScreenManager()->WorkspaceFile()).filename().string(), "typed.qvw");
}

TEST_F(Workspaces, SaveAsThroughTheDialogTakesTheWorkspaceExtension) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    OpenChart(main, "GOLD", {0, 0, 200, 100});
    fs::create_directories(groups_ / "Metals");
    // Arms the handler and then starts the save that shows the dialog. It works only while the
    // workspace has no file; with one, SaveWorkspace would write without asking, hence the
    // ForgetWorkspaceFile before each further use.
    auto save_as = [&](const std::string& name) {
        WhenModalShown([this, name](QWidget* w) {
            auto* d = qobject_cast<TManageWorkspacesForm*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Save Workspace");
            d->SetFolder((groups_ / "Metals").string());
            d->NameEdit->setText(QString::fromStdString(name));
            d->ActionButton->click();
            if (d->isVisible()) d->reject();
        });
        main.ScreenManager()->SaveWorkspace();  // untitled: runs Save As
    };
    // A blank name, saved with Enter in the name box: it says the name is missing.
    WhenModalShown([this](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        d->SetFolder((groups_ / "Metals").string());
        d->NameEdit->setText("  ");
        EXPECT_TRUE(ActivateForKeys(d));
        d->NameEdit->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "the dialog stays for a name";
        if (d->isVisible()) d->reject();
    });
    main.ScreenManager()->SaveWorkspace();
    EXPECT_FALSE(main.ScreenManager()->HasWorkspaceFile());
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"The workspace name is missing."});
    prompt.messages.clear();

    save_as("../../escape");
    EXPECT_FALSE(main.ScreenManager()->HasWorkspaceFile());
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The name would lead out of the group's folder. It is refused as a name and the workspace
    // stays without a file.
    EXPECT_EQ(prompt.messages[0], "\"../../escape\" is not a valid workspace name");

    // Only ".qvw" is the extension of a workspace's name: every other dot stays in it.
    const std::pair<const char*, const char*> names[] = {
        {"Gold.txt", "Gold.txt.qvw"}, {"plan 1.5", "plan 1.5.qvw"}, {"x.qvw", "x.qvw"}, {" v2.QVW ", "v2.QVW"}};
    for (const auto& [typed, file] : names) {
        main.ScreenManager()->ForgetWorkspaceFile();
        save_as(typed);
        // Shows the rule on four names: "Gold.txt" and "plan 1.5" get .qvw added, "x.qvw" is left
        // alone, and " v2.QVW " loses its blanks but keeps its capitals, since the extension
        // counts in either case.
        EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), (groups_ / "Metals" / file).string()) << typed;
    }
    EXPECT_EQ(ListWorkspaceFiles((groups_ / "Metals").string()),
              (std::vector<std::string>{"Gold.txt.qvw", "plan 1.5.qvw", "v2.QVW", "x.qvw"}));

    // Replacing asks first; No keeps the dialog open (and the test cancels it).
    main.ScreenManager()->ForgetWorkspaceFile();
    prompt.Answer(kMrNo);
    save_as("plan 1.5");
    // The file exists from the loop above, so one question comes up. After No the workspace must
    // still be without a file.
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_FALSE(main.ScreenManager()->HasWorkspaceFile());

    // The workspace with a dot in its name opens through the menu, is saved
    // to the same file, and flipping steps from it to the next name.
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
    const fs::path plan = groups_ / "Metals" / "plan 1.5.qvw";
    OpenWorkspaceThroughTheMenu(main, plan);
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), plan.string());
    EXPECT_EQ(Symbols(main), std::vector<std::string>{"GOLD"});
    OpenChart(main, "CORN");
    MenuAction(main, "&Save Workspace")->trigger();
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), plan.string());
    // Would exist if the part after the dot had been taken for an extension and cut off when
    // saving.
    EXPECT_FALSE(fs::exists(groups_ / "Metals" / "plan 1.qvw"));
    ASSERT_TRUE(main.ScreenManager()->CloseWorkspace());
    OpenWorkspaceThroughTheMenu(main, plan);
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"GOLD", "CORN"}));
    // By name, v2.QVW follows plan 1.5.qvw in this folder, and stepping back has to find the
    // dotted name again.
    main.ScreenManager()->FlipNext();
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), (groups_ / "Metals" / "v2.QVW").string());
    main.ScreenManager()->FlipPrevious();
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), plan.string());
}

// A long workspace name is the main window's caption, cut by the window
// manager: the window keeps its width and can still be made narrower.
TEST_F(Workspaces, ALongWorkspaceNameNeverWidensTheMainWindow) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    OpenChart(main, "GOLD", {0, 0, 200, 100});
    fs::create_directories(groups_ / "Metals");
    const int width = main.width();
    const int least = main.minimumWidth();
    // With .qvw the file name has 244 characters, long for a caption but below the 255 that common
    // file systems allow.
    const std::string name(240, 'w');
    WhenModalShown([this, &name](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        d->SetFolder((groups_ / "Metals").string());
        d->NameEdit->setText(QString::fromStdString(name));
        d->ActionButton->click();
        if (d->isVisible()) d->reject();
    });
    main.ScreenManager()->SaveWorkspace();
    ASSERT_EQ(main.ScreenManager()->WorkspaceFile(), (groups_ / "Metals" / (name + ".qvw")).string());
    ASSERT_TRUE(main.windowTitle().contains(QString::fromStdString(name)));
    // Lets pending layout work run first, since a widening caused by the title might only take
    // effect then.
    QApplication::processEvents();
    EXPECT_EQ(main.width(), width);
    EXPECT_EQ(main.minimumWidth(), least);
    main.resize(width - 50, main.height());
    QApplication::processEvents();
    EXPECT_LT(main.width(), width) << "the main window can be made narrower again";
}

TEST_F(Workspaces, SaveQuestionsDecideWhetherTheWorkspaceCloses) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    TScreenManager& sm = *main.ScreenManager();
    TTestChart* gold = OpenChart(main, "GOLD", {0, 0, 200, 100});
    gold->modified = true;

    // Yes on an untitled workspace runs Save As; cancelling it keeps everything open.
    prompt.Answer(kMrYes);
    // Cancels the Save As dialog. The cancelled save has to stop the closing as well, or the chart
    // would be lost after the user had said Yes to saving.
    WhenModalShown([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(sm.CloseWorkspace());
    EXPECT_EQ(Charts(main).size(), 1u);

    // Unsaved swings: Yes to the question cancels the save and writes nothing.
    const fs::path file = groups_ / "Swings.qvw";
    sm.SetWorkspaceFile(file.string());
    gold->swings = true;
    // Yes means the opposite of the usual here: the question asks whether to cancel the save, so
    // after Yes no file may exist.
    prompt.Answer(kMrYes);
    sm.SaveWorkspace();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(prompt.questions.back().text,
              " One or more of the charts in this workspace\n\rcontain swings that have not been saved.\n\r"
              "Do you want to cancel the current save operation\n\rso you can save the swing file(s)?");
    gold->swings = false;

    // Yes on a titled workspace saves it and closes.
    prompt.Answer(kMrYes);
    // Closes the chart as well, so gold is not used after this line.
    EXPECT_TRUE(sm.CloseWorkspace());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(Charts(main).empty());
}

// Opens a good and a bad workspace and then deletes a file and its group, watching how
// DefaultWorkspace in QV.INI follows along and so decides the folder in which the next dialog
// starts.
TEST_F(Workspaces, OpenAndDeleteThroughTheDialog) {
    TScriptedPrompt prompt;
    const fs::path metals = groups_ / "Metals";
    Write(metals / "a.qvw", WorkspaceText({"GOLD"}));
    Write(metals / "b.qvw", WorkspaceText({"CORN", "WHEAT"}));
    Write(metals / "junk.qvw", "not a workspace");
    // Names a file in Metals, which is why the first dialog opens in that folder.
    Write(base_ / "QV.INI", "[Open]\nDefaultWorkspace=" + (metals / "b.qvw").string() + "\n");
    TQuovaneMainForm main;
    main.show();
    TScreenManager& sm = *main.ScreenManager();

    auto open = [&](const char* name) {
        WhenModalShown([name, &metals](QWidget* w) {
            auto* d = qobject_cast<TManageWorkspacesForm*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Open Workspace");
            EXPECT_FALSE(d->NameEdit->isVisible());
            EXPECT_EQ(d->Folder(), metals.string());
            d->FileList->SelectName(name);
            QListWidgetItem* item = d->FileList->currentItem();
            ASSERT_NE(item, nullptr);
            // Sends the list's own double-click signal for the chosen item, which picks the file
            // without needing its position on the screen.
            emit d->FileList->itemDoubleClicked(item);
        });
        sm.OpenWorkspace();
    };
    open("a.qvw");
    EXPECT_EQ(Symbols(main), (std::vector<std::string>{"GOLD"}));
    EXPECT_NE(Read(base_ / "QV.INI").find("DefaultWorkspace=" + (metals / "a.qvw").string()), std::string::npos);
    open("junk.qvw");
    // The GOLD chart is gone too: the open workspace is closed before the new file is read, and a
    // file that cannot be read does not bring it back.
    EXPECT_TRUE(Charts(main).empty());
    EXPECT_EQ(prompt.messages.back(), "Unable to open \"" + (metals / "junk.qvw").string() + "\"");
    EXPECT_NE(Read(base_ / "QV.INI").find("DefaultWorkspace=\n"), std::string::npos) << Read(base_ / "QV.INI");

    // Deleting a workspace and then its group, each after a Yes.
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Delete Workspace");
        EXPECT_FALSE(d->NewGroupButton->isVisible());
        // The failed opening emptied DefaultWorkspace, so the dialog starts in the groups folder
        // and no longer in Metals.
        EXPECT_EQ(d->Folder(), groups_.string());
        d->SetFolder(metals.string());
        d->FileList->SelectName("b.qvw");
        // The same button twice, first with No and then with Yes: the file may go only after the
        // second.
        prompt.Answer(kMrNo);
        d->DeleteWorkspaceButton->click();
        EXPECT_TRUE(fs::exists(metals / "b.qvw"));
        prompt.Answer(kMrYes);
        d->DeleteWorkspaceButton->click();
        EXPECT_FALSE(fs::exists(metals / "b.qvw"));
        // Left are a.qvw and junk.qvw; the list is filled again after deleting.
        EXPECT_EQ(d->FileList->count(), 2);
        prompt.Answer(kMrYes);
        // The group still holds those two files and is removed together with them. The dialog then
        // moves up to the groups folder, which itself cannot be deleted.
        d->DeleteGroupButton->click();
        EXPECT_FALSE(fs::exists(metals));
        EXPECT_EQ(d->Folder(), groups_.string());
        EXPECT_FALSE(d->DeleteGroupButton->isEnabled());
        d->reject();
    });
    sm.DeleteWorkspaceDialog();
    EXPECT_TRUE(fs::is_directory(groups_));
}

TEST_F(Workspaces, GroupsDialogStaysInsideTheGroupsFolder) {
    TScriptedPrompt prompt;
    TQuovaneMainForm main;
    main.show();
    fs::create_directories(groups_ / "Metals");
    fs::create_directories(base_ / "Groups2");
    Write(base_ / "QV.INI", "[Open]\nDefaultWorkspace=" + (groups_ / "Metals" / "x.qvw").string() + "\n");
    std::string chosen = "unset";
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Folder(), groups_.string());  // the default workspace is gone
        EXPECT_FALSE(d->ActionButton->isVisible());
        EXPECT_EQ(d->CancelButton->text(), "Close");
        EXPECT_FALSE(d->DeleteGroupButton->isEnabled()) << "the groups folder itself";
        // Leaving the tree, even for a folder whose name starts the same, jumps back.
        d->SetFolder((base_ / "Groups2").string());
        // Groups2 lies beside the groups folder and its path begins with the same letters. A check
        // by plain text comparison of the beginning would let it through.
        EXPECT_EQ(d->Folder(), groups_.string());
        d->SetFolder(base_.string());
        EXPECT_EQ(d->Folder(), groups_.string());
        d->SetFolder((groups_ / "Metals").string());
        EXPECT_TRUE(d->DeleteGroupButton->isEnabled());
        // New groups: an existing name and a name leading out are refused.
        for (const char* name : {"..", "Sub/../../x", "Gold"}) {
            // Armed inside the outer dialog's handler, so it catches the smaller name dialog that
            // the click on the New Group button opens on top.
            WhenModalShown([name](QWidget* g) {
                ASSERT_NE(g, nullptr);
                g->findChild<QLineEdit*>("NameEdit")->setText(name);
                g->findChild<QPushButton*>("OKButton")->click();
                if (g->isVisible()) qobject_cast<QDialog*>(g)->reject();
            });
            d->NewGroupButton->click();
        }
        d->CancelButton->click();
    });
    // Written after the handler is set up but before the dialog is shown, so Gold is there when
    // the handler tries to use that name.
    Write(groups_ / "Metals" / "Gold" / "keep.qvw", "x");  // "Gold" exists beforehand
    chosen = main.ScreenManager()->ChooseWorkspaceGroup();
    // Closing with the button returns the folder last shown; leaving through reject, further down,
    // returns an empty string.
    EXPECT_EQ(chosen, (groups_ / "Metals").string());
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{".. is in use, or is not valid",
                                                         "Sub/../../x is in use, or is not valid",
                                                         "Gold is in use, or is not valid"}));
    EXPECT_FALSE(fs::exists(base_ / "x"));

    // A new group is made and the list moves into it.
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        WhenModalShown([](QWidget* g) {
            g->findChild<QLineEdit*>("NameEdit")->setText("  Softs ");
            g->findChild<QPushButton*>("OKButton")->click();
        });
        d->NewGroupButton->click();
        d->reject();  // the close box returns nothing
    });
    EXPECT_EQ(main.ScreenManager()->ChooseWorkspaceGroup(), "");
    // The name was typed with blanks around it and they were removed. The group is there although
    // the dialog was left without a choice.
    EXPECT_TRUE(fs::is_directory(groups_ / "Softs"));
}

TEST_F(Workspaces, TabRenamedByRightClickAndTilingFollowsTabOrder) {
    TQuovaneMainForm main;
    main.show();
    TTestChart* a = OpenChart(main, "GOLD", {5, 5, 100, 100});
    TTestChart* b = OpenChart(main, "CORN", {15, 15, 100, 100});
    TTestChart* c = OpenChart(main, "BONDS", {25, 25, 100, 100});
    QTabBar* tabs = main.ChartTabBar();
    main.SelectTab(1);
    main.SelectTab(9);  // ignored
    EXPECT_EQ(tabs->currentIndex(), 1);
    WhenModalShown([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), "Title");
        EXPECT_EQ(input->labelText(), "Enter title for this window");
        EXPECT_EQ(input->textValue(), "CORN");
        input->setTextValue("Corn, the big picture");
        input->accept();
    });
    // The click falls on tab 0, GOLD, but the handler expects CORN: the window renamed is that of
    // the selected tab, not the one under the mouse.
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(tabs->tabText(1), "Corn, the big picture");
    EXPECT_EQ(b->UserTitle(), "Corn, the big picture");

    // Changes the tab order to CORN, BONDS, GOLD, which differs from the order of opening; tiling
    // has to go by the tabs.
    tabs->moveTab(0, 2);  // GOLD dragged to the end
    main.ScreenManager()->TileVertical();
    const TRect area = main.ScreenManager()->GetClientArea();
    const auto rects = TileVerticalRects(3, area.width, area.height);
    const std::vector<TTestChart*> order = {b, c, a};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(order[i]->geometry(), QRect(rects[i].left, rects[i].top, rects[i].width, rects[i].height)) << i;
    c->close();
    main.ScreenManager()->TileHorizontal();
    const auto two = TileHorizontalRects(2, area.width, area.height);
    // With BONDS closed, CORN and GOLD remain, so GOLD takes the second of two rectangles. The
    // closed window must not leave a gap.
    EXPECT_EQ(a->geometry(), QRect(two[1].left, two[1].top, two[1].width, two[1].height));
}

TEST_F(Workspaces, CopiedChartPastesBesideTheOriginalWithItsOwnId) {
    TRecordingLog log;
    TQuovaneMainForm main;
    main.show();
    // Nothing has been copied yet. TMPDIR points to the test's empty folder, so a copy made by a
    // program outside the test cannot be picked up.
    main.ScreenManager()->PasteChart();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Copied chart not found");
    EXPECT_FALSE(main.PasteChartAction()->isEnabled());

    TTestChart* gold = OpenChart(main, "GOLD", {50, 60, 300, 200}, "Gold weekly");
    main.UpdateCommandStates();
    EXPECT_TRUE(main.CopyChartAction()->isEnabled());
    main.CopyChartAction()->trigger();
    const std::string file = CopyChartFilePath();
    // The copy lies one folder deep inside the temporary folder, not directly in it.
    EXPECT_EQ(fs::path(file).parent_path().parent_path(), base_ / "tmp");
    EXPECT_TRUE(main.PasteChartAction()->isEnabled());
    main.PasteChartAction()->trigger();
    const auto charts = Charts(main);
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[1]->Symbol(), "GOLD");
    const int step = main.ScreenManager()->CascadeStep();
    EXPECT_EQ(charts[1]->pos(), gold->pos() + QPoint(step, step)) << "a title bar below and right of the original";
    // The original's title "Gold weekly" is not carried over. The copy goes by its symbol and has
    // a different id, so the two windows can be told apart.
    EXPECT_EQ(charts[1]->UserTitle(), "");
    EXPECT_NE(charts[1]->ChartId(), gold->ChartId());
    // Still the one line from the early attempt: the real paste reported nothing.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Workspaces, PrintsTheActiveChartInsideTheMarginsToPdf) {
    Write(base_ / "QV.INI", "[PrintMarginsPortrait]\nLeft=10\nTop=10\nRight=5\nBottom=5\n");
    TQuovaneMainForm main;
    main.show();
    TTestChart* gold = OpenChart(main, "GOLD", {0, 0, 200, 100});
    main.MdiArea()->setActiveSubWindow(gold);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const fs::path pdf = base_ / "chart.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    main.ScreenManager()->PrintActiveChart(printer);
    // Letter at 600 pixels per inch: 5100 by 6600.
    EXPECT_EQ(gold->printed, QRect(600, 600, 5100 - 600 - 300, 6600 - 600 - 300));
    EXPECT_EQ(Read(pdf).rfind("%PDF", 0), 0u);
    // No wait cursor is left behind after printing.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The main window made active, as a user's keys need it.
void Activate(QWidget& w) {
    // The window is shown before it is activated, because a hidden window cannot take the focus.
    // If the wait fails, the failure is recorded but only this function ends; the calling test
    // goes on.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Compares the whole text, including the ampersand that marks the shortcut letter, and returns the
// first match among the actions below this widget, or null if there is none.
QAction* MenuItem(QWidget& main, const QString& text) {
    for (QAction* a : main.findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

TEST_F(Workspaces, CaptionIsTheWorkspaceAloneEvenWithAMaximizedChart) {
    const fs::path file = groups_ / "Metals" / "gold.qvw";
    Write(file, WorkspaceText({"GOLD", "CORN"}));
    TQuovaneMainForm main;
    main.show();
    const QString version = QString::fromStdString(GetVersionText());
    EXPECT_EQ(main.windowTitle(), "Quovane " + version + " - Untitled");
    main.ScreenManager()->ReadWorkspaceFile(file.string(), true);
    const QString caption = "Quovane " + version + " - (Metals) - gold";
    EXPECT_EQ(main.windowTitle(), caption);
    // Qt adds the title of a maximized child window to the main window's caption by itself. The
    // caption has to stay as it was when a chart is maximized, when another becomes active and
    // when it is restored.
    Charts(main)[0]->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), caption);
    main.MdiArea()->setActiveSubWindow(Charts(main)[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), caption);
    Charts(main)[1]->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), caption);
}

TEST_F(Workspaces, PageKeysAndFlipItemsActOnlyWhileFlippingIsOn) {
    const fs::path g = groups_ / "Grains";
    Write(g / "a.qvw", WorkspaceText({"GOLD"}));
    Write(g / "b.qvw", WorkspaceText({"CORN"}));
    TQuovaneMainForm main;
    Activate(main);
    TScreenManager& sm = *main.ScreenManager();
    sm.ReadWorkspaceFile((g / "a.qvw").string(), true);
    QAction* flipping = MenuItem(main, "&Flipping Workspace");
    ASSERT_NE(flipping, nullptr);
    ASSERT_FALSE(sm.FlippingEnabled());
    EXPECT_FALSE(main.FlipNextAction()->isEnabled());
    EXPECT_FALSE(main.FlipPreviousAction()->isEnabled());
    // With flipping off, both ways are tried, the key and the item. Qt does nothing when a
    // disabled action is triggered, so the file must be unchanged after the two.
    QTest::keyClick(&main, Qt::Key_PageDown);
    main.FlipNextAction()->trigger();
    EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());

    flipping->trigger();
    ASSERT_TRUE(sm.FlippingEnabled());
    EXPECT_TRUE(main.FlipNextAction()->isEnabled());
    EXPECT_TRUE(main.FlipPreviousAction()->isEnabled());
    QTest::keyClick(&main, Qt::Key_PageDown);
    EXPECT_EQ(sm.WorkspaceFile(), (g / "b.qvw").string());
    QTest::keyClick(&main, Qt::Key_PageUp);
    EXPECT_EQ(sm.WorkspaceFile(), (g / "a.qvw").string());
    // Going back from the first of two workspaces wraps around to the second.
    main.FlipPreviousAction()->trigger();
    EXPECT_EQ(sm.WorkspaceFile(), (g / "b.qvw").string());

    flipping->trigger();
    EXPECT_FALSE(main.FlipNextAction()->isEnabled());
    QTest::keyClick(&main, Qt::Key_PageUp);
    EXPECT_EQ(sm.WorkspaceFile(), (g / "b.qvw").string());
}

TEST_F(Workspaces, WorkspaceAndPrintKeysReachTheirItems) {
    TScriptedPrompt prompt;
    fs::create_directories(groups_ / "Metals");
    TQuovaneMainForm main;
    Activate(main);
    QString title;
    // F2 opens the workspace dialog in its open mode.
    WhenModalShown([&](QWidget* w) {
        // Keeps the title for a check after the key press, which returns only when the dialog has
        // been closed.
        title = w ? w->windowTitle() : QString();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    Activate(main);  // a closed dialog leaves the activation to the window system
    QTest::keyClick(&main, Qt::Key_F2);
    EXPECT_EQ(title, "Open Workspace");

    TTestChart* gold = OpenChart(main, "GOLD", {0, 0, 200, 100});
    main.MdiArea()->setActiveSubWindow(gold);

    // Ctrl+S on an untitled workspace asks for a name; Enter in the name box saves.
    WhenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        d->SetFolder((groups_ / "Metals").string());
        d->NameEdit->setFocus();
        QTest::keyClicks(d->NameEdit, "Gold");
        QTest::keyClick(d->NameEdit, Qt::Key_Return);
        if (d->isVisible()) d->reject();
    });
    Activate(main);
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(title, "Save Workspace");
    EXPECT_EQ(main.ScreenManager()->WorkspaceFile(), (groups_ / "Metals" / "Gold.qvw").string());
    EXPECT_TRUE(fs::exists(groups_ / "Metals" / "Gold.qvw"));

    // Titled: Ctrl+S saves without a dialog.
    Activate(main);  // a closed dialog leaves the activation to the window system
    gold->modified = true;
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    // MarkSaved is what clears this flag, so it shows that the save took place without looking at
    // the file.
    EXPECT_FALSE(gold->modified);

    // Ctrl+P prints a chart window only.
    main.UpdateCommandStates();
    EXPECT_TRUE(main.PrintAction()->isEnabled());
    bool print_dialog = false;
    WhenModalShown([&](QWidget* w) {
        print_dialog = qobject_cast<QPrintDialog*>(w) != nullptr;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    Activate(main);  // a closed dialog leaves the activation to the window system
    QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(print_dialog);

    auto* list = new TTestListWindow(3);
    main.ScreenManager()->AdoptWindow(list);
    main.ScreenManager()->AddWindowTab(list);
    main.MdiArea()->setActiveSubWindow(list);
    // The active window is now a list and not a chart. The item has to follow the change of the
    // active window by itself, as the test does not call UpdateCommandStates here.
    EXPECT_FALSE(main.PrintAction()->isEnabled());
    Activate(main);  // a closed dialog leaves the activation to the window system
    // Counts the modal windows that come up during the key press; none may, since the item is
    // disabled.
    EXPECT_EQ(ModalWindowsDuring([&] { QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier); }), 0);
    main.MdiArea()->setActiveSubWindow(gold);
    EXPECT_TRUE(main.PrintAction()->isEnabled());
}

TEST_F(Workspaces, NewChartWindowsOpenAtTheBaseSizeInsideTheVisibleArea) {
    // This setting is not covered by the fixture's SetUp and TearDown, so the test keeps the old
    // value and puts it back at the end.
    const auto old_new_chart = WindowKinds().new_chart;
    WindowKinds().new_chart = [](IShellHost& sm, QWidget*) -> TQVMDIBaseForm* {
        auto* w = new TTestChart;
        w->SetSymbol("GOLD");
        sm.AdoptWindow(w);
        return w;
    };
    TQuovaneMainForm main;
    main.show();
    main.resize(760, 520);
    QCoreApplication::processEvents();
    const QRect visible(QPoint(0, 0), main.MdiArea()->viewport()->size());
    // A window of 532 by 322 has to fit, or the check that it lies wholly inside could not succeed
    // wherever it were placed.
    ASSERT_GE(visible.width(), 532);
    ASSERT_GE(visible.height(), 322);
    // Several in a row, since each new window is moved on from the last: the later ones would run
    // out of the area if the steps did not start over in time.
    for (int i = 0; i < 6; ++i) {
        main.NewChartAction()->trigger();
        QCoreApplication::processEvents();
        TTestChart* w = Charts(main).back();
        EXPECT_EQ(w->size(), QSize(532, 322)) << i;
        EXPECT_TRUE(visible.contains(w->geometry())) << i << ": " << w->x() << "," << w->y();
    }
    EXPECT_EQ(Charts(main).size(), 6u);
    WindowKinds().new_chart = old_new_chart;
}

// Uses two open charts with only one of them active, which tells a button that reaches both
// windows from one that acts on the active window alone.
TEST_F(Workspaces, LastBarInfoButtonShowsOrHidesThePanelOfEveryOpenChart) {
    TQuovaneMainForm main;
    main.show();
    auto* button = qobject_cast<QToolButton*>(main.CommandWidget(TCommandId::LastBarDisplayToggleButton));
    ASSERT_NE(button, nullptr);
    main.UpdateCommandStates();
    EXPECT_FALSE(button->isEnabled());  // no chart
    TTestChart* gold = OpenChart(main, "GOLD", {0, 0, 200, 100});
    TTestChart* corn = OpenChart(main, "CORN", {200, 0, 200, 100});
    main.MdiArea()->setActiveSubWindow(corn);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->isChecked());

    // The right panel's button acts on mouse-down; the release changes nothing.
    ASSERT_EQ(button->parentWidget(), main.CommandWidget(TCommandId::DocRight));
    QWidget* tool = button;
    // A click is a press and a release. If the release counted as well, the panel would be
    // switched twice and be back where it started.
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_FALSE(gold->last_bar_panel);
    EXPECT_FALSE(corn->last_bar_panel);
    EXPECT_FALSE(button->isChecked());
    // The choice is also stored, so it can outlast the program; it is checked in the file because
    // the windows' flags would not show that.
    EXPECT_NE(Read(base_ / "QV.INI").find("Last Bar Display=0"), std::string::npos) << Read(base_ / "QV.INI");

    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_TRUE(gold->last_bar_panel);
    EXPECT_TRUE(corn->last_bar_panel);
    EXPECT_TRUE(button->isChecked());
}

}  // namespace
