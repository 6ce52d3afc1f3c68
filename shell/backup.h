// backup.h — the Backup command's work: which files of the base folder go
// into the self-extracting backup, its file name, the restore information
// file and the making of the archive (zip, stub, check, put in place).
//
// The backup file is written beside its target and takes the target's place
// only when it is complete and reads back, by the archive layout's own rule,
// as an archive holding every chosen file; so a failed backup never touches
// an earlier one. Messages go through the prompt (core/message_dialogs.h).
#pragma once
#include <string>
#include <vector>

// A file of the backup and its member name in the archive.
struct TBackupItem {
    std::string file;    // absolute path
    std::string member;  // the absolute path without its leading "/"
};

// The self-extracting file's extension, the one extension of a backup's name.
inline constexpr const char* kSelfExtractingExtension = "exe";
// The self-extracting file's name: the chosen name with ".exe" after it
// unless it ends so already; every other dot belongs to the name, as in
// every file name the user gives ("qv.2009" is "qv.2009.exe").
std::string SelfExtractingName(const std::string& chosen);

// The member name of a file: its absolute, normal path without the leading "/".
std::string BackupMemberName(const std::string& file);

// The user's files of the base folder (the folder functions' base), in the
// order of the masks: the tables, sets, the root's ini files, tool sets,
// formulas, templates, alerts, date files, exports (each folder alone), then
// the workspace groups and matrix cycles with their sub-folders. Masks match
// without regard to case; only regular files are taken (links are not).
std::vector<TBackupItem> SelectBackupFiles();

// Writes "qvRestore.ini" ([restore] path = `base_folder`) into `folder`;
// the file's path, empty when it cannot be written.
std::string WriteRestoreIni(const std::string& folder, const std::string& base_folder);

// The restore program in the base folder's "bin": "QVBackupSEA" with or
// without ".EXE", in any case; empty when there is none.
std::string FindBackupStub();

// What the making of a backup shows while it works.
class IBackupProgress {
public:
    virtual ~IBackupProgress() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowPercent(int percent) = 0;
};

struct TBackupOutcome {
    bool complete = false;
    std::string failure;                   // why the backup failed, when it did
    std::vector<std::string> failed_items; // files that could not be stored
    std::string written;                   // the self-extracting file, when written
};

// Makes the backup of the chosen name `chosen` from the files `items`: the
// work files in `work_folder`, the stub `stub`. Item failures are shown as
// they happen ("An error occurred processing " and the file's name); the
// backup goes on and is saved with the other files.
TBackupOutcome MakeBackup(const std::string& chosen, const std::vector<TBackupItem>& items,
                          const std::string& base_folder, const std::string& stub,
                          const std::string& work_folder, IBackupProgress& progress);

// The text shown when a backup ends: "Backup complete", or what failed.
std::string BackupOutcomeText(const TBackupOutcome& outcome);

// The three lines shown when the self-extracting file cannot be made.
std::string SelfExtractingFailureText();
