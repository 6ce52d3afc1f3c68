// live_feeds.cpp — see live_feeds.h.
#include "live/live_feeds.h"

#include "core/ini_access.h"
#include "live/listeners.h"

namespace {

// Both pointers are borrowed: the setters store the address and never delete it, so whoever
// installs a feed has to install another one, or null, before destroying it.
IESignalFeed* installed_esignal_feed = nullptr;
IIBConnection* installed_ib_connection = nullptr;

}  // namespace

int SelectedDataFeed() {
    // 0 none, 1 the quote collector, 2 the data manager, 3 the broker; any other value is no feed.
    const int feed = ReadIniInteger("QV.INI", "Livedata", "DataFeed", 0);
    // A stored -1 or 4 comes back as 0, while 1, 2 and 3 pass unchanged.
    return feed >= 0 && feed <= kDataFeedIB ? feed : 0;
}

IESignalFeed* ESignalFeed() { return installed_esignal_feed; }

IESignalFeed* SetESignalFeed(IESignalFeed* feed) {
    IESignalFeed* previous = installed_esignal_feed;
    installed_esignal_feed = feed;
    return previous;
}

IIBConnection* IBConnection() { return installed_ib_connection; }

IIBConnection* SetIBConnection(IIBConnection* connection) {
    IIBConnection* previous = installed_ib_connection;
    installed_ib_connection = connection;
    return previous;
}

void NotifyFeedConnectionLost(int data_feed) {
    // Without a global listener list nobody can be listening, so the call does nothing.
    if (TListenerList* list = GlobalListenerList()) list->ConnectionLost(data_feed);
}
