// screen_manager_arrange.cpp — the screen manager's commands on the windows
// as a whole: tiling and cascading, stepping through the workspaces of a
// group by hand or on a timer, and printing the active chart. See
// screen_manager.h.
#include "shell/ui/screen_manager.h"

#include "core/ini_access.h"
#include "shell/print_layout.h"
#include "shell/ui/main_form.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/window_kinds.h"
#include "shell/window_tiling.h"
#include "shell/workspace_folders.h"

#include <QApplication>
#include <QMdiArea>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

#include <exception>

// ---- arrangement ----

TRect TScreenManager::GetClientArea() const {
    // The MDI area is what is left of the client area once the bars and
    // panels that are shown have taken their room.
    const QWidget* area = main_form_->MdiArea()->viewport();
    return {0, 0, area->width() - 4, area->height() - 4};
}

namespace {
void Place(TQVMDIBaseForm* w, const TRect& r) {
    if (w->isMinimized() || w->isMaximized()) w->showNormal();
    w->setGeometry(r.left, r.top, r.width, r.height);
}
}  // namespace

void TScreenManager::TileVertical() {
    const auto windows = WindowsInTabOrder();
    const TRect area = GetClientArea();
    const auto rects = TileVerticalRects(static_cast<int>(windows.size()), area.width, area.height);
    for (size_t i = 0; i < windows.size(); ++i) Place(windows[i], rects[i]);
}

void TScreenManager::TileHorizontal() {
    const auto windows = WindowsInTabOrder();
    const TRect area = GetClientArea();
    const auto rects = TileHorizontalRects(static_cast<int>(windows.size()), area.width, area.height);
    for (size_t i = 0; i < windows.size(); ++i) Place(windows[i], rects[i]);
}

int TScreenManager::CascadeStep() const {
    // One title bar and its frame: each window's caption shows below the one before.
    const QMdiArea* area = main_form_->MdiArea();
    return area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, area) +
           2 * area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, area);
}

void TScreenManager::Cascade() {
    // In tab order, each at least the size a new window has and all inside the area.
    const auto windows = WindowsInTabOrder();
    const TRect area = GetClientArea();
    const auto rects = CascadeRects(static_cast<int>(windows.size()), area.width, area.height, kBaseFormWidth,
                                    kBaseFormHeight, CascadeStep());
    TQVMDIBaseForm* active = GetActiveChild();
    for (size_t i = 0; i < windows.size(); ++i) {
        Place(windows[i], rects[i]);
        windows[i]->raise();
    }
    // The window the user works in stays on top, wherever its tab stands:
    // making the active window active again raises nothing.
    if (active) {
        active->raise();
        main_form_->MdiArea()->setActiveSubWindow(active);
    }
}

void TScreenManager::ArrangeIcons() {
    // Minimized windows in a row along the bottom of the area, left to right.
    const QWidget* area = main_form_->MdiArea()->viewport();
    int left = 0;
    for (TQVMDIBaseForm* w : WindowsInTabOrder()) {
        if (!w->isMinimized()) continue;
        w->move(left, area->height() - w->height());
        left += w->width();
    }
}

// ---- flipping ----

bool TScreenManager::FlipWorkspace(bool forward) {
    // A flip that arrives while one is under way (a tick or a key handled
    // during the save question or while a workspace is read) is dropped
    // before it closes anything.
    if (flip_in_progress_ || workspace_file_.empty()) return true;
    flip_in_progress_ = true;
    struct TClearMark {
        bool& mark;
        ~TClearMark() { mark = false; }
    } clear_mark{flip_in_progress_};

    const std::string target = FlipTarget(workspace_file_, forward);
    if (target.empty()) return true;
    if (!CloseWorkspace()) return false;
    ReadWorkspaceFile(target, true);
    // A file that could not be read still counts as the current one, so the next flip moves on.
    workspace_file_ = target;
    UpdateMainCaption();
    flipping_enabled_ = true;
    UpdateMainCommands();
    return true;
}

void TScreenManager::EnableFlipping() {
    flipping_enabled_ = true;
    WriteMainIniBool("Workspace", "Flipping", true);
}

void TScreenManager::DisableFlipping() {
    flipping_enabled_ = false;
    WriteMainIniBool("Workspace", "Flipping", false);
}

void TScreenManager::StartAutoFlip() {
    if (!auto_flip_timer_) {
        auto_flip_timer_ = new QTimer(this);
        auto_flip_timer_->setSingleShot(true);
        connect(auto_flip_timer_, &QTimer::timeout, this, &TScreenManager::AutoFlipTick);
    }
    auto_flip_timer_->setInterval(auto_flip_interval_ * 1000);
    auto_flip_running_ = true;
    auto_flip_timer_->start();
}

void TScreenManager::StopAutoFlip() {
    auto_flip_running_ = false;
    if (auto_flip_timer_) auto_flip_timer_->stop();
}

void TScreenManager::AutoFlipTick() {
    // The timer waits while a slow workspace is read, so ticks never queue up.
    auto_flip_timer_->stop();
    // While a question or dialog is up (a tool's, a chart's) or a menu is
    // open, the flip waits a round: no question comes over another, and no
    // window is closed under the one that asks.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        if (auto_flip_running_) auto_flip_timer_->start();
        return;
    }
    if (!FlipWorkspace(true)) {
        // The user kept this workspace (Cancel to the save question): the
        // automatic flip ends as the stop command ends it, and the window is
        // the user's again, rather than asking the same question at every
        // tick. The next "Auto Flip" starts it anew. (An alert that stopped
        // the timer during the question left it stopped already.)
        if (auto_flip_running_) main_form_->AutoFlipActionExecute();
        return;
    }
    if (auto_flip_running_) auto_flip_timer_->start();
}

void TScreenManager::SetAutoFlipInterval(int seconds) {
    if (!kAutoFlipSeconds.Holds(seconds)) return;
    auto_flip_interval_ = seconds;
    if (auto_flip_timer_) auto_flip_timer_->setInterval(seconds * 1000);
    WriteMainIniInteger("Workspace", "AutoFlipInterval", seconds);
}

// ---- printing ----

void TScreenManager::PrintActiveChart(QPrinter& printer) {
    auto* chart = dynamic_cast<IChartWindow*>(GetActiveChild());
    if (!chart) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    try {
        printer.setFullPage(true);  // device pixels count from the paper's edge
        QPainter painter;
        if (painter.begin(&printer)) {
            const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            const TPrintMargins margins = ReadPrintMargins(landscape);
            const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
            const TRect r = PrintPageRect(page.width(), page.height(), printer.logicalDpiX(), printer.logicalDpiY(),
                                          margins);
            chart->PrintToRect(painter, QRect(r.left, r.top, r.width, r.height));
            painter.end();
        }
    } catch (...) {
        // The charts are repainted and the cursor restored whatever happened.
        RepaintAllCharts();
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        throw;
    }
    RepaintAllCharts();
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}
