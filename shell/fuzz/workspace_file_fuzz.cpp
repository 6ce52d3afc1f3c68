// workspace_file_fuzz.cpp — any bytes as a workspace file: the frame is read,
// and every chart window's element is read as a chart window would.
#include "chart/chart_element.h"
#include "shell/workspace_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto loaded = LoadWorkspaceText(std::string(reinterpret_cast<const char*>(data), size));
    for (const pugi::xml_node& window : loaded->windows) {
        const TChartElement chart = TChartElement::Read(window, "1");
        pugi::xml_document out;
        chart.WriteContent(out.append_child("chart"));
    }
    return 0;
}
