// control_helpers.h — small helpers for the controls of the dialogs: panels
// of tool buttons, dialog buttons, numeric fields, grid columns, ratio check boxes and the
// interval lists. Each acts only on the controls directly on the panel
// given, not on those inside other containers on it.
#pragma once
#include <vector>

class QComboBox;
class QPushButton;
class QString;
class QDoubleSpinBox;
class QSpinBox;
class QTableView;
class QWidget;

// The down state of every tool button directly on the panel: checked for
// checkable buttons, pressed for the others.
void SetPanelButtonsDown(QWidget* panel, bool down);
void PressAllPanelButtons(QWidget* panel);
void ReleaseAllPanelButtons(QWidget* panel);
void DisablePanelButtons(QWidget* panel);

// Lowers the field's upper range to `maximum` when that is below it; the
// value becomes the smaller of what it was and the maximum.
void LimitNumericField(int maximum, QSpinBox* field);
void LimitNumericField(double maximum, QDoubleSpinBox* field);

// Sizes one column so that the columns fill the grid's width, beside the
// room of a vertical scroll bar (never below 0).
void FitGridColumn(QTableView* grid, int column);

int GetScrollBarWidth();
int GetCaptionHeight();
int GetCaptionFontHeight();

// A push button of a dialog's button row, named for the tests. "OK" (in
// any case, with or without its letter marked) is the dialog's default:
// Return in any field of the dialog presses it. No other button takes
// Return, not even when it has the focus.
QPushButton* MakeDialogButton(QWidget* parent, const char* text, const char* name);
// Whether a button's text is "OK" (any case, '&' marks aside).
bool IsOkButtonText(const QString& text);

// Shows a window the user works in by keyboard, raised and active, so what
// is typed next goes to it and not to the window that opened it.
void ShowTakingKeyboard(QWidget* window);

// Unchecks every check box directly on the panel, then checks those whose
// caption, read as a number, lies within 0.001 of one of the ratios.
void CheckRatioBoxes(QWidget* panel, const std::vector<double>& ratios);

// Drops repeated items (compared without regard to case) and sorts the rest
// in interval order: minutes by value, then daily, the other words, monthly.
void SortIntervalCombo(QComboBox* combo);
