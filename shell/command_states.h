// command_states.h — which of the main window's menus, items, buttons and
// actions are enabled, checked, pressed down or visible for the active chart
// pane, as pure functions of what the pane and the window hold. The window
// gathers TCommandInputs, asks here, and applies only what a rule sets: a
// property left empty stays as the control has it. Nothing is stored here.
//
// Three callers, three functions:
//  - UpdaterStates: the central update after commands; while the charts are
//    locked it sets nothing at all, so a tool window holding the lock keeps
//    the menus as the lock left them;
//  - ActionStates: the actions' own update rules, run on every idle, locked
//    or not (several rules test the lock themselves);
//  - MenuOpeningStates: what opening the Workspaces or Chart menu adds.
#pragma once
#include "core/qv_state.h"
#include "shell/command_ids.h"

#include <array>
#include <bitset>
#include <optional>
#include <span>
#include <string>

// The live-data feed selected for the installation.
enum class TLiveFeed { kNone, kQuoteCom, kESignal, kInteractiveBrokers };

// What the eSignal feed answers when asked for its status.
enum class TFeedStatus { kNoFeedObject, kAskingFailed, kText };

struct TCommandInputs {
    // The active chart pane.
    bool has_pane = false;             // an active chart pane exists
    bool has_chart = false;            // ... and holds a chart
    bool has_primary = false;          // primary swings on the pane
    bool has_reference = false;        // reference swings on the pane
    bool auto_swings = false;          // a swings manager that is not a manual one
    bool manual_swings = false;        // a manual-swings manager
    bool primary_stored = false;       // the primary swing file has a number in the swings table
    bool reference_stored = false;
    int primary_degree = -1;           // automatic swings: the degree numbers, -1 for none
    int reference_degree = -1;
    char interval = 0;                 // the chart's interval code: 'D', 'W', 'M', 'Q', 'A', 'I'
    TQvState state;                    // the pane's display state; its tool mode is the mouse mode
    bool hot_pivots_on = false;        // the pane's hot-pivots flag with primary swings
    bool draws_overlay_indicators = true;
    bool log_scale = false;
    bool has_matrix_cycles = false;    // the pane has a matrix-cycle manager
    std::array<bool, 7> band_visible{};  // wave bands W2, W3, W4, W5, WC, Gartley, Butterfly
    bool bands_follow_marker = false;  // the bands are counted at the marker's pivot, not the last one
    bool has_backtest_hits = false;
    bool backtest_hits_shown = false;

    // The active chart window.
    bool has_indicators = false;       // an indicator anywhere on it (the window's own test)
    bool training_mode = false;
    bool live_chart = false;
    bool auto_update_on = false;       // its automatic file update is on
    bool can_undo = false;             // the active child window has an undo copy

    // The main window and the screen manager.
    bool locked = false;               // the charts lock
    bool any_child_window = false;
    bool workspace_file_open = false;
    bool flipping_enabled = false;
    bool last_bar_display_on = false;
    bool cross_hair_on = false;
    bool edit_reference_checked = false;  // "Edit Reference" carries the check, not "Edit Primary"

    // Global options shown as check marks.
    bool show_auto_timer = false;
    bool show_indicator_values = false;
    bool show_chart_indicator_values = false;
    bool alert_popup = false;
    bool line_labels_wanted = false;
    bool shortcut_computations = false;

    // Live data.
    TLiveFeed feed = TLiveFeed::kNone;
    bool symbols_sorted = false;
    TFeedStatus esignal_status = TFeedStatus::kNoFeedObject;
    std::string esignal_status_text;
    bool symbol_info_service = false;  // the eSignal feed's symbol-information service exists
};

// What one rule sets on one control; an empty property is left alone.
struct TElementState {
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<bool> down;
    std::optional<bool> visible;
    std::optional<std::string> hint;
    std::optional<std::string> caption;

    bool Empty() const { return !enabled && !checked && !down && !visible && !hint && !caption; }
};

class TCommandStates {
public:
    TElementState& operator[](TCommandId id) { return elements_[static_cast<std::size_t>(id)]; }
    const TElementState& operator[](TCommandId id) const { return elements_[static_cast<std::size_t>(id)]; }
    // True when no rule set anything (the updater while the charts are locked).
    bool Empty() const;

    // The updater only: whether it ran, and where the matrix-cycle dialog,
    // when it is visible, is bound: the pane's manager and interval, or none.
    bool updater_ran = false;
    bool matrix_cycles_to_pane = false;

private:
    std::array<TElementState, kCommandCount> elements_{};
};

TCommandStates UpdaterStates(const TCommandInputs& in);
TCommandStates ActionStates(const TCommandInputs& in);
// Opening the Workspaces menu (window arrangement and flipping items) or the
// Chart menu (the check mark of the pane's bar type). Other menus: nothing.
TCommandStates MenuOpeningStates(TCommandId menu, const TCommandInputs& in);

// What the charts lock refuses while any holder holds it: the menus it
// takes away whole (every item under them, and so their keys) and the
// commands it refuses. A command is refused wherever it is offered: every
// menu item, action, key and button that runs it is disabled, not only the
// control named here, and no rule enables one of them until the lock ends.
struct TLockRefusals {
    std::span<const TCommandId> menus;
    std::span<const TCommandId> commands;
};
TLockRefusals LockRefusals();

// The enabled, visible and checked states as the controls hold them, for
// readers such as the key map. A control never set reads as false.
struct TCommandFlags {
    std::bitset<kCommandCount> enabled, visible, checked;

    bool Enabled(TCommandId id) const { return enabled.test(static_cast<std::size_t>(id)); }
    bool Visible(TCommandId id) const { return visible.test(static_cast<std::size_t>(id)); }
    bool Checked(TCommandId id) const { return checked.test(static_cast<std::size_t>(id)); }
    // Takes over what `states` sets, as applying it to the controls would.
    void Apply(const TCommandStates& states);
};
