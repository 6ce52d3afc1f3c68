// tick_setup_prompt.h — how a chart window about to open a tick chart
// (vendor "XT") asks how the ticks become bars: a number of bars per day
// or of minutes per bar, and the percent under which a short last bar is
// merged into the one before. The dialog belongs to the drawing tools'
// option dialogs, which fill the slot at start-up; until then the chart
// opens with the settings its pane holds.
#pragma once
#include "shell/base/pending_forms.h"

#include <cstdint>
#include <optional>

class QWidget;

struct TTickSetupAnswer {
    bool bars_per_day = true;
    int32_t size = 10;          // bars per day, or minutes per bar
    int32_t merge_percent = 0;  // 0: the last bar is kept as it is
};

// The answer, or none when the user cancelled.
using TTickSetupPrompt = TPendingCall<std::optional<TTickSetupAnswer>(QWidget* owner)>;
TTickSetupPrompt& TickSetupPrompt();
