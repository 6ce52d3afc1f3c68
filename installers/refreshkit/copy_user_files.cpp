// copy_user_files.cpp — see copy_user_files.h.
#include "installers/refreshkit/copy_user_files.h"

#include "installers/refreshkit/table_restructure.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"
#include "platform/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace copy_user_files {

// Carries user files from one installation folder into another and reports what could not go.
// CopyUserFolders drives the run: it calls CopyMatchingFiles for single folders and CopyFolderTree
// for the groups, and both reach CopyOneFile, which throws where the other two return false. The
// TCopySession handed down collects the error texts and the paths left behind, and the closing
// status is worked out from it. The order matters at the end: the stale ini keys are removed after
// the ini files are copied, since that copy could bring them back, and the tables are restructured
// last, once they have been replaced.
bool Matches(const std::string& name, const std::string& mask) {
    if (name.empty() || name[0] == '.') return false;  // hidden
    if (mask == "*.*" || mask == "*") return true;
    // Dropping the leading "*" leaves the suffix to compare: "*.cds" gives ".cds", and
    // "charts.CDS" matches because its last 4 of 10 characters are equal without regard to case. A
    // mask needs at least one character, since substr(1) throws on an empty string.
    const std::string ext = mask.substr(1);
    return name.size() > ext.size() && platform::EqualsNoCase(name.substr(name.size() - ext.size()), ext);
}

// The folder as it exists in any case, or the path as written.
fs::path Existing(const fs::path& p) { return platform::FindPathNoCase(p).value_or(p); }

std::string PathNotFound(const fs::path& p) { return "Path \"" + p.string() + "\" cannot be found."; }

}  // namespace copy_user_files

fs::path PreviousFolderOf(const fs::path& base_folder) {
    fs::path base = base_folder;
    // "/opt/QV6/" has an empty last component, so its parent is "/opt/QV6". Without this step the
    // result would be "/opt/QV6/QV4" instead of "/opt/QV4".
    if (!base.has_filename()) base = base.parent_path();  // a trailing "/"
    return base.parent_path() / "QV4";
}

void CopyOneFile(const fs::path& source, const fs::path& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw ECopyError("Cannot open file \"" + source.string() + "\": " + std::strerror(errno) + ".");
    // The settings files carry the mail and FTP passwords, and a file its
    // owner kept to himself stays his: such copies are owner-only from their
    // first byte.
    struct stat st {};
    // Mode 0600 has no group or other bits and counts as private; 0640 does not. When stat fails
    // the source counts as not private, and the ".ini" extension alone decides.
    const bool private_source = ::stat(source.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    const bool settings = platform::EqualsNoCase(source.extension().string(), ".ini");
    platform::TFileReplacement copy(destination, private_source || settings ? platform::TFileAccess::kOwnerOnly
                                                                            : platform::TFileAccess::kAsBefore);
    if (!copy.IsOpen())
        throw ECopyError("Cannot create file \"" + destination.string() + "\": " + copy.Error() + ".");
    char buffer[1 << 16];
    bool ok = true;
    // The last read usually comes up short and sets the fail bit, but gcount() still holds what
    // arrived, so that part is written before the loop ends. A file of 70000 bytes goes as 65536
    // and then 4464; an empty file makes one write of no bytes.
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        ok = copy.Write(std::string_view(buffer, static_cast<size_t>(in.gcount())));
    }
    // Reaching the end sets the eof and fail bits but not the bad bit, so bad() tells a read error
    // from the normal end. The throw comes before Commit, so a half-read file does not replace the
    // destination.
    if (ok && in.bad()) throw ECopyError("Cannot read file \"" + source.string() + "\": " + std::strerror(errno) + ".");
    if (!ok || !copy.Commit())
        throw ECopyError("Cannot write file \"" + destination.string() + "\": " + copy.Error() + ".");
}

bool CopyMatchingFiles(const fs::path& source_in, const std::string& mask, const fs::path& destination_in,
                       TCopySession& session, TCarriedKind kind) {
    using namespace copy_user_files;
    const fs::path source = Existing(source_in), destination = Existing(destination_in);
    std::error_code ec;
    // A missing folder adds exactly one error before returning, destination first. CopyFolderTree
    // counts the errors added by this call, so that number matters.
    if (!fs::is_directory(destination, ec)) {
        session.errors.push_back(PathNotFound(destination));
        return false;
    }
    if (!fs::is_directory(source, ec)) {
        session.errors.push_back(PathNotFound(source));
        return false;
    }
    std::vector<fs::path> files;
    // symlink_status does not follow links, so a symbolic link to a file is not copied.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::regular && Matches(it->path().filename().string(), mask))
            files.push_back(it->path());
    // Directory order is unspecified; sorting gives the status texts and errors a repeatable
    // order.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        // CopyFolderTree recognises this case by the words the message begins with, so both places
        // must be changed together.
        session.errors.push_back("No files found \"" + (source / mask).string() + "\".");
        return false;
    }
    // A file that cannot be carried is listed with its reason; the others still go.
    bool ok = true;
    for (const fs::path& f : files) {
        session.Status("Copying /" + f.filename().string());
        if (const std::string why = WhyNotCarried(f, kind); !why.empty()) {
            std::error_code exists_ec;
            session.errors.push_back("\"" + f.string() + "\" is not carried: " + why + "." +
                                     (fs::exists(destination / f.filename(), exists_ec)
                                          ? " This installation's file is kept."
                                          : std::string()));
            session.not_carried.push_back(f.string());
            ok = false;
            continue;
        }
        try {
            CopyOneFile(f, destination / f.filename());
        } catch (const ECopyError& e) {
            session.errors.push_back(e.what());
            session.not_carried.push_back(f.string());
            ok = false;
        }
    }
    return ok;
}

bool CopyFolderTree(const fs::path& source_parent, const std::string& name, const fs::path& destination_parent,
                    TCopySession& session) {
    using namespace copy_user_files;
    const fs::path source = Existing(source_parent / name);
    // An existing folder spelled in another case is used as it is, so no second one is made beside
    // it.
    const fs::path destination = Existing(destination_parent / name);
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) {
        session.errors.push_back("Cannot create folder \"" + destination.string() + "\": " + ec.message() + ".");
        session.not_carried.push_back(source.string());
        return false;
    }
    bool ok = true;
    // A folder without files of its own (the groups folder holds only
    // group folders) is no failure: its sub-folders are still carried.
    const size_t errors_before = session.errors.size();
    if (!CopyMatchingFiles(source, "*.*", destination, session)) {
        if (!fs::is_directory(source, ec)) return false;
        // The failure is forgiven when this call added one error and that error is the "No files
        // found" one. A single unsound file also adds one error, but with another text, and so
        // still counts as a failure.
        const bool only_none_found =
            session.errors.size() == errors_before + 1 && session.errors.back().rfind("No files found", 0) == 0;
        if (only_none_found) session.errors.pop_back();
        else ok = false;
    }
    std::vector<fs::path> folders;
    // Links to folders are left out as well, so the recursion cannot be led round in a circle by
    // one.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory && it->path().filename().string()[0] != '.')
            folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& sub : folders)
        if (!CopyFolderTree(source, sub.filename().string(), destination, session)) ok = false;
    return ok;
}

// A file that is not in the folder is passed over without an error, as there is no key to remove.
// With a null `session` a failed removal is not reported.
void RemoveStaleIniKeys(const fs::path& base_folder, TCopySession* session) {
    struct Key { const char* file; const char* section; const char* key; };
    static const Key kKeys[] = {
        {"QV.INI", "Open", "DefaultWorkspace"}, {"QV.INI", "Portfolio", "DefaultDir1"},
        {"QV.INI", "Portfolio", "DefaultDir"},  {"QV.INI", "Sets", "LastTRCFile"},
        {"QV.INI", "Paths", "Capture"},         {"QvDesk.Ini", "DateFileOptions", "Datafilename"},
    };
    for (const Key& k : kKeys) {
        const auto file = platform::FindInFolderNoCase(base_folder, k.file);
        if (!file) continue;
        const platform::TProfileWriteFailures failures;
        if (!platform::DeleteProfileKey(*file, k.section, k.key) && session)
            session->errors.push_back("Cannot remove [" + std::string(k.section) + "] " + k.key + " from \"" +
                                      file->string() + "\": " +
                                      (failures.Any() ? failures.Reason() : std::string("the file refused it")) + ".");
    }
}

bool CopyUserFolders(const fs::path& previous, const fs::path& base_folder, TCopySession& session,
                     std::vector<std::string>& restructure_messages) {
    session.Status("Copying files...");
    // Every step runs whatever the one before met.
    bool ok = CopyMatchingFiles(previous / "db", "*.cds", base_folder / "db", session);
    const bool tree = CopyFolderTree(previous, "Groups", base_folder, session);
    // What each folder's files are when their extension does not say.
    const struct {
        const char* folder;
        TCarriedKind kind;
    } steps[] = {{"Sets", TCarriedKind::kText},
                 {"QVSets", TCarriedKind::kXml},
                 {"Dates", TCarriedKind::kText},
                 {"Templates", TCarriedKind::kAny}};
    // The call stands to the left of && so that it runs even when `ok` is already false; the other
    // way round, the first failure would skip the folders after it.
    for (const auto& step : steps)
        ok = CopyMatchingFiles(previous / step.folder, "*.*", base_folder / step.folder, session, step.kind) && ok;
    ok = CopyMatchingFiles(previous, "*.ini", base_folder, session) && ok;
    RemoveStaleIniKeys(base_folder, &session);
    std::string status = ok ? "Copy Complete !" : "Copy Complete with errors.";
    // A step can fail without leaving a listed file behind: a missing Sets folder clears `ok` but
    // adds nothing here, so the short error text stays. One unsound file under Groups does add an
    // entry, and this is where it turns the result false.
    if (!session.not_carried.empty()) {
        status = "Copy Complete with errors. Not carried: " + std::to_string(session.not_carried.size()) +
                 (session.not_carried.size() == 1 ? " file or folder" : " files or folders") + ", listed below.";
        ok = false;
    }
    (void)tree;  // a failure in the groups' tree is listed, and counted by what it did not carry
    session.Status(status);
    // The messages of this step go to a list of their own and change neither the status already
    // shown nor the returned value.
    RestructureTables(copy_user_files::Existing(base_folder / "db"), restructure_messages);
    return ok;
}
