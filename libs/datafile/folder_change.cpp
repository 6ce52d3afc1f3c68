// folder_change.cpp — judging a change to a folder's securities before it writes.
#include "libs/datafile/folder_change.h"

#include <algorithm>
#include <string>

#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/folder_evidence.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/security_locks.h"

namespace kxdb {

TFolderChange::~TFolderChange() {
    // Released in the reverse order: a composite before the securities
    // taken for it.
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it)
        if (FindLockEntry(*it)) UnlockSecurity(*it);
}

int32_t TFolderChange::Take(KXDBSecurityHandle handle, int type, int held) {
    TLockEntry* e = FindLockEntry(handle);
    if (e && e->type < (held ? held : type)) return kErrLockTooLow;
    if (!e) {
        if (int32_t rc = LockSecurity(handle, type)) return rc;
        taken_.push_back(handle);
        if (!FindLockEntry(handle)) return kErrNotLocked;
    }
    return 0;
}

int32_t TFolderChange::CompositesOf(uint32_t slot, const TSecRecord& r, std::vector<uint32_t>& composites) {
    composites.clear();
    const int fd = OpenWorkingFile(dir_, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t size = FileLength(fd);
    if (size < 0) return static_cast<int32_t>(size);
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    const size_t held = static_cast<size_t>(std::clamp<int64_t>(size / rec - 1, 0, kMaxSecurities));
    std::vector<TSecRecord> records(held);
    if (held)
        if (int32_t rc = ReadAt(fd, rec, records.data(), held * sizeof(TSecRecord))) return rc;
    if (slot >= 1 && slot <= held) records[slot - 1] = r;
    for (const TSecurityDecision& d : DecideSecurities(dir_, CurrentMasterFiles(dir_), &records)) {
        if (!d.slot || d.slot == slot) continue;
        if (d.decided) {
            const TSecRecord& c = d.rec;
            if (c.composite && c.periodicity == r.periodicity &&
                (c.component1_file == r.file_number || c.component2_file == r.file_number))
                composites.push_back(d.slot);
            continue;
        }
        // Nothing decides it: if its record makes it a composite of this
        // security, the change cannot tell whether it leaves one behind.
        const TSecRecord& c = records[d.slot - 1];
        if ((c.composite || c.op) && (c.component1_file == r.file_number || c.component2_file == r.file_number))
            return NoteDamage(kErrSecMagic, d.refused.file, d.refused.text);
    }
    return 0;
}

}  // namespace kxdb
