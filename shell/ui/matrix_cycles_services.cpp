// matrix_cycles_services.cpp — see matrix_cycles_services.h.
#include "shell/ui/matrix_cycles_services.h"

#include "shell/ui/main_form.h"
#include "tools/ui/matrix_cycles_windows.h"

// Fills four function entries in the single table that MainFormServices() returns by reference, so
// callers going through that table reach the matrix-cycle functions; a repeated call just sets
// them again.
void InstallMatrixCycleMainServices() {
    TMainFormServices& services = MainFormServices();
    services.matrix_cycles_visible = MatrixCyclesWindowVisible;
    services.bind_matrix_cycles = BindMatrixCyclesWindow;
    services.edit_matrix_cycles = RunEditMatrixCycles;
    services.pivot_labels_hot_pivots = TellPivotLabelsHotPivots;
}
