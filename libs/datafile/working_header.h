// working_header.h — what the headers of the working files (~KXDB.SEC,
// ~KXDB.INX, ~KXDB.LCK, ~KXDB.USR) have in common: each begins with its
// magic, the format version and the folder id, and is read and written under
// a byte-range lock over the header alone.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "libs/datafile/directory_table.h"
#include "libs/datafile/disk_layouts.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/security_file.h"

namespace kxdb {

// A zeroed header stamped with its magic, this format's version and the folder id.
template <class H>
H NewWorkingHeader(uint32_t magic, uint32_t folder_id) noexcept {
    H h;
    std::memset(&h, 0, sizeof h);
    h.magic = magic;
    h.version = kFormatVersion;
    h.folder_id = folder_id;
    return h;
}

// 0 when the header is of the kind asked for, readable by this format and of
// this folder; otherwise bad_magic, kErrNewerVersion or kErrFolderId.
template <class H>
int32_t CheckWorkingHeader(const TDirectory& dir, const H& h, uint32_t magic, int32_t bad_magic) noexcept {
    if (h.magic != magic) return bad_magic;
    if (h.version > kFormatVersion) return kErrNewerVersion;
    if (h.folder_id != dir.folder_id) return kErrFolderId;
    return 0;
}

// Notes what the reading (`rc` a read error) or the check of a working
// file's header `h` found, naming the file of `kind`; returns the code of
// it, `bad_magic` for a header cut short. Other codes pass unnoted.
template <class H>
int32_t NoteHeaderDamage(TDirectory& dir, int kind, const H& h, int32_t rc, int32_t bad_magic) {
    std::string what;
    if (rc == kErrEndOfFile || rc == kErrShortRead) {
        rc = bad_magic;
        what = "it is shorter than its header";
    } else if (rc == bad_magic) {
        what = "its first bytes are not the mark of the file";
    } else if (rc == kErrNewerVersion) {
        what = "its version " + std::to_string(h.version) + " is not one this library reads";
    } else if (rc == kErrFolderId) {
        what = "it belongs to another build of the folder";
    } else {
        return rc;
    }
    return NoteDamage(rc, FileName(dir, kind), what);
}

// Reads and checks the header of a working file (a kind of file_names.h);
// with keep_lock the header's lock stays taken for the write that follows.
// A damaged header is noted with its file.
template <class H>
int32_t ReadWorkingHeader(TDirectory& dir, int kind, H& h, uint32_t magic, int32_t bad_magic, bool keep_lock) {
    const int fd = OpenWorkingFile(dir, kind);
    if (fd < 0) return fd;
    if (int32_t rc = LockRange(fd, 0, sizeof h, 1)) return rc;
    std::memset(&h, 0, sizeof h);
    int32_t rc = ReadAt(fd, 0, &h, sizeof h);
    if (!rc) rc = CheckWorkingHeader(dir, h, magic, bad_magic);
    if (rc || !keep_lock) LockRange(fd, 0, sizeof h, 0);
    return rc ? NoteHeaderDamage(dir, kind, h, rc, bad_magic) : 0;
}

// Writes a header read with keep_lock and releases its lock.
template <class H>
int32_t WriteWorkingHeader(TDirectory& dir, int kind, const H& h) {
    const int fd = OpenWorkingFile(dir, kind);
    if (fd < 0) return fd;
    const int32_t rc = WriteAt(fd, 0, &h, sizeof h);
    LockRange(fd, 0, sizeof h, 0);
    return rc;
}

}  // namespace kxdb
