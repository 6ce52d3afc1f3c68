// folders.h — the base folder of an installation and its sub-folders.
// The programs live in the base folder's `bin` folder; every user file lives
// under the base folder. These are the only functions that spell the
// sub-folder names. Results are texts ending as documented ("db/" with a
// separator, "templates" without) because callers append names directly.
// The base folder keeps the case it has on disk; a sub-folder that already
// exists under another case ("DB", "Templates") is the one returned, a missing
// one is named as written here. None of these functions throws.
#pragma once
#include <string>

// Folder of the running program, ending in "/".
std::string GetExeFolder();
// Makes the folder functions work as if the program ran from `exe_folder`
// (tests, and tools that lay out another installation); empty restores the
// running program's own folder.
void UseExeFolder(const std::string& exe_folder);

// The base folder worked out from a program folder: the text up to the first
// folder named "bin" (any case), ending in "/", in the case it is given; empty
// when the path has no such folder.
std::string BaseFolderOf(const std::string& exe_folder);

std::string GetBaseFolder();          // BaseFolderOf(GetExeFolder())
std::string GetDbFolder();            // base + "db/"
std::string GetSetsFolder();          // base + "sets/"
std::string GetQvSetsFolder();        // base + "QVSets/" (ratio and tool set files)
std::string GetSoundsFolder();        // base + "BIN/SOUNDS/" (alert sounds)
std::string GetTemplatesFolder();     // base + "templates", created when missing
std::string GetGroupsFolder();        // base + "Groups", created when missing
std::string GetMatrixCyclesFolder();  // base + "MatrixCycles/", created; empty without a base folder
std::string GetDatesFolder();         // base + "Dates", created when missing
std::string GetAlertsFolder();        // base + "alerts", created when missing
std::string GetExportFolder();        // base + "Export", created when missing
std::string GetFormulasFolder();      // base + "Formulas6/", created; empty without a base folder
std::string GetMainIniPath();         // base + "QV.INI"

// Workspaces are the "*.qvw" files of the groups folder's tree. Only ".qvw"
// (in any case) is a workspace name's extension: any other dot belongs to
// the name ("plan 1.5" is "plan 1.5.qvw"), by the rule of every file name
// the user gives (file_names.h). Every road that makes a workspace file
// from a name goes through WorkspaceFileName.
bool HasWorkspaceExtension(const std::string& file_name);
// `name` with ".qvw" after it, unless it has that extension already.
std::string WorkspaceFileName(const std::string& name);
// The name a workspace file is shown by: its file name without the folder
// and without ".qvw" ("plan 1.5.qvw" is "plan 1.5").
std::string WorkspaceNameOf(const std::string& workspace_file);

// The system's temporary folder ending in "/", at most 254 characters.
std::string GetTempFolder();

// A folder of the temporary folder that belongs to this user alone (made
// with owner-only rights; refused when it is a link or someone else owns
// it). Ends in "/"; empty when no such folder can be had. Files that others
// must not read or plant (copied charts, undo copies) go here.
std::string UserTempFolder();
// True when `path` is a folder itself (not a link to one) owned by this user.
bool IsOwnFolder(const std::string& path);

// Shell special folders by their CSIDL numbers: the user's data (0x1C, local
// application data), configuration (0x1A, application data) and home (0x05,
// documents) folders; empty for any other number or when there is none.
inline constexpr int kCsidlPersonal = 0x05;
inline constexpr int kCsidlAppData = 0x1A;
inline constexpr int kCsidlLocalAppData = 0x1C;
std::string GetShellFolderPath(int csidl);
std::string GetLocalAppDataFolder();

// Creates one level of folder when missing; a failure is not reported (the
// caller finds out when it writes there).
void ForceFolder(const std::string& path);

// Deletes a file or a folder with its contents after the user confirms
// through the prompt, which shows its full path; an empty path does nothing.
// The root, the home folder, the base folder and its standard sub-folders,
// and any folder holding one of them, are refused with a message.
void ShellDeleteFolder(const std::string& path);
// Whether ShellDeleteFolder refuses the path.
bool IsKeptFolder(const std::string& path);
