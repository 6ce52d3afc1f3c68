// pane_edits.h — the one way a command tells that the user made, edited,
// moved or deleted something a chart pane keeps for the workspace (drawn
// objects, price analyses, overlays, matrix cycles, time bands, the bar type
// and scale): the chart window that holds the pane marks itself changed, so
// that closing it, the workspace or the program asks before the edit is lost.
// Moving the view and the show/hide switches are no edits.
#pragma once

class QWidget;

// Marks the chart window that holds `pane` (the pane itself or any widget
// inside the window) changed; nothing when no chart window holds it.
void MarkPaneEdited(QWidget* pane);
