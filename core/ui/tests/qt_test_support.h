// qt_test_support.h — what the window tests share: one application object on
// the offscreen platform (the programs' own, which shows an exception that
// reaches the event loop as a message), a private base folder for the ini files, and a way
// to act on a modal box once it is up.
#pragma once
#include "core/folders.h"
#include "core/ui/application.h"

#include <QApplication>
#include <QFileDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_HAS_ASAN_FEATURE 1
#endif
#endif
#ifndef QV_TEST_HAS_ASAN_FEATURE
#define QV_TEST_HAS_ASAN_FEATURE 0
#endif
#if defined(__SANITIZE_ADDRESS__) || QV_TEST_HAS_ASAN_FEATURE
#include <sanitizer/lsan_interface.h>
#endif

#include <filesystem>
#include <functional>
#include <string>

// While alive, what is allocated is not reported as leaked. Qt's own frames
// are built without exception cleanups: an exception passing through them on
// its way to the application object's guard drops what they held, which is
// Qt's to lose and no fault of the code under test.
struct TUnwindThroughQt {
#if defined(__SANITIZE_ADDRESS__) || QV_TEST_HAS_ASAN_FEATURE
    TUnwindThroughQt() { __lsan_disable(); }
    ~TUnwindThroughQt() { __lsan_enable(); }
#else
    TUnwindThroughQt() {}
    ~TUnwindThroughQt() {}
#endif
    TUnwindThroughQt(const TUnwindThroughQt&) = delete;
    TUnwindThroughQt& operator=(const TUnwindThroughQt&) = delete;
};

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "core_ui_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: tearing it down among the library's own
    // static objects at exit crashes.
    static TQvApplication* app = new TQvApplication(argc, argv);
    return *app;
}

// A base folder of its own for each test, so the ini files start empty.
class TTestBase {
public:
    TTestBase() {
        TestApp();
        root_ = std::filesystem::temp_directory_path() / ("qv_ui_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string());
    }
    ~TTestBase() {
        UseExeFolder("");
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

// Runs `act` on the modal box once the event loop shows it (looking again
// every few milliseconds, for at most a few seconds).
inline void WhenModalShown(std::function<void(QWidget*)> act, int tries = 500) {
    QTimer::singleShot(5, [act, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && w->isVisible()) || tries <= 0) act(w);
        else WhenModalShown(act, tries - 1);
    });
}

// Runs `act` and gives how many file dialogs came up meanwhile, each answered
// Cancel as a user who wanted none would.
inline int FileDialogsDuring(const std::function<void()>& act) {
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            dialog->reject();
        }
    });
    watch.start(5);
    act();
    QApplication::processEvents();
    return opened;
}

// Makes `window` the application's active window, as the window manager does
// for the window the user clicks, so that keys sent to
// QApplication::focusWidget() reach it. A tool window of another counts as
// that one's own for QWindow::isActive, and the offscreen platform may deliver
// an earlier activation after a later one, so this waits for the application's
// own answer. False when it never comes.
inline bool ActivateForKeys(QWidget* window) {
    window = window->window();
    for (int i = 0; i < 500; ++i) {
        if (QApplication::activeWindow() == window) return true;
        if (window->windowHandle()) window->windowHandle()->requestActivate();
        else window->activateWindow();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return QApplication::activeWindow() == window;
}
