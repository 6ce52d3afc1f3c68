// key_map.cpp — the key map's rows, stage by stage, in the order they are
// tried. A row whose condition fails does nothing and leaves the key
// unconsumed, unless the row says it takes the key anyway.
#include "shell/key_map.h"

#include <algorithm>

using enum TCommandId;

namespace {

enum class TFlow { kNext, kStop };  // try the next row / the key is done

struct TRun {
    const TKeyPress& k;
    const TKeyContext& c;
    TKeyDecision& d;

    bool Enabled(TCommandId id) const { return c.controls.Enabled(id); }

    TFlow Act(TCommandId command, bool consumed, TFlow flow, int argument = 0) {
        d.command = command;
        d.argument = argument;
        return Take(consumed, flow);
    }
    TFlow Take(bool consumed, TFlow flow) {
        d.consumed = d.consumed || consumed;
        if (flow == TFlow::kStop) d.goes_on = false;
        return flow;
    }

    TFlow WindowKeys();
    TFlow PaneKeys();
    TFlow FocusKeys();
    TFlow OtherFocusKeys();
};

TFlow TRun::WindowKeys() {
    switch (k.key) {
    case TKey::kA:
        if (k.ctrl && c.controls.Visible(LiveDataPanel) && Enabled(AlertGridAction))
            return Act(AlertGridAction, false, TFlow::kNext);
        break;
    case TKey::kN:
        if (k.ctrl && Enabled(xcmdNew)) return Act(NewChart1, true, TFlow::kNext);
        break;
    case TKey::kO:
        if (k.ctrl) return Act(OpenWorkspace1, true, TFlow::kNext);
        break;
    case TKey::kQ:
        if (k.ctrl && c.controls.Visible(LiveDataPanel)) return Act(QuoteGridMenuButton, false, TFlow::kNext);
        break;
    case TKey::kW:
        if (k.ctrl) return Act(NewWorkspace1, true, TFlow::kNext);
        break;
    case TKey::kF1: return Act(HelpTopics1, false, TFlow::kNext);
    case TKey::kF3: return Act(ToggleToolBars, true, TFlow::kStop);
    case TKey::kPageUp:
        if (k.shift) return Act(ActivatePreviousChild, true, TFlow::kNext);
        if (c.flipping_enabled) return Act(PreviousWorkspaceAction, true, TFlow::kNext);
        break;
    case TKey::kPageDown:
        if (k.shift) return Act(ActivateNextChild, true, TFlow::kNext);
        // A line tool waiting for its clicks takes the key; the workspace stays.
        if (c.line_tool_active) return Act(LineToolPageDown, true, TFlow::kNext);
        if (c.flipping_enabled) return Act(NextWorkspaceAction, true, TFlow::kNext);
        return Take(true, TFlow::kNext);
    default: break;
    }
    return TFlow::kNext;
}

TFlow TRun::PaneKeys() {
    switch (k.key) {
    case TKey::k1: case TKey::k2: case TKey::k3: case TKey::k4: {
        if (!k.ctrl) break;
        const int n = static_cast<int>(k.key) - static_cast<int>(TKey::k1) + 1;
        const TCommandId action[] = {Primary1Action, Primary2Action, Primary3Action, Primary4Action};
        if (Enabled(action[n - 1]))
            return Act(action[n - 1], false, TFlow::kNext, c.primary_degree == n ? -1 : n);
        break;
    }
    case TKey::kF9:
        if (Enabled(mnuFilePrint)) return Act(mnuFilePrint, true, TFlow::kStop);
        return Take(true, TFlow::kStop);
    case TKey::kF5:
        if (Enabled(mnuSwingsLoadPriSwings)) return Act(mnuSwingsLoadPriSwings, true, TFlow::kStop);
        break;  // on to the chart pane, unconsumed
    case TKey::kF4:
        if (Enabled(mnuSwingsLoadRefSwings)) return Act(mnuSwingsLoadRefSwings, true, TFlow::kStop);
        return Take(true, TFlow::kStop);
    default: break;
    }
    return TFlow::kNext;
}

TFlow TRun::FocusKeys() {
    const bool chart = c.pane_has_chart;
    switch (k.key) {
    case TKey::kComma: return Act(ScrollPage, true, TFlow::kStop, +1);
    case TKey::kPeriod: return Act(ScrollPage, true, TFlow::kStop, -1);
    default: break;
    }

    // The marker's keys; M only on its first press, so holding it down
    // toggles the marker once.
    const bool arrow = k.key == TKey::kLeft || k.key == TKey::kRight;
    const bool marker_key = (k.key == TKey::kM && k.first_press) || k.key == TKey::kHome || k.key == TKey::kEnd ||
                            (arrow && (k.shift || k.ctrl));
    if (marker_key) {
        if (c.has_primary) return Act(MarkerKey, true, TFlow::kStop);
        return Take(false, TFlow::kStop);
    }

    switch (k.key) {
    case TKey::kLeft: return Act(cmdScrollLeft, true, TFlow::kStop);
    case TKey::kRight: return Act(cmdScrollRight, true, TFlow::kStop);
    case TKey::kX:
        if (chart) return Act(k.shift ? ZoomOutView : ZoomInView, true, TFlow::kStop);
        break;
    case TKey::kF: return Act(ToggleFreezeScale, true, TFlow::kStop);
    case TKey::kR: return Act(ResetView, true, TFlow::kStop);
    case TKey::kG: return Act(ToggleGrid, true, TFlow::kStop);
    case TKey::kJ:
        if (Enabled(CandleSticksMenuItem)) return Act(CandleSticksMenuItem, true, TFlow::kStop);
        break;
    case TKey::kC:
        if (Enabled(LinesThroughClosesMenuItem)) return Act(LinesThroughClosesMenuItem, true, TFlow::kStop);
        break;
    case TKey::kN:
        if (!k.ctrl && Enabled(OHLCMenuItem)) return Act(OHLCMenuItem, true, TFlow::kStop);
        break;
    case TKey::kO:
        if (!k.ctrl && Enabled(ColorBarsMenuItem)) return Act(ColorBarsMenuItem, true, TFlow::kStop);
        break;
    case TKey::kI:
        // Ctrl+I is the action's own shortcut; taking it here too would
        // toggle the indicators twice.
        if (!k.ctrl && Enabled(HideIndicatorsAction)) return Act(HideIndicatorsAction, false, TFlow::kNext);
        break;
    case TKey::kP:
        if (!k.ctrl && k.first_press && Enabled(ColorByPeriodMenuItem))
            return Act(ColorByPeriodMenuItem, true, TFlow::kStop);
        break;
    case TKey::kT: return Act(k.ctrl ? ToggleTimeStudies : ToggleTabbedStudies, true, TFlow::kNext);
    case TKey::kS:
        if (k.ctrl && Enabled(SaveWorkspaceMenuItem)) return Act(SaveWorkspaceMenuItem, true, TFlow::kNext);
        if (Enabled(cmdToggleSwings)) return Act(cmdToggleSwings, true, TFlow::kNext);
        break;
    case TKey::kH:
        if (k.ctrl) return Act(TileHorizontalMenuItem, false, TFlow::kNext);
        break;
    case TKey::kV:
        if (k.ctrl) return Act(TileVerticalMenuItem, false, TFlow::kNext);
        break;
    default: break;
    }

    const bool pivot_key = k.key == TKey::kDelete || k.key == TKey::kH || k.key == TKey::kL;
    if (pivot_key && !k.ctrl) {
        d.refresh_status_panels = true;
        // The edit is the checked "Edit Primary" / "Edit Reference" item's,
        // and only while that item may run (the charts lock holds it).
        const bool primary = !c.controls.Checked(EditReferenceMenuItem);
        if (c.swings_shown && Enabled(primary ? EditPrimaryMenuItem : EditReferenceMenuItem))
            return Act(EditPivotAtMarker, true, TFlow::kStop, primary ? 1 : 0);
        return Take(false, TFlow::kStop);
    }
    return OtherFocusKeys();
}

TFlow TRun::OtherFocusKeys() {
    const bool chart = c.pane_has_chart;
    switch (k.key) {
    case TKey::kSpace:
        if (c.controls.Visible(AddTrainingBarButton)) return Act(AddTrainingBarButton, false, TFlow::kNext);
        break;
    case TKey::kUp: return Act(cmdScrollUp, true, TFlow::kNext);
    case TKey::kDown: return Act(cmdScrollDn, true, TFlow::kNext);
    case TKey::kB:
        if (Enabled(cmdToggleBars)) return Act(cmdToggleBars, true, TFlow::kNext);
        break;
    case TKey::kY:
        if (Enabled(DayLinesAction)) return Act(DayLinesAction, true, TFlow::kNext);
        break;
    case TKey::kZ:
        if (chart) return Act(k.ctrl ? UndoAction : CycleZoom, true, TFlow::kNext);
        break;
    case TKey::kBracketLeft:
        if (chart) return Act(StartAtMarker, true, TFlow::kNext);
        break;
    case TKey::kBracketRight:
        if (chart) return Act(EndAtMarker, true, TFlow::kNext);
        break;
    case TKey::kU:
        if (!c.line_tool_active && !c.update_key_busy) return Act(UpdateAllChartsFromFiles, true, TFlow::kNext);
        break;
    case TKey::kP:
        // Plain P gets here only when its own row did not act; it is still taken.
        if (k.ctrl && Enabled(mnuFilePrint)) return Act(mnuFilePrint, true, TFlow::kNext);
        return Take(true, TFlow::kNext);
    case TKey::kPlus:
        if (!k.keypad) break;
        if (k.ctrl) {
            if (Enabled(cmdTallerBars)) return Act(cmdTallerBars, true, TFlow::kNext);
        } else if (Enabled(cmdMoreBars)) {
            return Act(cmdMoreBars, true, TFlow::kNext, k.shift ? 1 : 10);
        }
        break;
    case TKey::kMinus:
        if (!k.keypad) break;
        if (k.ctrl) {
            if (Enabled(cmdShorterBars)) return Act(cmdShorterBars, true, TFlow::kNext);
        } else if (Enabled(cmdFewerBars)) {
            return Act(cmdFewerBars, true, TFlow::kNext, FewerBarsAllowed(k.shift ? 1 : 10, c.visible_bars));
        }
        break;
    default: break;
    }
    return TFlow::kNext;
}

}  // namespace

int FewerBarsAllowed(int n, int visible) { return std::clamp(visible - 6, 0, std::max(n, 0)); }

TKeyDecision DecideKey(const TKeyPress& key, const TKeyContext& context) {
    TKeyDecision d;
    // Alt combinations and F10 are menu keys, never the map's; during the
    // automatic flip every key goes its usual way.
    if (key.alt || key.key == TKey::kF10 || context.auto_flip_running) return d;
    TRun run{key, context, d};

    d.stage = 1;
    if (run.WindowKeys() == TFlow::kStop) return d;

    if (!context.has_pane) return d;
    d.stage = 2;
    if (run.PaneKeys() == TFlow::kStop) return d;

    d.stage = 3;
    if (!context.focus_in_chart_pane) {
        d.refresh_status_panels = true;
        return d;
    }
    // A row that stops leaves the panels as its command left them (the
    // marker's keys have just shown the marker's bar); the pivot keys and
    // every key that gets past the rows show the hot bar again.
    run.FocusKeys();
    if (d.goes_on) d.refresh_status_panels = true;
    return d;
}
