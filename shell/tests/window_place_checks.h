// window_place_checks.h — what the tests expect of a window the program
// places beside its main window: to the main window's right when that side
// has room, else to its left, else over its work area; wholly on the screen
// and wide enough for its title.
#pragma once
#include "core/ui/tool_window_places.h"
#include "shell/ui/main_form.h"

#include <QMdiArea>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline void ExpectBesideTheMainWindow(const TQuovaneMainForm& main, const QWidget* w, const std::string& what) {
    const QRect screen = main.screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QRect main_frame = main.frameGeometry();
    // Wider or taller than the screen: at the screen's edge in that direction.
    if (frame.width() > screen.width() || frame.height() > screen.height()) {
        if (frame.width() > screen.width()) { EXPECT_EQ(frame.left(), screen.left()) << what; }
        if (frame.height() > screen.height()) { EXPECT_EQ(frame.top(), screen.top()) << what; }
        if (frame.width() <= screen.width()) { EXPECT_LE(frame.right(), screen.right()) << what; }
        if (frame.height() <= screen.height()) { EXPECT_LE(frame.bottom(), screen.bottom()) << what; }
        return;
    }
    EXPECT_TRUE(screen.contains(frame)) << what << " at " << frame.x() << "," << frame.y() << " " << frame.width()
                                        << "x" << frame.height();
    if (main_frame.right() + frame.width() <= screen.right()) {
        EXPECT_EQ(frame.left(), main_frame.right() + 1) << what << ": right of the main window";
        EXPECT_EQ(frame.top(), std::max(main_frame.top(), screen.top())) << what;
    } else if (main_frame.left() - frame.width() >= screen.left()) {
        EXPECT_EQ(frame.right(), main_frame.left() - 1) << what << ": left of the main window";
    } else {
        const QRect area(main.MdiArea()->mapToGlobal(QPoint(0, 0)), main.MdiArea()->size());
        EXPECT_TRUE(area.intersects(frame)) << what << ": over the work area";
    }
    EXPECT_GE(w->width(), TitleWidth(w->windowTitle())) << what << ": the title is cut";
}

// An owner the window system keeps `w` above: a window of a kind it stacks
// over its owner, with the window it belongs to.
inline void ExpectOwned(const QWidget* w, const QWidget* owner, const std::string& what) {
    const Qt::WindowType type = w->windowType();
    EXPECT_TRUE(type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet) << what << ": a window of its own";
    ASSERT_NE(w->windowHandle(), nullptr) << what;
    EXPECT_EQ(w->windowHandle()->transientParent(), owner->windowHandle()) << what << ": not owned";
}

// Windows open together: wholly on the screen, none covering another.
inline void ExpectClearOfEachOther(const TQuovaneMainForm& main, const std::vector<const QWidget*>& windows,
                                   const std::string& what) {
    const QRect screen = main.screen()->availableGeometry();
    for (size_t i = 0; i < windows.size(); ++i) {
        const QRect a = windows[i]->frameGeometry();
        const std::string name = windows[i]->windowTitle().toStdString();
        EXPECT_TRUE(screen.contains(a)) << what << ": " << name << " at " << a.x() << "," << a.y() << " "
                                        << a.width() << "x" << a.height();
        for (size_t k = i + 1; k < windows.size(); ++k) {
            const QRect b = windows[k]->frameGeometry();
            EXPECT_FALSE(a.intersects(b)) << what << ": " << name << " at " << a.x() << "," << a.y() << " "
                                          << a.width() << "x" << a.height() << " covers "
                                          << windows[k]->windowTitle().toStdString() << " at " << b.x() << ","
                                          << b.y() << " " << b.width() << "x" << b.height();
        }
    }
}
