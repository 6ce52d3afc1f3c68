// main_window_keys.h — the key map and the status panels wired into the main
// window. The key hook (key_map_filter.h) asks here for the state it decides
// on and hands back the decided command; the status panels ask here for the
// active pane. Controls are found by their object names (command_ids.h)
// among the main window's actions, buttons, menus and panels, so a key runs
// exactly what its control runs, and only while that control is enabled.
// Chart keys go to the active chart window through the chart-key registry
// (shell/base/chart_keys.h).
#pragma once
#include "shell/ui/active_chart.h"
#include "shell/ui/key_map_filter.h"
#include "shell/ui/status_panel.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMainWindow;
class QMdiSubWindow;
class TQuovaneMainForm;

// The screen manager's state that the map reads and the update it runs;
// an empty one counts as off / does nothing.
struct TMainWindowKeyHooks {
    std::function<bool()> auto_flip_running;
    std::function<bool()> flipping_enabled;
    std::function<void()> update_all_charts;   // U: every chart updated from its file
    std::function<void()> toggle_tabbed_studies;
    // The active chart window marks the bar in every pane (the cross-hair's bar).
    std::function<void(int bar)> mark_active_chart_bar;
};

class TMainWindowKeys : public QObject, public IKeyCommandRunner, public IStatusSource {
    Q_OBJECT
public:
    // A child of `window`; installs the key hook on the application and
    // makes the status panel (placed by InstallMainWindowKeys).
    TMainWindowKeys(QMainWindow& window, IShellHost& host, TMainWindowKeyHooks hooks = {});
    ~TMainWindowKeys() override;

    TStatusPanel* StatusPanel() const { return panel_; }
    // The screen manager's ShowBarInfo and UpdateSwingFilePanels land here.
    void ShowBarInfo(int bar);
    void UpdateSwingFilePanels();

    // F3: the top tool bar's visibility toggles; the status panel, the side
    // panels and the main menus take its new visibility.
    void ToggleToolBars();

    // The control of that name: the main window's own before the active
    // child window's (never another child window's), and of those an action
    // before a button before a menu before any other widget; none when there
    // is none.
    QObject* Control(TCommandId id) const;

    // ---- IKeyCommandRunner ----
    TKeyContext KeyContext() const override;
    void RunKeyCommand(const TKeyDecision& decision, const TKeyPress& key) override;
    void RefreshStatusPanels() override;
    QWidget* KeyWindow() const override;

    // ---- IStatusSource ----
    IChartPaneView* ActivePane() const override { return active_.GetActivePane(); }
    const ILineToolPrompts* CurrentLineTool() const override;
    bool CrossHairOn() const override;
    std::string CrossHairPriceText() const override { return cross_hair_price_text_; }
    // The chart pane keeps the price at the mouse here as the mouse moves.
    void SetCrossHairPriceText(const std::string& text) { cross_hair_price_text_ = text; }
    void MarkActiveChartBar(int bar) override;

private:
    // Triggers the action or clicks the button, when enabled; true when it ran.
    bool RunControl(TCommandId id, const TKeyPress& key, bool consumed);
    void RunChartKey(int chart_key, int argument, const TKeyPress& key);
    // True once the host (the screen manager) is destroyed before this.
    bool HostGone() const;
    const QMdiSubWindow* ActiveChild() const;

    QMainWindow& window_;
    TMainWindowKeyHooks hooks_;
    TActiveChart active_;
    TStatusPanel* panel_ = nullptr;
    TKeyMapFilter* filter_ = nullptr;
    QPointer<QObject> host_object_;
    bool has_host_object_ = false;
    std::string cross_hair_price_text_;
    bool bars_hidden_ = false;   // F3's state while the window has no top tool bar
};

// Makes the main window's key hook and status panel: the panel takes the
// place of a "panStatus" the window already has, else goes into its status
// bar. The main window calls it once, after its controls exist.
TMainWindowKeys* InstallMainWindowKeys(TQuovaneMainForm& window);
