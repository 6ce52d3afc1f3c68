// demo_formula_libraries.h — the sample formula libraries a new installation
// starts with: "formulas.xml" (the chart window's Alerts menu) and the
// scanner's "DailyScan.xml" and "WeeklyScan.xml", each a handful of plain
// formulas in menu groups (new highs, closes above an average, oscillator
// crossings). They are a starting point the user edits, not rules of the
// program.
#pragma once
#include <string>
#include <vector>

// Writes the libraries that are not in `formulas_folder` yet (a file of that
// name in any case is kept as it is, whatever it holds) and returns the
// paths written. Throws with the library's message when one cannot be
// written; what was written before stays.
std::vector<std::string> WriteDemoFormulaLibraries(const std::string& formulas_folder);
