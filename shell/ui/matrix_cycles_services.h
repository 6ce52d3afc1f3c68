// matrix_cycles_services.h — the main window's calls to the matrix-cycle
// windows ("Matrix Cycles" shown and bound to a pane, "Edit Matrix Cycles"),
// filled from the drawing tools' windows when the start-up forms are made.
#pragma once

void InstallMatrixCycleMainServices();
