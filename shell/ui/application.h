// application.h — the program's application object. An exception that
// reaches the event loop is shown as the program's message box and the
// program goes on, instead of ending the trader's session.
#pragma once
#include <QApplication>

class TQvApplication : public QApplication {
    Q_OBJECT
public:
    TQvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
