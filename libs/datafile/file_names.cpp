// file_names.cpp — file names of a directory, unique temporary names, clean-up.
#include "libs/datafile/file_names.h"

#include <chrono>
#include <cstdio>

#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "platform/file_lookup.h"

namespace kxdb {
namespace {

// Composes the path of each kind of file in a directory and uses those names to clear a folder
// out. BuildFileName splits its argument into a kind and flags, settles the folder and the number
// part, has Compose join them with the kind's table row, then adjusts the extension or the letter
// case. FileName wraps it for names without a number, and RemoveDirectoryFiles gets its paths from
// FileName. The number chosen for a read-only directory's working files is kept in the directory,
// so later calls give the same names.
struct TKindName { const char* sub; const char* prefix; const char* ext; };

// Indexed directly by the kKind constants, so the order of rows must follow their values: row 4
// with number 12 gives F12.DOP.
const TKindName kKinds[16] = {
    {"", "~KX", ""},          {"", "F", ".DAT"},      {"", "F", ".DAT"},     {"", "F", ".DAT"},
    {"", "F", ".DOP"},        {"", "EMASTER", ""},    {"", "~KXDB", ".INX"}, {"", "~KXDB", ".LCK"},
    {"", "MASTER", ""},       {"", "XMASTER", ""},    {"", "~NONKXDB", ".USR"}, {"", "~KXDB", ".SEC"},
    {"KXSmart/", "C", ".CHT"}, {"", "S", ".TMP"},     {"", "~KXDB", ".USR"}, {"KXSmart/", "C", ".MWS"},
};

bool IsWorkingKind(int kind) { return kind == kKindIndex || kind == kKindLock || kind == kKindSecurities || kind == kKindUsers; }

uint32_t TickCount() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::string Compose(const std::string& folder, int kind, int flags, const std::string& number) {
    const auto& k = kKinds[kind];
    if (flags & kNameFolderOnly) {
        std::string f = folder + k.sub;
        // Drops the slash a folder or sub-folder ends in, but leaves paths of three characters or
        // fewer, such as a bare root, whole.
        if (f.size() > 3 && f.back() == '/') f.pop_back();
        return f;
    }
    // The temporary variant replaces the table's extension, even an empty one: MASTER becomes
    // MASTER.TMP.
    std::string ext = (flags & kNameTemporary) ? std::string(".TMP") : std::string(k.ext);
    std::string prefix = k.prefix;
    if (kind == kKindTemp && (flags & kNameWildcard)) prefix.clear();
    std::string name;
    name.reserve(folder.size() + 32);
    name.append(folder).append(k.sub).append(prefix).append(number).append(ext);
    if (name.size() > 260) name.resize(260);
    return name;
}

}  // namespace

int32_t BuildFileName(TDirectory& dir, uint32_t number, int kind_and_flags, std::string& out) {
    // The low 13 bits are the kind and the rest are flags: 0x800C is kind 12 with kNameFolderOnly.
    const int kind = kind_and_flags & 0x1FFF;
    const int flags = kind_and_flags & ~0x1FFF;
    out.clear();
    // Keeps the index within the 16 rows of kKinds.
    if (kind > 15) return kErrArgument;
    if (kind == kKindTemp && !(flags & (kNameWildcard | kNameTemporary))) return kErrArgument;
    const bool numbered = kind == kKindData1 || kind == kKindData2 || kind == kKindData || kind == kKindFieldText ||
                          kind == kKindChart || kind == kKindSortTemp || kind == kKindChart2;
    std::string folder = dir.path;
    std::string num;
    char buf[32];
    if (IsWorkingKind(kind) && (dir.flags & kDirReadOnly)) {
        folder = Caller().temp_folder;
        // Zero means no number has been chosen yet. Once set it is reused, so the index, lock,
        // securities and users files share one number.
        if (dir.temp_counter == 0) {
            auto& c = Caller();
            int tries = 0;
            for (;;) {
                // Steps through 1 to 4095 and back to 1: never 0, which means unset, and never
                // more than three hex digits.
                c.temp_counter = static_cast<uint16_t>(c.temp_counter % 4095 + 1);
                std::snprintf(buf, sizeof buf, "%03x", c.temp_counter);
                if (!FileExists(folder + "~KXDB" + buf + ".USR")) break;
                if (++tries >= 4095) return kErrNoTempName;
            }
            dir.temp_counter = c.temp_counter;
        }
        std::snprintf(buf, sizeof buf, "%03x", dir.temp_counter);
        num = buf;
    } else if (kind == kKindTemp && !(flags & kNameWildcard)) {
        // The clock only picks the starting point; the loop steps on from there, wrapping from
        // ffff to 0000, until a name is unused.
        uint32_t v = TickCount() & 0xFFFF;
        for (int tries = 0;; ++tries, v = (v + 1) & 0xFFFF) {
            if (tries >= 4095) return kErrNoTempName;
            std::snprintf(buf, sizeof buf, "%04x", v);
            const std::string candidate = Compose(folder, kind, flags, buf);
            if (!FileExists(candidate)) {
                out = candidate;
                return 0;
            }
        }
    } else if (numbered && number != 0) {
        std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(number));
        num = buf;
    }
    // The star replaces whatever number was found above, so one pattern covers every number.
    if (flags & kNameWildcard) num.assign(1, '*');
    std::string ext_kind_name = Compose(folder, kind, flags, num);
    // Data files of 256 and above are ".MWD".
    if ((kind >= kKindData1 && kind <= kKindData) && !(flags & kNameTemporary) && number >= 256) {
        // Cuts the four characters of ".DAT": F256.DAT becomes F256.MWD, while F255.DAT stays.
        ext_kind_name.resize(ext_kind_name.size() - 4);
        ext_kind_name.append(".MWD");
    }
    // Master files written by other programs may differ in case.
    if ((kind == kKindMaster || kind == kKindEMaster || kind == kKindXMaster) && !(flags & ~0x1FFF)) {
        // The folder is searched only when the exact name is absent; if that finds nothing too,
        // the upper-case name stands.
        if (!FileExists(ext_kind_name)) {
            const std::string base = ext_kind_name.substr(folder.size());
            if (auto found = platform::FindInFolderNoCase(folder, base)) ext_kind_name = found->string();
        }
    }
    out = ext_kind_name;
    return 0;
}

std::string FileName(TDirectory& dir, int kind_and_flags) {
    std::string s;
    // The return code is dropped: a refused kind shows as an empty string, since BuildFileName
    // clears its output first.
    BuildFileName(dir, 0, kind_and_flags, s);
    return s;
}

int32_t RemoveDirectoryFiles(TDirectory& dir) {
    // The master files go first, and a failed delete returns before any data or chart file is
    // touched.
    for (int kind : {kKindEMaster, kKindMaster, kKindXMaster}) {
        const std::string n = FileName(dir, kind);
        if (FileExists(n)) {
            SetReadOnlyAttribute(n, false);
            if (int32_t rc = DeleteFile(n)) return rc;
        }
    }
    DeleteMatching(dir.path, "F", ".DAT");
    DeleteMatching(dir.path, "F", ".MWD");
    DeleteMatching(dir.path, "F", ".DOP");
    DeleteMatching(dir.path, "", ".TMP");
    const std::string charts = FileName(dir, kKindChart | kNameFolderOnly);
    if (FolderExists(charts)) {
        DeleteMatching(charts, "C", ".CHT");
        DeleteMatching(charts, "C", ".MWS");
        RemoveFolder(charts);
    }
    return 0;
}

}  // namespace kxdb
