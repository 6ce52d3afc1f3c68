// directory_table.cpp — open directories, caller data, path normalization.
#include "libs/datafile/directory_table.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "libs/datafile/api_lock.h"
#include "libs/datafile/error_codes.h"
#include "platform/file_lookup.h"

namespace kxdb {

// Holds the process's caller data and its list of open directories, and turns folder paths into
// one spelling that FindDirectoryByPath can compare exactly. NormalizeFolder builds that spelling
// and asks DriveKindOf about the finished path. NewFolderId draws on both shared objects: the
// counter in the caller data and the ids in the list.
TCaller& Caller() {
    static auto* caller = new TCaller;  // never destroyed, see api_lock.cpp
    return *caller;
}

std::vector<std::unique_ptr<TDirectory>>& Directories() {
    static auto* list = new std::vector<std::unique_ptr<TDirectory>>;  // never destroyed
    return *list;
}

TDirectory* FindDirectory(uint8_t number) noexcept {
    if (!IsReady() || number == 0) return nullptr;
    for (auto& d : Directories())
        if (d->number == number) return d.get();
    return nullptr;
}

TDirectory* FindDirectoryByPath(const std::string& normalized) noexcept {
    for (auto& d : Directories())
        if (d->path == normalized) return d.get();
    return nullptr;
}

uint16_t DriveKindOf(const std::string& path) noexcept {
    std::string p = path;
    struct statfs fs;
    // statfs fails for a folder that does not exist yet, so the search climbs to the nearest
    // existing parent: "/data/new/" becomes "/data/". Starting at size - 2 steps over the trailing
    // slash.
    while (::statfs(p.c_str(), &fs) != 0) {
        const auto slash = p.find_last_of('/', p.size() > 1 ? p.size() - 2 : 0);
        if (slash == std::string::npos) return 0;
        p = p.substr(0, slash + 1);
        if (p.empty()) return 0;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL: case 0x517BUL: case 0xFF534D42UL: case 0xFE534D42UL: case 0x65735546UL:
        case 0x01021997UL: case 0x5346414FUL: case 0x61636673UL:
            return kDriveRemote;
        case 0x9660UL: case 0x15013346UL:
            return kDriveCdRom;
        case 0x01021994UL: case 0x858458F6UL:
            return kDriveRam;
        default:
            return kDriveFixed;
    }
}

int32_t NormalizeFolder(const std::string& path, std::string& out, uint16_t& drive_kind, bool allow_missing) {
    out.clear();
    drive_kind = 0;
    if (path.empty() || path.size() > 256) return kErrPath;
    std::filesystem::path p(platform::NativeSeparators(path));
    std::error_code ec;
    if (p.is_relative()) {
        p = std::filesystem::current_path(ec) / p;
        if (ec) return kErrPath;
    }
    p = p.lexically_normal();
    p = platform::ResolvePathNoCase(p);
    std::string s = p.string();
    if (s.empty() || s.size() > 255) return kErrPath;
    // The added slash makes "/data" and "/data/" the same key for FindDirectoryByPath.
    if (s.back() != '/') s += '/';
    drive_kind = DriveKindOf(s);
    if (drive_kind == 0) return kErrDrive;
    struct stat st;
    // By now drive_kind is set, but out stays empty when a missing folder is refused.
    if (!(::stat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) && !allow_missing) return kErrPathNotFound;
    out = s;
    return 0;
}

uint32_t NewFolderId() noexcept {
    auto& c = Caller();
    for (;;) {
        c.folder_id_counter = c.folder_id_counter % 15 + 1;
        const auto ms = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()) ^ (static_cast<uint32_t>(::getpid()) << 8);
        // The counter, 1 to 15, is added at bit 24, so a retry within the same millisecond gives
        // another id. The fixed bits keep the id from being zero.
        const uint32_t id = (ms + (static_cast<uint32_t>(c.folder_id_counter) << 24)) | 0x80402000u;
        bool used = false;
        for (auto& d : Directories())
            if (d->folder_id == id) used = true;
        if (!used) return id;
    }
}

}  // namespace kxdb
