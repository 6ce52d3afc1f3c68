#include "shell/main_caption.h"
#include "shell/panel_placement.h"
#include "shell/base/undo_manager.h"
#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(MainCaption, GroupAndWorkspaceOrUntitled) {
    EXPECT_EQ(MainCaption("ver 6.0.0.0", ""), "Quovane ver 6.0.0.0 - Untitled");
    EXPECT_EQ(MainCaption("ver 6.0.0.0", "/qv/Groups/Metals/Gold.v2.qvw"),
              "Quovane ver 6.0.0.0 - (Metals) - Gold.v2");
    EXPECT_EQ(MainCaption("ver 6.0.0.0", "/qv/Groups/Plans.2027/plan 1.5.QVW"),
              "Quovane ver 6.0.0.0 - (Plans.2027) - plan 1.5");
}

TEST(PanelPlacement, StoredAboveZeroAppliesAndStaysInsideTheBar) {
    const TPanelPosition basic{2, 11};
    struct Case {
        TPanelPosition stored;
        TPanelPosition expected;
    };
    // A 1000 pixels wide bar of two 30-pixel rows; the panel is 300 by 28.
    const Case cases[] = {
        {{0, 0}, {2, 11}},          // nothing stored: the default
        {{-5, -1}, {2, 11}},        // below 0 keeps the default too
        {{32, 400}, {32, 400}},     // second row, further right
        {{0, 250}, {2, 250}},       // only the left was stored
        {{31, 0}, {31, 11}},        // only the top
        {{500, 20}, {32, 20}},      // below the bar: into its last row
        {{2, 5000}, {2, 700}},      // beyond the right edge: flush with it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceTopBarPanel(c.stored, basic, 1000, 300, 28), c.expected)
            << c.stored.top << "," << c.stored.left;
    }
    // A panel wider than the bar starts at its left edge.
    EXPECT_EQ(PlaceTopBarPanel({1, 364}, basic, 200, 300, 28), (TPanelPosition{1, 0}));
}

// Panels of one row follow each other instead of overlapping; other rows and
// hidden panels are left where they are.
TEST(ShellModel, PanelsOfOneRowNeverOverlap) {
    std::vector<TPanelBox> panels = {
        {{32, 11}, 200, true},    // live data, second row
        {{2, 11}, 420, true},     // basic panel, wider than the room before 364
        {{1, 364}, 150, true},    // Fib price at the same place as Fib time
        {{1, 364}, 90, true},     // Fib time
        {{1, 40}, 500, false},    // hidden: takes no room
    };
    EXPECT_EQ(KeepPanelsApart(panels, 1000), 2);
    EXPECT_EQ(panels[0].position, (TPanelPosition{32, 11}));
    EXPECT_EQ(panels[1].position, (TPanelPosition{2, 11}));
    EXPECT_EQ(panels[2].position, (TPanelPosition{1, 433}));
    EXPECT_EQ(panels[3].position, (TPanelPosition{1, 585}));
    EXPECT_EQ(panels[4].position, (TPanelPosition{1, 40}));
}

// A bar too narrow for a row: the panel that would run past its edge goes on
// to the next row, as far left as it stood, after the panels there, and on
// again, growing the bar, so that no panel is cut; one wider than the bar
// stays alone at its left edge.
TEST(ShellModel, PanelsThatRunPastTheBarGoOnToTheNextRow) {
    const struct {
        const char* what;
        int bar_width;
        std::vector<TPanelPosition> expected;
        int rows;
    } cases[] = {
        {"all fit", 1000, {{32, 11}, {2, 11}, {1, 433}, {1, 585}}, 2},
        {"Fib time after the live panel", 650, {{32, 11}, {2, 11}, {1, 433}, {31, 560}}, 2},
        {"Fib price after the live panel, Fib time below", 560, {{32, 11}, {2, 11}, {31, 410}, {61, 470}}, 3},
        {"the basic panel wider than the bar", 400, {{32, 11}, {2, 0}, {31, 250}, {61, 310}}, 3},
        {"one a row below the live panel", 300, {{32, 11}, {2, 0}, {61, 150}, {91, 210}}, 4},
        {"each alone", 200, {{32, 0}, {2, 0}, {61, 50}, {91, 110}}, 4},
    };
    for (const auto& c : cases) {
        std::vector<TPanelBox> panels = {
            {{32, 11}, 200, true}, {{2, 11}, 420, true}, {{1, 364}, 150, true}, {{1, 364}, 90, true}};
        EXPECT_EQ(KeepPanelsApart(panels, c.bar_width), c.rows) << c.what;
        for (size_t i = 0; i < panels.size(); ++i) {
            EXPECT_EQ(panels[i].position, c.expected[i]) << c.what << ", panel " << i;
            if (panels[i].width <= c.bar_width) {
                EXPECT_LE(panels[i].position.left + panels[i].width, c.bar_width) << c.what << ", panel " << i;
            }
        }
    }
}

struct PlacementCase {
    const char* name;
    TSavedPlacement saved;
    TPlacementResult expected;
};

TEST(WindowPlacement, AlwaysOpensOnAScreen) {
    const std::vector<TRect> screens = {{0, 0, 1920, 1080}};
    const TRect design{378, 184, 1163, 712};
    const PlacementCase cases[] = {
        {"nothing saved", {}, {TWindowState::Normal, design}},
        {"maximized ignores bounds", {.state = 2, .left = 10, .top = 10, .width = 50, .height = 50},
         {TWindowState::Maximized, design}},
        {"left beyond the screen", {.state = 0, .left = 5000, .top = 20, .width = 800, .height = 600},
         {TWindowState::Normal, {0, 20, 800, 600}}},
        {"forced without keys", {.force_position = true}, {TWindowState::Normal, {0, 0, 1920, 1080}}},
        {"far above and left", {.state = 0, .left = -30000, .top = -30000, .width = 800, .height = 600},
         {TWindowState::Normal, {0, 0, 800, 600}}},
        {"garbage sizes", {.state = 0, .left = 100, .top = 100, .width = 0, .height = 99999},
         {TWindowState::Normal, {100, 0, 200, 1080}}},
        {"overflowing values", {.state = 0, .left = 2147483647, .top = -2147483647 - 1, .width = 2147483647, .height = 5},
         {TWindowState::Normal, {0, 0, 1920, 200}}},
        {"unknown state", {.state = 7}, {TWindowState::Normal, design}},
    };
    for (const auto& c : cases) {
        const auto r = ComputeWindowPlacement(c.saved, design, screens);
        EXPECT_EQ(r.state, c.expected.state) << c.name;
        EXPECT_EQ(r.bounds, c.expected.bounds) << c.name << ": " << r.bounds.left << "," << r.bounds.top << " "
                                               << r.bounds.width << "x" << r.bounds.height;
    }
}

TEST(WindowPlacement, SecondScreenKeptWhenItExists) {
    const TRect design{378, 184, 1163, 712};
    const std::vector<TRect> one = {{0, 0, 1920, 1080}};
    const std::vector<TRect> right = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<TRect> left_and_below = {{0, 0, 1920, 1080}, {-1600, 0, 1600, 900}, {0, 1080, 1920, 1080}};
    const TSavedPlacement on_second{.state = 0, .left = 2000, .top = 50, .width = 1000, .height = 700};
    const TSavedPlacement on_left{.state = 0, .left = -1500, .top = 40, .width = 1000, .height = 700};
    const TSavedPlacement below{.state = 0, .left = 100, .top = 1200, .width = 1000, .height = 700};
    const struct {
        const char* name;
        TSavedPlacement saved;
        const std::vector<TRect>* screens;
        TRect expected;
    } cases[] = {
        {"right screen there", on_second, &right, {2000, 50, 1000, 700}},
        {"right screen gone", on_second, &one, {0, 50, 1000, 700}},
        {"left screen there", on_left, &left_and_below, {-1500, 40, 1000, 700}},
        {"left screen gone", on_left, &one, {0, 40, 1000, 700}},
        {"lower screen there", below, &left_and_below, {100, 1200, 1000, 700}},
        {"lower screen gone", below, &one, {100, 0, 1000, 700}},
        {"past the right screen too", {.state = 0, .left = 3500, .top = 50, .width = 800, .height = 600}, &right,
         {0, 50, 800, 600}},
    };
    for (const auto& c : cases) {
        const auto r = ComputeWindowPlacement(c.saved, design, *c.screens);
        EXPECT_EQ(r.bounds, c.expected) << c.name << ": " << r.bounds.left << "," << r.bounds.top << " "
                                        << r.bounds.width << "x" << r.bounds.height;
    }
}

TEST(UndoManager, CountsCopiesAndKeepsWindowsApart) {
    const fs::path temp = fs::temp_directory_path() / ("qv_undo_test_" + std::to_string(::getpid()));
    fs::create_directories(temp);
    TUndoManager a(temp), b(temp);
    EXPECT_NE(a.Stem(), b.Stem());
    EXPECT_FALSE(a.CanUndo());
    EXPECT_EQ(a.PreviousFile(), "");
    const std::string f0 = a.NextFile();
    const std::string f1 = a.NextFile();
    EXPECT_EQ(f0, a.FileName(0));
    EXPECT_EQ(f1.substr(f1.size() - 5), "1.~#~");
    EXPECT_EQ(a.PreviousFile(), f1);
    EXPECT_EQ(a.NextFile(), f1);  // the next copy writes over the one taken back
    EXPECT_TRUE(a.CanUndo());
    fs::remove_all(temp);
}

TEST(UndoManager, StartUpRemovesOnlyFoldersOfEndedProcesses) {
    const fs::path temp = fs::temp_directory_path() / ("qv_undo_clean_" + std::to_string(::getpid()));
    fs::create_directories(temp);
    // A process that has ended: a child that exits at once.
    pid_t child = ::fork();
    if (child == 0) _exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const fs::path ended = temp / ("QVUndo-" + std::to_string(child));
    const fs::path running = temp / ("QVUndo-" + std::to_string(::getppid()));
    const fs::path other = temp / "QVUndo-notapid";
    for (const auto& d : {ended, running, other}) {
        fs::create_directories(d);
        std::ofstream(d / "QV1Undo0.~#~") << "<QV4UNDO/>";
    }
    DeleteUndoFiles(temp);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running / "QV1Undo0.~#~"));
    EXPECT_TRUE(fs::exists(other));
    fs::remove_all(temp);
}
