// workspace_file.h — the frame of a workspace file: root "QV6", one
// "Workspace" element with the main window's switches and the selected tab,
// and one element per window in tab order (written by the windows). Also the
// frame of the copy-chart file. Reading never trusts the file: a damaged file
// still gives the windows whose elements came through whole.
#pragma once
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

struct TWorkspaceHeader {
    bool last_bars = false;  // written only; the flag itself lives in the settings
    bool pdl = false;
    bool dpl = false;
    int selected_index = -1;
};

// A new document with the declaration, root "QV6" version "6.01" and the
// "Workspace" element carrying `header`; returns that element in `workspace`.
std::unique_ptr<pugi::xml_document> NewWorkspaceDocument(const TWorkspaceHeader& header,
                                                         pugi::xml_node& workspace);

// A workspace file read for opening.
struct TLoadedWorkspace {
    enum class Status { Missing, Unreadable, Damaged, Ok };
    Status status = Status::Missing;
    std::string problem;                 // the parser's description and byte offset, when not Ok
    pugi::xml_document doc;
    pugi::xml_node workspace;            // first "Workspace" element, depth-first; may be null
    TWorkspaceHeader header;
    std::vector<pugi::xml_node> windows; // element children of "Workspace", in file order
};

// Loads `path`. Unreadable: no file content could be used (not XML, empty,
// no "Workspace" element in a damaged file). Damaged: the file stops or
// breaks part way; the windows before the break are kept and the window
// element the break fell in is dropped, since its content may be cut short.
std::unique_ptr<TLoadedWorkspace> LoadWorkspaceFile(const std::string& path);
// The same from the file's bytes.
std::unique_ptr<TLoadedWorkspace> LoadWorkspaceText(const std::string& text);

// The "Workspace" element's `selectedIndex` names the selected window by the
// place of its element among the element children, counting the elements of
// windows that did not open and were kept; -1 when `selected` is null or no
// child of `workspace`.
void SetSelectedElement(pugi::xml_node workspace, const pugi::xml_node& selected);

// The first element named `name` below `node`, depth-first.
pugi::xml_node FindFirstElement(const pugi::xml_node& node, const char* name);

// The copy-chart document: root "QV6" without attributes and its child "copy".
std::unique_ptr<pugi::xml_document> NewCopyChartDocument(pugi::xml_node& copy);
