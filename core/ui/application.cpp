// application.cpp — see application.h.
#include "core/ui/application.h"

#include "core/prompt.h"

#include <clocale>
#include <exception>

TQvApplication::TQvApplication(int& argc, char** argv, const QString& name) : QApplication(argc, argv) {
    // Only the name: a display name would be appended to every window title.
    setApplicationName(name);
    // The windows' library has just switched the C library to the user's
    // locale. Numbers are written and read through locale-free helpers; this
    // keeps anything else that formats through the C library (the libraries
    // we link) from writing "12,50" into a file. Fields still show the
    // user's locale where Qt formats them.
    std::setlocale(LC_NUMERIC, "C");
}

bool TQvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
    } catch (...) {
        CurrentPrompt().ShowMessage("An unexpected error occurred.", "");
    }
    return false;
}
