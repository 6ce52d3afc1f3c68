// shell_test_app.h — the one application object of the shell's window tests,
// shared by every test file of the program (a second one must never be made).
#pragma once
#include "core/ui/application.h"
#include "core/ui/tests/recording_viewer.h"

inline TQvApplication& ShellTestApp() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: tearing it down among the library's own
    // static objects at exit crashes.
    static TQvApplication* app = [] {
        OpenNothingOnTheDesktop();
        return new TQvApplication(argc, argv);
    }();
    return *app;
}

// A fixture's first member, so the application exists before its widgets.
struct TShellTestAppFirst {
    TShellTestAppFirst() { ShellTestApp(); }
};
