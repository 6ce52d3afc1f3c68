// Every window a user opens from the running program (the menus, the chart
// pane's popup, the right clicks of the tool buttons and of the wave buttons
// of the Fibonacci price window), dialog, box or tool window alike: it has an
// owner, which the window system keeps it above; it stands wholly on the
// screen; it stands over or next to its main window, its owner or a window
// open beside them; a tool window placed beside the main window covers no
// other open tool window where the screen has room for it elsewhere; and its
// place holds once what it filled in as it showed is laid out and its width
// fitted to its title. With QV_SWEEP_LIST set, the windows reached are
// printed.
#include "shell/tests/field_sweep_fixture.h"

#include "core/ui/tool_window_places.h"

#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

// The ways in, in slices (every kPlaceSlices-th one), so that each case stays short.
constexpr int kPlaceSlices = 8;

class WindowMannersWalk : public FieldSweepBase, public ::testing::WithParamInterface<int> {
protected:
    const char* LocaleName() const override { return "C"; }

    QRect Screen() const { return main_->screen()->availableGeometry(); }
    QRect WorkArea() const {
        const QWidget* viewport = main_->MdiArea()->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    }

    // The program's windows that show, other than the main window and menus.
    std::vector<QWidget*> Shown() const {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible() && GetsWindowManners(w) && !qobject_cast<QMenu*>(w))
                out.push_back(w);
        return out;
    }

    // What is wrong with `w` where it stands now; `others` are the other windows that show.
    std::vector<std::string> Faults(QWidget* w, const std::vector<QWidget*>& others) const {
        std::vector<std::string> out;
        const QRect frame = w->frameGeometry();
        const QRect screen = Screen();
        const Qt::WindowType type = w->windowType();
        const bool owned_type = type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool || type == Qt::Drawer;
        const QWindow* handle = w->windowHandle();
        if (!owned_type || !handle || !handle->transientParent()) out.push_back("it has no owner");
        if (frame.width() <= screen.width() && frame.height() <= screen.height() && !screen.contains(frame))
            out.push_back("it stands off the screen");
        // Next to or over the main window, its owner, or a window open beside them.
        std::vector<QRect> near{main_->frameGeometry()};
        if (w->parentWidget()) near.push_back(w->parentWidget()->window()->frameGeometry());
        for (QWidget* o : others) near.push_back(o->frameGeometry());
        const QRect reach = frame.adjusted(-1, -1, 1, 1);
        if (std::none_of(near.begin(), near.end(), [&](const QRect& r) { return r.intersects(reach); }))
            out.push_back("it stands apart from its main window and its owner");
        // A tool window placed beside the main window and the other tool
        // windows open (a modal box stands over the window it asks for, as it
        // should; a window with a place of its own, the Fib price window at
        // the work area's corner, keeps it).
        if (!w->isModal() && PlacedBesideMainWindow(w)) {
            std::vector<QWidget*> tools;
            for (QWidget* o : others)
                if (!o->isModal() && o != w->parentWidget()) tools.push_back(o);
            std::vector<QRect> open;
            for (QWidget* o : tools) open.push_back(o->frameGeometry());
            const QRect free = PlaceBeside(main_->frameGeometry(), WorkArea(), frame.size(), screen, open);
            const bool room = std::none_of(open.begin(), open.end(), [&](const QRect& r) { return r.intersects(free); });
            for (QWidget* o : tools)
                if (room && o->frameGeometry().intersects(frame))
                    out.push_back("it covers \"" + o->windowTitle().toStdString() + "\"");
        }
        return out;
    }
};
INSTANTIATE_TEST_SUITE_P(Slices, WindowMannersWalk, ::testing::Range(0, kPlaceSlices));

TEST_P(WindowMannersWalk, EveryWindowHasAnOwnerAndAPlaceThatHolds) {
    const int slice = GetParam();
    std::vector<std::string> faults;
    int reached = 0;
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        if (static_cast<int>(n % kPlaceSlices) != slice) continue;
        const TOpener& opener = openers[n];
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        // Where each new window stood when first seen, and how many looks it has had.
        std::map<QWidget*, std::pair<QPoint, int>> seen;
        auto look = [&](QWidget* w, bool last) {
            auto [it, first] = seen.try_emplace(w, w->pos(), 0);
            if (first) return;
            ++it->second.second;
            const std::string what = opener.path + " [" + w->windowTitle().toStdString() + "]: ";
            if (it->second.second != 1 && !last) return;
            std::vector<QWidget*> others;
            for (QWidget* o : Shown())
                if (o != w) others.push_back(o);
            for (const std::string& f : Faults(w, others)) faults.push_back(what + f);
            if (w->pos() != it->second.first && Screen().contains(QRect(it->second.first, w->frameGeometry().size())))
                faults.push_back(what + "it moved from " + std::to_string(it->second.first.x()) + "," +
                                 std::to_string(it->second.first.y()) + " to " + std::to_string(w->x()) + "," +
                                 std::to_string(w->y()) + " after it showed");
        };
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            for (QWidget* w : Shown()) {
                if (before.count(w)) continue;
                look(w, false);
                // A modal window is looked at twice (as it showed, once its
                // contents were laid out), then closed, as a user would.
                if (w->isModal() && seen[w].second >= 1) {
                    if (list_) std::printf("%s [%s]\n", opener.path.c_str(), w->windowTitle().toStdString().c_str());
                    ++reached;
                    if (auto* d = qobject_cast<QDialog*>(w)) CancelDialog(*d);
                    else w->close();
                }
            }
        });
        watch.start();
        opener.open();
        QApplication::processEvents();
        watch.stop();
        // The windows it left open: looked at again once everything is laid out.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        for (QWidget* w : Shown()) {
            if (before.count(w)) continue;
            if (!seen.count(w)) look(w, false);
            look(w, true);
            if (list_) std::printf("%s [%s] left open\n", opener.path.c_str(), w->windowTitle().toStdString().c_str());
            ++reached;
        }
        LineToolSlot().CancelCurrentTool();
        for (QWidget* w : Shown())
            if (!before.count(w)) w->close();
        QApplication::processEvents();
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(reached, 1) << "the slice opened no window";
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace field_sweep_ui_test
