// swings_plugin.cpp — the swings on chart panes and in the workspace.
#include "swings/ui/swings_plugin.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "core/xml_attr.h"
#include "swings/ui/chart_box_swings_pane.h"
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

void ReadSwings(TQvChartBox& box, const pugi::xml_node& element) {
    TSwingsManager* manager = PaneSwingsManager(box);
    if (!manager && Maker()) {
        std::unique_ptr<TSwingsManager> made = Maker()(box, ReadXmlString(element.parent(), "swings", "atr"));
        manager = made.get();
        if (made) InstallSwingsManager(box, std::move(made));
    }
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
    RegisterWaveBands();
}
