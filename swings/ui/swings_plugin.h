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

void RegisterSwings();

// The manager becomes the pane's: it is attached to the pane's chart and
// paints the swings at the pane's swings stage.
void InstallSwingsManager(TQvChartBox& box, std::unique_ptr<TSwingsManager> manager);
// The pane's manager when it is a swings manager of this subsystem.
TSwingsManager* PaneSwingsManager(const TQvChartBox& box);
// The pane's canvas-independent view for a manager made for it.
std::unique_ptr<TSwingsPane> MakeSwingsPane(TQvChartBox& box);
