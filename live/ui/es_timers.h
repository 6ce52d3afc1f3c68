// es_timers.h — the live data-manager feed's one-second timer and capture
// poll as timers of the main thread's event loop.
#pragma once

// Installs the maker of the feed's timers (ESignalTimerMaker); the program
// calls it once at start-up, before the feed connects.
void InstallESignalTimers();
