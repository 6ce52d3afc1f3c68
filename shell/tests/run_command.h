// run_command.h — a main-window command run in a test as the user's click on
// its menu item runs it; the command must be offered.
#pragma once
#include "shell/command_ids.h"
#include "shell/ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

inline void RunMainCommand(TQuovaneMainForm& main, TCommandId id) {
    QAction* a = main.CommandAction(id);
    ASSERT_TRUE(a) << CommandName(id);
    ASSERT_TRUE(a->isEnabled()) << CommandName(id);
    a->trigger();
    QApplication::processEvents();
}
