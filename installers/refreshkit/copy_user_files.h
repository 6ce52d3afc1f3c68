// copy_user_files.h — carrying a previous installation's user files into a
// new one: the tables, workspace groups, ratio and count sets, date lists,
// templates and ini files, then removing the ini entries that point into the
// old installation and bringing the tables to today's sizes.
//
// Masks and folder names match without regard to case; names beginning with
// "." are hidden and not copied. Every file is read and checked first
// (carried_files.h) and written beside its target and put in place when
// complete, so neither an unsound file nor a failed copy costs the new
// installation its own file.
#pragma once
#include "installers/refreshkit/carried_files.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A file that cannot be read or written, with the system's reason.
class ECopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The previous installation beside `base_folder`: its parent + "QV4".
std::filesystem::path PreviousFolderOf(const std::filesystem::path& base_folder);

struct TCopySession {
    std::vector<std::string> errors;                       // failed steps, in order, each with its reason
    std::vector<std::string> not_carried;                  // source files and folders left behind
    std::function<void(const std::string&)> status;        // each status text as it is shown
    void Status(const std::string& text) const {
        if (status) status(text);
    }
};

// Copies `source`'s files matching `mask` ("*.cds", "*.*") into
// `destination`; false (with the error listed) when a folder is missing or
// nothing matches. Each file is checked before it replaces anything
// (WhyNotCarried, with `kind` for the files whose extension does not say):
// one that is not sound, or cannot be copied, is listed with its reason (and
// in `not_carried`), the new installation's file stays as it was, and the
// other files still go; false then too.
bool CopyMatchingFiles(const std::filesystem::path& source, const std::string& mask,
                       const std::filesystem::path& destination, TCopySession& session,
                       TCarriedKind kind = TCarriedKind::kAny);
// Copies the folder `name` of `source_parent` with all its sub-folders into
// `destination_parent` (made when missing); false when anything failed
// there, every failure listed.
bool CopyFolderTree(const std::filesystem::path& source_parent, const std::string& name,
                    const std::filesystem::path& destination_parent, TCopySession& session);
// Copies one file whole; throws ECopyError.
void CopyOneFile(const std::filesystem::path& source, const std::filesystem::path& destination);

// Deletes the ini entries that point into the old installation; one that
// cannot be removed is listed in `session` with the reason.
void RemoveStaleIniKeys(const std::filesystem::path& base_folder, TCopySession* session = nullptr);

// The seven copy steps, the ini clean-up and the restructuring; a step that
// fails never stops the ones after it. The status ends "Copy Complete !"
// when every step succeeded, else "Copy Complete with errors.", followed by
// how many files or folders were not carried when some were; true in the
// first case.
bool CopyUserFolders(const std::filesystem::path& previous, const std::filesystem::path& base_folder,
                     TCopySession& session, std::vector<std::string>& restructure_messages);
