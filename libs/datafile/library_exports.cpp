// library_exports.cpp — the C exports of the library: each takes the API lock,
// checks the library state and turns every failure into a result code;
// nothing is thrown across the boundary.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "libs/datafile/api_lock.h"
#include "libs/datafile/composites.h"
#include "libs/datafile/directory_open.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/disk_layouts.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/export_guard.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/kxdb91.h"
#include "libs/datafile/securities.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/security_locks.h"

using namespace kxdb;

namespace {

// Puts a flat C interface over the kxdb functions: arguments are checked, the work is handed on,
// and the outcome comes back as an integer code with data in the caller's buffers. Many exports
// run their body inside Guarded; Initialize, Shutdown and some others take TApiLockGuard
// themselves, and plain value conversions take no lock. The calls share LibraryState(), which
// Initialize moves from -400 to -399 and Shutdown moves back, the Directories() list and Caller().
// Failure details that one call leaves in Caller() are read by later calls that explain them, so
// ask for them right after the failure.
void CopyOut(char* buffer, size_t size, const std::string& text) {
    if (!buffer || size == 0) return;
    // One byte is held back for the terminator, so a size of 31 passes on at most 30 characters
    // and cuts the rest silently.
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Returns an empty string when the folder cannot be normalized or lies on a removable or CD-ROM
// drive; KXDB1_Initialize turns that into kErrTempFolder. A TMPDIR that is set but empty counts as
// not set.
std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string t = (env && *env) ? env : "/tmp";
    std::string out;
    uint16_t kind = 0;
    if (NormalizeFolder(t, out, kind, false) != 0) return {};
    if (kind == kDriveRemovable || kind == kDriveCdRom) return {};
    return out;
}

// The destructor of the static object closes the library when the process exits or the library is
// unloaded, for a program that never called KXDB1_Shutdown. After an earlier shutdown the state is
// -400 and the call returns at once.
struct TUnloader {
    ~TUnloader() { KXDB1_Shutdown(); }
} g_unloader;

}  // namespace

extern "C" {

// Works only from state -400; in any other state the answer is -399 and nothing is touched. The
// state moves to -399 as the very last step, so after a failure halfway it is still -400 and the
// call can be repeated.
int32_t KXDB1_Initialize(const char* application, const char* user, int32_t interface_version) {
    TApiLockGuard lock;
    try {
        if (LibraryState() != -400) return -399;
        if (interface_version != KXDB_INTERFACE_VERSION) return kErrVersion;
        // Each half is cut to 30 characters, so the id "application:user" has at most 30 + 1 + 30
        // = 61. That is what the 62-byte buffers of KXDB1_GetLastFailedLockInfo hold with their
        // terminator.
        std::string app = application && *application ? std::string(application).substr(0, 30) : "Unknown";
        std::string usr = user && *user ? std::string(user).substr(0, 30) : "Unknown User";
        const std::string id = app + ":" + usr;
        if (id.size() < 3) return kErrCallerId;
        auto& c = Caller();
        c = TCaller{};
        c.id = id;
        // The process id is mixed into the upper half of the seed, so that two processes starting
        // at the same clock reading still draw different instance numbers. The number lies in 0 to
        // 32766.
        std::mt19937 rng(static_cast<uint32_t>(
            std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<long>(::getpid()) << 16)));
        c.instance = static_cast<int32_t>(rng() % 32767);
        c.temp_folder = TempFolder();
        if (c.temp_folder.empty()) return kErrTempFolder;
        ClearLockTable();
        ReleaseAllComposites();
        if (StartFileCache() != 0) return kErrMemory;
        Directories().clear();
        SetLibraryState(-399);
        return 0;
    } catch (...) {
        return kErrMemory;
    }
}

// Returns the state it found, not 0: a normal shutdown answers -399. From -398 it clears the
// tables and the cache without closing directories one by one; from any other state it changes
// nothing.
int32_t KXDB1_Shutdown(void) {
    TApiLockGuard lock;
    try {
        const int32_t entry = LibraryState();
        if (entry == -399) {
            while (!Directories().empty()) {
                TDirectory* d = Directories().front().get();
                // However often the directory was opened, one CloseDirectory is now to count as
                // the last. The number is copied out first, because d may no longer exist after
                // the close.
                d->open_count = 1;
                const uint8_t n = d->number;
                CloseDirectory(n);
                // The front entry still bearing this number means the close failed. Dropping it
                // here guarantees that every pass shortens the list; without it the loop would try
                // the same directory forever.
                if (!Directories().empty() && Directories().front()->number == n) {
                    // A directory that cannot be left is dropped all the same.
                    CloseCached(2, n);
                    Directories().erase(Directories().begin());
                }
            }
        }
        if (entry != -399 && entry != -398) return entry;
        ClearLockTable();
        ReleaseAllComposites();
        StopFileCache();
        Directories().clear();
        SetLibraryState(-400);
        return entry;
    } catch (...) {
        return kErrMemory;
    }
}

int32_t KXDB1_GetKXDBState(void) {
    TApiLockGuard lock;
    const int32_t s = LibraryState();
    // A value outside -400 to -398 is replaced by -398, which KXDB1_Shutdown accepts. Left as it
    // was, Shutdown would hand it back unchanged and Initialize would refuse to start.
    if (s < -400 || s > -398) SetLibraryState(-398);
    return LibraryState();
}

int32_t KXDB2_SetApiLock(int32_t mode) { return ApiLock(mode); }

// Starts from the fixed text for the code and adds what Caller() remembers of the last failure. An
// exception while adding is swallowed, so the caller still gets the text built so far. A null
// buffer is returned as it came.
char* KXDB1_GetErrorMessage(int32_t code, char* buffer, uint16_t buffer_length) {
    if (!buffer) return buffer;
    TApiLockGuard lock;
    const char* text = MessageText(MessageIdOf(code));
    std::string full = text;
    try {
        auto& c = Caller();
        // A damaged file found by the last call: the message names it and
        // says what is wrong with it.
        if (std::string damage = DamageText(code); !damage.empty()) {
            full = damage;
        } else if (code == kErrLockedByOther && c.failed_lock_holders >= 1) {
            char app[64] = {}, usr[64] = {};
            int32_t count = 0, type = 0;
            // This export takes the API lock again while it is already held here, so the lock has
            // to stay re-entrant for one thread. It writes up to 62 bytes to each text, within the
            // 64 provided.
            KXDB1_GetLastFailedLockInfo(app, usr, &count, &type);
            char phrase[128];
            std::snprintf(phrase, sizeof phrase, MessageText(9728), usr);
            full += " ";
            full += phrase;
            // The application is named only for a single holder that could be identified; with
            // several holders, or an unknown one, app comes back empty and the user phrase stands
            // alone.
            if (count == 1 && app[0]) {
                std::snprintf(phrase, sizeof phrase, MessageText(9729), app);
                full += " ";
                full += phrase;
            }
        } else if (code == kErrForeignUse && !c.last_failed_open.empty()) {
            char phrase[128];
            std::snprintf(phrase, sizeof phrase, MessageText(9728), c.last_failed_open.c_str());
            full += " ";
            full += phrase;
        } else if (code == kErrVersion) {
            full += " (libKXDB91.so)";
        }
    } catch (...) {
    }
    // The text goes out whole, however long: only the caller's buffer length
    // cuts it, and a caller gives one its texts fit in.
    const size_t n = std::min<size_t>(buffer_length, full.size());
    std::memcpy(buffer, full.data(), n);
    buffer[n] = '\0';
    return buffer;
}

int32_t KXDB1_OpenDirectory(const char* path, uint8_t* directory, uint32_t options) {
    return Guarded([&] { return OpenDirectory(path, directory, options); });
}

int32_t KXDB1_BuildKalvexionDirectory(uint8_t directory) {
    return Guarded([&] { return BuildKalvexionDirectory(directory); });
}

int32_t KXDB1_GetLastFailedOpenDirInfo(char* application, char* user) {
    return Guarded([&] {
        const std::string id = Caller().last_failed_open.substr(0, 30);
        const size_t colon = id.find(':');
        CopyOut(application, 31, id.substr(0, colon));
        CopyOut(user, 31, colon == std::string::npos ? std::string() : Caller().last_failed_open.substr(colon + 1, 30));
        return 0;
    });
}

int32_t KXDB1_CloseDirectory(uint8_t directory) {
    return Guarded([&] { return CloseDirectory(directory); });
}

// Looks for an open directory by number first, then by path; a number that is not open falls back
// to the path as well. The status is zeroed before the lookup, so a failed call leaves only its
// size set.
int32_t KXDB1_GetDirectoryStatus(uint8_t directory, const char* path, KXDBDirectoryStatus* status) {
    return Guarded([&]() -> int32_t {
        if (!status) return kErrArgument;
        std::memset(status, 0, sizeof *status);
        status->size = sizeof *status;
        TDirectory* dir = directory ? FindDirectory(directory) : nullptr;
        std::string folder;
        uint16_t kind = 0;
        if (!dir) {
            if (!path || !*path) return kErrDirNotOpen;
            if (int32_t rc = NormalizeFolder(path, folder, kind, false)) return rc;
            dir = FindDirectoryByPath(folder);
        }
        if (dir) {
            // Runs before the flags are copied out, so that a change it makes to them already
            // shows in this answer.
            if (dir->flags & kDirIndexed) CheckRegistration(*dir);
            status->exists = 1;
            status->in_use = 1;
            status->indexed = (dir->flags & kDirIndexed) ? 1 : 0;
            status->drive_kind = dir->drive_kind;
            status->open_by_caller = 1;
            status->read_only = (dir->flags & kDirReadOnly) ? 1 : 0;
            status->evicted = (dir->flags & kDirEvicted) ? 1 : 0;
            status->directory = dir->number;
            // The count of securities stays 0 for a directory that is not indexed, is evicted or
            // whose header cannot be read; the call still succeeds, so 0 does not prove an empty
            // folder.
            if ((dir->flags & kDirIndexed) && !(dir->flags & kDirEvicted)) {
                TSecHeader h;
                if (ReadSecHeader(*dir, h, false) == 0) status->securities = h.live;
            }
            return 0;
        }
        // The folder is not open here, so a bare TDirectory holding just the path serves to build
        // file names and nothing is opened. An existing users file counts as in use, and either
        // master file as indexed. The fields for an open directory stay 0.
        TDirectory probe;
        probe.path = folder;
        status->exists = 1;
        status->drive_kind = kind;
        status->in_use = FileExists(FileName(probe, kKindUsers)) ? 1 : 0;
        status->indexed = (FileExists(FileName(probe, kKindMaster)) || FileExists(FileName(probe, kKindXMaster))) ? 1 : 0;
        return 0;
    });
}

int32_t KXDB1_GetDataPath(uint8_t directory, char* buffer, int32_t strip_separator) {
    return Guarded([&]() -> int32_t {
        TDirectory* dir = FindDirectory(directory);
        if (!dir) return kErrDirNotOpen;
        std::string p = dir->path;
        // The length test keeps the root "/" from becoming an empty string; "/data/" becomes
        // "/data". The caller's buffer must hold 256 bytes.
        if (strip_separator && p.size() > 1) p.pop_back();
        CopyOut(buffer, 256, p);
        return 0;
    });
}

int32_t KXDB1_GetDirectoryNumber(const char* path, uint8_t* directory) {
    return Guarded([&]() -> int32_t {
        // Past this check the number is set to 0 before the path is looked at, so a failed call
        // never leaves an old directory number behind.
        if (!directory) return kErrArgument;
        *directory = 0;
        std::string folder;
        uint16_t kind = 0;
        if (!path) return kErrPath;
        if (int32_t rc = NormalizeFolder(path, folder, kind, true)) return rc;
        TDirectory* dir = FindDirectoryByPath(folder);
        if (!dir) return kErrDirNotOpen;
        *directory = dir->number;
        return 0;
    });
}

// Works on its arguments alone and so takes no lock. A relative path gives an empty root and
// kErrPath; root needs room for 2 bytes.
int32_t KXDB2_GetPathRoot(const char* path, char* root) {
    if (!path || !root) return kErrPath;
    root[0] = '\0';
    if (path[0] != '/') return kErrPath;
    std::strcpy(root, "/");
    return 0;
}

// The file number comes from the lock table alone: for a security without a lock entry,
// BuildFileName gets number 0. The buffer must hold 261 bytes.
int32_t KXDB2_GetSecurityFileName(KXDBSecurityHandle handle, char* buffer, int32_t kind) {
    return Guarded([&]() -> int32_t {
        if (!buffer) return kErrArgument;
        buffer[0] = '\0';
        TDirectory* dir = FindDirectory(HandleDirectory(handle));
        if (!dir) return kErrDirNotOpen;
        uint32_t number = 0;
        if (TLockEntry* e = FindLockEntry(handle)) {
            number = e->rec.file_number;
            // The upper three bits of kind are masked off for this comparison only; BuildFileName
            // receives kind whole. For a composite, kind 0x2001 gives k = 1 and so the file of the
            // first component.
            const int k = kind & 0x1FFF;
            if (e->rec.composite && k == 1) number = e->rec.component1_file;
            if (e->rec.composite && k == 2) number = e->rec.component2_file;
        }
        std::string name;
        if (int32_t rc = BuildFileName(*dir, number, kind, name)) return rc;
        CopyOut(buffer, 261, name);
        return 0;
    });
}

int32_t KXDB2_GetDirectoryVersion(uint8_t directory, KXDBDirectoryVersion* version) {
    return Guarded([&]() -> int32_t {
        if (!version) return kErrArgument;
        return GetDirectoryVersion(directory, *version);
    });
}

int32_t KXDB1_GetSecurityHandle(const KXDBSecurityID* id, KXDBSecurityHandle* handle) {
    return Guarded([&]() -> int32_t {
        if (!id || !handle) return kErrArgument;
        return GetSecurityHandle(*id, *handle);
    });
}

int32_t KXDB2_GetHandleFromInfo(uint8_t directory, const KXDBSecurityInfo* info, KXDBSecurityHandle* handle) {
    return Guarded([&]() -> int32_t {
        if (!info || !handle) return kErrArgument;
        KXDBSecurityID id;
        // Zeroing the whole id leaves the second symbol and the operator empty for a security that
        // is no composite, instead of stray stack bytes entering the lookup.
        std::memset(&id, 0, sizeof id);
        id.size = sizeof id;
        id.directory = directory;
        std::memcpy(id.symbol, info->symbol, 14);
        // The cast to unsigned char matters: toupper is undefined for the negative values a plain
        // char can hold.
        id.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(info->periodicity)));
        // An interval has meaning only for intraday securities ('I'); for others a leftover value
        // in info is dropped so that it cannot take part in the lookup.
        id.interval = id.periodicity == 'I' ? info->interval : 0;
        if (info->composite) {
            id.composite = 1;
            std::memcpy(id.second_symbol, info->second_symbol, 14);
            id.op = info->op;
        }
        return GetSecurityHandle(id, *handle);
    });
}

// The number is written even when that directory is not open; only the result code tells. Without
// Guarded, the call also leaves the name of the last failed file in place.
int32_t KXDB1_GetDirNumberFromHandle(KXDBSecurityHandle handle, uint8_t* directory) {
    TApiLockGuard lock;
    if (!directory) return kErrArgument;
    *directory = HandleDirectory(handle);
    return FindDirectory(*directory) ? 0 : kErrHandle;
}

// The four walking exports share WalkSecurities and differ in its mode: 0 first, 1 last, 2 next, 3
// previous. First and last start from a directory and pass handle 0.
int32_t KXDB1_GetFirstSecurityInfo(uint8_t directory, KXDBSecurityInfo* info) {
    return Guarded([&]() -> int32_t { return info ? WalkSecurities(directory, 0, 0, *info) : kErrArgument; });
}
int32_t KXDB1_GetLastSecurityInfo(uint8_t directory, KXDBSecurityInfo* info) {
    return Guarded([&]() -> int32_t { return info ? WalkSecurities(directory, 0, 1, *info) : kErrArgument; });
}
// Next and previous start from a handle and pass directory 0, so the caller keeps the handle of
// the security it stands on, not the directory.
int32_t KXDB1_GetNextSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info) {
    return Guarded([&]() -> int32_t { return info ? WalkSecurities(0, handle, 2, *info) : kErrArgument; });
}
int32_t KXDB1_GetPrevSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info) {
    return Guarded([&]() -> int32_t { return info ? WalkSecurities(0, handle, 3, *info) : kErrArgument; });
}
int32_t KXDB1_GetSecurityCount(uint8_t directory, int32_t* count) {
    return Guarded([&]() -> int32_t { return count ? GetSecurityCount(directory, *count) : kErrArgument; });
}
int32_t KXDB1_GetSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo* info) {
    return Guarded([&]() -> int32_t { return info ? GetSecurityInfo(handle, *info) : kErrArgument; });
}

// The counterpart of KXDB2_GetHandleFromInfo: it builds an id from what the handle refers to. The
// id is cleared before the lookup, so a bad handle leaves it blank apart from its size.
int32_t KXDB1_GetSecurityID(KXDBSecurityHandle handle, KXDBSecurityID* id) {
    return Guarded([&]() -> int32_t {
        if (!id) return kErrArgument;
        std::memset(id, 0, sizeof *id);
        id->size = sizeof *id;
        KXDBSecurityInfo info;
        if (int32_t rc = GetSecurityInfo(handle, info)) return rc;
        id->directory = HandleDirectory(handle);
        // Copies as many bytes as the id's field has, so the symbol field of KXDBSecurityInfo must
        // never become shorter than that of KXDBSecurityID. The same holds for the second symbol
        // below.
        std::memcpy(id->symbol, info.symbol, sizeof id->symbol);
        id->periodicity = info.periodicity;
        id->interval = info.interval;
        id->composite = info.composite;
        if (info.composite) {
            std::memcpy(id->second_symbol, info.second_symbol, sizeof id->second_symbol);
            id->op = info.op;
        }
        return 0;
    });
}

int32_t KXDB2_GetSecurityHandles(uint8_t directory, KXDBSecurityHandle start, int32_t maximum,
                                 KXDBSecurityHandle* handles, int32_t* count) {
    // Only count is checked here; start, maximum and handles go on to GetSecurityHandles as given.
    return Guarded([&]() -> int32_t {
        if (!count) return kErrArgument;
        return GetSecurityHandles(directory, start, maximum, handles, *count);
    });
}

int32_t KXDB1_AddSecurity(uint8_t directory, KXDBSecurityInfo* info, KXDBSecurityHandle insert_before) {
    return Guarded([&]() -> int32_t { return info ? AddSecurity(directory, *info, insert_before) : kErrArgument; });
}

int32_t KXDB1_DeleteSecurity(KXDBSecurityHandle handle, int32_t delete_composites) {
    return Guarded([&] { return DeleteSecurity(handle, delete_composites != 0); });
}

int32_t KXDB1_UpdateSecurity(KXDBSecurityHandle handle, const KXDBSecurityUpdate* update) {
    return Guarded([&]() -> int32_t { return update ? UpdateSecurity(handle, *update) : kErrArgument; });
}

int32_t KXDB2_SortSecurities(KXDBSecurityHandle first, KXDBSecurityHandle last) {
    return Guarded([&] { return SortSecurities(first, last); });
}

int32_t KXDB1_LockSecurity(KXDBSecurityHandle handle, int32_t lock_type) {
    return Guarded([&] { return LockSecurity(handle, lock_type); });
}

int32_t KXDB1_UnlockSecurity(KXDBSecurityHandle handle) {
    return Guarded([&] { return UnlockSecurity(handle); });
}

int32_t KXDB1_GetSecurityLockedStatus(KXDBSecurityHandle handle, int32_t* status, int32_t* lock_type) {
    return Guarded([&]() -> int32_t {
        if (!status || !lock_type) return kErrArgument;
        return SecurityLockedStatus(handle, *status, *lock_type);
    });
}

// Not guarded: the guard forgets the file as each call starts.
int32_t KXDB2_GetLastFailedFile(char* buffer, int32_t buffer_size) {
    if (!buffer || buffer_size <= 0) return -1;
    TApiLockGuard lock;
    try {
        // Emptied first, so that a name too long for the buffer leaves an empty string along with
        // the -1.
        buffer[0] = '\0';
        const std::string file = LastFailedFile();
        // The name is never cut, since part of a path would name another file. A name of 12
        // characters needs a buffer_size of at least 13, and the result is the length without the
        // terminator.
        if (file.size() >= static_cast<size_t>(buffer_size)) return -1;
        std::memcpy(buffer, file.c_str(), file.size() + 1);
        return static_cast<int32_t>(file.size());
    } catch (...) {
        return -1;
    }
}

// Every output may be null and is then skipped. The user text depends on the number of holders:
// "no users" for 0, a count such as "3 users" for several, and the holder's own name for exactly
// one.
int32_t KXDB1_GetLastFailedLockInfo(char* application, char* user, int32_t* user_count, int32_t* lock_type) {
    return Guarded([&]() -> int32_t {
        auto& c = Caller();
        if (user_count) *user_count = c.failed_lock_holders;
        if (lock_type) *lock_type = c.failed_lock_type;
        CopyOut(application, 62, "");
        if (c.failed_lock_holders == 0) {
            CopyOut(user, 62, "no users");
        } else if (c.failed_lock_holders > 1) {
            char text[32];
            std::snprintf(text, sizeof text, "%d users", c.failed_lock_holders);
            CopyOut(user, 62, text);
        } else {
            std::string id;
            // The holder is looked up now, not when the lock failed. If the directory has since
            // been closed, or the record is no longer in use, the answer is "unknown user".
            TDirectory* dir = FindDirectory(c.failed_lock_directory);
            if (dir && c.failed_lock_slot > 0) {
                const int fd = OpenCached(dir->number, FileName(*dir, kKindUsers), 0);
                TUserRecord u;
                // The users file is an array of fixed-size records, so the slot number times the
                // record size is the offset. A slot of 0 or less is not looked up.
                if (fd >= 0 && ReadAt(fd, static_cast<int64_t>(c.failed_lock_slot) * sizeof(TUserRecord), &u,
                                      sizeof u) == 0 && u.in_use == 1) {
                    // The id may fill its field to the last byte without a terminator, so its
                    // length is bounded by the field.
                    id.assign(u.caller_id, strnlen(u.caller_id, sizeof u.caller_id));
                }
            }
            if (id.empty()) {
                CopyOut(user, 62, "unknown user");
            } else {
                const size_t colon = id.find(':');
                CopyOut(application, 62, id.substr(0, colon));
                // "Charts:Ann" gives application "Charts" and user "Ann". An id without a colon
                // goes out whole as both.
                CopyOut(user, 62, colon == std::string::npos ? id : id.substr(colon + 1));
            }
        }
        return 0;
    });
}

int32_t KXDB2_CountFieldBits(uint32_t value) {
    TApiLockGuard lock;
    return CountBits(value);
}

// This and the next conversions use only what the caller passes, so they take no lock. Null
// pointers are ignored without a sign to the caller.
void KXDB2_FloatToMbf(uint8_t* mbf, float value) {
    if (mbf) FloatToMbf(mbf, value);
}

void KXDB2_MbfToFloat(float* value, const uint8_t* mbf, int32_t clamp_mode) {
    if (value && mbf) *value = MbfToFloat(mbf, clamp_mode);
}

void KXDB2_ValidateFloat(float* value, int32_t clamp_mode) {
    if (value) *value = ValidateFloat(*value, clamp_mode);
}

int32_t KXDB2_IsEmptyPriceRecord(const KXDBPriceRecord* record) {
    return record && IsEmptyPriceRecord(*record) ? 1 : 0;
}

void KXDB2_CopyTrimmedText(char* destination, const char* source, int32_t length) {
    TApiLockGuard lock;
    // A negative length must stop here: the cast to size_t below would turn it into a huge one.
    if (!destination || !source || length < 0) return;
    CopyTrimmed(destination, source, static_cast<size_t>(length));
}

// Pads on the right and never shortens: "AB" filled with '.' to width 5 becomes "AB...", while a
// text already that long stays as it is. The buffer must hold width + 1 bytes.
void KXDB2_PadText(char* text, char fill, int32_t width) {
    TApiLockGuard lock;
    if (!text || width < 0) return;
    size_t n = std::strlen(text);
    while (n < static_cast<size_t>(width)) text[n++] = fill;
    text[n] = '\0';
}

// Takes either a plain symbol of 1 to 14 characters, or a composite written as byte 0xDB, first
// symbol, byte 0xB3, second symbol, operator. An empty second symbol and operator on success mean
// a plain symbol. Both symbol buffers need 15 bytes.
int32_t KXDB2_SplitCompositeSymbol(char* first, char* second, char* op, const char* text) {
    TApiLockGuard lock;
    if (!first || !second || !op || !text) return kErrArgument;
    first[0] = second[0] = '\0';
    *op = '\0';
    // The longest composite has 1 + 14 + 1 + 14 + 1 = 31 characters, so no more than that is
    // looked at.
    const size_t len = strnlen(text, 31);
    // Seen as unsigned, so that the comparison with 0xDB works where char is signed and the
    // character tests below get values they accept.
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (len > 0 && t[0] == 0xDB) {
        const char* bar = static_cast<const char*>(std::memchr(text + 1, 0xB3, len - 1));
        if (bar && len >= 3) {
            // For 0xDB "AB" 0xB3 "CD+" the length is 7 and bar is at index 3: the first symbol has
            // a = 2 characters, the second starts at 4 and has 7 - 1 - 4 = 2.
            const size_t a = static_cast<size_t>(bar - text) - 1;
            const size_t b_start = static_cast<size_t>(bar - text) + 1;
            const char last = text[len - 1];
            // Both parts must have 1 to 14 characters. strchr also matches the terminator of its
            // list, which is why a null operator is ruled out separately.
            if (a >= 1 && a <= 14 && b_start < len - 1 && len - 1 - b_start <= 14 && std::strchr("+-*/", last) &&
                last != '\0') {
                std::memcpy(first, text + 1, a);
                first[a] = '\0';
                std::memcpy(second, text + b_start, len - 1 - b_start);
                second[len - 1 - b_start] = '\0';
                *op = last;
                return 0;
            }
        }
        // A text that begins with 0xDB but does not fit the pattern is refused here and never
        // tried as a plain symbol.
        return kErrSymbol;
    }
    if (len > 0 && len < 15 && (std::isalnum(t[0]) || std::ispunct(t[0]) || t[0] == ' ')) {
        std::memcpy(first, text, len);
        first[len] = '\0';
        return 0;
    }
    return kErrSymbol;
}

}  // extern "C"
