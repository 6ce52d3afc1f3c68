// Where a tool window opens beside the main window: right of it when the
// screen has room there, else left of it, else inside its work area's top
// right corner; and always wholly on the screen. Also a window sized within
// the screen and centred on it.
#include "core/ui/tool_window_places.h"
#include "core/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct BesideCase {
    const char* what;
    QRect main;
    QRect work;
    QSize size;
    QPoint expected;
};

// A screen of 1280x1024 whose available area starts below a 24-pixel panel.
const QRect kScreen(0, 24, 1280, 1000);

const BesideCase kBesideCases[] = {
    {"room on the right", {100, 100, 700, 500}, {105, 160, 690, 430}, {300, 200}, {800, 100}},
    {"room on the left only", {500, 100, 700, 500}, {505, 160, 690, 430}, {300, 200}, {200, 100}},
    {"the main window fills the screen", {0, 24, 1280, 1000}, {4, 90, 1272, 900}, {300, 200}, {976, 90}},
    {"exactly the room on the right", {0, 24, 980, 600}, {4, 90, 972, 500}, {300, 200}, {980, 24}},
    {"a tall window keeps its bottom on the screen", {0, 700, 900, 300}, {4, 760, 892, 240}, {300, 500}, {900, 524}},
    {"a main window above the screen's top", {100, -50, 700, 500}, {105, 10, 690, 430}, {300, 200}, {800, 24}},
    {"a window larger than the screen", {0, 24, 1280, 1000}, {4, 90, 1272, 900}, {1400, 1100}, {0, 24}},
    {"no room beside, too tall below the work area's top: its bottom on the main window's", {160, 120, 1170, 740},
     {222, 200, 1040, 640}, {923, 700}, {339, 160}},
    {"taller than the main window: at its top", {160, 120, 1170, 740}, {222, 200, 1040, 640}, {923, 800}, {339, 120}},
};

}  // namespace

TEST(ToolWindowPlaces, BesideTheMainWindowAndWhollyOnTheScreen) {
    for (const BesideCase& c : kBesideCases) {
        const QRect r = PlaceBeside(c.main, c.work, c.size, kScreen);
        EXPECT_EQ(r.topLeft(), c.expected) << c.what << ": " << r.x() << "," << r.y();
        EXPECT_EQ(r.size(), c.size) << c.what;
        if (c.size.width() <= kScreen.width() && c.size.height() <= kScreen.height()) {
            EXPECT_TRUE(kScreen.contains(r)) << c.what;
        }
    }
}

// Tool windows opened together: each new one takes the first place of the
// columns beside the main window that covers none of those open, down each
// column first; where none is left, the place it would have had alone.
TEST(ToolWindowPlaces, BesideTheMainWindowClearOfTheOpenToolWindows) {
    const QRect beside_main(100, 100, 700, 500), beside_work(105, 160, 690, 430);
    const QRect full_main(0, 24, 1280, 1000), full_work(4, 90, 1272, 900);
    const QSize size(300, 200);
    const struct {
        const char* what;
        QRect main, work;
        std::vector<QRect> open;
        QPoint expected;
    } cases[] = {
        {"one open right of the main window: below it", beside_main, beside_work, {{800, 100, 300, 200}}, {800, 300}},
        {"a taller one open there: below it", beside_main, beside_work, {{800, 100, 250, 450}}, {800, 550}},
        {"the right column full, no room on the left: inside the work area's right edge", beside_main, beside_work,
         {{800, 100, 300, 924}}, {495, 160}},
        {"the main window fills the screen: below the first", full_main, full_work, {{976, 90, 300, 200}}, {976, 290}},
        {"that column full: left of the open ones", full_main, full_work,
         {{976, 90, 300, 500}, {976, 590, 300, 430}}, {676, 90}},
        {"an open window elsewhere changes nothing", full_main, full_work, {{10, 500, 200, 200}}, {976, 90}},
        {"no room anywhere: the first place", full_main, full_work, {{0, 24, 1280, 1000}}, {976, 90}},
    };
    for (const auto& c : cases) {
        const QRect r = PlaceBeside(c.main, c.work, size, kScreen, c.open);
        EXPECT_EQ(r.topLeft(), c.expected) << c.what << ": " << r.x() << "," << r.y();
        EXPECT_EQ(r.size(), size) << c.what;
        EXPECT_TRUE(kScreen.contains(r)) << c.what;
    }
}

// Two alerts fired together while the calendar is up, on a screen of
// 1024x768 that the main window fills: the first took the place below the
// calendar at the work area's right edge; the second has no clear place
// beside them (the columns walked and the whole screen alike), so the two
// are arranged anew: both wholly on the screen, clear of each other and of
// the calendar. Where the screen has room for one more window, it gets a
// clear place beyond the columns.
TEST(ToolWindowPlaces, WindowsShownTogetherFindAClearArrangement) {
    const QRect screen(0, 0, 1024, 768);
    const QRect main(0, 0, 1024, 768), work(61, 97, 902, 640);
    const QRect calendar(703, 97, 260, 200);
    const QSize alert(602, 325);
    const QRect first = PlaceBeside(main, work, alert, screen, {calendar});
    EXPECT_EQ(first, QRect(QPoint(361, 297), alert));
    // Alone, the second finds no clear place: before, it stood at 101,97 over the first.
    const QRect second = PlaceBeside(main, work, alert, screen, {calendar, first});
    EXPECT_TRUE(ArrangeClear(screen, {alert}, {second.topLeft()}, {calendar, first}).empty());
    EXPECT_TRUE(second.intersects(first));
    // Together they have room.
    const std::vector<QRect> both = ArrangeClear(screen, {alert, alert}, {first.topLeft(), second.topLeft()}, {calendar});
    ASSERT_EQ(both.size(), 2u);
    for (const QRect& r : both) {
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y();
        EXPECT_FALSE(r.intersects(calendar)) << r.x() << "," << r.y();
        EXPECT_EQ(r.size(), alert);
    }
    EXPECT_FALSE(both[0].intersects(both[1])) << both[0].x() << "," << both[0].y() << " and " << both[1].x() << ","
                                              << both[1].y();
    // No room for three: none is promised.
    EXPECT_TRUE(ArrangeClear(screen, {alert, alert, alert}, {{0, 0}, {0, 0}, {0, 0}}, {calendar}).empty());
    // A clear place above the columns' tops (the screen's top left), which
    // only the search of the screen finds.
    const std::vector<QRect> open{{350, 250, 674, 518}, {0, 450, 350, 318}};
    const QRect above = PlaceBeside(main, work, QSize(340, 300), screen, open);
    for (const QRect& r : open) EXPECT_FALSE(above.intersects(r)) << above.x() << "," << above.y();
    EXPECT_TRUE(screen.contains(above)) << above.x() << "," << above.y();
}

// A window sized within the screen and centred on it: a small one keeps its
// size with its frame's middle on the screen's; one larger than the screen
// is made as large as the screen allows and stands wholly on it.
TEST(ToolWindowPlaces, SizedWithinTheScreenAndCentredOnIt) {
    TestApp();
    const struct {
        const char* what;
        QSize size;
    } cases[] = {{"a small window", {300, 200}}, {"a window larger than the screen", {5000, 4000}}};
    for (const auto& c : cases) {
        QWidget main;
        main.setGeometry(10, 40, 200, 150);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QWidget window(&main, Qt::Dialog);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ResizeWithinScreen(&window, c.size);
        CentreOnScreen(&window);
        QApplication::processEvents();
        const QRect screen = main.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << c.what << ": frame at " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << c.what;
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << c.what;
        if (c.size.width() < screen.width() / 2) { EXPECT_EQ(window.size(), c.size) << c.what; }
    }
}

// A window over the main window's work area: in the first corner (bottom
// right, bottom left, top right, top left), then beside the main window,
// that covers no button of the dialogs up; where each covers some, the place
// that covers least. Always wholly on the screen.
TEST(ToolWindowPlaces, OverTheWorkAreaClearOfTheDialogsButtons) {
    const QRect main(100, 100, 800, 700);
    const QRect work(105, 160, 790, 630);
    const QSize size(300, 200);
    const struct {
        const char* what;
        std::vector<QRect> buttons;
        QPoint expected;
    } cases[] = {
        {"no dialog", {}, {595, 590}},
        {"a button in the bottom right corner", {{800, 700, 75, 25}}, {105, 590}},
        {"buttons along the bottom", {{150, 700, 75, 25}, {800, 700, 75, 25}}, {595, 160}},
        {"buttons in every corner of the area", {{150, 700, 75, 25}, {800, 700, 75, 25}, {150, 200, 75, 25},
                                                 {800, 200, 75, 25}}, {900, 100}},
        {"the least covered where all are covered",
         {{150, 700, 75, 25}, {800, 700, 75, 25}, {150, 200, 75, 25}, {800, 200, 75, 25}, {950, 100, 20, 20},
          {0, 100, 90, 90}},
         {900, 100}},
    };
    for (const auto& c : cases) {
        const QRect r = PlaceOverClear(main, work, size, kScreen, c.buttons);
        EXPECT_EQ(r.topLeft(), c.expected) << c.what << ": " << r.x() << "," << r.y();
        EXPECT_TRUE(kScreen.contains(r)) << c.what;
    }
}

namespace {

// Whether `place` touches or covers `main`, or stands in a column beside it,
// and is not partly over it and partly past its left or right edge.
bool ByMainWindow(const QRect& place, const QRect& main) {
    const int right = place.x() + place.width(), main_right = main.x() + main.width();
    const bool level = place.y() < main.y() + main.height() && main.y() < place.y() + place.height();
    if (level && place.x() < main.x() && main.x() < right) return false;
    if (level && place.x() < main_right && main_right < right) return false;
    return main.adjusted(-1, -1, 1, 1).intersects(place) || place.x() == main_right || right == main.x();
}

}  // namespace

// Whatever the screen leaves free, a window is never offered a place adrift
// of its main window (the screen's corner) nor one standing partly past the
// main window's edge: a work area told wider than the main window's frame
// (its size not final yet on a fresh start), open windows that leave only
// the screen's corner clear, the screen's edge pushing a place beside the
// main window partly over it.
TEST(ToolWindowPlaces, NeverAdriftNorPastTheMainWindowsEdge) {
    const QRect wide(0, 0, 1600, 900);
    const QRect main(350, 350, 600, 400);
    const QSize size(300, 200);
    // Right column, left column, a strip above, a strip below, a window over
    // the main window: only the screen's top left corner is clear.
    const std::vector<QRect> all_but_the_corner{
        {950, 0, 330, 1000}, {50, 300, 300, 700}, {300, 0, 650, 350}, {0, 750, 1280, 250}, {350, 350, 600, 400}};
    const struct {
        const char* what;
        std::function<QRect()> place;
        QRect main;
    } cases[] = {
        {"a work area wider than the frame",
         [&] { return PlaceBeside({217, 124, 1165, 737}, {222, 223, 1290, 600}, {492, 509}, wide); },
         {217, 124, 1165, 737}},
        {"only the screen's corner clear",
         [&] { return PlaceBeside(main, {355, 400, 590, 340}, size, kScreen, all_but_the_corner); }, main},
        {"only the screen's corner clear, windows shown together",
         [&] {
             const auto placed = ArrangeClear(kScreen, {size}, {{950, 350}}, all_but_the_corner, main);
             return placed.empty() ? QRect(QPoint(400, 400), size) : placed.front();
         },
         main},
        {"over the work area, each corner's button covered",
         [] {
             return PlaceOverClear({100, 100, 900, 700}, {105, 160, 890, 630}, {300, 200}, kScreen,
                                   {{150, 700, 75, 25}, {900, 700, 75, 25}, {150, 200, 75, 25}, {900, 200, 75, 25}});
         },
         {100, 100, 900, 700}},
    };
    for (const auto& c : cases) {
        const QRect r = c.place();
        EXPECT_TRUE(ByMainWindow(r, c.main)) << c.what << ": " << r.x() << "," << r.y() << " " << r.width() << "x"
                                             << r.height();
        EXPECT_TRUE(StandsByMainWindow(r, c.main)) << c.what;
        EXPECT_NE(r.topLeft(), kScreen.topLeft()) << c.what;
    }
    // Beside the main window or over it, a place stands by it; in the
    // screen's corner, or partly past its edge, it does not.
    EXPECT_TRUE(StandsByMainWindow({950, 350, 300, 200}, main));
    EXPECT_TRUE(StandsByMainWindow({50, 800, 300, 200}, main));
    EXPECT_TRUE(StandsByMainWindow({400, 400, 300, 200}, main));
    EXPECT_FALSE(StandsByMainWindow({0, 0, 300, 200}, main));
    EXPECT_FALSE(StandsByMainWindow({800, 400, 300, 200}, main));
    EXPECT_FALSE(StandsByMainWindow({200, 400, 300, 200}, main));
}

// The window manager framing a window late on a busy machine, and putting
// it in the screen's corner as it does (a move the window system tells,
// soon after the window showed, before any click or key of the user's):
// the window goes back beside the main window, or where the program put it.
TEST(ToolWindowPlaces, AWindowFramedLateInTheScreensCornerComesBack) {
    TestApp();
    QMainWindow main;
    main.setWindowTitle("Program");
    main.setCentralWidget(new QWidget);
    main.setGeometry(220, 120, 360, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect screen = main.screen()->availableGeometry();
    const struct {
        const char* what;
        Qt::WindowFlags flags;
        bool modal;
        bool placed_by_program;
    } cases[] = {
        {"a tool window placed beside the main window", Qt::Tool, false, false},
        {"a modal window placed beside the main window", Qt::Dialog, true, false},
        {"a tool window the program put over the main window", Qt::Tool, false, true},
    };
    for (const auto& c : cases) {
        QWidget window(&main, c.flags);
        window.setWindowTitle("Pivot Labels");
        window.resize(150, 120);
        if (c.modal) window.setWindowModality(Qt::ApplicationModal);
        if (c.placed_by_program) {
            window.move(main.geometry().topLeft() + QPoint(10, 10));
            window.show();
        } else {
            ShowToolWindow(&window);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
        const QPoint meant = window.frameGeometry().topLeft();
        ASSERT_TRUE(StandsByMainWindow(window.frameGeometry(), main.frameGeometry()))
            << c.what << ": " << meant.x() << "," << meant.y();
        window.windowHandle()->setFramePosition(screen.topLeft());
        EXPECT_TRUE(WaitFor([&] { return window.frameGeometry().topLeft() == meant; }))
            << c.what << ": left at " << window.frameGeometry().x() << "," << window.frameGeometry().y();
        window.hide();
    }
}
