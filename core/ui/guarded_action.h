// guarded_action.h — runs what a button does and turns a failure (a table
// file that cannot be read or written) into the program's error box, so the
// dialog that asked stays open and usable.
#pragma once
#include "core/message_dialogs.h"

#include <exception>
#include <utility>

// True when the action ran through; false after its error was shown.
template <class F>
bool RunGuarded(F&& action) {
    try {
        std::forward<F>(action)();
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    } catch (...) {
        ShowMessageBox("Unexpected error");
    }
    return false;
}
