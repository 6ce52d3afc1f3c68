// demo_matrix_cycles.cpp — see demo_matrix_cycles.h.
#include "tools/demo_matrix_cycles.h"

#include "platform/file_lookup.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The four "MT" templates all take this one text: an anchor line carries 1, then a date laid out
// as the first line says.
constexpr const char* kDemoAnchors = "M/d/yyyy\n; quarterly anchors of the demo year\n"
                                     "1,1/5/2026\n1,4/6/2026\n1,7/6/2026\n1,10/5/2026\n";
constexpr const char* kDemoLunar = "M/d/yyyy\n; monthly turning dates, coloured by their id\n"
                                   "1,1/18/2026\n2,2/17/2026\n3,3/19/2026\n4,4/17/2026\n1,5/16/2026\n"
                                   "2,6/15/2026\n3,7/14/2026\n4,8/12/2026\n1,9/11/2026\n2,10/10/2026\n"
                                   "3,11/9/2026\n4,12/9/2026\n";
constexpr const char* kDemoCycle1 = "; the demo market's short-term points\n1,12\n2,33\n3,58\n";
constexpr const char* kDemoCycle2 = "1,20,6,34\n2,45,31,59\n";
constexpr const char* kDemoCycle3 = "1,30,0,60\n2,70,40,100\n";
constexpr const char* kDemoCycle4 = "1,50,-40,140\n";

}  // namespace

std::vector<std::string> WriteDemoMatrixCycles(const std::string& matrix_cycles_folder) {
    namespace fs = std::filesystem;
    // The folders are resolved without regard to case from the root down, so the templates and
    // market paths build on the root's resolved spelling.
    const fs::path root = platform::ResolvePathNoCase(matrix_cycles_folder);
    const fs::path templates = platform::ResolvePathNoCase(root / "Templates");
    const fs::path market = platform::ResolvePathNoCase(root / "Markets" / "Demo");
    const std::pair<fs::path, const char*> files[] = {
        {templates / "MT1", kDemoAnchors},  {templates / "MT2", kDemoAnchors}, {templates / "MT3", kDemoAnchors},
        {templates / "MT4", kDemoAnchors},  {templates / "Lunar", kDemoLunar}, {market / "Cycle1.mc", kDemoCycle1},
        {market / "Cycle2.mc", kDemoCycle2}, {market / "Cycle3.mc", kDemoCycle3}, {market / "Cycle4.mc", kDemoCycle4},
    };
    std::vector<std::string> written;
    for (const auto& [path, text] : files) {
        // The test must come before the stream opens, since opening for output would empty a file
        // the user has edited. A second run over a complete folder returns an empty list.
        if (platform::FindPathNoCase(path)) continue;
        std::error_code ec;
        // The error code is dropped because a folder that could not be made shows up as a failed
        // open.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out << text;
        // A failed open makes the insertion do nothing and leaves the stream failed, so one test
        // covers both. Files written earlier stay, and the next run skips them.
        if (!out) throw std::runtime_error("Cannot Create file " + path.string());
        written.push_back(path.string());
    }
    return written;
}
