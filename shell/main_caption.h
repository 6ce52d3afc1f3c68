// main_caption.h — the main window's caption from the open workspace.
#pragma once
#include <string>

// "Quovane <version>", then " - (<group>)" when the workspace file has a
// folder, then " - <name>" of the workspace file (all but ".qvw"), or " - Untitled".
std::string MainCaption(const std::string& version_text, const std::string& workspace_file);

// The last folder name of the workspace file's folder, at most 100 characters.
std::string WorkspaceGroupName(const std::string& workspace_file);
