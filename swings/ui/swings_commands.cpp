// swings_commands.cpp — the main window's swing and wave-band controls, run on
// the active chart pane: the degree buttons of automatic swings, the
// automatic-swings button, the items of the swings popup, the band buttons
// and the two anchors of the wave bands.
#include "swings/ui/swings_commands.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "swings/ui/swings_plugin.h"

#include <array>
#include <string>

namespace {

// The command runs on the active pane; afterwards the main window's buttons follow the pane.
void OnPane(IShellHost& host, const std::function<void(TQvChartBox&)>& command) {
    TQvChartBox* box = host.ActiveChartBox();
    if (!box) return;
    command(*box);
    host.UpdateMainCommands();
}

// The same degree again clears it; another degree becomes the primary (reference).
void SelectDegree(TQvChartBox& box, bool primary, int degree) {
    TChartBoxSwings* swings = box.SwingsManager();
    if (!swings) return;
    const int current = primary ? swings->GetPrimaryDegree() : swings->GetReferenceDegree();
    if (current == degree) {
        if (primary) box.ClearPrimarySwings();
        else box.ClearReferenceSwings();
        return;
    }
    if (primary) swings->SelectPrimary(degree);
    else swings->SelectReference(degree);
    box.Invalidate();
}

// Without automatic swings the pane switches to them (after asking when the
// swings it holds are unsaved); with them the swings are hidden or shown.
void AutoSwingsButton(TQvChartBox& box) {
    TQvState& state = box.GetState();
    if (box.HasAutoSwings()) {
        if (state.SwingsShown()) state.HideSwings();
        else state.ShowSwings();
        box.Invalidate();
        return;
    }
    if (!box.MayReplaceSwings(true, true)) return;
    box.UseAutoSwings();
    state.ShowSwings();
    box.MarkerToLastPivot();
    box.Invalidate();
}

// Mouse mode 7 on or off; a click then toggles a pivot of the swings the
// "Edit Primary" / "Edit Reference" check chose. Automatic swings are first
// offered for conversion into manual ones.
bool g_edit_primary_checked = true;

void ToggleMouseSwingEdit(TQvChartBox& box) {
    TQvState& state = box.GetState();
    if (state.ToolMode() == kMouseSwingEdit) {
        state.SetToolMode(kMouseNormal);
        box.unsetCursor();
        return;
    }
    if (!box.ConfirmManualSwings()) return;
    const bool primary = g_edit_primary_checked && box.HasPrimarySwings();
    if (!primary && !box.HasReferenceSwings()) return;
    SetEditPrimarySwings(primary);
    state.SetToolMode(kMouseSwingEdit);
    box.setCursor(Qt::PointingHandCursor);
}

void SaveSwings(TQvChartBox& box, bool primary, bool as) {
    TSwingsManager* m = PaneSwingsManager(box);
    if (!m || !(primary ? m->HasPrimary() : m->HasReference())) return;
    if (as) m->SaveSwingsAs(primary);
    else if (primary) m->SavePrimary();
    else m->SaveReference();
}

// The current tool goes before the swings under it change.
void CancelTool() {
    if (const auto& cancel = ChartMouseServices().cancel_tool) cancel();
}

// The chart window unloads them after cancelling the current tool; a pane
// without its window only drops them.
void UnloadSwings(TQvChartBox& box, bool primary) {
    TChartChildWindow* window = nullptr;
    for (QWidget* w = &box; w && !window; w = w->parentWidget()) window = dynamic_cast<TChartChildWindow*>(w);
    if (window && window->ChartBox() == &box) {
        if (primary) window->ClearPrimarySwings();
        else window->ClearReferenceSwings();
        return;
    }
    if (!box.MayReplaceSwings(primary, !primary)) return;
    CancelTool();
    if (primary) box.ClearPrimarySwings();
    else box.ClearReferenceSwings();
}

// The chart window's swing-file commands, on the active chart window.
void OnChartWindow(IShellHost& host, void (*command)(TChartChildWindow&)) {
    if (auto* window = dynamic_cast<TChartChildWindow*>(host.GetActiveChild())) command(*window);
}
void LoadPrimarySwingFile(IShellHost& host) {
    OnChartWindow(host, [](TChartChildWindow& w) { w.LoadPrimarySwingFile(); });
}
void LoadReferenceSwingFile(IShellHost& host) {
    OnChartWindow(host, [](TChartChildWindow& w) { w.OpenSwingFile(); });
}

// The manual Primary and Reference buttons: loaded swings are unloaded, else a file is loaded.
void ManualSwingsButton(IShellHost& host, bool primary) {
    TQvChartBox* box = host.ActiveChartBox();
    if (!box) return;
    if (primary ? box->HasPrimarySwings() : box->HasReferenceSwings()) {
        UnloadSwings(*box, primary);
    } else if (primary) {
        LoadPrimarySwingFile(host);
    } else {
        LoadReferenceSwingFile(host);
    }
    host.UpdateMainCommands();
}

void Install(const char* name, std::function<void(TQvChartBox&)> command) {
    InstallCommandEntry(name, [command = std::move(command)](IShellHost& host) {
        OnPane(host, command);
    });
}

}  // namespace

void InstallSwingsCommands() {
    const std::array<const char*, 4> primary = {"Primary1Action", "Primary2Action", "Primary3Action",
                                                "Primary4Action"};
    for (int n = 1; n <= 4; ++n)
        Install(primary[n - 1], [n](TQvChartBox& box) { SelectDegree(box, true, n); });
    const std::array<const char*, 3> reference = {"Reference2Action", "Reference3Action", "Reference4Action"};
    for (int n = 2; n <= 4; ++n)
        Install(reference[n - 2], [n](TQvChartBox& box) { SelectDegree(box, false, n); });
    Install("AutoSwingsAction", AutoSwingsButton);

    Install("mnuSwingsUnloadPriSwings", [](TQvChartBox& box) { UnloadSwings(box, true); });
    Install("mnuSwingsUnloadRefSwings", [](TQvChartBox& box) { UnloadSwings(box, false); });
    InstallCommandEntry("ManualPrimaryAction", [](IShellHost& host) { ManualSwingsButton(host, true); });
    InstallCommandEntry("ManualReferenceAction", [](IShellHost& host) { ManualSwingsButton(host, false); });
    InstallCommandEntry("mnuSwingsLoadPriSwings", [](IShellHost& host) {
        LoadPrimarySwingFile(host);
        host.UpdateMainCommands();
    });
    InstallCommandEntry("mnuSwingsLoadRefSwings", [](IShellHost& host) {
        LoadReferenceSwingFile(host);
        host.UpdateMainCommands();
    });
    InstallCommandEntry("MakenewmanualswingfileItem", [](IShellHost& host) {
        OnChartWindow(host, [](TChartChildWindow& w) { w.MakeManualSwingFile(); });
        host.UpdateMainCommands();
    });
    // The right press on the automatic-swings button: the switch with the "Setup Auto Swings" dialog.
    InstallRightButtonEntry("SetupAutoATRSwingsButton", [](IShellHost& host) {
        OnChartWindow(host, [](TChartChildWindow& w) { w.ChooseAutoSwings(true); });
        host.UpdateMainCommands();
    });
    Install("menuSwingsSave", [](TQvChartBox& box) { SaveSwings(box, true, false); });
    Install("menuSwingsSaveAs", [](TQvChartBox& box) { SaveSwings(box, true, true); });
    Install("SaveReferenceSwingFileMenuItem", [](TQvChartBox& box) { SaveSwings(box, false, false); });
    Install("SaveReferenceSwingFileAsMenuItem", [](TQvChartBox& box) { SaveSwings(box, false, true); });
    InstallCommandEntry("EditPrimaryMenuItem", [](IShellHost&) { g_edit_primary_checked = true; });
    InstallCommandEntry("EditReferenceMenuItem", [](IShellHost&) { g_edit_primary_checked = false; });
    Install("MouseEditSwingsItem", ToggleMouseSwingEdit);

    const std::array<const char*, kWaveBandCount> bands = {"W2BandAction", "W3BandAction",      "W4BandAction",
                                                           "W5BandAction", "WCBandAction",      "GartleyBandAction",
                                                           "ButterflyBandAction"};
    for (int k = 0; k < kWaveBandCount; ++k)
        Install(bands[k], [k](TQvChartBox& box) { box.ToggleWaveBand(k); });
    Install("WaveBandsOnLastConfirmedPivotButton",
            [](TQvChartBox& box) { box.SetWaveBandsFollowMarker(false); });
    Install("WaveBandsOnMarkerPivotButton", [](TQvChartBox& box) { box.SetWaveBandsFollowMarker(true); });
}
