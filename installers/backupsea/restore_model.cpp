// restore_model.cpp — see restore_model.h.
#include "installers/backupsea/restore_model.h"

#include "common/utf8_text.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace restore_model {

// Leading, trailing and doubled slashes vanish along with "." parts, so "/a//./b/" gives a and b.
// A ".." is kept, as the caller has to see it to refuse the name.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/'))
        if (!part.empty() && part != ".") parts.push_back(part);
    return parts;
}

// The carriage return is in the set because getline takes off only the line feed. Blank text
// returns early, before its npos could reach substr.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace restore_model

// With "/home/u/qv/" recorded, "home/u/qv/data/a.txt" splits into five parts, drops the three of
// the prefix and gives "data/a.txt"; "home/u/qvx/a.txt" is refused, since whole parts are compared
// and "qvx" is not "qv".
std::optional<std::string> RestoreRelativeName(const std::string& restore_path, const std::string& member,
                                               std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (member.find('\0') != std::string::npos) return refuse("its name holds a NUL");
    // Asked of the raw name, because Components would drop the leading slash unnoticed.
    if (!member.empty() && member.front() == '/') return refuse("its name is absolute");
    const std::vector<std::string> parts = restore_model::Components(member);
    for (const std::string& p : parts)
        if (p == "..") return refuse("its name holds \"..\"");
    const std::vector<std::string> prefix = restore_model::Components(restore_path);
    // The size test comes first: std::equal walks the whole prefix and would run past the end of a
    // shorter name.
    if (parts.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), parts.begin()))
        return refuse("it lies outside the folder that was backed up");
    // Components loses the trailing slash that marks a folder, so it is read from the member
    // itself.
    const bool folder = !member.empty() && member.back() == '/';
    std::string rest;
    for (size_t i = prefix.size(); i < parts.size(); ++i) rest += (rest.empty() ? "" : "/") + parts[i];
    // An empty string is a valid answer, distinct from nullopt: Restore passes over the first
    // silently and lists the second as refused.
    if (rest.empty()) {
        if (folder) return std::string();  // the destination itself
        return refuse("its name is the folder that was backed up");
    }
    return folder ? rest + "/" : rest;
}

// The first "path" key inside a [restore] section decides, even when its value is empty. Section
// and key names match in any case, and lines starting with ";" are skipped.
std::string ReadRestorePathText(const std::string& ini_text) {
    std::istringstream in(ini_text);
    SkipUtf8ByteOrderMark(in);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        line = restore_model::Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without "]" closes the current section and opens none.
            in_section = close != std::string::npos &&
                         platform::EqualsNoCase(restore_model::Trim(line.substr(1, close - 1)), "restore");
            continue;
        }
        // Only the first "=" splits the line, so a folder name may itself hold one.
        const size_t eq = line.find('=');
        if (in_section && eq != std::string::npos && platform::EqualsNoCase(restore_model::Trim(line.substr(0, eq)), "path"))
            return restore_model::Trim(line.substr(eq + 1));
    }
    return {};
}

// The throws inside the try share one handler with the archive reader's own, so each ends as the
// same message. When only the restore information is at fault, archive_ stays set and HasArchive()
// is true beside a filled Error().
TBackupRestore::TBackupRestore(fs::path archive) : file_(std::move(archive)) {
    try {
        archive_ = TSeaArchive::Open(file_);
        const int info = archive_->Layout().Find(kRestoreInfoMember);
        if (info < 0) throw ESeaArchiveError("no restore information");
        restore_path_ = ReadRestorePathText(archive_->ReadMemberText(info));
        if (restore_path_.empty()) throw ESeaArchiveError("no restore path");
    } catch (const ESeaArchiveError&) {
        error_ = kNotAValidBackup;
    }
}

// Works in three passes: plan the targets, check the wanted members, then write in archive order.
// The first failure ends it with done false; files already put in place stay there and stay listed
// in written.
TBackupRestore::TResult TBackupRestore::Restore(const fs::path& destination,
                                                const std::function<void(const std::string&)>& listed,
                                                const std::function<void(int)>& percent) const {
    TResult result;
    if (!archive_) {
        result.error = kNotAValidBackup;
        return result;
    }
    std::error_code ec;
    if (destination.empty() || !fs::is_directory(destination, ec)) {
        result.error = "The folder \"" + destination.string() + "\" cannot be found.";
        return result;
    }
    // The plan: what goes where; refused members are only listed.
    struct Step { int index; std::string relative; };
    std::vector<Step> plan;
    // Indexed like Members(), not like plan, because FirstBadMember asks by archive index. Folders
    // stay false and add nothing to total.
    std::vector<bool> wanted(archive_->Members().size(), false);
    uint64_t total = 0;
    for (size_t i = 0; i < archive_->Members().size(); ++i) {
        const TSeaMember& m = archive_->Members()[i];
        // Skipped before the name rule, or it could turn up among the refused.
        if (m.name == kRestoreInfoMember) continue;
        const std::optional<std::string> rel = RestoreRelativeName(restore_path_, m.name);
        if (!rel) {
            result.refused.push_back(m.name);
            continue;
        }
        if (rel->empty()) continue;
        plan.push_back({static_cast<int>(i), *rel});
        wanted[i] = !m.IsFolder();
        if (wanted[i]) total += m.size;
    }
    // Every member to be written is read whole before anything is written.
    const std::string bad = archive_->FirstBadMember([&](int i) { return wanted[static_cast<size_t>(i)]; });
    if (!bad.empty()) {
        result.error = std::string(kNotAValidBackup) + "\n" + bad;
        return result;
    }

    uint64_t done = 0;
    if (percent) percent(0);
    for (const Step& step : plan) {
        const TSeaMember& m = archive_->Members()[static_cast<size_t>(step.index)];
        const fs::path target = destination / step.relative;
        if (m.IsFolder()) {
            fs::create_directories(target, ec);
            if (ec) {
                result.error = "The folder \"" + target.string() + "\" cannot be made: " + ec.message();
                return result;
            }
            continue;
        }
        // A file's parent folders are made here too, so it need not follow a folder entry of its
        // own.
        fs::create_directories(target.parent_path(), ec);
        // The order matters: ec still holds the result of create_directories when it is tested,
        // and is_directory then overwrites it.
        const bool folder_ready = !ec && !fs::is_directory(target, ec);
        std::optional<platform::TFileReplacement> file;
        // The archive is its owner's alone, with QV.INI and its passwords in
        // it; what comes out of it is as private as it was inside.
        if (folder_ready) file.emplace(target, platform::TFileAccess::kOwnerOnly);
        if (!file || !file->IsOpen()) {
            const std::string why = file ? file->Error() : ec ? ec.message() : std::string("a folder has its name");
            result.error = "The file \"" + target.string() + "\" cannot be written: " + why + ".";
            return result;
        }
        std::string failure;
        try {
            archive_->ReadMember(step.index, [&](const char* p, size_t n) {
                // Throwing is how a failed write breaks out of ReadMember; read and write errors
                // then meet in the same catch.
                if (!file->Write(std::string_view(p, n))) throw ESeaArchiveError(file->Error());
            });
        } catch (const ESeaArchiveError& e) {
            failure = e.what();
        }
        // Commit runs only after a complete read and write, so a partial file is never put in
        // place.
        if (failure.empty() && !file->Commit()) failure = file->Error();
        if (!failure.empty()) {
            result.error = "The file \"" + target.string() + "\" cannot be written: " + failure;
            return result;
        }
        result.written.push_back(step.relative);
        if (listed) listed(step.relative);
        done += m.size;
        // Progress counts bytes, not files: members of 300 and 100 bytes report 75, then 100. The
        // test of total avoids dividing by zero when all files are empty.
        if (percent && total) percent(static_cast<int>(done * 100 / total));
    }
    // Reports the end even for a plan of folders alone, where the loop gives no progress.
    if (percent) percent(100);
    result.done = true;
    return result;
}
