// main_caption.cpp — see main_caption.h.
#include "shell/main_caption.h"

#include "common/utf8_text.h"
#include "core/folders.h"

#include <filesystem>

// Builds the window caption from the version text and the workspace's path, with the parent
// folder's name as the group. "/w/Daily/a.qvw" adds " - (Daily)" before the workspace's name; an
// empty path has no group and reads " - Untitled".
std::string WorkspaceGroupName(const std::string& workspace_file) {
    if (workspace_file.empty()) return {};
    std::filesystem::path p(workspace_file);
    std::string group = p.parent_path().filename().string();
    return Utf8Prefix(group, 100);
}

std::string MainCaption(const std::string& version_text, const std::string& workspace_file) {
    std::string caption = "Quovane " + version_text;
    const std::string group = WorkspaceGroupName(workspace_file);
    if (!group.empty()) caption += " - (" + group + ")";
    caption += workspace_file.empty() ? std::string(" - Untitled") : " - " + WorkspaceNameOf(workspace_file);
    return caption;
}
