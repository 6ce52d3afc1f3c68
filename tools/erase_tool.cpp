/*
 * Removes drawn objects from the pane's line set, by click or all at once. A click is hit-tested,
 * the undo copy taken, the set changed and the pane refreshed. Erasing everything uses a
 * short-lived tool just to reach ClearLines.
 */
#include "tools/erase_tool.h"

#include "chart/line_set.h"
#include "core/prompt.h"
#include "tools/line_tool_services.h"

TEraseTool::TEraseTool(TChartView& view, ILineToolServices& services, uint8_t kind)
    : TLineTool(view, services), Kind(kind) {
    SnapWeight = kHitPixels;
    TEraseTool::SetCursor();
}

void TEraseTool::SetCursor() {
    switch (Kind) {
        case kEraseOne: CursorId = 1; break;
        case kEraseGroup: CursorId = 2; break;
        case kKeepMe: CursorId = 48; break;
        default: return;
    }
    TLineTool::SetCursor();
}

int TEraseTool::Click1(const TChartPoint& point) {
    // The hit test runs on the click's own pixels, so a pivot-snapped date
    // would change nothing here.
    int best = SnapWeight + 1;
    // The search starts one pixel beyond the limit, at 6 for a limit of 5, so a distance still
    // above SnapWeight means no hit.
    TLine* hit = ChartSet->Count() > 0 ? ChartSet->HitTest(point.X, point.Y, best) : nullptr;
    if (!hit || best > SnapWeight) return State;
    // Taken before the removal, so the copy still holds the object.
    SaveUndo();
    TLineSet* owner = Kind == kEraseOne ? nullptr : ChartSet->FindOwner(hit);
    // An object directly in the pane's set has no group: kEraseGroup then removes it alone and
    // kKeepMe removes nothing.
    const bool nested = owner && owner != ChartSet;
    switch (Kind) {
        case kEraseGroup: ChartSet->Remove(nested ? static_cast<TLine*>(owner) : hit); break;
        case kKeepMe:
            if (nested) owner->KeepOnly(hit);
            break;
        default: ChartSet->Remove(hit); break;
    }
    Refresh();
    return State;
}

void TEraseTool::ClearLines() {
    if (ChartSet->Count() == 0) return;
    ChartSet->Clear();
    Refresh();
}

void EraseAllLinesOfView(TChartView& view, ILineToolServices& services) {
    if (CurrentPrompt().AskButtons(kEraseAllQuestion, kBtnYes | kBtnNo) == kMrYes) {
        TEraseTool tool(view, services, TEraseTool::kEraseAll);
        tool.ClearLines();
        services.RelayoutActiveChart();
    }
    services.ArrowClick();
}
