// restore_model.h — restoring a self-extracting backup: the archive is the
// program's own file (tests hand in a built one), read by the archive
// layout's reader; "qvRestore.ini" names the folder that was backed up, and
// every other member is written under the destination with that folder
// taken off its name.
//
// Nothing is written outside the destination: a member must begin with the
// recorded folder by whole path components, and a rest that is absolute or
// holds ".." is refused. The whole archive is read and its CRCs checked
// before the first file is written, and each file is written beside its
// target and put in place when complete, so a failure never leaves a half
// restored file.
#pragma once
#include "core/sea_archive.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kNotAValidBackup = "Not a valid QV Backup file.";
inline constexpr const char* kRestoreInfoMember = "qvRestore.ini";

// Where a member goes under the destination: its name with the recorded
// folder `restore_path` ("/home/u/qv/", members named without the leading
// "/") taken off, by whole components, and normalised. Nothing when the
// member lies outside that folder, its rest is absolute, holds "..", a NUL
// or nothing at all (`why` then says which). An empty restore path keeps the
// whole name under the same rules. A folder entry keeps its trailing "/".
std::optional<std::string> RestoreRelativeName(const std::string& restore_path, const std::string& member,
                                               std::string* why = nullptr);

// [restore] path of the restore information's text; empty when it has none.
std::string ReadRestorePathText(const std::string& ini_text);

class TBackupRestore {
public:
    // Opens the archive and reads the restore information; a file that is
    // no archive, or one without readable information, leaves Error() set.
    explicit TBackupRestore(std::filesystem::path archive);

    // kNotAValidBackup when the archive or its restore information could not be read.
    const std::string& Error() const { return error_; }
    bool HasArchive() const { return archive_ != nullptr; }
    const std::string& RestorePath() const { return restore_path_; }

    struct TResult {
        bool done = false;
        std::string error;                  // shown to the user when not done
        std::vector<std::string> written;   // relative names, in archive order
        std::vector<std::string> refused;   // member names never written
    };
    // Restores every member but the restore information into `destination`.
    // `listed` is told each name as it is written, `percent` the progress.
    TResult Restore(const std::filesystem::path& destination,
                    const std::function<void(const std::string&)>& listed = {},
                    const std::function<void(int)>& percent = {}) const;

private:
    std::filesystem::path file_;
    std::unique_ptr<TSeaArchive> archive_;
    std::string restore_path_;
    std::string error_;
};
