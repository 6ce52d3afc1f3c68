// chart_template_fuzz.cpp — any bytes as a chart template (.tpl) applied to a
// fresh chart window of the demo portfolio's Beta in the real main window:
// its time-study panes, display state and price-pane indicators. What the
// window then holds is saved as a template, applied to another fresh window
// and saved again: the second template is the first byte for byte.
#include "shell/fuzz/shell_fuzz_world.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A fresh Beta window given the template `from`, saved as `to`; the bytes saved.
std::string ApplyAndSave(TShellFuzzWorld& world, const std::string& from, const std::string& to) {
    std::string saved;
    if (TChartChildWindow* w = world.OpenBeta()) {
        w->LoadTemplate(world.folder.Path(from));
        QApplication::processEvents();
        world.folder.Remove(to);
        if (w->SaveTemplate(world.folder.Path(to))) saved = world.folder.ReadFile(to);
    }
    world.CloseAll();
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TShellFuzzWorld& world = ShellFuzzWorld();
    world.folder.WriteFiles(data, size, {"work/in.tpl"});
    const std::string first = ApplyAndSave(world, "work/in.tpl", "work/first.tpl");
    fuzz::Check(!first.empty());
    fuzz::Check(ApplyAndSave(world, "work/first.tpl", "work/second.tpl") == first);
    return 0;
}
