// folder_change.cpp — judging a change to a folder's securities before it writes.
#include "libs/datafile/folder_change.h"

#include <algorithm>
#include <string>

#include "libs/datafile/data_file.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/master_files.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/security_locks.h"
#include "libs/datafile/symbol_index.h"

namespace kxdb {
namespace {

bool LiveRecord(const TSecRecord& r) { return r.in_use == 1 && r.deleted == 0; }

std::string ComponentFiles(uint32_t first, uint32_t second) {
    return std::to_string(first) + " and " + std::to_string(second);
}

}  // namespace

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
        e = FindLockEntry(handle);
        if (!e) return kErrNotLocked;
    }
    // A composite taken alone touches nothing but itself and its chains: a
    // damaged one may still go. One made of a security is judged with it.
    return e->rec.composite ? 0 : JudgeIdentity(HandleSlot(handle), e->rec);
}

int32_t TFolderChange::Damage(uint32_t slot, const TSecRecord& r, const std::string& what) {
    return NoteDamage(kErrSecMagic, FileName(dir_, kKindSecurities),
                      SlotText(slot, r) + " " + what);
}

int32_t TFolderChange::LoadRecords() {
    if (records_loaded_) return 0;
    const int fd = OpenWorkingFile(dir_, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t size = FileLength(fd);
    if (size < 0) return static_cast<int32_t>(size);
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    const size_t held = static_cast<size_t>(std::clamp<int64_t>(size / rec - 1, 0, kMaxSecurities));
    records_.assign(held, TSecRecord{});
    if (held)
        if (int32_t rc = ReadAt(fd, rec, records_.data(), held * sizeof(TSecRecord))) return rc;
    records_loaded_ = true;
    return 0;
}

const std::vector<TSecRecord>& TFolderChange::Listed() {
    if (listed_loaded_) return listed_;
    listed_loaded_ = true;
    std::vector<TSecRecord> all;
    // Master files that cannot be read judge nothing here: the next open
    // tells their damage itself.
    if (const int32_t rc = ReadMasterFiles(dir_, all, nullptr); rc != 0) {
        if (rc < 0) ForgetFailedFile();
        return listed_;
    }
    for (const TSecRecord& m : all)
        if (!m.deleted) listed_.push_back(m);
    return listed_;
}

const TSecRecord* TFolderChange::ListedByKey(const TSecRecord& r) {
    const TIndexEntry key = KeyOf(r);
    for (const TSecRecord& m : Listed())
        if (CompareIndexKeys(KeyOf(m), key) == 0) return &m;
    return nullptr;
}

int32_t TFolderChange::JudgeIdentity(uint32_t slot, const TSecRecord& r) {
    const TSecRecord* m = ListedByKey(r);
    if (!m || m->composite != r.composite) return 0;
    if (r.composite) {
        if (m->component1_file == r.component1_file && m->component2_file == r.component2_file) return 0;
        return Damage(slot, r,
                      "is a composite of data files " + ComponentFiles(r.component1_file, r.component2_file) +
                          ", the master files list it of " + ComponentFiles(m->component1_file, m->component2_file));
    }
    if (m->file_number == r.file_number) return 0;
    // A security deleted and added again while the folder is held has a new
    // number and its own data file; one whose data file is not there while
    // the file the master files give it is, unnamed, has a damaged number.
    if (FileExists(DataFileName(dir_, r.file_number))) return 0;
    if (!FileExists(DataFileName(dir_, m->file_number))) return 0;
    if (int32_t rc = LoadRecords()) return rc;
    for (uint32_t s = 1; s <= records_.size(); ++s)
        if (s != slot && LiveRecord(records_[s - 1]) && records_[s - 1].file_number == m->file_number) return 0;
    return Damage(slot, r,
                  "names data file " + std::to_string(r.file_number) +
                      ", which is not there; the master files list it with data file " +
                      std::to_string(m->file_number));
}

int32_t TFolderChange::CompositesOf(uint32_t slot, const TSecRecord& r, std::vector<uint32_t>& composites) {
    composites.clear();
    if (int32_t rc = LoadRecords()) return rc;
    auto made_of = [&r](const TSecRecord& c) {
        return c.composite && c.periodicity == r.periodicity &&
               (c.component1_file == r.file_number || c.component2_file == r.file_number);
    };
    for (uint32_t s = 1; s <= records_.size(); ++s) {
        const TSecRecord& c = records_[s - 1];
        if (s == slot || !LiveRecord(c) || !made_of(c)) continue;
        if (int32_t rc = JudgeIdentity(s, c)) return rc;
        composites.push_back(s);
    }
    // A composite the master files list of this security that its record no
    // longer names would stay behind, made of a security that is gone.
    const TSecRecord* own = ListedByKey(r);
    if (!own || own->file_number != r.file_number) return 0;
    for (const TSecRecord& m : Listed()) {
        if (!made_of(m)) continue;
        const TIndexEntry key = KeyOf(m);
        for (uint32_t s = 1; s <= records_.size(); ++s) {
            const TSecRecord& c = records_[s - 1];
            if (s == slot || !LiveRecord(c) || !c.composite || CompareIndexKeys(KeyOf(c), key) != 0) continue;
            if (std::find(composites.begin(), composites.end(), s) == composites.end())
                if (int32_t rc = JudgeIdentity(s, c)) return rc;
        }
    }
    return 0;
}

}  // namespace kxdb
