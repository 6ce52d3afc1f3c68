// chart_box_day_levels.cpp — the previous day's levels and the daily pivot
// levels as drawn price lines of the pane's object set. Each kind is removed
// and built again as a group; neither touches the other's lines.
#include "chart/day_levels.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/ui/chart_box.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"

// The null test comes first, so callers that get true may dereference chart_ without testing it
// again.
bool TQvChartBox::FindPreviousDay(TPreviousDay& day) const { return chart_ && ::FindPreviousDay(*chart_, day); }

// Turns one computed level into a price line anchored at the date of the given bar. The bar must
// be a valid index of the chart, as it is passed on unchecked.
void TQvChartBox::AddDayLevel(int kind, int bar, float price, bool print_labels, uint8_t label_type, int32_t color,
                              bool thick) {
    if (!chart_) return;
    const TChartPoint point{chart_->GetBar(bar).Date, price, 0, 0};
    std::unique_ptr<TPrice> line;
    // The kind fixes the line's class, and the class is how the group is found again: 1 gives the
    // pivots' class, any other value the class of the previous day's lines.
    if (kind == 1) line = std::make_unique<TPreviousDayLevelsPrice>(view_, point);
    else line = std::make_unique<TLastDayProjectionPrice>(view_, point);
    line->LabelType = print_labels ? label_type : 0;
    line->Color = color;
    // A level that is not thick keeps the width its constructor gave it.
    if (thick) line->Width = 3;
    // Ownership passes to the line set here, so everything on the line is set before this call.
    lines_->Add(std::move(line));
}

void TQvChartBox::AddLevels(int kind, const std::vector<TDayLevel>& levels, const TDayLevelSettings& s) {
    for (const TDayLevel& level : levels)
        AddDayLevel(kind, level.bar, level.price, level.label_type != 0, level.label_type, s.color, s.thick);
}

void TQvChartBox::AddPreviousDayLines() {
    // On a chart that is not intraday this returns before the clearing, so lines already there
    // stay unless the caller removed them.
    if (!IsIntraday()) return;
    ClearDayProjectionLines();
    const TDayLevelSettings s = ReadPreviousDayLineSettings();
    TPreviousDay day;
    if (!FindPreviousDay(day)) return;
    AddLevels(0, PreviousDayLines(*chart_, day, s), s);
}

void TQvChartBox::ClearDayProjectionLines() { lines_->RemoveLastDayProjections(); }

void TQvChartBox::AddDailyPivotLevels() {
    // Clearing first keeps a repeated call from stacking a second set. It also means that no
    // pivots remain when no previous day is found.
    ClearDailyPivotLevels();
    const TDayLevelSettings s = ReadDailyPivotSettings();
    TPreviousDay day;
    if (!FindPreviousDay(day)) return;
    AddLevels(1, DailyPivotLevels(*chart_, day, s), s);
}

void TQvChartBox::ClearDailyPivotLevels() { lines_->RemovePreviousDayLevels(); }

// Sets both switches from the lines actually held, by their class. With only pivots in the set,
// the pivots are marked shown and the previous day's lines hidden.
void TQvChartBox::DayLevelStateFollowsLines() {
    bool last_day = false, pivots = false;
    for (const auto& line : lines_->Items()) {
        last_day = last_day || dynamic_cast<const TLastDayProjectionPrice*>(line.get());
        pivots = pivots || dynamic_cast<const TPreviousDayLevelsPrice*>(line.get());
    }
    if (last_day) state_.ShowPreviousDayLines();
    else state_.HidePreviousDayLines();
    if (pivots) state_.ShowDailyPivotLevels();
    else state_.HideDailyPivotLevels();
}

namespace {

// Each switch takes its own kind of lines away, and builds them again while it is down.
void SwitchLevels(IShellHost& host, bool down, void (TQvChartBox::*clear)(), void (TQvChartBox::*add)(),
                  bool (TQvState::*hide)(), void (TQvState::*show)()) {
    TQvChartBox* box = host.ActiveChartBox();
    if (!box) return;
    (box->*clear)();
    (box->GetState().*hide)();
    if (down) {
        (box->*add)();
        (box->GetState().*show)();
    }
    // A busy pane is not repainted here, though its lines and state have already changed.
    if (!box->IsBusy()) box->RepaintNow();
}

}  // namespace

// Each entry must pass four members of the same kind, since SwitchLevels cannot tell a mixed set.
void RegisterDayLevelCommands() {
    InstallSwitchEntry("PdlAction", [](IShellHost& host, bool down) {
        SwitchLevels(host, down, &TQvChartBox::ClearDayProjectionLines, &TQvChartBox::AddPreviousDayLines,
                     &TQvState::HidePreviousDayLines, &TQvState::ShowPreviousDayLines);
    });
    InstallSwitchEntry("DplAction", [](IShellHost& host, bool down) {
        SwitchLevels(host, down, &TQvChartBox::ClearDailyPivotLevels, &TQvChartBox::AddDailyPivotLevels,
                     &TQvState::HideDailyPivotLevels, &TQvState::ShowDailyPivotLevels);
    });
}
