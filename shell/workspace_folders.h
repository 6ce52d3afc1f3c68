// workspace_folders.h — where workspaces live: groups are folders under the
// groups folder, workspaces are "*.qvw" files in them. Every name typed by the
// user goes through here before it touches the disk, so that no group or
// workspace name can lead out of the groups folder.
#pragma once
#include <string>
#include <vector>

// True when `path` is `root` itself (when `allow_root`) or lies below it. Both
// are resolved first (links included), and the test is by whole path
// components: "Groups2" is not inside "Groups".
bool IsInsideFolder(const std::string& path, const std::string& root, bool allow_root = true);

// A name for a new group or a workspace: not empty once trimmed, no path
// separator of either kind, not "." or "..", no control character.
bool IsValidEntryName(const std::string& name);

// Why a workspace cannot be written into `folder` (missing, not a folder,
// not writable), as the system says it; empty when it can.
std::string WorkspaceFolderProblem(const std::string& folder);

// `folder`, a separator and the workspace file of the trimmed `name`
// (WorkspaceFileName: a dot in the name stays in it); empty when `folder` is
// empty or not an absolute path.
std::string WorkspaceSavePath(const std::string& folder, const std::string& name);

// Names of the "*.qvw" files of `folder` (the extension in any case), sorted
// without regard to case; empty when the folder cannot be read.
std::vector<std::string> ListWorkspaceFiles(const std::string& folder);

// The workspace a flip moves to from `current_file`: the next (or previous)
// name of its folder's list, wrapping round; a current name not in the list
// counts as before the first. Empty when the folder holds no workspace.
std::string FlipTarget(const std::string& current_file, bool forward);

// The copy-chart file in the user's own temporary folder; it outlives the
// program so a chart copied in one run can be pasted in the next.
std::string CopyChartFilePath();
