// time_tool_buttons.h — the main window's buttons of the time tools: "Time
// counts*", "Cycle Accordion", "Date counts" (through "Date Counts"), the Fib
// time panel's two- and three-date and fast tools, and the line flyout whose
// items start the level tools and the vertical line. Installed once with the
// line tool slot.
#pragma once

class QMenu;
class QWidget;

void InstallTimeToolButtons();
// The flyout's six items (open, high, low, close, price levels and the
// vertical line); choosing one starts its tool on the active chart and makes
// it the flyout's tool. Exposed so a caller can show it where it likes.
QMenu& LineFlyoutMenu(QWidget* parent);
