// security_file.cpp — the security file's header and records.
#include "libs/datafile/security_file.h"

#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/working_header.h"

namespace kxdb {

// Reads and writes the header and slot records of the security file through a cached descriptor. A
// record sits at its slot number times the record size, and slots below 1 are turned away, so the
// header at offset 0 is not taken for a record. Checked reads, and writes of more than the links,
// run under a byte-range lock on that record alone. The last functions put a record into message
// text and work out the format version it needs.
int OpenWorkingFile(TDirectory& dir, int kind, int flags) {
    std::string name;
    if (int32_t rc = BuildFileName(dir, 0, kind, name)) return rc;
    return OpenCached(dir.number, name, flags);
}

int32_t CheckSecHeader(const TDirectory& dir, const TSecHeader& h) noexcept {
    return CheckWorkingHeader(dir, h, kSecMagic, kErrSecMagic);
}

int32_t ReadSecHeader(TDirectory& dir, TSecHeader& h, bool keep_lock) {
    return ReadWorkingHeader(dir, kKindSecurities, h, kSecMagic, kErrSecMagic, keep_lock);
}

int32_t WriteSecHeader(TDirectory& dir, const TSecHeader& h) {
    return WriteWorkingHeader(dir, kKindSecurities, h);
}

void ReleaseSecHeader(TDirectory& dir) {
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd >= 0) LockRange(fd, 0, sizeof(TSecHeader), 0);
}

namespace {
int32_t CheckSlot(TDirectory& dir, uint32_t slot, bool new_slot) {
    TSecHeader h;
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd < 0) return fd;
    if (int32_t rc = ReadAt(fd, 0, &h, sizeof h)) return rc;
    if (int32_t rc = CheckSecHeader(dir, h)) return rc;
    // A whole write may go to a slot the header does not count yet, so for it the header alone is
    // judged and the range test is skipped.
    if (!new_slot && (slot < 1 || slot > h.slots)) return kErrNotFound;
    return 0;
}
}  // namespace

int32_t ReadSecRecord(TDirectory& dir, uint32_t slot, TSecRecord& r, bool check) {
    if (slot < 1 || slot > static_cast<uint32_t>(kMaxSecurities)) return kErrNotFound;
    if (check)
        if (int32_t rc = CheckSlot(dir, slot, false)) return rc;
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t off = static_cast<int64_t>(slot) * sizeof(TSecRecord);
    if (check)
        if (int32_t rc = LockRange(fd, off, sizeof(TSecRecord), 1)) return rc;
    int32_t rc = ReadAt(fd, off, &r, sizeof r);
    // A slot past the end of the file gets the same code as a slot out of range.
    if (rc == kErrEndOfFile || rc == kErrShortRead) rc = kErrNotFound;
    if (check) LockRange(fd, off, sizeof(TSecRecord), 0);
    return rc;
}

int32_t WriteSecRecord(TDirectory& dir, uint32_t slot, const TSecRecord& r, TSecWritePart part, bool check) {
    if (slot < 1 || slot > static_cast<uint32_t>(kMaxSecurities)) return kErrNotFound;
    if (check && part != kSecLinks)
        if (int32_t rc = CheckSlot(dir, slot, part == kSecWhole)) return rc;
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t off = static_cast<int64_t>(slot) * sizeof(TSecRecord);
    // The lock hangs on the part, not on check: an unchecked body write still takes it, and a
    // links write goes without it even when checked.
    const bool lock = part != kSecLinks;
    if (lock)
        if (int32_t rc = LockRange(fd, off, sizeof(TSecRecord), 1)) return rc;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    int32_t rc;
    switch (part) {
        case kSecWhole: rc = WriteAt(fd, off, bytes, sizeof r); break;
        // Stops short of the links, so link fields gone stale in r cannot overwrite those on disk.
        case kSecBody: rc = WriteAt(fd, off, bytes, kSecLinkOffset); break;
        default: rc = WriteAt(fd, off + kSecLinkOffset, bytes + kSecLinkOffset, kSecLinkSize); break;
    }
    if (lock) LockRange(fd, off, sizeof(TSecRecord), 0);
    return rc;
}

std::string SecKeyText(const TSecRecord& r) {
    std::string t = TrimmedField(r.symbol, 14);
    if (r.composite) t += std::string(1, r.op ? r.op : '?') + TrimmedField(r.second_symbol, 14);
    t += ' ';
    t += r.periodicity;
    if (r.periodicity == 'I') t += " " + std::to_string(r.interval);
    return t;
}

std::string SlotText(uint32_t slot, const TSecRecord& r) {
    return "slot " + std::to_string(slot) + " (" + SecKeyText(r) + ")";
}

bool HasWideDates(const TSecRecord& r) noexcept {
    return r.periodicity == 'I' || r.large_file || r.first_date < 19000101 || r.last_date > 19991231;
}

// With narrow dates, 255 securities need 400, 256 need 600 and 2001 need 800. Wide dates raise the
// need to 651 up to 2000 securities. A deleted record's dates are not looked at.
uint16_t RequiredVersion(const TSecRecord& r, uint32_t n) noexcept {
    if (r.deleted) return n > 2000 ? 800 : (n < 256 ? 400 : 600);
    if (HasWideDates(r)) return n <= 2000 ? 651 : 800;
    return n < 256 ? 400 : (n <= 2000 ? 600 : 800);
}

}  // namespace kxdb
