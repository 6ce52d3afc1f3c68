// backup.cpp — see backup.h.
#include "shell/backup.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/sea_archive.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"
#include "platform/private_profile.h"

#include <zip.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace backup_files {

constexpr const char* kRestoreIni = "qvRestore.ini";
constexpr const char* kTempZip = "qvBackupTemp.zip";

// "*.*" is every file, as the masks were always meant; "*.ext" compares the
// extension without regard to case.
bool MatchesMask(const std::string& name, const std::string& mask) {
    if (mask == "*.*") return true;
    const std::string ext = mask.substr(1);  // ".ini"
    return name.size() > ext.size() && platform::EqualsNoCase(name.substr(name.size() - ext.size()), ext);
}

void AddFolder(const std::string& folder, const std::string& mask, bool recursive, std::vector<TBackupItem>& out,
               std::set<std::string>& seen) {
    if (folder.empty()) return;
    std::error_code ec;
    std::vector<fs::path> files;
    auto take = [&](const fs::directory_entry& e) {
        if (e.symlink_status(ec).type() == fs::file_type::regular &&
            MatchesMask(e.path().filename().string(), mask))
            files.push_back(e.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            take(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) take(*it);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        TBackupItem item{fs::absolute(f).lexically_normal().string(), BackupMemberName(f.string())};
        if (seen.insert(item.member).second) out.push_back(std::move(item));
    }
}

std::string ZipError(zip_t* z) {
    const char* text = zip_strerror(z);
    return text ? text : "unknown error";
}

// The finished file must read back by the layout's rule as the stub
// followed by an archive holding exactly `members`, every one whole.
std::string CheckBackup(const std::string& file, uint64_t stub_size, const std::vector<std::string>& members) {
    try {
        const auto archive = TSeaArchive::Open(file);
        if (archive->Layout().zip_start != stub_size) return "The archive does not follow its stub.";
        std::vector<std::string> names;
        for (const TSeaMember& m : archive->Members()) {
            if (m.method != 0) return "The member " + m.name + " is not stored.";
            names.push_back(m.name);
        }
        std::vector<std::string> want = members;
        std::sort(names.begin(), names.end());
        std::sort(want.begin(), want.end());
        if (names != want) return "The archive does not hold the files of the backup.";
        const std::string bad = archive->FirstBadMember();
        if (!bad.empty()) return "The member " + bad + " does not read back.";
    } catch (const ESeaArchiveError& e) {
        return e.what();
    }
    return {};
}

void ReportZipProgress(zip_t*, double done, void* ud) {
    static_cast<IBackupProgress*>(ud)->ShowPercent(static_cast<int>(done * 100.0 + 0.5));
}

}  // namespace backup_files

std::string SelfExtractingName(const std::string& chosen) {
    const size_t slash = chosen.find_last_of('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = chosen.find('.', name_start);
    return (dot == std::string::npos ? chosen : chosen.substr(0, dot)) + ".exe";
}

std::string BackupMemberName(const std::string& file) {
    std::string name = fs::absolute(fs::path(file)).lexically_normal().generic_string();
    name.erase(0, name.find_first_not_of('/'));
    return name;
}

std::vector<TBackupItem> SelectBackupFiles() {
    using backup_files::AddFolder;
    std::vector<TBackupItem> out;
    std::set<std::string> seen;
    if (GetBaseFolder().empty()) return out;
    AddFolder(GetDbFolder(), "*.*", false, out, seen);
    AddFolder(GetSetsFolder(), "*.*", false, out, seen);
    AddFolder(GetBaseFolder(), "*.ini", false, out, seen);
    AddFolder(GetQvSetsFolder(), "*.*", false, out, seen);
    AddFolder(GetFormulasFolder(), "*.*", false, out, seen);
    AddFolder(GetTemplatesFolder(), "*.tpl", false, out, seen);
    AddFolder(GetAlertsFolder(), "*.*", false, out, seen);
    AddFolder(GetDatesFolder(), "*.*", false, out, seen);
    AddFolder(GetExportFolder(), "*.*", false, out, seen);
    AddFolder(GetGroupsFolder(), "*.*", true, out, seen);
    AddFolder(GetMatrixCyclesFolder(), "*.*", true, out, seen);
    return out;
}

std::string WriteRestoreIni(const std::string& folder, const std::string& base_folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = fs::path(folder) / backup_files::kRestoreIni;
    fs::remove(file, ec);
    if (!platform::WriteProfileString(file, "restore", "path", base_folder)) return {};
    return file.string();
}

std::string FindBackupStub() {
    const std::string base = GetBaseFolder();
    if (base.empty()) return {};
    const auto bin = platform::FindInFolderNoCase(base, "bin");
    if (!bin) return {};
    for (const char* name : {"QVBackupSEA.EXE", "QVBackupSEA"}) {
        const auto found = platform::FindInFolderNoCase(*bin, name);
        std::error_code ec;
        if (found && fs::is_regular_file(*found, ec)) return found->string();
    }
    return {};
}

std::string SelfExtractingFailureText() {
    return std::string("Unable to create self extracting archive.") + "\n\r" +
           "Be sure QVBackupSEA.EXE is available in BIN directory," + "\n\r" +
           " and that there is enough space on the destination drive.";
}

TBackupOutcome MakeBackup(const std::string& chosen, const std::vector<TBackupItem>& items,
                          const std::string& base_folder, const std::string& stub,
                          const std::string& work_folder, IBackupProgress& progress) {
    using namespace backup_files;
    TBackupOutcome outcome;
    std::error_code ec;
    const std::string restore_ini = WriteRestoreIni(work_folder, base_folder);
    if (restore_ini.empty()) {
        outcome.failure = "The file " + (fs::path(work_folder) / kRestoreIni).string() + " cannot be written.";
        return outcome;
    }
    const std::string temp_zip = (fs::path(work_folder) / kTempZip).string();
    fs::remove(temp_zip, ec);
    const std::string target = SelfExtractingName(chosen);
    progress.ShowStatus("Creating self-extracting archive: " + target);
    progress.ShowPercent(0);

    // The work copy carries QV.INI, with the mail password, as the archive
    // does: it is its owner's alone from its creation. The library writes the
    // archive beside it and puts it in its place with the rights it had.
    const int made = ::open(temp_zip.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) {
        outcome.failure = "The file " + temp_zip + " cannot be created: " + std::strerror(errno) + ".";
        return outcome;
    }
    ::close(made);

    // The zip: every readable item, stored, then the restore information at the root.
    int error = 0;
    zip_t* z = zip_open(temp_zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        outcome.failure = "The file " + temp_zip + " cannot be created.";
        fs::remove(temp_zip, ec);
        return outcome;
    }
    std::vector<std::string> members;
    auto add = [&](const std::string& file, const std::string& member) {
        // libzip reads the files only when it writes the archive; a file it
        // cannot read then would spoil the whole archive, so each is tried first.
        std::ifstream probe(file, std::ios::binary);
        zip_source_t* src = probe ? zip_source_file(z, file.c_str(), 0, -1) : nullptr;
        zip_int64_t index = -1;
        if (src) {
            index = zip_file_add(z, member.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) zip_source_free(src);
        }
        if (index < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
            outcome.failed_items.push_back(file);
            ShowMessageBox("An error occurred processing " + file);
            return;
        }
        members.push_back(member);
    };
    for (const TBackupItem& item : items) add(item.file, item.member);
    const std::size_t before_restore_ini = members.size();
    add(restore_ini, kRestoreIni);
    // Without its restore information the archive cannot be restored: no
    // backup is kept then, and an earlier one stays as it is.
    if (members.size() == before_restore_ini) {
        outcome.failure = "The file " + restore_ini + " cannot be stored; the backup was not saved.";
        zip_discard(z);
        fs::remove(temp_zip, ec);
        return outcome;
    }
    zip_register_progress_callback_with_state(z, 0.01, &ReportZipProgress, nullptr, &progress);
    if (zip_close(z) != 0) {
        outcome.failure = "The archive cannot be written: " + ZipError(z);
        zip_discard(z);
        fs::remove(temp_zip, ec);
        return outcome;
    }
    progress.ShowPercent(100);

    progress.ShowStatus("Copying file to final destination. This may take a minute or so.");
    // Written beside the target, which is replaced only when the new backup is
    // whole. A backup killed there before left its part behind: the
    // replacement removes it as it starts.
    platform::TFileReplacement part(target);
    if (!part.IsOpen()) {
        outcome.failure = "The file " + target + " cannot be written: " + part.Error();
        fs::remove(temp_zip, ec);
        return outcome;
    }
    try {
        WriteSelfExtracting(stub, temp_zip, part.TempPath());
    } catch (const ESeaArchiveError& e) {
        ShowMessageBox(SelfExtractingFailureText());
        outcome.failure = e.what();
    }
    fs::remove(temp_zip, ec);
    if (outcome.failure.empty()) outcome.failure = CheckBackup(part.TempPath(), fs::file_size(stub, ec), members);
    if (outcome.failure.empty() && !part.Commit())
        outcome.failure = "The file " + target + " cannot be replaced: " + part.Error();
    if (!outcome.failure.empty()) return outcome;
    outcome.complete = true;
    outcome.written = target;
    return outcome;
}

std::string BackupOutcomeText(const TBackupOutcome& outcome) {
    // A file that could not be read was told when it failed; the backup of
    // the others is kept, and the end names every file left out.
    std::string text = outcome.complete ? "Backup complete" : "The backup failed. " + outcome.failure;
    if (!outcome.failed_items.empty()) {
        text += "\nThese files could not be stored:";
        for (const std::string& f : outcome.failed_items) text += "\n" + f;
    }
    return text;
}
