// main.cpp — Refreshkit: run once after an installation to carry the user
// files of the previous installation into the new one.
#include "core/file_safety.h"
#include "core/folders.h"
#include "core/ui/message_forms.h"
#include "installers/refreshkit/refresh_form.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationDisplayName("Complete QV Installation");
    TQtPrompt prompt;  // failed settings writes are told in the suite's message box
    StartFileSafety();
    TForm1 form(GetBaseFolder());
    form.show();
    return app.exec();
}
