// pane_studies.h — the trade-setup studies as the main window's Setups menu
// runs them on a chart pane: the study of a tag from the study table behind
// the shell's IStudy, its scan from bar 1 to the chart's last bar put on the
// pane as the hits the bars mark, "Erase current item", and the day studies'
// hits redone after the pane's bars were updated.
#pragma once
#include <memory>

class IStudy;
class TQVIniFile;
class TStudy;

// Fills StudyServices().make_study and erase_hits, and installs the option
// dialogs' runner.
void InstallPaneStudies();
// The pane's study over a study made by the table; the study works with a
// copy of the store, which lives as long as the study (the menu's own store
// goes with the click).
std::unique_ptr<IStudy> MakePaneStudy(int tag, const TQVIniFile* store);
