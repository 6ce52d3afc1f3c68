// recording_viewer.h — stands in for the desktop's viewers in the window
// tests: put in place of the desktop's opener, it records every address the
// program hands over for its schemes, so nothing real is launched. An
// address of another scheme finds no program, as on a desktop without one.
#pragma once
#include "core/ui/desktop_open.h"

#include <QString>
#include <QUrl>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class TRecordingViewer {
public:
    // Opens the schemes for the viewer's lifetime.
    explicit TRecordingViewer(std::initializer_list<const char*> schemes) : schemes_(schemes) {
        before_ = SetDesktopOpener([this](const QUrl& url, std::string* why) {
            if (!failing_)
                for (const char* s : schemes_)
                    if (url.scheme() == QLatin1String(s)) {
                        opened.push_back(url);
                        return true;
                    }
            if (why) *why = "no program for it is installed";
            return false;
        });
    }
    ~TRecordingViewer() { SetDesktopOpener(std::move(before_)); }
    TRecordingViewer(const TRecordingViewer&) = delete;
    TRecordingViewer& operator=(const TRecordingViewer&) = delete;

    // From now on no program opens these schemes.
    void Fail() { failing_ = true; }

    std::vector<QUrl> opened;

private:
    std::vector<const char*> schemes_;
    bool failing_ = false;
    TDesktopOpener before_;
};

// The window tests' desktop has no programs: nothing a test makes open
// (help, a link, a workbook) launches anything real. A test that wants the
// real opener puts it back for its own span.
inline void OpenNothingOnTheDesktop() {
    SetDesktopOpener([](const QUrl&, std::string* why) {
        if (why) *why = "no program for it is installed";
        return false;
    });
}
