/*
 * Climbs from the pane through its parents and marks the nearest chart window changed.
 */
#include "chart/ui/pane_edits.h"

#include "chart/ui/chart_child_window.h"

#include <QWidget>

void MarkPaneEdited(QWidget* pane) {
    for (QWidget* w = pane; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<TChartChildWindow*>(w)) {
            window->SetChanged(true);
            return;
        }
}
