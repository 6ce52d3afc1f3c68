// backup.cpp — see backup.h.
#include "shell/backup.h"

#include "core/file_names.h"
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
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace backup_files {

constexpr const char* kRestoreIni = "qvRestore.ini";
constexpr const char* kTempZip = "qvBackupTemp.zip";

// "*.*" is every file, as the masks were always meant; "*.ext" is the rule
// of every file name: only that extension counts, in any case.
bool MatchesMask(const std::string& name, const std::string& mask) {
    return mask == "*.*" || HasOwnExtension(name, mask.substr(2));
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

std::string SelfExtractingName(const std::string& chosen) { return WithOwnExtension(chosen, kSelfExtractingExtension); }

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
    // It goes into the archive beside QV.INI: its owner's alone, as the archive is.
    if (!platform::WriteProfileStrings(file, "restore", {{"path", base_folder}}, platform::TFileAccess::kOwnerOnly))
        return {};
    return file.string();
}

namespace {

// The zip's work copy carries QV.INI with the mail and FTP passwords: the
// zip library writes it through the one file replacement, which makes its
// temporary file its owner's alone from the first byte and puts it in place
// only whole. The archive starts empty; nothing is read back from it.
struct TWorkCopySink {
    explicit TWorkCopySink(fs::path target) : target(std::move(target)) { zip_error_init(&error); }
    ~TWorkCopySink() { zip_error_fini(&error); }
    fs::path target;
    std::unique_ptr<platform::TFileReplacement> file;
    std::string failure;  // the replacement's reason, when it refused
    zip_error_t error;
};

zip_int64_t SinkFailed(TWorkCopySink& sink, int zip_code, const std::string& why) {
    sink.failure = why;
    zip_error_set(&sink.error, zip_code, 0);
    return -1;
}

zip_int64_t WorkCopySink(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    TWorkCopySink& sink = *static_cast<TWorkCopySink*>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK,
                                              ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:  // a new archive: there is nothing to read, as for a missing file
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
        zip_error_set(&sink.error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink.error, data, len);
    case ZIP_SOURCE_BEGIN_WRITE:
        sink.file = std::make_unique<platform::TFileReplacement>(sink.target, platform::TFileAccess::kOwnerOnly);
        if (!sink.file->IsOpen()) return SinkFailed(sink, ZIP_ER_TMPOPEN, sink.file->Error());
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!sink.file || !sink.file->Write(std::string_view(static_cast<const char*>(data), len)))
            return SinkFailed(sink, ZIP_ER_WRITE, sink.file ? sink.file->Error() : std::string());
        return static_cast<zip_int64_t>(len);
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &sink.error);
        if (!args || !sink.file) return -1;
        if (::lseek(sink.file->Descriptor(), args->offset, args->whence) < 0)
            return SinkFailed(sink, ZIP_ER_SEEK, std::strerror(errno));
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = sink.file ? ::lseek(sink.file->Descriptor(), 0, SEEK_CUR) : -1;
        if (at < 0) return SinkFailed(sink, ZIP_ER_TELL, std::strerror(errno));
        return at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!sink.file || !sink.file->Commit())
            return SinkFailed(sink, ZIP_ER_WRITE, sink.file ? sink.file->Error() : std::string());
        sink.file.reset();
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        sink.file.reset();  // the temporary file goes
        return 0;
    case ZIP_SOURCE_REMOVE: {
        std::error_code ec;
        fs::remove(sink.target, ec);
        return 0;
    }
    default:
        zip_error_set(&sink.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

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

    // The zip: every readable item, stored, then the restore information at the root.
    TWorkCopySink sink(temp_zip);
    zip_error_t open_error;
    zip_error_init(&open_error);
    zip_source_t* sink_source = zip_source_function_create(&WorkCopySink, &sink, &open_error);
    zip_t* z = sink_source ? zip_open_from_source(sink_source, ZIP_CREATE | ZIP_TRUNCATE, &open_error) : nullptr;
    zip_error_fini(&open_error);
    if (!z) {
        if (sink_source) zip_source_free(sink_source);
        outcome.failure = "The file " + temp_zip + " cannot be created.";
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
        outcome.failure = "The archive cannot be written: " + (sink.failure.empty() ? ZipError(z) : sink.failure);
        zip_discard(z);
        fs::remove(temp_zip, ec);
        return outcome;
    }
    progress.ShowPercent(100);

    progress.ShowStatus("Copying file to final destination. This may take a minute or so.");
    // Written beside the target, which is replaced only when the new backup is
    // whole. A backup killed there before left its part behind: the
    // replacement removes it as it starts.
    platform::TFileReplacement part(target, platform::TFileAccess::kOwnerOnlyProgram);
    if (!part.IsOpen()) {
        outcome.failure = "The file " + target + " cannot be written: " + part.Error();
        fs::remove(temp_zip, ec);
        return outcome;
    }
    try {
        WriteSelfExtracting(stub, temp_zip, part);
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
