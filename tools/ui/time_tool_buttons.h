// time_tool_buttons.h — the main window's buttons of the time tools: "Time
// counts*", "Cycle Accordion", "Date counts" (through "Date Counts"), the Fib
// time panel's two- and three-date and fast tools, and the price-line flyout
// (the owner-drawn menu of the open, high, low, close and price levels and
// the vertical line). Installed once with the line tool slot.
#pragma once

class QMenu;
class QPixmap;
class QWidget;

void InstallTimeToolButtons();
// The flyout's six items, pictures only; choosing one makes it the flyout
// button's tool and picture and starts it on the active chart.
QMenu& LineFlyoutMenu(QWidget* parent);
// The picture of a flyout item 0..5 (the button's picture at start is item 4's).
QPixmap FlyoutItemPicture(int index);
