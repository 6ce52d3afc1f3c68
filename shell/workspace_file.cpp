// workspace_file.cpp — see workspace_file.h.
#include "shell/workspace_file.h"

#include "core/xml_attr.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// Writes the frame of workspace and copy-chart files and reads workspace files back. A new
// document is handed out with the node that callers fill, and SetSelectedElement can correct the
// selected index once the window elements exist. For reading, LoadWorkspaceFile fetches the bytes
// and LoadWorkspaceText parses them, lists the windows and sets the status. Nodes are only handles
// into their document, so they must not be used after it is destroyed.
std::unique_ptr<pugi::xml_document> NewWorkspaceDocument(const TWorkspaceHeader& header,
                                                         pugi::xml_node& workspace) {
    auto doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV6");
    root.append_attribute("version") = "6.01";
    workspace = root.append_child("Workspace");
    WriteXmlBool(workspace, "lastBars", header.last_bars);
    WriteXmlBool(workspace, "pdl", header.pdl);
    WriteXmlBool(workspace, "dpl", header.dpl);
    workspace.append_attribute("selectedIndex") = header.selected_index;
    return doc;
}

// Only elements are counted: with children A, a comment and B, selecting B stores 1. A null or
// foreign node matches nothing and stores -1.
void SetSelectedElement(pugi::xml_node workspace, const pugi::xml_node& selected) {
    int index = -1, i = 0;
    for (pugi::xml_node n : workspace.children()) {
        if (n.type() != pugi::node_element) continue;
        if (n == selected) {
            index = i;
            break;
        }
        ++i;
    }
    // Reuses the attribute NewWorkspaceDocument wrote; appending blindly would leave two of the
    // same name.
    pugi::xml_attribute a = workspace.attribute("selectedIndex");
    if (!a) a = workspace.append_attribute("selectedIndex");
    a.set_value(index);
}

pugi::xml_node FindFirstElement(const pugi::xml_node& node, const char* name) {
    return node.find_node([name](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == name;
    });
}

std::unique_ptr<TLoadedWorkspace> LoadWorkspaceFile(const std::string& path) {
    std::error_code ec;
    // The error_code form keeps a failing lookup from throwing; the default status, Missing, is
    // returned as it stands.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::make_unique<TLoadedWorkspace>();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return LoadWorkspaceText(all.str());
}

std::unique_ptr<TLoadedWorkspace> LoadWorkspaceText(const std::string& text) {
    auto out = std::make_unique<TLoadedWorkspace>();
    // On a parse error pugixml keeps the nodes read so far, which is what makes a damaged file
    // usable below.
    const pugi::xml_parse_result result = out->doc.load_buffer(text.data(), text.size());
    out->workspace = FindFirstElement(out->doc, "Workspace");
    if (!result) out->problem = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    if (!out->workspace) {
        // A well-formed file without the element opens no window.
        out->status = result ? TLoadedWorkspace::Status::Ok : TLoadedWorkspace::Status::Unreadable;
        return out;
    }
    for (pugi::xml_node n : out->workspace.children())
        if (n.type() == pugi::node_element) out->windows.push_back(n);
    if (!result) {
        out->status = TLoadedWorkspace::Status::Damaged;
        // The parser keeps what it read before the break; the last window may be cut.
        // The element came through whole when its end tag lies before the break.
        const ptrdiff_t start = out->workspace.offset_debug();
        // Searches backwards from the break. If it lies in the root's end tag, "</Workspace" is
        // found and all windows stay; if it lies inside the third window, nothing is found and two
        // remain. A start of -1 (offset unknown) also counts as not whole.
        const size_t end_tag = text.rfind("</Workspace", static_cast<size_t>(result.offset));
        const bool workspace_whole = start >= 0 && end_tag != std::string::npos &&
                                     end_tag > static_cast<size_t>(start);
        if (!workspace_whole && !out->windows.empty()) out->windows.pop_back();
    } else {
        out->status = TLoadedWorkspace::Status::Ok;
    }
    // Missing attributes give false or -1. The selected index is passed on as stored, without
    // comparing it to the number of windows kept.
    TWorkspaceHeader& h = out->header;
    h.last_bars = ReadXmlBool(out->workspace, "lastBars", false);
    h.pdl = ReadXmlBool(out->workspace, "pdl", false);
    h.dpl = ReadXmlBool(out->workspace, "dpl", false);
    h.selected_index = ReadXmlInt(out->workspace, "selectedIndex", -1);
    return out;
}

// The caller must keep the returned document alive for as long as it uses `copy`.
std::unique_ptr<pugi::xml_document> NewCopyChartDocument(pugi::xml_node& copy) {
    auto doc = NewXmlDocument();
    copy = doc->append_child("QV6").append_child("copy");
    return doc;
}
