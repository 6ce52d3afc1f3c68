// tool_window_places.h — where the program's tool windows and their dialogs
// open, and what every one of them does alike: it opens beside the main
// window (right of it, else left of it, else inside its right edge over the
// work area), always wholly on the screen; it is wide enough for its whole
// title; Escape closes it. The window manager is never left to pick a place:
// it tends to pick a screen corner far from the chart being measured.
// When it closes, the keyboard goes back to the window that held it when it
// opened.
#pragma once
#include <QRect>
#include <QSize>

class QApplication;
class QString;
class QWidget;

// The frame rectangle a window of `frame_size` gets beside `main_frame` on
// `screen` (an available area). `work_area` is the part of the main window
// the window may cover when neither side has room (its top right corner is
// used). A window larger than the screen keeps its size at the screen's top
// left corner.
QRect PlaceBeside(const QRect& main_frame, const QRect& work_area, const QSize& frame_size, const QRect& screen);

// The program's main window for `window`: the outermost window of its owners,
// else the application's active window; none when there is neither.
QWidget* MainWindowOf(const QWidget* window);

// Moves `window` (a top-level window) beside its main window, on the screen
// that main window is on.
void PlaceBesideMainWindow(QWidget* window);

// Resizes `window` (a top-level window) to `size`, made no larger than its
// frame leaves of the available area of its main window's screen.
void ResizeWithinScreen(QWidget* window, const QSize& size);

// Moves `window` (a top-level window) so that its frame stands in the middle
// of the available area of its main window's screen.
void CentreOnScreen(QWidget* window);

// The width a window's frame needs to show `title` whole beside the window
// manager's buttons.
int TitleWidth(const QString& title);
// Widens `window` (also its minimum, and its maximum when fixed) to that
// width of its own title.
void FitWidthToTitle(QWidget* window);

// Escape closes `window` once the key reaches it unused (set once per window).
void CloseOnEscape(QWidget* window);

// Shows a modeless tool window: when it is not already showing, it gets its
// title's width and its place beside the main window; Escape closes it; it is
// raised and activated.
void ShowToolWindow(QWidget* window);

// From now on every window `app` shows, dialog, box or tool window alike,
// gives the keyboard back when it closes to the widget that held it when the
// window opened, provided that widget still shows and the keyboard was still
// in the closing window. The window manager would otherwise pick a window
// itself, and it passes over tool windows: the user's next key would go to
// the main window. Installed once by the application object.
void ReturnKeyboardOnClose(QApplication& app);
