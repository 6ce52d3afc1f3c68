// es_feed_ui.h — what the windows give the data-manager feed: the waits run
// the event loop, the session lookup's Symbol Settings dialog, the hourglass
// while connecting, the Symbol Data dialog; then the feed itself is
// installed. The main program calls InstallESignalFeedUi once at start-up
// and frees the feed object (FreeESignal) as its main window goes.
#pragma once

void InstallESignalFeedUi();
