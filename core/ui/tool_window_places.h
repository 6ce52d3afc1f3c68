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

#include <vector>

class QApplication;

class QString;
class QWidget;

// The frame rectangle a window of `frame_size` gets beside `main_frame` on
// `screen` (an available area). `work_area` is the part of the main window
// the window may cover when neither side has room (its top right corner is
// used). A window larger than the screen keeps its size at the screen's top
// left corner. `open` are the frames of the tool windows that show: where
// that place covers one of them, the window goes below them in that column,
// then into the next column (left of the main window, inside the work area's
// right edge, beside each of them), the first place on the screen that
// covers none; where none has room there, the clear place of the screen
// nearest the first (as ArrangeClear finds it); where the screen has none, the one of
// the places walked that covers least of them (the first place when all
// cover alike). Every place but the first stands by the main window
// (StandsByMainWindow); the place inside the work area never reaches past
// the main window's frame, however wide the work area is told, and a window
// taller than the room below the work area's top stands higher there, its
// bottom on the main window's (its top never above the main window's).
QRect PlaceBeside(const QRect& main_frame, const QRect& work_area, const QSize& frame_size, const QRect& screen,
                  const std::vector<QRect>& open = {});

// Whether a frame at `place` stands by the main window of `main_frame`:
// over it or touching it, or in a column beside it, and not partly over it
// and partly past its left or right edge. A place that does neither is
// adrift (the screen's corner, far from the chart the window is about).
bool StandsByMainWindow(const QRect& place, const QRect& main_frame);

// Places frames of `sizes` on `screen`, each clear of `fixed` and of the
// others, each as near its wish (the same index) as the search finds:
// every place whose edges touch the screen's or another frame's is tried
// (the corners of the screen's free rectangles are among them). Given a
// `main_frame`, only places that stand by that main window
// (StandsByMainWindow). The places in the order of `sizes`; empty when
// there is no clear arrangement (or more than a few frames are asked for).
std::vector<QRect> ArrangeClear(const QRect& screen, const std::vector<QSize>& sizes, const std::vector<QPoint>& wishes,
                                const std::vector<QRect>& fixed, const QRect& main_frame = QRect());

// The frame rectangle a window of `frame_size` gets over `work_area` (the
// main window's area of child windows) on `screen`: in a corner of that area
// (bottom right, bottom left, top right, top left, in that order) or else
// beside `main_frame` where the screen leaves it wholly beside it (never
// partly past its edge), the first place that covers none of `keep_clear` (the
// buttons of the dialogs open); where every place covers some, the one that
// covers least of them. Always wholly on the screen when it fits there.
QRect PlaceOverClear(const QRect& main_frame, const QRect& work_area, const QSize& frame_size, const QRect& screen,
                     const std::vector<QRect>& keep_clear);

// The program's main window for `window`: the outermost window of its owners;
// for a window without owner, the active window when it is modal, else the
// main window that shows (the outermost owner of the active window when
// none shows); none when there is none of them.
QWidget* MainWindowOf(const QWidget* window);

// Moves `window` (a top-level window) so that its frame's top left corner is
// at `at` (a point of the screen), the frame it is about to get allowed for
// while the window manager has not framed it yet: its title bar then stands
// where it is meant to, not over what is above that place.
void MoveFrameTo(QWidget* window, QPoint at);
// The size of `window` (a top-level window) with its frame: its own frame
// once framed, else the frame its main window has.
QSize FrameSizeOf(const QWidget* window);

// Moves `window` (a top-level window) beside its main window, on the screen
// that main window is on, clear of the other windows that show where the
// screen has room (PlaceBeside). Where it has no clear place for it alone,
// the windows placed so since the user's last click or key (alerts that
// fired together) are arranged anew with it where that clears them all.
void PlaceBesideMainWindow(QWidget* window);
// Whether `window` stands where PlaceBesideMainWindow put it since it last
// hid (the program placed it no other way, nor did the user move it).
bool PlacedBesideMainWindow(const QWidget* window);

// Moves `window` (a top-level window) over its main window's work area where
// it covers no button of another window that shows (PlaceOverClear): a
// window that shows notices while the user works in a dialog.
void PlaceOverMainWindow(QWidget* window);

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

// Whether `window` or a window that owns it stays on top of the others.
bool StaysOnTop(const QWidget* window);
// The window that opened `window`: its owner's window, else the modal
// window up, else, as MainWindowOf takes it, the active window for a modal
// one and the main window for any other (a window the program shows by
// itself, an alert that fired, belongs to no window that happens to be
// active); none when there is none of them.
QWidget* OpenerOf(const QWidget* window);
// Makes `window` (a top-level dialog about to show) stand above the window
// that opened it: transient for it, and on top of the others when that window
// stays on top (or, for a modal one, when the active window does), so that a
// box is never hidden behind an on-top form it keeps from the user's clicks.
void StandAboveOpener(QWidget* window);
// Whether `window` was told to stand on top (its flags or its native window's).
bool ToldToStayOnTop(const QWidget* window);

// Keeps every modal window that shows above every other window of the
// program, whoever opened it: while a modal window shows beside a window that
// stays on top (the log, an on-top form), the modal windows stay on top and
// the on-top windows that are not modal stay on top no longer, so that none
// of them, raised or shown later, comes over a box the user must answer. Once
// no modal window shows, each such window stays on top again. Asked as any
// top-level window shows (`coming`) or hides (`going`); the application
// watches every window.
void StackModalWindows(QWidget* coming, const QWidget* going);

// The window a dialog opened now from the window the user is in belongs to:
// the outermost owner of the active window. A floating panel's dialogs belong
// to the main window and open over it, as those of the main window's own
// buttons do (over the small panel, at the screen's top edge, they would
// stand where the user does not look).
QWidget* DialogOwner();

// Moves `window` (a top-level window other than a main window, neither
// maximized nor minimized) wholly onto the available area of its main
// window's screen; one larger than that area stands at its top or left edge.
void KeepOnScreen(QWidget* window);

// What every top-level window of the programs gets as it shows, in one place
// (the application watches every window show): the width of its title, for a
// dialog a place above the window that opened it, and for a tool window (a
// window that is not modal, other than a main window) that the program did
// not place for this showing, a place beside its main window clear of the
// other windows that show (PlaceBesideMainWindow). Once it has shown, the
// application keeps it on the screen (KeepOnScreen).
void ApplyWindowManners(QWidget* window);
// A move of `window` while it is hidden: the program placed it for its next
// showing, which keeps that place.
void NoteWindowPlaced(QWidget* window);
// As `window` has just shown (asked to be mapped): what it filled in as it
// showed is laid out and its width fitted now, and a window the manners
// placed is placed again at that size, so that the window manager gets the
// window's final place and size before it frames it. Until it has framed
// and shown the window (ExposedByWindowManager), nothing moves or resizes
// the window: a size asked meanwhile would carry a place the window
// manager has not confirmed, and it could throw the window to the screen's
// corner with its title bar out of reach. The window's first field gets the
// keyboard (FocusFirstField).
void SettleShownWindow(QWidget* window);
// Gives the keyboard to the first field of dialog `window` the user types
// into (in the order of its focus chain), unless the dialog gave it to a
// control of its own choice: text typed as soon as a dialog shows goes
// there, not to a list or a button before it.
void FocusFirstField(QWidget* window);
// Whether `window` has shown and the window manager has not shown it yet.
bool AwaitingWindowManager(const QWidget* window);
// The window manager showed `window`: the width its contents grew to
// meanwhile and a place on the screen at that width; a window the program
// placed for this showing (beside the main window, or where it moved it
// while hidden) that the window manager put adrift of the main window or
// past its edge is placed as the program meant again.
void ExposedByWindowManager(QWidget* window);
// The window system moved `window` (a move the program did not ask, told by
// it): soon after the window manager showed the window, with no click or key
// of the user's since, a move into the screen's top left corner is the
// window manager framing it late and placing it itself; a window the
// program placed for this showing that it put there, adrift of the main
// window, is placed again (as it is once shown: ExposedByWindowManager).
void MovedByWindowSystem(QWidget* window);
// `window` hid: its next showing is placed anew unless the program places it.
void ForgetWindowPlace(QWidget* window);
// Marks `window` as a main window of the program: it is never placed as a tool window.
void MarkMainWindow(QWidget* window);
// Whether `window` is a window that gets them: a top-level window, dialog or
// tool window with a title, not a menu, tool tip or splash.
bool GetsWindowManners(const QWidget* window);

// Escape closes `window` once the key reaches it unused (set once per window).
void CloseOnEscape(QWidget* window);

// Shows a modeless tool window: when it is not already showing, it gets its
// title's width and its place beside the main window; Escape closes it; it is
// raised and activated.
void ShowToolWindow(QWidget* window);

// From now on every window `app` shows, dialog, box or tool window alike,
// gives the keyboard back when it closes to the widget that held it when the
// window opened, provided that widget still shows and the keyboard was still
// in the closing window. Where that widget lies in a child window of the
// main window's area (a chart) and the user made another child the current
// one meanwhile, the keyboard goes to that child instead: the chart the user
// chose last stays the one commands act on. The window manager would otherwise pick a window
// itself, and it passes over tool windows: the user's next key would go to
// the main window. Installed once by the application object.
void ReturnKeyboardOnClose(QApplication& app);
