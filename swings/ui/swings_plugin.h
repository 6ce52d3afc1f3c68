// swings_plugin.h — what the swings add to the charting program at start-up:
// the reader and writer of the chart pane's "swings" element, and the way a
// swings manager goes onto a chart pane (attached to its chart, painted at
// the pane's swings stage with the wave band's labels).
//
// The manual and automatic managers install their maker here; until one
// does, a pane gets no manager from its element and the element is kept as
// read.
#pragma once
#include "swings/swings_manager.h"

#include <functional>
#include <memory>
#include <string>

class TQvChartBox;

// Makes the manager of a kind ("manual" or "atr", the chart pane element's
// swings attribute) for a pane; nullptr when it makes none.
using TSwingsManagerMaker = std::function<std::unique_ptr<TSwingsManager>(TQvChartBox& box, const std::string& kind)>;
void SetSwingsManagerMaker(TSwingsManagerMaker maker);

// How a pane's automatic swings become manual ones: the "Swing updates"
// question with the update parameters (minimum bars, percent) proposed for
// the primary and, when there is one, the reference set.
class TSwingUpdatesPrompt {
public:
    virtual ~TSwingUpdatesPrompt() = default;
    // False unless the user answers OK.
    virtual bool AskSwingUpdates(int& primary_min_bars, double& primary_percent, bool has_reference,
                                 int& reference_min_bars, double& reference_percent) = 0;
};
// The prompt in use (nullptr: none, and the conversion is declined); the
// caller keeps ownership.
TSwingUpdatesPrompt* SetSwingUpdatesPrompt(TSwingUpdatesPrompt* prompt);

// The pane's automatic swings converted into unsaved manual ones after the
// "Swing updates" question; false when it is declined.
bool ConvertToManualSwings(TQvChartBox& box);
// Which set a click in pivot-editing mode toggles (the main window's "Edit
// Primary" item): the primary unless told otherwise.
void SetEditPrimarySwings(bool primary);

// The managers' makers, the "swings" element, the kind switching of the
// pane and the pivot click of the chart window.
void RegisterSwings();

// The manager becomes the pane's: it is attached to the pane's chart and
// paints the swings at the pane's swings stage.
void InstallSwingsManager(TQvChartBox& box, std::unique_ptr<TSwingsManager> manager);
// The pane's manager when it is a swings manager of this subsystem.
TSwingsManager* PaneSwingsManager(const TQvChartBox& box);
// The pane's canvas-independent view for a manager made for it.
std::unique_ptr<TSwingsPane> MakeSwingsPane(TQvChartBox& box);
