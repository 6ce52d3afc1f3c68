// The programs' application object: an exception out of a user's action is
// shown as a message and the program goes on with its window; window titles
// get nothing appended.
#include "core/scripted_prompt.h"
#include "core/ui/application.h"
#include "core/ui/tests/qt_test_support.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace application_test {

TEST(QvApplication, AFailingActionIsShownAndTheProgramGoesOn) {
    ASSERT_TRUE(dynamic_cast<TQvApplication*>(&TestApp())) << "the tests run under the programs' own object";
    TScriptedPrompt prompt;
    QPushButton button("Export");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        if (clicks == 1) throw std::runtime_error("Unable to write /no/such/folder/hits.csv");
        if (clicks == 2) throw 42;
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    {
        TUnwindThroughQt unwinding;
        for (int i = 0; i < 3; ++i) QTest::mouseClick(&button, Qt::LeftButton);
    }
    EXPECT_EQ(clicks, 3) << "each click reached the action";
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"Unable to write /no/such/folder/hits.csv", "An unexpected error occurred."}));
    EXPECT_TRUE(button.isVisible());
}

TEST(QvApplication, NoNameIsAppendedToWindowTitles) {
    // A display name set on the application would be appended to every
    // window's title by the window system; without one the display name is
    // simply the application's name, whatever that is.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("probe");
    const QString shown = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(shown, "probe");
}

TEST(QvApplication, AProgramWhoseWindowIsADialogEndsWhenTheDialogEnds) {
    auto& app = dynamic_cast<TQvApplication&>(TestApp());
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    const struct {
        const char* how;
        std::function<void(QDialog&)> end;
    } cases[] = {
        {"its Close button (reject)", [](QDialog& d) { d.reject(); }},
        {"its OK button (accept)", [](QDialog& d) { d.accept(); }},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the close box", [](QDialog& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        app.EndWith(&dialog);
        dialog.show();
        QTimer::singleShot(0, &dialog, [&] { c.end(dialog); });
        // A program that does not end is told by the guard, not by a hang.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        EXPECT_EQ(app.exec(), 0) << c.how;
        EXPECT_FALSE(dialog.isVisible()) << c.how;
    }
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
}

// A program whose window is a dialog: the window is one of its own, and the
// box it opens stands over it (tied to it, modal), however the user clicks
// the window.
TEST(QvApplication, AProgramWhoseWindowIsADialogKeepsItsBoxesAboveIt) {
    auto& app = dynamic_cast<TQvApplication&>(TestApp());
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    QDialog dialog;
    dialog.setWindowTitle("Program");
    app.EndWith(&dialog);
    EXPECT_EQ(dialog.windowType(), Qt::Window);
    dialog.show();
    bool seen = false;
    QTimer::singleShot(0, &dialog, [&] {
        WhenModalShown([&](QWidget* box) {
            seen = true;
            ASSERT_TRUE(box->windowHandle());
            EXPECT_EQ(box->windowHandle()->transientParent(), dialog.windowHandle());
            EXPECT_TRUE(box->isModal());
            EXPECT_EQ(dialog.windowHandle()->transientParent(), nullptr) << "the window is no one's";
            QTest::mouseClick(&dialog, Qt::LeftButton);
            EXPECT_TRUE(box->isVisible());
            static_cast<QDialog*>(box)->accept();
        });
        QMessageBox::warning(&dialog, dialog.windowTitle(), "Not a valid file.");
        dialog.reject();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(kTestWaitMs);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(seen);
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
}

// A box closed over a tool window: the keyboard goes back to the tool
// window, and when the window manager answers the close by activating the
// main window after that, it is asked back once more.
TEST(QvApplication, TheKeyboardComesBackToTheToolWindowAfterTheWindowManagersAnswer) {
    TestApp();
    QMainWindow main;
    main.setWindowTitle("Program");
    main.setCentralWidget(new QWidget);
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget tool(&main, Qt::Tool);
    tool.setWindowTitle("Time Rhythm Zones");
    tool.resize(200, 100);
    tool.show();
    ASSERT_TRUE(ActivateForKeys(&tool));
    QDialog detail(&tool);
    detail.setWindowTitle("Time Rhythm Zone Detail");
    detail.show();
    ASSERT_TRUE(ActivateForKeys(&detail));
    detail.hide();
    ASSERT_TRUE(WaitFor([&tool] { return QApplication::activeWindow() == &tool; }));
    main.activateWindow();  // the window manager's own choice, late
    QTest::qWait(100);
    EXPECT_TRUE(WaitFor([&tool] { return QApplication::activeWindow() == &tool; }));
}

// A box opened from the main window and closed while a tool window stays
// up: the keyboard goes back to the main window; the user then clicks the
// tool window at once, well within the time the window manager's answer to
// the close may take. That activation is the user's, not the answer: the
// tool window keeps the keyboard. One the user did not cause (no click or
// key since the close) is still taken back, as the test above shows.
TEST(QvApplication, AWindowTheUserActivatesRightAfterACloseKeepsTheKeyboard) {
    TestApp();
    QMainWindow main;
    main.setWindowTitle("Program");
    auto* chart = new QLineEdit;
    main.setCentralWidget(chart);
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget tool(&main, Qt::Tool);
    tool.setWindowTitle("Calendar");
    tool.resize(200, 100);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    ASSERT_TRUE(ActivateForKeys(&main));
    chart->setFocus();
    QDialog about(&main);
    about.setWindowTitle("About");
    about.show();
    ASSERT_TRUE(ActivateForKeys(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    ASSERT_FALSE(about.isVisible());
    ASSERT_TRUE(WaitFor([&main] { return QApplication::activeWindow() == &main; }));
    // The user's click on the tool window, as the window system brings it:
    // the window activated, then the press.
    tool.activateWindow();
    QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([&tool] { return QApplication::activeWindow() == &tool; }));
    // Whatever was to follow the activation has come once the queued calls ran.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &tool) << "the keyboard was taken back to the main window";
}

}  // namespace application_test
