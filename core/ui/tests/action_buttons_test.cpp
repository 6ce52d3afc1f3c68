// A button that runs an action shows exactly the action's state, whatever
// else touches the action: enabled, checked, a hold that dims it for a
// while, a click that the action answers by unchecking itself.
#include "core/ui/action_buttons.h"
#include "core/ui/tests/qt_test_support.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace action_buttons_test {

TEST(ActionButtons, AButtonShowsExactlyItsActionsState) {
    TestApp();
    QAction action("DL", nullptr);
    action.setCheckable(true);
    action.setEnabled(false);
    QToolButton button;
    ShowAction(&button, &action);
    EXPECT_EQ(ShownAction(&button), &action);
    EXPECT_TRUE(button.isCheckable());
    EXPECT_FALSE(button.isEnabled()) << "dim as its action from the start";
    button.click();
    EXPECT_FALSE(button.isChecked()) << "a dim button takes no press";

    action.setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    action.setChecked(true);
    EXPECT_TRUE(button.isChecked());

    // A hold dims it whatever the action says; let go, it shows the action again.
    HoldOffActionButton(&button, true);
    EXPECT_FALSE(button.isEnabled());
    action.setChecked(false);
    action.setEnabled(true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.isChecked());
    HoldOffActionButton(&button, false);
    EXPECT_TRUE(button.isEnabled());

    // A click runs the action once; an action that refuses to stay checked
    // leaves the button up.
    QSignalSpy runs(&action, &QAction::triggered);
    QObject::connect(&action, &QAction::triggered, &action, [&action] { action.setChecked(false); });
    button.click();
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(action.isChecked());
}

TEST(ActionButtons, APlainButtonRunsItsAction) {
    TestApp();
    QAction action("Copy", nullptr);
    QPushButton button("Copy");
    ShowAction(&button, &action);
    EXPECT_FALSE(button.isCheckable());
    QSignalSpy runs(&action, &QAction::triggered);
    button.click();
    EXPECT_EQ(runs.count(), 1);
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(ShownAction(nullptr), nullptr);
    QPushButton other("Other");
    EXPECT_EQ(ShownAction(&other), nullptr);
}

}  // namespace action_buttons_test
