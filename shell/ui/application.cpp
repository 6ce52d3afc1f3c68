// application.cpp — see application.h.
#include "shell/ui/application.h"

#include "core/prompt.h"

#include <exception>

// Wraps Qt's event delivery so that a handler's exception ends in a prompt.
TQvApplication::TQvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Quovane");
}

bool TQvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
    } catch (...) {
        CurrentPrompt().ShowMessage("An unexpected error occurred.", "");
    }
    // Reached only after a caught exception; false reports the event as not handled.
    return false;
}
