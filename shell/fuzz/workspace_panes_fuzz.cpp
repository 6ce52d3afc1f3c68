// workspace_panes_fuzz.cpp — any bytes as a workspace file opened in the
// real main window with every subsystem registered: each chart window reads
// its panes' contents (studies' and analyses' settings, swings, matrix
// cycles, chart-box elements, drawn-object sets) over the demo portfolio's
// charts. What opens is saved, closed and opened again, and the second save
// is the first byte for byte.
#include "shell/fuzz/shell_fuzz_world.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TShellFuzzWorld& world = ShellFuzzWorld();
    world.folder.WriteFiles(data, size, {"work/in.qvw"});
    world.Screens().ReadWorkspaceFile(world.folder.Path("work/in.qvw"), false);
    QApplication::processEvents();
    world.folder.Remove("work/first.qvw");
    const bool written = world.Screens().WriteWorkspaceFile(world.folder.Path("work/first.qvw"));
    world.CloseAll();
    if (written) {
        const std::string first = world.folder.ReadFile("work/first.qvw");
        world.Screens().ReadWorkspaceFile(world.folder.Path("work/first.qvw"), false);
        QApplication::processEvents();
        fuzz::Check(world.Screens().WriteWorkspaceFile(world.folder.Path("work/second.qvw")));
        world.CloseAll();
        fuzz::Check(world.folder.ReadFile("work/second.qvw") == first);
    }
    return 0;
}
