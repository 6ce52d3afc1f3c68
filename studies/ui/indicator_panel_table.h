// indicator_panel_table.h — which option panel belongs to which time-study
// indicator tag. The chart window opens a panel by its tag through its
// option-form registry, whichever road the user took: the chart popup's and
// the main window's Indicators items (a new pane), a pane's "Technical
// Indicators" items and its "Properties..." (that pane); so the table is
// installed there once, at start-up.
#pragma once
#include "studies/ui/indicator_base_form.h"

#include <memory>
#include <string>
#include <vector>

// The panel of a tag, not yet attached; none for a tag outside the table
// (compared exactly, case included).
std::unique_ptr<TTimeWindowIndicatorBaseForm> MakeIndicatorPanel(const std::string& tag, QWidget* owner);
// Every tag of the table.
std::vector<std::string> IndicatorPanelTags();
// Installs the panel of every tag as the chart windows' option form of that
// tag: made with the window as owner and attached to the window and the pane.
void InstallIndicatorPanels();
