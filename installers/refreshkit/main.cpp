// main.cpp — Refreshkit: run once after an installation to carry the user
// files of the previous installation into the new one.
#include "core/file_safety.h"
#include "core/folders.h"
#include "core/ui/application.h"
#include "core/ui/message_forms.h"
#include "installers/refreshkit/refresh_form.h"

int main(int argc, char** argv) {
    TQvApplication app(argc, argv, "Refreshkit");
    // What fails beyond the window's own messages is shown by the application
    // object; failed settings writes are told in the suite's message box.
    TQtPrompt prompt;
    StartFileSafety();
    TForm1 form(GetBaseFolder());
    app.EndWith(&form);
    form.show();
    return app.exec();
}
