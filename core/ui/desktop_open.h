// desktop_open.h — handing a file or an address to the desktop's own
// program for it. The desktop's opener starts at once and may then find no
// program at all; its answer is awaited, so a file nothing can open is
// reported as not opened, never as opened merely because the opener started.
#pragma once
#include <QUrl>

#include <functional>
#include <string>

// Opens `url` (a local file or an address) with the desktop's program for
// it. False, with why in `why` (when given), when nothing opened it.
bool OpenWithDesktop(const QUrl& url, std::string* why = nullptr);

// What opens instead of the desktop (tests put one in place so that nothing
// real is launched); empty brings the desktop back. Returns the one before.
using TDesktopOpener = std::function<bool(const QUrl& url, std::string* why)>;
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);
