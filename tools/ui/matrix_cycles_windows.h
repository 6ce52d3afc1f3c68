// matrix_cycles_windows.h — what the matrix cycles and the label windows add
// to the program at start-up: the panes' matrix cycles, the "Matrix Cycles"
// window made hidden under the main window, the label palettes and "Add
// Text" made for the whole run, the right click of the date-label button,
// and the calls the main window and the chart window make to them.
#pragma once

class QWidget;
class TQvChartBox;
class TMatrixCyclesForm;
class TfrmAddText;
class TfrmPivotLabels;
class TMatrixCyclesLabelForm;

// Once, before the main window is made.
void RegisterMatrixCycleWindows();

// The "Matrix Cycles" window is shown.
bool MatrixCyclesWindowVisible();
// Binds "Matrix Cycles" to the pane's manager for the interval and shows it;
// without a pane it is bound to none.
void BindMatrixCyclesWindow(TQvChartBox* pane, char interval);
// Sets the pivot-label window's Hot pivots button while the window shows.
void TellPivotLabelsHotPivots(bool down);
// "Edit Matrix Cycles", modal.
void RunEditMatrixCycles(QWidget* owner);

// The windows made at start-up; none before or after.
TMatrixCyclesForm* MatrixCyclesWindow();
TfrmAddText* AddTextWindow();
TfrmPivotLabels* PivotLabelsWindow();
TMatrixCyclesLabelForm* MatrixCyclesLabelWindow();
