// main.cpp — the restore program of the self-extracting backup: its own file
// is the archive it restores.
#include "core/ui/application.h"
#include "core/ui/message_forms.h"
#include "installers/backupsea/restore_window.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
    TQvApplication app(argc, argv, "QVBackupSEA");
    // What fails beyond the window's own messages is shown by the application object.
    TQtPrompt prompt;
    TForm1 window(platform::ProgramFile());
    app.EndWith(&window);
    window.show();
    return app.exec();
}
