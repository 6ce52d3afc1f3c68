// indicator_template.cpp — see indicator_template.h.
#include "chart/indicator_template.h"

#include "core/log.h"
#include "core/xml_attr.h"

// Stores a template's studies, indicators and display state as sections under one XML root and
// reads them back. Loading fills a temporary object that replaces this one at the end, so a file
// that cannot be parsed changes nothing.
bool TIndicatorTemplate::Save(const std::string& path, std::string* error) const {
    auto doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("template");
    time_studies.AppendTo(root, "timeStudies");
    indicators.Write(root);
    state.SaveToXml(root);
    return SaveXmlDocument(*doc, path, error);
}

bool TIndicatorTemplate::Load(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        Log().LogError("Unable to open \"" + path + "\"");
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // Starts from a fresh object, so a section absent from the file gets its default instead of
    // keeping old content.
    TIndicatorTemplate t;
    t.time_studies.Set(root.child("timeStudies"));
    if (pugi::xml_node s = root.child("state")) {
        t.state.LoadFromXml(s);
        t.has_state = true;
    }
    if (pugi::xml_node ind = root.child("indicators")) t.indicators.Read(ind);
    *this = t;
    return true;
}
