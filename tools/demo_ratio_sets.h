// demo_ratio_sets.h — the ratio and count rows a demo installation starts
// with in QvDesk.Ini: the drawing tools' own defaults, with the Fibonacci
// ratios (0.382, 0.5, 0.618, 1, 1.272, 1.618, 2.618) and counts (13 to 144)
// ticked, so that a new user's first projection draws lines. The program
// itself keeps every row unticked until the user ticks it.
#pragma once
#include <string>
#include <vector>

// Writes the rows of every ratio and count section that QvDesk.Ini does not
// hold yet (a section there in any case is kept as it is) and returns the
// sections written. Throws std::runtime_error when the file cannot be written.
std::vector<std::string> WriteDemoRatioSets();
