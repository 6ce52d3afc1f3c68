// The main program's windows at their default size over the demo charts,
// opened from the running main window as a user opens them: no label,
// field, button, list row, table column or header shows less than its text
// (measured from the widgets' font metrics against their widths). Every
// window a menu item, the chart pane's popup or a "..." button of such a
// window opens is walked, and a maximized one is looked at again restored.
// Each top-level window it opens also stands as a desktop window should:
// wholly on the screen, over or beside the main window (not at the screen's
// corner unless the main window is there), at least as wide as its title,
// and a message box it opens stands above it (transient for it, and on top
// when it stays on top). The log, brought up by a logged line, stays up on
// top through the walk: every dialog and box stands above it and above every
// other window in the window manager's stacking order. With QV_LAYOUT_SHOTS set to a folder, each window is
// also saved there as a picture to look at; with QV_WALK_LIST set, the items
// walked, the windows opened and the items left out are listed.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/ui/log_form.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/message_forms.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tool_window_places.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/capture_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/capture_email_form.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "shell/base/study_services.h"
#include "studies/study.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/studies_plugin.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/chart_box_parts.h"
#include "studies/ui/setup_studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/matrix_cycles_forms.h"
#include "tools/ui/tools_windows.h"

#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace clipped_texts_ui_test {

// Saves the window's picture when asked to, for a person to look at.
void Shoot(QWidget* w, const char* name) {
    const char* folder = std::getenv("QV_LAYOUT_SHOTS");
    if (!folder || !*folder) return;
    w->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// The first few cut-off texts, one a line, and how many more there are.
std::string Listed(const std::vector<std::string>& lines, size_t shown = 8) {
    std::string all;
    for (size_t i = 0; i < lines.size() && i < shown; ++i) all += "\n  " + lines[i];
    if (lines.size() > shown) all += "\n  and " + std::to_string(lines.size() - shown) + " more";
    return all;
}


// The toolkit's own dialogs (files, printers, colours, fonts) are not ours to measure.
bool ToolkitDialog(const QWidget* w) {
    return qobject_cast<const QFileDialog*>(w) || qobject_cast<const QPrintDialog*>(w) ||
           qobject_cast<const QColorDialog*>(w) || qobject_cast<const QFontDialog*>(w);
}

bool Holds(const std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    return std::any_of(list.begin(), list.end(), [&](const QPointer<QWidget>& p) { return p.data() == w; });
}

// Whether the window manager is told to keep `w` on top: its native window's flags.
bool NativeOnTop(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// How `box`, a modal window up, fails to stand above every other window of
// the program in the window manager's stacking order; empty when it stands
// above them all. The manager keeps the windows told to stay on top above
// all others: the box is told so, and no other window is but the modal
// windows under it and what a modal window owns (each stands above its owner).
std::string NotAboveEveryWindow(const QWidget* box) {
    std::string how;
    if (!NativeOnTop(box)) how += " not on top";
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == box || !top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            continue;
        if (!NativeOnTop(top) || top->isModal()) continue;
        bool owned_by_modal = false;
        for (const QWidget* o = top->parentWidget(); o; o = o->parentWidget())
            owned_by_modal = owned_by_modal || (o->isWindow() && o->isModal());
        if (!owned_by_modal) how += " under \"" + top->windowTitle().toStdString() + "\", which stays on top";
    }
    return how;
}

// Opens windows as a user does and measures each one that opens: modal
// dialogs while they are up, tool windows and chart-area windows after.
// Each window is closed again once it is measured.
class TWindowWalk {
public:
    TWindowWalk(QWidget* main, QMdiArea* mdi) : main_(main), mdi_(mdi) {}

    // Runs `act`, the item `path`, from the window `opener`; `depth` counts
    // the "..." buttons pressed on the way.
    void Run(const std::string& path, const std::function<void()>& act, QWidget* opener, int depth = 0) {
        const std::vector<QPointer<QWidget>> before = Shown();
        std::string last_modal;  // the title of the last modal window the item opened
        std::vector<QPointer<QWidget>> handled;
        QTimer modal_watch;
        modal_watch.setInterval(10);
        QObject::connect(&modal_watch, &QTimer::timeout, [&] {
            if (probing_) return;  // the box a window is tried with is the probe's
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || Holds(before, m)) return;
            if (Holds(handled, m)) {
                m->hide();  // a box that refused to go
                return;
            }
            handled.push_back(m);
            last_modal = m->windowTitle().toStdString();
            if (const std::string how = NotAboveEveryWindow(m); !how.empty())
                behind.push_back(path + " [" + last_modal + "]:" + how);
            if (!ToolkitDialog(m)) Check(m, path, depth);
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            else m->close();
        });
        modal_watch.start();
        act();
        QApplication::processEvents();
        modal_watch.stop();
        bool left_open = false;
        for (const QPointer<QWidget>& w : Shown()) {
            if (!w || Holds(before, w) || Holds(handled, w) || !w->isVisible()) continue;
            left_open = true;
            const std::string name = path + " [" + w->windowTitle().toStdString() + "]";
            if (!ToolkitDialog(w)) Check(w, path, depth);
            if (w) w->close();
            QApplication::processEvents();
            KeyboardBack(opener, name);
        }
        if (!left_open && !handled.empty()) KeyboardBack(opener, path + " [" + last_modal + "]");
    }

    std::vector<std::string> cut;  // "item [window]: text" for every cut text
    std::vector<std::string> opened;  // the windows measured
    std::vector<std::string> misplaced;  // "item [window]: what is wrong" with a window's place or width
    std::vector<std::string> behind;  // "item [window]: how" its box stands
    std::vector<std::string> unprobed;  // windows that could not be made active to open a box from
    std::vector<std::string> keyboard_kept;  // "item [window]: where the keyboard went" when it closed

private:
    void Check(QWidget* w, const std::string& path, int depth) {
        QApplication::processEvents();
        const std::string name = path + " [" + w->windowTitle().toStdString() + "]";
        opened.push_back(name);
        std::string file = name.substr(0, 80);
        for (char& c : file)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        Shoot(w, file.c_str());
        for (const std::string& line : clipped_texts::Find(w)) cut.push_back(name + ": " + line);
        if (w->isWindow()) {
            CheckPlace(w, name);
            ProbeBox(w, name);
            if (!w->isVisible()) return;
        }
        if (w->isMaximized()) {
            w->showNormal();
            QApplication::processEvents();
            for (const std::string& line : clipped_texts::Find(w)) cut.push_back(name + " restored: " + line);
        }
        if (depth > 0) return;
        // The buttons that open a further window say so with "..."; the
        // report manager's opens the report window without.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            const bool opens = b->text().endsWith("...") || clipped_texts::Plain(b->text()) == "Make a New Report";
            if (!b->isVisible() || !b->isEnabled() || !opens) continue;
            QPointer<QAbstractButton> button(b);
            Run(name + " > " + clipped_texts::Plain(b->text()).toStdString(), [button] {
                if (button) button->click();
            }, w, depth + 1);
            if (!w->isVisible()) break;
        }
    }
    // A window closed: the keyboard is back in the window that opened it.
    void KeyboardBack(QWidget* opener, const std::string& name) {
        if (!opener || !opener->isVisible()) return;
        // After one window kept it, the others are looked at for a short while only.
        const int bound = keyboard_kept.empty() ? kTestWaitMs : 1000;
        if (WaitFor([opener] { return QApplication::activeWindow() == opener->window(); }, bound)) return;
        const QWidget* active = QApplication::activeWindow();
        keyboard_kept.push_back(name + ": the keyboard is in " +
                                (active ? "\"" + active->windowTitle().toStdString() + "\"" : std::string("no window")) +
                                ", not in \"" + opener->window()->windowTitle().toStdString() + "\"");
    }
    // Wholly on the screen, over or beside the main window, as wide as its title.
    void CheckPlace(const QWidget* w, const std::string& name) {
        const QRect screen = main_->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        const QRect main_frame = main_->frameGeometry();
        auto wrong = [&](const std::string& what) {
            misplaced.push_back(name + ": " + what + " (" + std::to_string(frame.x()) + "," +
                                std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
                                std::to_string(frame.height()) + ")");
        };
        const bool fits = frame.width() <= screen.width() && frame.height() <= screen.height();
        // Larger than the screen one way (its least size is): at the screen's edge that way.
        const bool across = frame.width() > screen.width() ? frame.left() == screen.left()
                                                            : frame.left() >= screen.left() && frame.right() <= screen.right();
        const bool down = frame.height() > screen.height() ? frame.top() == screen.top()
                                                            : frame.top() >= screen.top() && frame.bottom() <= screen.bottom();
        if (!across || !down) wrong("not wholly on the screen");
        if (!frame.intersects(main_frame.adjusted(-2, -2, 2, 2))) wrong("neither over nor beside the main window");
        if (fits && frame.topLeft() == screen.topLeft() && main_frame.topLeft() != screen.topLeft())
            wrong("at the screen's corner");
        if (w->width() < TitleWidth(w->windowTitle())) wrong("narrower than its title");
    }
    // Opens the program's message box from `w`, the window the user is in:
    // the box is transient for it, and stays on top when `w` does.
    void ProbeBox(QWidget* w, const std::string& name) {
        if (!ActivateForKeys(w)) {
            unprobed.push_back(name);
            return;
        }
        probing_ = true;
        bool seen = false;
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<TQVMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                if (!seen) {
                    seen = true;
                    const QWindow* parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
                    if (!parent || parent != w->windowHandle()) behind.push_back(name + ": its box is not transient for it");
                    if (StaysOnTop(w) && !ToldToStayOnTop(box))
                        behind.push_back(name + ": its box is not on top as the window is");
                    if (const std::string how = NotAboveEveryWindow(box); !how.empty())
                        behind.push_back(name + ": its box is" + how);
                }
                box->done(0);
                return;
            }
            // Bounded: a box that never shows leaves whatever modal window came instead.
            if (clock.elapsed() > 10000)
                if (QWidget* m = QApplication::activeModalWidget(); m && m != w) m->close();
        });
        watch.start();
        TQVMessageBox::Execute("The walk's box", QString());
        watch.stop();
        probing_ = false;
        if (!seen) behind.push_back(name + ": no box showed");
    }
    // The windows up now: top-level windows and the chart area's windows.
    std::vector<QPointer<QWidget>> Shown() const {
        std::vector<QPointer<QWidget>> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w)) out.emplace_back(w);
        if (mdi_)
            for (QMdiSubWindow* sub : mdi_->subWindowList()) out.emplace_back(sub);
        return out;
    }
    QWidget* main_;
    QMdiArea* mdi_;
    bool probing_ = false;
};

// Every item of a menu and its submenus, with its path of captions.
void MenuItems(QMenu* menu, const std::string& path, std::vector<std::pair<std::string, QPointer<QAction>>>& out) {
    emit menu->aboutToShow();  // menus that fill themselves as they open
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const std::string item = path + " > " + clipped_texts::Plain(a->text()).toStdString();
        if (a->menu()) MenuItems(a->menu(), item, out);
        else out.emplace_back(item, a);
    }
}

// Items that end the session or the workspace, or only arrange or flip the
// chart windows (they open no window of their own).
bool WalkSkips(const std::string& item) {
    for (const char* word : {"Exit", "Close", "Cascade", "Tile", "Arrange", "Minimize", "Maximize", "Flipping",
                             "Flip Previous", "Flip Next", "Training Mode"})
        if (item.find(word) != std::string::npos) return true;
    return item.ends_with("> Auto Flip");
}

class ClippedTexts : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        ReadGlobalOptions();
        // The charts the program's demo base lays out, by their names.
        for (const char* name : {"Acme Industries", "Bolt Motors", "Cobalt Mining", "Delta Foods", "Eagle Air",
                                 "Falcon Energy", "Harbor Bank"})
            AddTurningChart(name, {{1, 40}, {60, 55}, {120, 45}});
        ClearStartupFormMakers();
        ClearIndicatorOptionForms();
        RegisterStudies();  // as the program starts: bands, indicators, the ATR alert
        RegisterToolsWindows();
        RegisterSwings();
        RegisterScanForms();
        InstallPaneStudies();
        RegisterSetupStudies();
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallScanHost(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        // Beta, the demo's 400 daily bars, in a chart window of the size a new one has.
        TChartOpenRequest request;
        request.chart_no = 3;
        window_ = OpenChartWindow(*main_->ScreenManager(), request);
        ASSERT_TRUE(window_);
        main_->ScreenManager()->AddWindowTab(window_);
        main_->MdiArea()->setActiveSubWindow(window_);
        QApplication::processEvents();
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        // The log window the walk may have shown goes while the application lives.
        StopProgramServices();
        SetScanHost(nullptr);
        StudyServices() = TStudyServices{};
        SetOptionFormRunner(nullptr);
        RegisterChartBoxIndicators({});
        ClearIndicatorOptionForms();
        PendingForms() = {};
        ClearStartupFormMakers();
        TDemoChartFixture::TearDown();
    }
    // Checks the modal dialog `trigger` opens, then closes it.
    void CheckModal(const char* name, const std::function<void()>& trigger,
                    const std::function<void(QDialog&)>& prepare = {}) {
        bool seen = false;
        WhenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr) << name;
            if (prepare) prepare(*dialog);
            QApplication::processEvents();
            Shoot(dialog, name);
            EXPECT_EQ(Listed(clipped_texts::Find(dialog)), "") << name;
            seen = true;
            dialog->reject();
        });
        trigger();
        EXPECT_TRUE(seen) << name;
    }
    // Opens a scan window from its menu item with the demo portfolio chosen.
    QWidget* OpenScan(TCommandId item, TScanWindow kind) {
        main_->CommandAction(item)->trigger();
        QApplication::processEvents();
        QWidget* form = main_->ScanWindow(kind);
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        for (auto* list : form->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == charts_->demo) list->setCurrentRow(i);
        QApplication::processEvents();
        return form;
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
};

TEST_F(ClippedTexts, ChartWindowAndItsLastBarStrip) {
    ASSERT_EQ(window_->size(), QSize(532, 322));
    ASSERT_TRUE(window_->findChild<QWidget*>("TopPanel")->isVisible());
    Shoot(window_, "chart_window");
    EXPECT_EQ(Listed(clipped_texts::Find(window_)), "");
    // Two indicator panes leave the price pane short: its axis shows fewer labels.
    window_->TimeStudies().AddPane();
    window_->TimeStudies().AddPane();
    QApplication::processEvents();
    window_->RepaintChart();
    Shoot(window_, "chart_window_short_price_pane");
    EXPECT_EQ(Listed(clipped_texts::Find(window_)), "");
}

TEST_F(ClippedTexts, EmailChart) {
    bool seen = false;
    WhenShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
        ASSERT_TRUE(form);
        Shoot(form, "email_chart");
        EXPECT_EQ(Listed(clipped_texts::Find(form)), "");
        seen = true;
        form->reject();
    });
    main_->CommandAction(TCommandId::EmailChartAction)->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(ClippedTexts, ScanWindowsWithTheDemoPortfolio) {
    const struct {
        const char* name;
        TCommandId item;
        TScanWindow kind;
    } scans[] = {
        {"roc_scan", TCommandId::RocAndQVOscillatorScanner1, TScanWindow::kRocAndOscillator},
        {"dual_time_frame_scan", TCommandId::QVOscillatorWeeklytoDailyScanItem, TScanWindow::kDualTimeFrame},
    };
    for (const auto& s : scans) {
        QWidget* form = OpenScan(s.item, s.kind);
        ASSERT_NE(form, nullptr) << s.name;
        Shoot(form, s.name);
        EXPECT_EQ(Listed(clipped_texts::Find(form)), "") << s.name;
        form->close();
    }
}

TEST_F(ClippedTexts, IntervalHighLow) {
    CheckModal("interval_high_low", [&] { main_->CommandAction(TCommandId::IntervalHighLowAction)->trigger(); });
}

TEST_F(ClippedTexts, EditMatrixCycles) {
    CheckModal(
        "edit_matrix_cycles", [&] { main_->CommandAction(TCommandId::EditMatrixCyclesAction)->trigger(); },
        [](QDialog& d) {
            // A market's cycles as the demo's: day counts in every column.
            auto* grid = d.findChild<QTableWidget*>("mcGrid");
            ASSERT_NE(grid, nullptr);
            for (int c = 0; c < grid->columnCount(); ++c)
                for (int r = 0; r < 5; ++r) grid->item(r, c)->setText(QString::number((c + 1) * 100 + r * 15));
        });
}

TEST_F(ClippedTexts, AutoSwingDialogOfTheSetupsItems) {
    QAction* item = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("RDStudy");
    ASSERT_NE(item, nullptr);
    CheckModal("auto_swing", [&] { item->trigger(); },
               [](QDialog& d) { EXPECT_EQ(d.windowTitle().toStdString(), "RD - Reversal Day"); });
}

// Three charts tiled side by side: each window's last-bar strip shows its
// texts whole, leaving out those that no longer fit, and its axes too.
TEST_F(ClippedTexts, ThreeTiledChartWindows) {
    for (int32_t chart_no : {1, 2}) {
        ASSERT_TRUE(OpenChartWithTab(*main_, chart_no));
    }
    main_->resize(1024, 700);
    for (TCommandId tile : {TCommandId::TileVerticalMenuItem, TCommandId::TileHorizontalMenuItem}) {
        main_->CommandAction(tile)->trigger();
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = main_->MdiArea()->subWindowList();
        ASSERT_EQ(windows.size(), 3);
        for (QMdiSubWindow* w : windows) {
            const std::string name = std::string(CommandName(tile)) + " " + w->windowTitle().toStdString();
            auto* chart = dynamic_cast<TChartChildWindow*>(w);
            ASSERT_TRUE(chart) << name;
            ASSERT_TRUE(chart->findChild<QWidget*>("TopPanel")->isVisible()) << name;
            EXPECT_TRUE(chart->findChild<QLabel*>("lastDate")->isVisible()) << name;
            EXPECT_EQ(Listed(clipped_texts::Find(w)), "") << name;
        }
        Shoot(main_.get(), tile == TCommandId::TileVerticalMenuItem ? "tiled_vertical" : "tiled_horizontal");
    }
}

// Every window the menus open, then every window the chart pane's popup
// opens: none shows a text cut, at its own size and, when it opens
// maximized, restored.
TEST_F(ClippedTexts, EveryWindowTheMenusAndTheChartPopupOpen) {
    // A main window off the screen's corner, as on a desktop, with room beside it.
    main_->showNormal();
    const QRect screen = main_->screen()->availableGeometry();
    main_->setGeometry(screen.x() + screen.width() / 8, screen.y() + screen.height() / 8, screen.width() / 2,
                       screen.height() * 3 / 4);
    QApplication::processEvents();
    TWindowWalk walk(main_.get(), main_->MdiArea());
    std::vector<std::pair<std::string, QPointer<QAction>>> items;
    for (QAction* top : main_->menuBar()->actions())
        if (top->menu()) MenuItems(top->menu(), clipped_texts::Plain(top->text()).toStdString(), items);
    ASSERT_TRUE(window_->CurrentChartPopup());
    MenuItems(window_->CurrentChartPopup(), "Chart popup", items);
    const bool list_items = std::getenv("QV_WALK_LIST") != nullptr;
    const char* only = std::getenv("QV_WALK_ONLY");  // a part of the items to walk, for a person looking
    const QPointer<QMdiSubWindow> chart(window_);
    // The log a logged line brings up is walked as a window of its own; then
    // it is brought up again and kept up: every box and dialog the walk opens
    // stands above it, which stays on top.
    walk.Run("A logged line", [] { Log().LogInfo("The walk begins"); }, main_.get());
    auto log_up = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TLogForm*>(top) && top->isVisible()) return true;
        Log().LogInfo("The walk goes on");
        return false;
    };
    log_up();
    for (const auto& [item, action] : items) {
        main_->UpdateCommandStates();
        if (only && item.find(only) == std::string::npos) continue;
        log_up();
        if (!action || !action->isEnabled() || WalkSkips(item)) {
            if (list_items) std::printf("left out %s\n", item.c_str());
            continue;
        }
        if (list_items) std::printf("%s\n", item.c_str());
        // The user is in the main window when taking an item from it.
        if (QApplication::activeWindow() != main_.get()) {
            main_->activateWindow();
            WaitFor([&] { return QApplication::activeWindow() == main_.get(); });
        }
        const bool was_checked = action->isChecked();
        walk.Run(item, [action = action] {
            if (action) action->trigger();
        }, main_.get());
        // A switch the item turned on goes off again, as the user turns it back.
        if (action && action->isCheckable() && !action->actionGroup() && action->isChecked() != was_checked)
            walk.Run(item + " (again)", [action = action] {
                if (action) action->trigger();
            }, main_.get());
        if (chart) main_->MdiArea()->setActiveSubWindow(chart);
    }
    if (list_items)
        for (const std::string& w : walk.opened) std::printf("opened %s\n", w.c_str());
    if (!only) {
        EXPECT_GT(walk.opened.size(), 50u);
    }
    EXPECT_EQ(Listed(walk.cut, 400), "");
    EXPECT_EQ(Listed(walk.misplaced, 400), "");
    EXPECT_EQ(Listed(walk.behind, 400), "");
    EXPECT_EQ(Listed(walk.unprobed, 400), "") << "windows no box could be opened from";
    EXPECT_EQ(Listed(walk.keyboard_kept, 400), "") << "windows that kept the keyboard as they closed";
}

}  // namespace clipped_texts_ui_test
