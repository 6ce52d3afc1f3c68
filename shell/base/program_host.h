// program_host.h — the shell that the windows made at start-up serve. They
// exist before any chart window and outlive each one, so they find the
// active chart through the program's one host, set once the main window and
// its screen manager are made (and cleared before they go).
#pragma once

class IShellHost;

// None before the main window is made.
IShellHost* ProgramHost();
void SetProgramHost(IShellHost* host);
