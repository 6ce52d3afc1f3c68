// desktop_open.h — handing a file or an address to the desktop's own
// program for it. The desktop's opener starts at once and may then find no
// program at all, sometimes only after many seconds; its answer is awaited
// without holding up the windows, and a file nothing could open is told to
// the caller when the answer comes, never taken for opened merely because
// the opener started.
#pragma once
#include <QUrl>

#include <functional>
#include <string>

// Told why nothing opened the address, on the main thread.
using TOpenFailed = std::function<void(const std::string& why)>;

// Opens `url` (a local file or an address) with the desktop's program for
// it and returns at once. False when it failed at once (`failed` has been
// told then); true when the opener has it, and `failed` is told later if the
// opener answers that nothing opened it.
bool OpenWithDesktop(const QUrl& url, TOpenFailed failed);

// What opens instead of the desktop (tests put one in place so that nothing
// real is launched); it answers at once. Empty brings the desktop back.
// Returns the one before.
using TDesktopOpener = std::function<bool(const QUrl& url, std::string* why)>;
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);
