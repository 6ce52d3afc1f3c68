// formula_study.h — the formula study: marks every bar of a chart where a
// formula chosen from the user's alert formulas is true. The formula is
// compiled into a table of its own bound to the chart, which then scans the
// bars after the formula's look-back.
#pragma once
#include "studies/formula_table.h"

#include <string>
#include <vector>

class TChart;

// Clears `hits` and fills it with the bars of the chart where the formula is
// not 0; returns their count. An empty formula gives 0 and leaves `hits` as
// it was; a formula that does not compile or evaluate gives what was found
// before the failure (none when it does not compile).
int ScanFormulaStudy(const TChart* chart, const std::string& formula_text, std::vector<formula::TFormulaHit>& hits);
