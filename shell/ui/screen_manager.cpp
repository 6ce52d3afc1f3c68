// screen_manager.cpp — see screen_manager.h.
#include "shell/ui/screen_manager.h"

#include "core/alert_interval.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "shell/main_caption.h"
#include "shell/ui/main_form.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/window_kinds.h"

#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QTabBar>

#include <algorithm>

namespace {
// Keeps the tab bar, the MDI area and the workspace's state in step, and gives the main window one
// place to act on its child windows. Windows() lists the open ones and underlies the searches and
// the loops over them; a tab is tied to its window by the handle stored as tab data. Activating a
// window selects its tab and selecting a tab activates its window, with tab signals blocked on the
// first path so the two do not chase each other. Closing a workspace first collects the answers,
// then runs the collected steps, then closes the windows.
constexpr int kChartWindowType = 0;
constexpr int kQuotesWindowType = 1;
constexpr int kAlertsWindowType = 3;
}  // namespace

TScreenManager::TScreenManager(TQuovaneMainForm* main_form, QTabBar* tab_bar)
    : QObject(main_form), main_form_(main_form), tab_bar_(tab_bar) {
    last_bar_display_ = ReadMainIniBool("Workspace", "Last bar display", true);
    auto_flip_interval_ = ReadMainIniInteger("Workspace", "AutoFlipInterval", 7, kAutoFlipSeconds);
    flipping_enabled_ = ReadMainIniBool("Workspace", "Flipping", false);
    if (flipping_enabled_) WriteMainIniBool("Workspace", "Flipping", true);

    // Also fires with a null window when none is active; the cast then gives null, no tab is
    // selected, and the panels are still refreshed.
    QObject::connect(main_form_->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* form = qobject_cast<TQVMDIBaseForm*>(w)) SelectWindowTab(form);
        // The panels describe the chart the user now works in.
        RefreshStatusPanels();
    });
    QObject::connect(tab_bar_, &QTabBar::currentChanged, this, [this](int index) {
        // The check for the already active window avoids a needless second activation. An index of
        // -1, from a bar that has become empty, finds no window but still updates the commands.
        if (TQVMDIBaseForm* w = WindowOfTab(index); w && main_form_->MdiArea()->activeSubWindow() != w)
            main_form_->MdiArea()->setActiveSubWindow(w);
        UpdateMainCommands();  // copying a chart depends on the selected tab
    });
    // Run once by hand, since the bar starts without a change that would trigger them.
    UpdateTabBarVisibility();
    UpdateMainCaption();
}

TScreenManager::~TScreenManager() = default;

void TScreenManager::UpdateMainCaption() {
    main_form_->SetMainCaption(QString::fromStdString(MainCaption(GetVersionText(), workspace_file_)));
}

void TScreenManager::UpdateMainCommands() { main_form_->UpdateCommandStates(); }

void TScreenManager::ClearActiveChartBox() {
    main_form_->SetActiveChartBox(nullptr);
    UpdateSwingFilePanels();
}

void TScreenManager::SetWorkspaceFile(const std::string& file) {
    workspace_file_ = file;
    UpdateMainCaption();
}

void TScreenManager::ForgetWorkspaceFile() {
    workspace_file_.clear();
    UpdateMainCaption();
}

void TScreenManager::ToggleLastBarDisplay() {
    last_bar_display_ = !last_bar_display_;
    ApplyLastBarDisplay();
    WriteMainIniBool("Workspace", "Last Bar Display", last_bar_display_);
    UpdateMainCommands();
}

void TScreenManager::ApplyLastBarDisplay() {
    for (IChartWindow* chart : ChartWindows()) chart->ShowTopPanel(last_bar_display_);
}

bool TScreenManager::QueryCloseWorkspace(TLeaveSteps& steps) {
    // The windows' own questions first: a projection or histogram saved on
    // Yes is then in what the workspace's question weighs and a save writes.
    // A window whose own file refused its changes keeps the workspace open,
    // as a workspace save that fails does.
    for (TQVMDIBaseForm* w : Windows())
        if (!w->AskBeforeLeaving(steps)) return false;
    // Asked only after the loop, so what the windows saved or changed while answering is already
    // counted.
    if (!HasModifiedCharts()) return true;
    const int answer = AskSaveWorkspace();
    if (answer == kMrCancel) return false;
    if (answer == kMrYes) {
        SaveWorkspace();
        return !HasModifiedCharts();  // the user may have cancelled that save
    }
    // The remaining answer lets the workspace close without saving its changes.
    return true;
}

bool TScreenManager::CloseWorkspace(bool ask) {
    // The steps are gathered during the questions and run only once everything has agreed, so a
    // Cancel at the last question leaves them all undone. With `ask` false none are gathered.
    TLeaveSteps steps;
    const bool may_close = !ask || QueryCloseWorkspace(steps);
    if (may_close) {
        steps.Run();
        // Set for the whole run of closes and lowered on both ways out; without the catch, an
        // exception from a close would leave it set.
        closing_workspace_ = true;
        try {
            // Last to first; each close frees its window.
            const auto windows = Windows();
            // Walks a copy of the list, so windows dropping out as they close do not disturb the
            // iteration.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
        } catch (...) {
            closing_workspace_ = false;
            throw;
        }
        closing_workspace_ = false;
        workspace_file_.clear();
        damaged_file_.clear();
        unopened_windows_.Clear();
    }
    // Runs after a refusal too, because a save made during the questions may have changed what the
    // caption and commands should show.
    UpdateMainCaption();
    UpdateMainCommands();
    return may_close;
}

// ---- tab bar ----

int TScreenManager::TabOf(const TQVMDIBaseForm* window) const {
    // Matches on the handle rather than the position or title: positions shift when tabs go, and
    // two windows may share a title.
    for (int i = 0; i < tab_bar_->count(); ++i)
        if (tab_bar_->tabData(i).toULongLong() == window->Handle()) return i;
    return -1;
}

void TScreenManager::UpdateTabBarVisibility() {
    // With a single window the bar offers no choice, so it appears at the second tab and goes
    // again when one is left.
    const bool visible = tab_bar_->count() >= 2;
    tab_bar_->setVisible(visible);
    main_form_->SetTabSeparatorVisible(visible);
}

void TScreenManager::AddWindowTab(TQVMDIBaseForm* window) {
    // A window has at most one tab, so a second call for it changes nothing.
    if (TabOf(window) >= 0) return;
    // Adding the first tab makes it current at once, before its handle is stored, and the handler
    // would then find no window for it. The block lasts to the end of the function and so covers
    // setCurrentIndex as well.
    const QSignalBlocker block(tab_bar_);
    const int index = tab_bar_->addTab(window->windowTitle());
    tab_bar_->setTabData(index, QVariant::fromValue<qulonglong>(window->Handle()));
    // A tab reads its window's title as it is now: a live chart is named
    // only once its first bars have come, after its tab was added.
    connect(window, &QWidget::windowTitleChanged, tab_bar_, [this, window](const QString& title) {
        // The position is looked up afresh because it can move: after tab 0 of three is removed,
        // the window that was at 2 is at 1. A window whose tab is gone is ignored.
        if (const int at = TabOf(window); at >= 0) tab_bar_->setTabText(at, title);
    });
    tab_bar_->setCurrentIndex(index);
    UpdateTabBarVisibility();
    // The tab bar, shown with the second tab, takes its height from the area
    // at once, so that the new window is kept inside what is left.
    if (QLayout* layout = main_form_->centralWidget() ? main_form_->centralWidget()->layout() : nullptr)
        layout->activate();
    KeepInsideArea(window);
}

void TScreenManager::RemoveWindowTab(TQVMDIBaseForm* window) {
    const int index = TabOf(window);
    if (index >= 0) {
        // Removing the current tab makes Qt select a neighbour, and the handler would then
        // activate that window. As the block also holds back the handler's command update, it is
        // made explicitly below.
        const QSignalBlocker block(tab_bar_);
        tab_bar_->removeTab(index);
    }
    UpdateTabBarVisibility();
    UpdateMainCommands();
    main_form_->SyncChartButtons();
}

void TScreenManager::SelectWindowTab(TQVMDIBaseForm* window) {
    const int index = TabOf(window);
    if (index < 0) return;
    // Called from the area's activation signal; without the block the tab change would go back to
    // the area.
    const QSignalBlocker block(tab_bar_);
    tab_bar_->setCurrentIndex(index);
}

std::vector<TQVMDIBaseForm*> TScreenManager::Windows() const {
    std::vector<TQVMDIBaseForm*> out;
    // The result is a fresh vector in order of creation, so callers may close windows while they
    // loop over it.
    for (QMdiSubWindow* w : main_form_->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        // A closed window lingers until the event loop frees it; it no longer counts.
        if (auto* form = qobject_cast<TQVMDIBaseForm*>(w); form && !form->IsClosed()) out.push_back(form);
    return out;
}

std::vector<IChartWindow*> TScreenManager::ChartWindows() const {
    std::vector<IChartWindow*> out;
    // Charts are recognised by the interface they implement, not by the window type number that
    // some other methods compare.
    for (TQVMDIBaseForm* w : Windows())
        if (auto* chart = dynamic_cast<IChartWindow*>(w)) out.push_back(chart);
    return out;
}

IChartWindow* TScreenManager::ActiveChartWindow() const { return dynamic_cast<IChartWindow*>(GetActiveChild()); }

TQVMDIBaseForm* TScreenManager::WindowOfTab(int index) const {
    // Covers the -1 that currentIndex() gives for an empty bar, so CurrentTabWindow needs no check
    // of its own.
    if (index < 0 || index >= tab_bar_->count()) return nullptr;
    const quint64 handle = tab_bar_->tabData(index).toULongLong();
    for (TQVMDIBaseForm* w : Windows())
        if (w->Handle() == handle) return w;
    return nullptr;
}

TQVMDIBaseForm* TScreenManager::CurrentTabWindow() const { return WindowOfTab(tab_bar_->currentIndex()); }

std::vector<TQVMDIBaseForm*> TScreenManager::WindowsInTabOrder() const {
    std::vector<TQVMDIBaseForm*> out;
    // A tab whose window is already closed yields null and is left out, so the result can be
    // shorter than the bar.
    for (int i = 0; i < tab_bar_->count(); ++i)
        if (TQVMDIBaseForm* w = WindowOfTab(i)) out.push_back(w);
    return out;
}

void TScreenManager::BringWindowToFront(quint64 handle) {
    for (TQVMDIBaseForm* w : Windows())
        if (w->Handle() == handle) {
            // A minimized window comes back; a maximized one stays maximized
            // (the area keeps the windows maximized as it switches them).
            if (w->isMinimized()) w->showNormal();
            main_form_->MdiArea()->setActiveSubWindow(w);
            w->raise();
        }
}

void TScreenManager::SetWindowTitle(quint64 handle, const std::string& title) {
    for (TQVMDIBaseForm* w : Windows())
        if (w->Handle() == handle) {
            w->SetUserTitle(title);
            w->UpdateCaption();
            // The tab takes the caption the window ends up with, not the `title` passed in, since
            // UpdateCaption decides the final text.
            if (const int index = TabOf(w); index >= 0) tab_bar_->setTabText(index, w->windowTitle());
        }
}

// ---- opening windows ----

void TScreenManager::AdoptWindow(TQVMDIBaseForm* window) {
    // Set before the window is added and shown, so it already knows its manager when it becomes
    // active. It may have no tab yet at that moment; SelectWindowTab then does nothing.
    window->SetScreenManager(this);
    main_form_->MdiArea()->addSubWindow(window);
    window->show();
    // A new window keeps its size but never starts beyond the visible area
    // (the area's own placement may put it past a small main window's edge).
    KeepInsideArea(window);
}

void TScreenManager::KeepInsideArea(TQVMDIBaseForm* window) {
    if (window->isMaximized() || window->isMinimized()) return;
    const QWidget* area = main_form_->MdiArea()->viewport();
    const QRect r = window->geometry();
    // In an area 800 wide, a window 600 wide at 350 moves to 200. One 900 wide gives -100, which
    // the outer max turns into 0, so the left and top edges stay reachable when the window does
    // not fit.
    const int left = std::max(0, std::min(r.left(), area->width() - r.width()));
    const int top = std::max(0, std::min(r.top(), area->height() - r.height()));
    if (left != r.left() || top != r.top()) window->move(left, top);
}

void TScreenManager::NewChart() {
    const auto& kinds = WindowKinds();
    // Without a registered factory nothing happens, and a factory that returns null adds no tab.
    if (!kinds.new_chart) return;
    if (TQVMDIBaseForm* w = kinds.new_chart(*this, main_form_)) {
        AddWindowTab(w);
        UpdateMainCaption();
    }
}

// An open window of the type is closed, otherwise one is created. Both paths can return a window,
// so a non-null result does not tell whether it was opened or closed; null means none could be
// made.
TQVMDIBaseForm* TScreenManager::ToggleWindowOfType(int type, bool create_alerts) {
    for (TQVMDIBaseForm* w : Windows())
        if (w->WindowType() == type) {
            w->close();
            return w;
        }
    const auto& kinds = WindowKinds();
    const auto& create = create_alerts ? kinds.create_alerts_window : kinds.create_quotes_window;
    if (!create) return nullptr;
    TQVMDIBaseForm* w = create(*this);
    if (!w) return nullptr;
    if (!w->mdiArea()) AdoptWindow(w);  // a kind may hand back a window not yet placed in the main window
    AddWindowTab(w);
    return w;
}

// The type number and the flag must name the same kind: the number finds the window to close, the
// flag picks the factory that makes it.
TQVMDIBaseForm* TScreenManager::ToggleAlertsWindow() { return ToggleWindowOfType(kAlertsWindowType, true); }
TQVMDIBaseForm* TScreenManager::ToggleQuotesWindow() { return ToggleWindowOfType(kQuotesWindowType, false); }

// ---- queries ----

TQVMDIBaseForm* TScreenManager::GetActiveChild() const {
    // Null when no window is active or the active one is not a TQVMDIBaseForm, which is why
    // callers check the result.
    return qobject_cast<TQVMDIBaseForm*>(main_form_->MdiArea()->activeSubWindow());
}

bool TScreenManager::IsChildMaximized() const {
    const auto windows = Windows();
    // The first window's state stands for all, as the area keeps its windows maximized together.
    return !windows.empty() && windows.front()->isMaximized();
}

bool TScreenManager::HasWindows() const { return !Windows().empty(); }

bool TScreenManager::HasUnsavedSwings() const {
    for (IChartWindow* chart : ChartWindows())
        if (chart->HasUnsavedSwings()) return true;
    return false;
}

bool TScreenManager::HasModifiedCharts() const {
    // Only windows of the chart type are asked here, so a modified quotes or alerts window does
    // not lead to the save question. Unsaved swings count even when no chart reports itself
    // modified.
    for (TQVMDIBaseForm* w : Windows())
        if (w->WindowType() == kChartWindowType && w->IsModified()) return true;
    return HasUnsavedSwings();
}

bool TScreenManager::HasChartWindow(const std::string& symbol, const std::string& interval) const {
    // Symbol and interval must both match on one window; the same symbol open at another interval
    // does not count.
    for (IChartWindow* chart : ChartWindows())
        if (SameText(chart->ChartSymbol(), symbol) && SameAlertInterval(interval, chart->ChartIntervalText()))
            return true;
    return false;
}

bool TScreenManager::HasChartWindowWithId(const std::string& id) const {
    for (IChartWindow* chart : ChartWindows())
        if (chart->ChartId() == id) return true;
    return false;
}

void TScreenManager::GetOpenCharts(std::vector<TChart*>& charts) const {
    // Earlier contents of the caller's vector are dropped, and chart windows whose GetChart() is
    // null are skipped, so the result holds no null pointers.
    charts.clear();
    for (IChartWindow* chart : ChartWindows())
        if (TChart* c = chart->GetChart()) charts.push_back(c);
}

TQVMDIBaseForm* TScreenManager::FindChartWindow(const TChart* chart) const {
    // Without this, a null argument would match a chart window that has no chart yet.
    if (!chart) return nullptr;
    for (TQVMDIBaseForm* w : Windows())
        if (auto* window = dynamic_cast<IChartWindow*>(w); window && window->GetChart() == chart) return w;
    return nullptr;
}

void TScreenManager::BringChartToFront(const TChart* chart) {
    if (TQVMDIBaseForm* w = FindChartWindow(chart)) BringWindowToFront(w->Handle());
}

bool TScreenManager::ShowChartWindowWithId(const std::string& id) {
    bool shown = false;
    for (TQVMDIBaseForm* w : Windows()) {
        auto* chart = dynamic_cast<IChartWindow*>(w);
        if (!chart || chart->ChartId() != id) continue;
        // A hidden window with this id ends the search instead of being brought up. Otherwise the
        // loop goes on after a match, so if several windows share the id the last one created ends
        // up active.
        if (w->isHidden()) break;
        if (w->isMinimized()) w->showNormal();
        main_form_->MdiArea()->setActiveSubWindow(w);
        w->raise();
        shown = true;
    }
    return shown;
}

void TScreenManager::NotifyAlertsChanged() {
    // Goes to windows of every kind, unlike RefreshAlertWindows, which reaches only those
    // implementing IAlertsWindow.
    for (TQVMDIBaseForm* w : Windows()) w->AlertsChanged();
}

void TScreenManager::RefreshAlertWindows() {
    for (TQVMDIBaseForm* w : Windows())
        if (auto* alerts = dynamic_cast<IAlertsWindow*>(w)) alerts->RefreshAlertStates();
    UpdateMainCommands();
}

bool TScreenManager::CanBackup(std::string& message) const {
    // Any open window blocks the backup, modified or not; `message` is emptied on success so no
    // old text remains.
    if (!HasWindows()) {
        message.clear();
        return true;
    }
    message = "Please close workspace first.";
    return false;
}

void TScreenManager::DisableInactiveWindows() {
    TQVMDIBaseForm* active = GetActiveChild();
    // With no active window every one is disabled. EnableAllWindows is the counterpart and enables
    // them all, whichever was active in between.
    for (TQVMDIBaseForm* w : Windows())
        if (w != active) w->setEnabled(false);
}

void TScreenManager::EnableAllWindows() {
    for (TQVMDIBaseForm* w : Windows()) w->setEnabled(true);
}

// ---- forwarders ----

void TScreenManager::ArrangeActiveChart() {
    // Like the other calls to the active chart below, this does nothing when the active window is
    // not a chart; the yes-or-no queries answer false then.
    if (IChartWindow* chart = ActiveChartWindow()) chart->ArrangePanes();
}

void TScreenManager::RepaintActiveChart() {
    if (IChartWindow* chart = ActiveChartWindow()) chart->RepaintChart();
}

void TScreenManager::RepaintAllCharts() {
    for (IChartWindow* chart : ChartWindows()) chart->RepaintChart();
}

void TScreenManager::RefreshAllChartPanes() {
    for (IChartWindow* chart : ChartWindows()) chart->RefreshPanes();
}

void TScreenManager::RefreshAllCharts() {
    for (TQVMDIBaseForm* w : Windows())
        if (w->WindowType() == kChartWindowType) w->Refresh();
}

bool TScreenManager::ActiveChartHasTimeIndicators() const {
    const IChartWindow* chart = ActiveChartWindow();
    return chart && chart->HasTimeIndicators();
}

bool TScreenManager::ActiveChartInTraining() const {
    const IChartWindow* chart = ActiveChartWindow();
    return chart && chart->IsTrainingMode();
}

void TScreenManager::MarkActiveChartBar(int bar) {
    if (IChartWindow* chart = ActiveChartWindow()) chart->MarkBar(bar);
}

void TScreenManager::ToggleTabbedStudies() {
    if (IChartWindow* chart = ActiveChartWindow()) chart->ToggleTabbedStudies();
}

void TScreenManager::UpdateAllChartsFromFiles() {
    for (IChartWindow* chart : ChartWindows()) chart->UpdateFromFile();
}

void TScreenManager::UndoActiveWindow() {
    // Works on whatever kind of window is active, not just charts. The commands are updated
    // afterwards because the undo may have been the last one available.
    if (TQVMDIBaseForm* w = GetActiveChild()) w->UndoLast();
    UpdateMainCommands();
}

bool TScreenManager::ActiveIsChartWindow() const { return dynamic_cast<IChartWindow*>(GetActiveChild()) != nullptr; }

bool TScreenManager::CanUndoActiveWindow() const {
    TQVMDIBaseForm* w = GetActiveChild();
    return w && w->CanUndo();
}
