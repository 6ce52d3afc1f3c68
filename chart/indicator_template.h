// indicator_template.h — an indicator template ("*.tpl" in the templates
// folder): a chart window's time-study panes, price-pane indicators and
// display state, to be put onto any chart window. Root "template" with
// "timeStudies", "indicators" and "state" in that order, the same content as
// in a chart element.
#pragma once
#include "chart/chart_element.h"

#include <string>

struct TIndicatorTemplate {
    TXmlFragment time_studies;
    TIndicatorSet indicators;
    TQvState state;
    bool has_state = false;   // a template read without "state" leaves the window's as it is

    // Writes through a file beside `path` that then replaces it; false when it could not be written.
    // False, with the system's reason in `error`, when the file was not written.
    bool Save(const std::string& path, std::string* error = nullptr) const;
    // Reads `path`; a file that cannot be parsed writes the error line
    // "Unable to open \"<path>\"" to the log and returns false, leaving this unchanged.
    bool Load(const std::string& path);
};

// The file dialogs' filter and extension of templates.
inline constexpr const char* kTemplateFilter = "template files|*.tpl";
inline constexpr const char* kTemplateExtension = "tpl";
