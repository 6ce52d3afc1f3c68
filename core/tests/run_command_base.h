// run_command_base.h — a base folder laid out as the run command lays out
// its demo base (scripts/run.sh): the installation's folders and settings
// (qvsetup), the empty tables (qvmaketables) and the demo data, sounds and
// formula libraries (qvdemo), each by the build's own program. A test target
// gets the programs' paths through qv_test_lays_out_demo_base in CMake.
#pragma once
#include "core/folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(QV_QVSETUP_PATH) && defined(QV_QVMAKETABLES_PATH) && defined(QV_QVDEMO_PATH)
// Runs the three programs on `base` in the run command's order; false with
// their output in `log` when one fails.
inline bool LayOutRunCommandBase(const std::filesystem::path& base, std::string& log) {
    const std::filesystem::path out = base.string() + ".log";
    const std::string steps[] = {
        std::string("'") + QV_QVSETUP_PATH + "' '" + base.string() + "'",
        std::string("'") + QV_QVMAKETABLES_PATH + "' '" + (base / "db").string() + "'",
        std::string("'") + QV_QVDEMO_PATH + "' '" + base.string() + "'",
    };
    bool ok = true;
    for (const std::string& step : steps) {
        // A test that generated a locale leaves LOCPATH naming it; the
        // programs are not test programs, so the C library's locale search
        // path they would then keep counts as their leak and fails the step.
        ok = std::system(("env -u LOCPATH " + step + " >> '" + out.string() + "' 2>&1").c_str()) == 0;
        if (!ok) break;
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return ok;
}

// `base` emptied and laid out as above, and the programs' folder functions
// working from its bin, as a program installed there does.
inline bool UseFreshRunCommandBase(const std::filesystem::path& base, std::string& log) {
    std::filesystem::remove_all(base);
    if (!LayOutRunCommandBase(base, log)) return false;
    UseExeFolder((base / "bin").string() + "/");
    return true;
}
#endif
