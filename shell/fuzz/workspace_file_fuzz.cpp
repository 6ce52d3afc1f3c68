// workspace_file_fuzz.cpp — any bytes as a workspace file: the frame is read,
// and every chart window's element is read as a chart window would. What a
// chart element writes reads back to the same writing: a second save of a
// workspace changes nothing, whatever the first one kept unread.
#include "chart/chart_element.h"
#include "shell/workspace_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto loaded = LoadWorkspaceText(std::string(reinterpret_cast<const char*>(data), size));
    for (const pugi::xml_node& window : loaded->windows) {
        const TChartElement chart = TChartElement::Read(window, "1");
        pugi::xml_document out;
        chart.WriteContent(out.append_child("chart"));
        std::ostringstream first;
        out.save(first, "  ", pugi::format_indent);
        pugi::xml_document again;
        again.load_string(first.str().c_str());
        pugi::xml_document out2;
        TChartElement::Read(again.document_element(), "2").WriteContent(out2.append_child("chart"));
        std::ostringstream second;
        out2.save(second, "  ", pugi::format_indent);
        if (first.str() != second.str()) std::abort();
    }
    return 0;
}
