// action_buttons.h — a button that runs an action shows exactly that
// action's state: enabled as the action is (and dim besides while something
// holds it off, a lock of the window), down as the action is checked; its
// click runs the action. Nothing else sets the button's states, so it never
// shows what its command does not say. The one way every window ties a
// button to an action.
#pragma once

class QAbstractButton;
class QAction;
class QWidget;

// Ties `button` to `action` for good.
void ShowAction(QAbstractButton* button, QAction* action);
// The action `widget` shows; none for a widget that shows no action.
QAction* ShownAction(const QWidget* widget);
// Shows the action's state again (after the action was set without a change
// the button heard of).
void ShowActionState(QAbstractButton* button);
// Holds the button of an action off, whatever its action says, or lets it go.
void HoldOffActionButton(QAbstractButton* button, bool held);
