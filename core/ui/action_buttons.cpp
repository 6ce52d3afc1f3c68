// action_buttons.cpp — see action_buttons.h.
#include "core/ui/action_buttons.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace {

// The action a button shows and runs: the button's command.
constexpr const char* kShownAction = "qvShownAction";
// Set while the button is held off, whatever its action says.
constexpr const char* kHeldOff = "qvHeldOff";

}  // namespace

QAction* ShownAction(const QWidget* widget) {
    return widget ? qobject_cast<QAction*>(widget->property(kShownAction).value<QObject*>()) : nullptr;
}

void ShowActionState(QAbstractButton* button) {
    QAction* action = ShownAction(button);
    if (!action) return;
    button->setEnabled(action->isEnabled() && !button->property(kHeldOff).toBool());
    if (button->isCheckable()) button->setChecked(action->isChecked());
}

void ShowAction(QAbstractButton* button, QAction* action) {
    button->setCheckable(action->isCheckable());
    button->setProperty(kShownAction, QVariant::fromValue<QObject*>(action));
    QObject::connect(action, &QAction::changed, button, [button] { ShowActionState(button); });
    // A click the action does not take (it toggled the button alone) leaves
    // the button as the action is.
    QObject::connect(button, &QAbstractButton::clicked, action, [button, action] {
        action->trigger();
        ShowActionState(button);
    });
    ShowActionState(button);
}

void HoldOffActionButton(QAbstractButton* button, bool held) {
    button->setProperty(kHeldOff, held);
    ShowActionState(button);
}
