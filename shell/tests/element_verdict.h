// element_verdict.h — the verdict of the change-mark walks, taken from the
// workspace file itself: the chart element the file holds and the one the
// workspace's save writes for a window now, both without the view settings
// (ComparableChartElementText), and where two of them part.
#pragma once
#include "chart/chart_element.h"
#include "shell/base/mdi_base_form.h"

#include <pugixml.hpp>

#include <string>

// The chart element of the workspace file with this id, as compared.
inline std::string FileChartElement(const std::string& workspace, const std::string& id) {
    pugi::xml_document doc;
    if (!doc.load_file(workspace.c_str())) return "(no file)";
    for (const pugi::xpath_node& chart : doc.select_nodes("//chart"))
        if (id == chart.node().attribute("id").value()) return ComparableChartElementText(chart.node());
    return "(no chart " + id + ")";
}

// The element the workspace's save writes for `window` now, by the same call.
inline std::string ElementWouldWrite(TQVMDIBaseForm& window) {
    pugi::xml_document doc;
    window.WriteElement(doc);
    return ComparableChartElementText(doc.first_child());
}

// Where two element texts part, for a failure message.
inline std::string Parting(const std::string& file, const std::string& now) {
    size_t i = 0;
    while (i < file.size() && i < now.size() && file[i] == now[i]) ++i;
    const size_t from = i > 60 ? i - 60 : 0;
    return "\n  file: ..." + file.substr(from, 200) + "\n  now:  ..." + now.substr(from, 200);
}
