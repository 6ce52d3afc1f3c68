// qv6_program.h — the charting program QV6 from its start to its end: the
// program's main calls it, and tests run it whole in a process of its own.
#pragma once

// Makes the application object, the splash, the main window and the forms
// that live beside it, runs the event loop until the main window closes, and
// stops the program's services. Returns the event loop's exit code.
int RunQV6(int argc, char** argv);
