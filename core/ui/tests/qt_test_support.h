// qt_test_support.h — what the window tests share: one application object on
// the offscreen platform, a private base folder for the ini files, and a way
// to act on a modal box once it is up.
#pragma once
#include "core/folders.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "core_ui_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: tearing it down among the library's own
    // static objects at exit crashes.
    static QApplication* app = new QApplication(argc, argv);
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
