// recording_viewer.h — stands in for the desktop's viewers in the window
// tests: registered as the handler of a scheme, it records every address the
// program hands over, so nothing real is launched.
#pragma once
#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <initializer_list>
#include <vector>

class TRecordingViewer : public QObject {
    Q_OBJECT
public:
    // Handles the schemes for the viewer's lifetime.
    explicit TRecordingViewer(std::initializer_list<const char*> schemes) : schemes_(schemes) {
        for (const char* s : schemes_) QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~TRecordingViewer() override {
        for (const char* s : schemes_) QDesktopServices::unsetUrlHandler(s);
    }
    // From now on the desktop fails to start a viewer for these schemes.
    void Fail() {
        for (const char* s : schemes_) QDesktopServices::setUrlHandler(s, this, "noSuchSlot");
    }

    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }

private:
    std::vector<const char*> schemes_;
};
