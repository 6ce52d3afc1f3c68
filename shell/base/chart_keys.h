// chart_keys.h — what the main window's key map asks of a chart window
// beyond the pane it reads (chart_pane_view.h): the pane's state the map
// decides on, and the chart keys it runs (the keyboard marker, paging,
// freezing the scale, resetting the view). The chart window registers them
// at start-up; until then no chart key acts and the map sees no pane state.
#pragma once
#include <Qt>

#include <functional>

class QWidget;
class TQVMDIBaseForm;

// The pane's state as the key map reads it.
struct TChartKeyState {
    bool focus_in_pane = false;   // the focused widget is the window's chart pane
    bool has_primary = false;     // the pane has primary swings
    int visible_bars = 0;
    int hot_bar = 0;              // the bar under the mouse or the marker
};

enum class TChartKey {
    kMarker,          // the marker's keys: M, Home, End, Shift/Ctrl+Left/Right
    kScrollPage,      // argument +1: a page towards the last bar, -1 towards the first
    kToggleFreezeScale,
    kResetView,
    kZoomIn,
    kZoomOut,
    kCycleZoom,
    kStartAtMarker,   // the view starts at the marker bar, keeping its last bar
    kEndAtMarker,     // the view ends at the marker bar, keeping its first bar
    kToggleGrid,
    kToggleTimeStudies,
};

struct TChartKeys {
    // The state of `window`'s pane, `focus` being the focused widget.
    std::function<TChartKeyState(TQVMDIBaseForm& window, const QWidget* focus)> state;
    // Runs the key on `window`; `key_code` and `modifiers` for the marker.
    std::function<void(TQVMDIBaseForm& window, TChartKey key, int argument, int key_code,
                       Qt::KeyboardModifiers modifiers)>
        run;
};

// The program-wide registry; the chart window fills it at start-up.
TChartKeys& ChartKeys();
