// main_window_keys.cpp — see main_window_keys.h.
#include "shell/ui/main_window_keys.h"

#include "chart/chart_view.h"
#include "chart/ui/chart_box.h"
#include "core/qv_state.h"
#include "shell/base/chart_keys.h"
#include "shell/base/chart_pane_view.h"
#include "shell/base/line_tool_prompts.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>

#include <array>

using enum TCommandId;

namespace {

QString NameOf(TCommandId id) {
    const std::string_view name = CommandName(id);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

constexpr int kNotAControl = 8;

// Which of several objects of one name is the control: the action the menu
// item and the button share, else the button, the menu, any other widget.
int KindRank(QObject* o) {
    if (qobject_cast<QAction*>(o)) return 0;
    if (qobject_cast<QAbstractButton*>(o)) return 1;
    if (qobject_cast<QMenu*>(o)) return 2;
    if (qobject_cast<QWidget*>(o)) return 3;
    return kNotAControl;
}

// The child window an object lives in (its popups and their items
// included); none for the main window's own controls.
const QMdiSubWindow* ChildWindowOf(const QObject* o) {
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<const QMdiSubWindow*>(o)) return w;
    return nullptr;
}

// Every chart window carries items named like the main window's (its popup
// has its own "Load Primary Manual Swing File..."): a command found by name
// is the main window's own control, else the active child window's, and
// never one of a window the user is not working in.
int Rank(QObject* o, const QMdiSubWindow* active) {
    const int kind = KindRank(o);
    if (kind == kNotAControl) return kNotAControl;
    const QMdiSubWindow* owner = ChildWindowOf(o);
    if (!owner) return kind;
    return owner == active ? kind + 4 : kNotAControl;
}

struct TControlState {
    bool enabled = false, visible = false, checked = false;
};

// Whether the user could run `a` now: it is enabled and so is some place it
// sits in, a menu under an enabled menu (the menu bar's titles included), a
// button, the window. The charts lock disables whole menus and leaves their
// items as they were: an item of a disabled menu is out of reach, and so is
// its key. Hidden menus count (F3 hides them and their keys still work).
bool Reachable(const QAction* a, int depth = 0) {
    if (!a || !a->isEnabled()) return false;
    constexpr int kDeepestMenu = 16;   // submenus are never nested deeper; a loop ends here
    if (depth > kDeepestMenu) return false;
    const QObjectList places = a->associatedObjects();
    if (places.isEmpty()) return true;   // a menu's own action that sits nowhere: the popup itself decides
    for (const QObject* place : places) {
        if (const auto* menu = qobject_cast<const QMenu*>(place)) {
            if (menu->isEnabled() && Reachable(menu->menuAction(), depth + 1)) return true;
        } else if (const auto* widget = qobject_cast<const QWidget*>(place)) {
            if (widget->isEnabled()) return true;
        }
    }
    return false;
}

TControlState StateOf(QObject* o, const QWidget& root) {
    if (auto* a = qobject_cast<QAction*>(o)) return {Reachable(a), a->isVisible(), a->isChecked()};
    if (auto* m = qobject_cast<QMenu*>(o))
        return {m->isEnabled() && Reachable(m->menuAction()), m->menuAction()->isVisible(), false};
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return {b->isEnabled(), b->isVisibleTo(&root), b->isChecked()};
    if (auto* w = qobject_cast<QWidget*>(o)) return {w->isEnabled(), w->isVisibleTo(&root), false};
    return {};
}

bool IsShown(QObject* o, const QWidget& root) { return StateOf(o, root).visible; }

void SetShown(QObject* o, bool on) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setVisible(on);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->menuAction()->setVisible(on);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setVisible(on);
        // A panel alone in the status bar takes the bar with it, or an empty strip stays.
        if (auto* bar = qobject_cast<QStatusBar*>(w->parentWidget())) bar->setVisible(on);
    }
}

// The Qt key of a key of the map (the first of the Qt keys it stands for).
int QtKeyOf(TKey key) {
    if (key >= TKey::kA && key <= TKey::kZ) return Qt::Key_A + (static_cast<int>(key) - static_cast<int>(TKey::kA));
    if (key >= TKey::k1 && key <= TKey::k4) return Qt::Key_1 + (static_cast<int>(key) - static_cast<int>(TKey::k1));
    if (key >= TKey::kF1 && key <= TKey::kF12)
        return Qt::Key_F1 + (static_cast<int>(key) - static_cast<int>(TKey::kF1));
    switch (key) {
    case TKey::kPageUp: return Qt::Key_PageUp;
    case TKey::kPageDown: return Qt::Key_PageDown;
    case TKey::kHome: return Qt::Key_Home;
    case TKey::kEnd: return Qt::Key_End;
    case TKey::kLeft: return Qt::Key_Left;
    case TKey::kRight: return Qt::Key_Right;
    case TKey::kUp: return Qt::Key_Up;
    case TKey::kDown: return Qt::Key_Down;
    case TKey::kDelete: return Qt::Key_Delete;
    case TKey::kSpace: return Qt::Key_Space;
    case TKey::kComma: return Qt::Key_Comma;
    case TKey::kPeriod: return Qt::Key_Period;
    case TKey::kBracketLeft: return Qt::Key_BracketLeft;
    case TKey::kBracketRight: return Qt::Key_BracketRight;
    case TKey::kPlus: return Qt::Key_Plus;
    case TKey::kMinus: return Qt::Key_Minus;
    default: return 0;
    }
}

Qt::KeyboardModifiers ModifiersOf(const TKeyPress& key) {
    Qt::KeyboardModifiers m;
    if (key.shift) m |= Qt::ShiftModifier;
    if (key.ctrl) m |= Qt::ControlModifier;
    return m;
}

QKeySequence SequenceOf(const TKeyPress& key) {
    const int qt_key = QtKeyOf(key.key);
    if (!qt_key) return {};
    return QKeySequence(QKeyCombination(ModifiersOf(key), static_cast<Qt::Key>(qt_key)));
}

bool HasShortcut(const QAction& action, const QKeySequence& sequence) {
    return !sequence.isEmpty() && action.shortcuts().contains(sequence);
}

// The regions that F3 shows and hides with the top tool bar.
constexpr TCommandId kToolBarFollowers[] = {panStatus, DocLeft, DocRight, File1, Edit1, Workspaces1, Chart1,
                                            Reports1, Indicators1, Statistics1, Tools1, Help1};

}  // namespace

TMainWindowKeys::TMainWindowKeys(QMainWindow& window, IShellHost& host, TMainWindowKeyHooks hooks)
    : QObject(&window), window_(window), hooks_(std::move(hooks)), active_(host) {
    setObjectName("MainWindowKeys");
    host_object_ = dynamic_cast<QObject*>(&host);
    has_host_object_ = host_object_ != nullptr;
    panel_ = new TStatusPanel(*this, &window);
    filter_ = new TKeyMapFilter(*this, this);
}

TMainWindowKeys::~TMainWindowKeys() = default;

bool TMainWindowKeys::HostGone() const { return has_host_object_ && !host_object_; }

void TMainWindowKeys::ShowBarInfo(int bar) {
    if (!HostGone()) panel_->ShowBarInfo(bar);
}

void TMainWindowKeys::UpdateSwingFilePanels() {
    if (!HostGone()) panel_->UpdateSwingFilePanels();
}

const QMdiSubWindow* TMainWindowKeys::ActiveChild() const {
    const auto* area = window_.findChild<QMdiArea*>();
    return area ? area->activeSubWindow() : nullptr;
}

QObject* TMainWindowKeys::Control(TCommandId id) const {
    const QMdiSubWindow* active = ActiveChild();
    QObject* best = nullptr;
    int best_rank = kNotAControl;
    for (QObject* o : window_.findChildren<QObject*>(NameOf(id))) {
        const int rank = Rank(o, active);
        if (rank < best_rank) {
            best = o;
            best_rank = rank;
        }
    }
    return best;
}

const ILineToolPrompts* TMainWindowKeys::CurrentLineTool() const { return CurrentLineToolPrompts(); }

bool TMainWindowKeys::CrossHairOn() const {
    QObject* o = Control(xcmdCrossHair);
    return o && StateOf(o, window_).checked;
}

void TMainWindowKeys::MarkActiveChartBar(int bar) {
    if (!HostGone() && hooks_.mark_active_chart_bar) hooks_.mark_active_chart_bar(bar);
}

QWidget* TMainWindowKeys::KeyWindow() const { return &window_; }

TKeyContext TMainWindowKeys::KeyContext() const {
    TKeyContext c;
    if (HostGone()) return c;
    c.auto_flip_running = hooks_.auto_flip_running && hooks_.auto_flip_running();
    c.flipping_enabled = hooks_.flipping_enabled && hooks_.flipping_enabled();
    c.line_tool_active = CurrentLineToolPrompts() != nullptr;

    // Every named control in one pass; of several of one name the best ranked counts.
    const QMdiSubWindow* active = ActiveChild();
    std::array<int, kCommandCount> rank;
    rank.fill(kNotAControl);
    for (QObject* o : window_.findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty()) continue;
        const std::optional<TCommandId> id = CommandFromName(name.toStdString());
        if (!id) continue;
        const auto i = static_cast<std::size_t>(*id);
        const int r = Rank(o, active);
        if (r >= rank[i]) continue;
        rank[i] = r;
        const TControlState s = StateOf(o, window_);
        c.controls.enabled.set(i, s.enabled);
        c.controls.visible.set(i, s.visible);
        c.controls.checked.set(i, s.checked);
    }
    // The checked degree action shows the primary degree of automatic swings.
    const TCommandId degrees[] = {Primary1Action, Primary2Action, Primary3Action, Primary4Action};
    for (int n = 1; n <= 4; ++n)
        if (c.controls.Checked(degrees[n - 1])) c.primary_degree = n;

    IChartPaneView* pane = active_.GetActivePane();
    c.has_pane = pane != nullptr;
    c.pane_has_chart = pane && pane->PaneChart();
    if (const TQvState* state = pane ? pane->PaneState() : nullptr) c.swings_shown = state->SwingsShown();
    TQVMDIBaseForm* window = active_.GetActiveChartWindow();
    if (pane && window && ChartKeys().state) {
        const TChartKeyState s = ChartKeys().state(*window, QApplication::focusWidget());
        c.focus_in_chart_pane = s.focus_in_pane;
        c.has_primary = s.has_primary;
        c.visible_bars = s.visible_bars;
    }
    return c;
}

bool TMainWindowKeys::RunControl(TCommandId id, const TKeyPress& key, bool consumed) {
    const QKeySequence sequence = SequenceOf(key);
    QObject* control = Control(id);
    if (!control) {
        // A command whose control carries no name yet: the action of the
        // key's own shortcut runs it.
        if (!consumed || sequence.isEmpty()) return false;
        const QMdiSubWindow* active = ActiveChild();
        for (QAction* a : window_.findChildren<QAction*>())
            if (Rank(a, active) != kNotAControl && HasShortcut(*a, sequence)) {
                control = a;
                break;
            }
        if (!control) return false;
    }
    if (auto* a = qobject_cast<QAction*>(control)) {
        if (!Reachable(a)) return false;
        // A key left unconsumed reaches the action's own shortcut, which runs it.
        if (!consumed && HasShortcut(*a, sequence)) return false;
        a->trigger();
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        if (!b->isEnabled()) return false;
        b->click();
        return true;
    }
    return false;
}

void TMainWindowKeys::RunChartKey(int chart_key, int argument, const TKeyPress& key) {
    TQVMDIBaseForm* window = active_.GetActiveChartWindow();
    if (!window || !ChartKeys().run) return;
    ChartKeys().run(*window, static_cast<TChartKey>(chart_key), argument, VirtualKeyCode(key.key), ModifiersOf(key));
}

void TMainWindowKeys::RunKeyCommand(const TKeyDecision& d, const TKeyPress& key) {
    if (HostGone()) return;
    auto chart = [&](TChartKey k) { RunChartKey(static_cast<int>(k), d.argument, key); };
    switch (d.command) {
    case kNone: return;
    case TCommandId::ToggleToolBars: ToggleToolBars(); return;
    case ActivatePreviousChild:
    case ActivateNextChild:
        if (auto* mdi = window_.findChild<QMdiArea*>()) {
            if (d.command == ActivateNextChild) mdi->activateNextSubWindow();
            else mdi->activatePreviousSubWindow();
        }
        return;
    case MarkerKey:
        chart(TChartKey::kMarker);
        panel_->UpdateSwingFilePanels();   // the ratios at the marker's new bar
        return;
    case ScrollPage: chart(TChartKey::kScrollPage); return;
    case ZoomInView: chart(TChartKey::kZoomIn); return;
    case ZoomOutView: chart(TChartKey::kZoomOut); return;
    case CycleZoom: chart(TChartKey::kCycleZoom); return;
    case StartAtMarker: chart(TChartKey::kStartAtMarker); return;
    case EndAtMarker: chart(TChartKey::kEndAtMarker); return;
    case ToggleFreezeScale: chart(TChartKey::kToggleFreezeScale); return;
    case ResetView: chart(TChartKey::kResetView); return;
    case ToggleGrid: chart(TChartKey::kToggleGrid); return;
    case ToggleTimeStudies: chart(TChartKey::kToggleTimeStudies); return;
    case ToggleTabbedStudies:
        if (hooks_.toggle_tabbed_studies) hooks_.toggle_tabbed_studies();
        return;
    case UpdateAllChartsFromFiles:
        if (hooks_.update_all_charts) hooks_.update_all_charts();
        return;
    case LineToolPageDown:
        if (ILineToolPrompts* tool = CurrentLineToolPrompts()) tool->PageDownKey();
        return;
    // The keypad's plus and minus step by their own count (ten bars, one
    // with Shift) where the buttons they stand for step by two.
    case cmdMoreBars:
    case cmdFewerBars:
        if (IChartPaneView* pane = active_.GetActivePane())
            if (TQvChartBox* box = pane->PaneBox()) {
                if (d.command == cmdMoreBars) box->View().ShowMoreBars(d.argument);
                else box->View().ShowFewerBars(d.argument);
                active_.RepaintActiveChart();
            }
        return;
    // Delete, H and L edit the pivot at the marker of the primary (1) or reference (0) swings.
    case EditPivotAtMarker:
        if (IChartPaneView* pane = active_.GetActivePane())
            if (TQvChartBox* box = pane->PaneBox())
                box->EditPivotAtMarker(key.key == TKey::kH ? 'H' : key.key == TKey::kL ? 'L' : '.', d.argument == 1);
        return;
    default: RunControl(d.command, key, d.consumed); return;
    }
}

void TMainWindowKeys::RefreshStatusPanels() {
    if (HostGone()) return;
    TQVMDIBaseForm* window = active_.GetActiveChartWindow();
    if (!window || !active_.GetActivePane() || !ChartKeys().state) return;
    panel_->ShowBarInfo(ChartKeys().state(*window, nullptr).hot_bar);
}

void TMainWindowKeys::ToggleToolBars() {
    QObject* top = Control(TopControlBar);
    const bool shown = top ? !IsShown(top, window_) : bars_hidden_;
    bars_hidden_ = !shown;
    if (top) SetShown(top, shown);
    for (TCommandId id : kToolBarFollowers)
        if (QObject* o = Control(id)) SetShown(o, shown);
    active_.RelayoutActiveChart();
    active_.RepaintActiveChart();
}

TMainWindowKeys* InstallMainWindowKeys(TQuovaneMainForm& window) {
    TScreenManager* manager = window.ScreenManager();
    TMainWindowKeyHooks hooks;
    hooks.auto_flip_running = [manager] { return manager->AutoFlipRunning(); };
    hooks.flipping_enabled = [manager] { return manager->FlippingEnabled(); };
    hooks.update_all_charts = [manager] { manager->UpdateAllChartsFromFiles(); };
    hooks.toggle_tabbed_studies = [manager] { manager->ToggleTabbedStudies(); };
    hooks.mark_active_chart_bar = [manager](int bar) { manager->MarkActiveChartBar(bar); };
    auto* keys = new TMainWindowKeys(window, *manager, std::move(hooks));
    TStatusPanel* panel = keys->StatusPanel();

    // A window without a panStatus of its own gets the panel in its status
    // bar. A window with one keeps it as the panel's region, so whatever
    // shows or hides it still does: the panel goes inside. The training "T"
    // stays the window's.
    QWidget* old = nullptr;
    for (QWidget* w : window.findChildren<QWidget*>("panStatus"))
        if (w != panel) {
            old = w;
            break;
        }
    if (!old) {
        window.statusBar()->addWidget(panel, 1);
        return keys;
    }
    if (old->findChild<QLabel*>("TrainingModeLabel")) panel->Label("TrainingModeLabel")->setObjectName(QString());
    if (auto* bar = qobject_cast<QStatusBar*>(old)) {
        bar->addWidget(panel, 1);
    } else {
        QLayout* layout = old->layout();
        if (!layout) {
            layout = new QHBoxLayout(old);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        panel->setParent(old);
        layout->addWidget(panel);
    }
    return keys;
}
