// application.h — the application object of every program of the suite
// (the charting program, the portfolio manager and the two installation
// helpers). An exception that reaches the event loop is shown as the
// program's message box and the program goes on, with its windows and what
// they show, instead of ending the user's session. No application name is
// appended to window titles: a window's caption is what the window sets.
// Every top-level window gets the same manners as it shows, whoever made it:
// as wide as its title, and a dialog above the window that opened it. While
// a menu or another popup is open it takes every key as the toolkit makes it
// work there (a drop-down list picks its entry on Return): no key watcher
// and no shortcut does. A menu's letter borne by one enabled item picks it,
// whatever disabled items bear the same letter.
#pragma once
#include <QApplication>
#include <QString>

class TQvApplication : public QApplication {
    Q_OBJECT
public:
    // `name`: the program's name, as the desktop and the settings know it.
    TQvApplication(int& argc, char** argv, const QString& name = QStringLiteral("Quovane"));
    bool notify(QObject* receiver, QEvent* event) override;
    // The program ends when `main_window` closes, whatever other windows
    // still show: Qt's own rule waits for the last visible window, and one
    // that was showing then (the log) and is later only hidden never sets it off.
    // A dialog given becomes a window of its own, above which its boxes stand.
    void EndWith(QWidget* main_window);

private:
    // Hands the event on; an exception out of it is shown as a message.
    bool Deliver(QObject* receiver, QEvent* event);
    // A key an open popup took when asked whether a shortcut may have it,
    // closing itself: its press and release go nowhere else. 0: none.
    int taken_key_ = 0;
    Qt::KeyboardModifiers taken_modifiers_;
    // The key whose press is being handed on, 0 for none.
    int pressing_key_ = 0;
};
