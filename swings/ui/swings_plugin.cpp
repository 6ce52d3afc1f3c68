// swings_plugin.cpp — the swings on chart panes and in the workspace.
#include "swings/ui/swings_plugin.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/log.h"
#include "swings/atr_swings.h"
#include "swings/manual_swings.h"
#include "swings/pivot_bar_labels.h"
#include "chart/line_set.h"
#include "core/xml_attr.h"
#include "swings/ui/auto_swing_dialogs.h"
#include "swings/ui/chart_box_swings_pane.h"
#include "swings/ui/swing_file_dialogs.h"
#include "swings/ui/ann_dates_form.h"
#include "swings/ui/swing_update_form.h"
#include "shell/base/startup_forms.h"
#include "swings/ui/date_tools.h"
#include "swings/ui/swing_table_form.h"
#include "swings/ui/swings_commands.h"
#include "swings/ui/swings_painter.h"
#include "swings/ui/wave_bands.h"

#include <QVariant>

#include <sstream>

namespace {

// A "swings" element read while the pane had no manager to take it, kept on
// the pane and written back in its place, so a build without the manager's
// kind loses nothing of a workspace.
constexpr const char* kKeptElement = "qvKeptSwingsElement";

TSwingsManagerMaker& Maker() {
    static TSwingsManagerMaker maker;
    return maker;
}

TSwingUpdatesPrompt* g_updates_prompt = nullptr;
bool g_edit_primary = true;

// The pane paints whichever swings manager it holds at the time.
void PaintPaneSwings(TQvChartBox& box) {
    box.SetPaintStep(TPaintStage::kSwings, [&box](TCanvas& canvas) {
        if (TSwingsManager* m = PaneSwingsManager(box)) PaintSwings(canvas, *m, box.WaveType, box.PivotOffset);
    });
}

std::unique_ptr<TSwingsManager> NewManager(TQvChartBox& box, bool manual) {
    if (manual) return std::make_unique<TManualSwings>(MakeSwingsPane(box), &box.GetState());
    return std::make_unique<TATRSwings>(MakeSwingsPane(box), &box.GetState());
}

std::unique_ptr<TChartBoxSwings> MakeKind(TQvChartBox& box, int kind) {
    PaintPaneSwings(box);
    return NewManager(box, kind == kManualSwingsKind);
}

void TogglePivot(TQvChartBox& box, int bar, double price) {
    if (!box.ConfirmManualSwings() || !box.SwingsManager()) return;
    box.SwingsManager()->TogglePivotAtBar(g_edit_primary, bar, static_cast<float>(price));
    box.Invalidate();
}

// The primary swings' pivots as bar labels in the pane's bar-label set,
// which is made when the pane has none.
void LabelPaneSwings(TQvChartBox& box, bool lows, bool highs) {
    TSwingsManager* manager = PaneSwingsManager(box);
    if (!manager) return;
    TBarLabelSet* labels = box.Lines().FindBarLabelSet();
    if (!labels) labels = static_cast<TBarLabelSet*>(box.Lines().Add(std::make_unique<TBarLabelSet>(box.View())));
    if (!labels) return;
    TBarLabelSetSink sink(box.View(), *labels);
    manager->AddPivotBarLabels(lows, highs, sink);
}

void ReadSwings(TQvChartBox& box, const pugi::xml_node& element) {
    // The element's kind decides which manager reads it.
    if (Maker()) {
        std::unique_ptr<TSwingsManager> made = Maker()(box, ReadXmlString(element.parent(), "swings", "atr"));
        if (made) InstallSwingsManager(box, std::move(made));
    }
    TSwingsManager* manager = PaneSwingsManager(box);
    if (manager) {
        manager->LoadFromXml(element);
        box.setProperty(kKeptElement, QVariant());
        return;
    }
    std::ostringstream text;
    element.print(text, "", pugi::format_raw);
    box.setProperty(kKeptElement, QString::fromStdString(text.str()));
}

void WriteSwings(TQvChartBox& box, pugi::xml_node chartbox) {
    if (TSwingsManager* manager = PaneSwingsManager(box)) {
        manager->SaveToXml(chartbox);
        return;
    }
    const QVariant kept = box.property(kKeptElement);
    if (!kept.isValid()) return;
    pugi::xml_document doc;
    if (doc.load_string(kept.toString().toStdString().c_str())) chartbox.append_copy(doc.document_element());
}

}  // namespace

TSwingUpdatesPrompt* SetSwingUpdatesPrompt(TSwingUpdatesPrompt* prompt) {
    TSwingUpdatesPrompt* old = g_updates_prompt;
    g_updates_prompt = prompt;
    return old;
}

void SetEditPrimarySwings(bool primary) { g_edit_primary = primary; }

bool ConvertToManualSwings(TQvChartBox& box) {
    auto* automatic = dynamic_cast<TATRSwings*>(PaneSwingsManager(box));
    if (!automatic) return false;
    int primary_bars = 1, reference_bars = 1;
    double primary_pct = 1.0, reference_pct = 1.0;
    automatic->GetSwingDefaults(automatic->PrimaryDegree, primary_bars, primary_pct);
    const bool has_reference = automatic->HasReference();
    if (has_reference) automatic->GetSwingDefaults(automatic->ReferenceDegree, reference_bars, reference_pct);
    if (!g_updates_prompt ||
        !g_updates_prompt->AskSwingUpdates(primary_bars, primary_pct, has_reference, reference_bars, reference_pct))
        return false;
    // The degrees go over in memory: storing them under a passing name and
    // deleting it again could destroy a swing file the user keeps by that name.
    std::unique_ptr<TSwings> primary =
        automatic->HasPrimary() ? automatic->CopyDegreeForUpdates(automatic->PrimaryDegree, primary_bars, primary_pct)
                                : nullptr;
    std::unique_ptr<TSwings> reference =
        has_reference ? automatic->CopyDegreeForUpdates(automatic->ReferenceDegree, reference_bars, reference_pct)
                      : nullptr;
    box.UseManualSwings();
    if (auto* manual = dynamic_cast<TManualSwings*>(PaneSwingsManager(box))) {
        if (primary) manual->AdoptUnsaved(true, std::move(primary));
        if (reference) manual->AdoptUnsaved(false, std::move(reference));
    }
    // The same pivots go over, so a marker the user placed stays on its
    // pivot; one never placed starts at the last pivot.
    if (box.MarkerBarNumber() < 1) box.MarkerToLastPivot();
    box.Invalidate();
    return true;
}

void SetSwingsManagerMaker(TSwingsManagerMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<TSwingsPane> MakeSwingsPane(TQvChartBox& box) { return std::make_unique<TChartBoxSwingsPane>(box); }

TSwingsManager* PaneSwingsManager(const TQvChartBox& box) { return dynamic_cast<TSwingsManager*>(box.SwingsManager()); }

void InstallSwingsManager(TQvChartBox& box, std::unique_ptr<TSwingsManager> manager) {
    TSwingsManager* m = manager.get();
    box.SetSwingsManager(std::move(manager));
    if (!m) {
        box.SetPaintStep(TPaintStage::kSwings, nullptr);
        return;
    }
    box.SetPaintStep(TPaintStage::kSwings, [&box, m](TCanvas& canvas) {
        // The step belongs to the manager it was made for.
        if (PaneSwingsManager(box) == m) PaintSwings(canvas, *m, box.WaveType, box.PivotOffset);
    });
}

void RegisterSwings() {
    RegisterChartBoxPart("swings", {ReadSwings, WriteSwings});
    ChartBoxSwingsKinds().make = MakeKind;
    SetSwingsManagerMaker([](TQvChartBox& box, const std::string& kind) { return NewManager(box, kind == "manual"); });
    ChartBoxSwingsKinds().convert_to_manual = ConvertToManualSwings;
    ChartBoxSwingsKinds().label_swings = LabelPaneSwings;
    ChartMouseServices().toggle_pivot = TogglePivot;
    // The capture and print footer's "Swing file: " names the primary set.
    ChartWindowServices().PrimarySwingName = [](TQvChartBox& box) {
        std::string name;
        if (TSwingsManager* m = PaneSwingsManager(box); m && m->HasPrimary()) m->GetPrimaryName(name);
        return name;
    };
    RegisterWaveBands();
    InstallSwingsCommands();
    RegisterSwingFileDialogs();
    InstallAutoSwingDialogs();
    InstallDateTools();
    InstallSwingTableForm();
    InstallAnnDatesForm();
    // The windows that live for the whole run beside the main window.
    AddStartupFormMaker([](IStartupHost& host) {
        MakeSwingUpdateForm(host.MainWindow());
        MakeDateToolWindows(host.MainWindow());
    });
    RegisterRhythmZoneReports();
    InstallRhythmZoneWindows();
}
