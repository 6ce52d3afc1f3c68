// command_fixtures.h — the chart situations the command-state and key-map
// tests start from.
#pragma once
#include "shell/command_states.h"

// A chart window showing a chart of `interval`, bars and swings shown, no swings yet.
inline TCommandInputs ChartInputs(char interval = 'D') {
    TCommandInputs in;
    in.has_pane = in.has_chart = true;
    in.any_child_window = true;
    in.interval = interval;
    in.state.Reset(false);
    in.state.ShowSwings();
    return in;
}

// Automatic swings of the given degrees (-1: none) on a daily chart.
inline TCommandInputs AutoSwingInputs(int primary, int reference = -1) {
    TCommandInputs in = ChartInputs();
    in.auto_swings = true;
    in.has_primary = primary > 0;
    in.has_reference = reference > 0;
    in.primary_degree = primary;
    in.reference_degree = reference;
    return in;
}

// Manual swing files on a daily chart.
inline TCommandInputs ManualSwingInputs(bool primary, bool reference) {
    TCommandInputs in = ChartInputs();
    in.manual_swings = true;
    in.has_primary = primary;
    in.has_reference = reference;
    return in;
}

// A copy of `value` changed by `change`, for one-line variations in tables.
template <typename T, typename F>
T With(T value, F change) {
    change(value);
    return value;
}
