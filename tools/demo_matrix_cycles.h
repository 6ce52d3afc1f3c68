// demo_matrix_cycles.h — the matrix-cycle files a demo installation starts
// with: the anchor templates "MT1" to "MT4" (quarterly anchors of the demo
// year), a template "Lunar" of monthly turning dates, and one market "Demo"
// with its four cycle files. Sample data for trying the dialogs, not rules.
#pragma once
#include <string>
#include <vector>

// Writes the files that are not under the matrix-cycles folder yet (a file
// there in any case is kept) and returns the paths written. Throws
// std::runtime_error "Cannot Create file " + path when one cannot be written.
std::vector<std::string> WriteDemoMatrixCycles(const std::string& matrix_cycles_folder);
