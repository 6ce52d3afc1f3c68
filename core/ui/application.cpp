// application.cpp — see application.h.
#include "core/ui/application.h"

#include "core/prompt.h"

#include <exception>

TQvApplication::TQvApplication(int& argc, char** argv, const QString& name) : QApplication(argc, argv) {
    // Only the name: a display name would be appended to every window title.
    setApplicationName(name);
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
