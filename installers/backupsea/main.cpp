// main.cpp — the restore program of the self-extracting backup: its own file
// is the archive it restores.
#include "installers/backupsea/restore_window.h"
#include "platform/program_path.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm1 window(platform::ProgramFile());
    window.show();
    return app.exec();
}
