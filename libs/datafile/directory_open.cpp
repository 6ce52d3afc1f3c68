// directory_open.cpp — open, attach, build and last close of a directory.
#include "libs/datafile/directory_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libs/datafile/data_file.h"
#include "libs/datafile/data_transfer.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/master_files.h"
#include "libs/datafile/security_check.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/security_locks.h"
#include "libs/datafile/symbol_index.h"
#include "libs/datafile/working_header.h"
#include "platform/file_replace.h"

namespace kxdb {
namespace {

constexpr int64_t kUserRec = sizeof(TUserRecord);
constexpr int32_t kRetry = 1000;  // internal: the user file changed under us, try again
const char kSecText[44] = "Kalvexion securities";

TUserHeader NewUserHeader(uint32_t folder_id) {
    TUserHeader h = NewWorkingHeader<TUserHeader>(kUserMagic, folder_id);
    h.users = 1;
    h.records = 1;
    h.capacity = kMaxUsers;
    std::snprintf(h.build_date, sizeof h.build_date, "%s", __DATE__);
    std::memcpy(h.version_text, "v9.10", 6);
    return h;
}

TUserRecord CallerRecord() {
    TUserRecord u;
    std::memset(&u, 0, sizeof u);
    u.in_use = 1;
    u.instance = Caller().instance;
    std::snprintf(u.caller_id, sizeof u.caller_id, "%s", Caller().id.c_str());
    return u;
}

void DeleteWorkingFiles(TDirectory& dir, bool with_users) {
    if (with_users) DeleteFile(FileName(dir, kKindUsers));
    DeleteFile(FileName(dir, kKindSecurities));
    DeleteFile(FileName(dir, kKindIndex));
    DeleteFile(FileName(dir, kKindLock));
}

void RestoreMasterAttributes(TDirectory& dir) {
    if (dir.flags & kDirReadOnly) return;
    for (int kind : {kKindMaster, kKindEMaster}) {
        const std::string n = FileName(dir, kind);
        if (FileExists(n)) SetReadOnlyAttribute(n, false);
    }
}

// Where the securities being linked were read from, for the message of a
// refusal: the master files (MASTER lists the first `in_master` of them,
// XMASTER the rest) or the slots of the security file.
struct TLinkSource {
    bool masters = false;
    const TMasterRead* read = nullptr;  // of the master files: each record's entry, and the entries left out
};

// Where the security of `slot` was read from: the file (`extended` for
// what EMASTER keeps of a security listed in MASTER), its entry or slot
// there, and the code of that file's damage.
struct TPlace {
    std::string file, entry;
    int32_t code;
};
TPlace PlaceOf(TDirectory& dir, const TLinkSource& source, uint32_t slot, bool extended) {
    if (!source.masters || !source.read) return {FileName(dir, kKindSecurities), "slot " + std::to_string(slot), kErrSecMagic};
    const TMasterRead& read = *source.read;
    const std::string entry = "entry " + std::to_string(slot <= read.entry.size() ? read.entry[slot - 1] : slot);
    if (slot <= read.in_master) return {FileName(dir, extended ? kKindEMaster : kKindMaster), entry, kErrDirNotOpen};
    return {FileName(dir, kKindXMaster), entry, kErrMasterDamaged};
}

// Links the records in slot order, chains composites to their components
// and writes the security file and the index. With `whole` (a caller alone
// in the folder) each file is written beside the old one and takes its name
// once complete, so that a program killed meanwhile leaves the old file or
// the new one; otherwise the files shared with other programs are rewritten.
// A live composite whose components are not among the securities, or two
// securities of one key (unless merged), refuse the records as damage of
// `source`: nothing is written, and no security is dropped.
int32_t LinkAndIndex(TDirectory& dir, std::vector<TSecRecord>& records, uint16_t needed, bool merge, bool whole,
                     const TLinkSource& source) {
    const uint32_t n = static_cast<uint32_t>(records.size());
    if (merge) {
        // A plain security whose key repeats an earlier one's is merged into it.
        auto less = [](const TIndexEntry& a, const TIndexEntry& b) { return CompareIndexKeys(a, b) < 0; };
        std::map<TIndexEntry, uint32_t, decltype(less)> first(less);
        for (uint32_t s = 1; s <= n; ++s) {
            TSecRecord& r = records[s - 1];
            if (r.deleted || r.composite) continue;
            const auto [it, fresh] = first.emplace(KeyOf(r), s);
            if (fresh) continue;
            if (int32_t rc = MergeDuplicateSecurity(dir, records[it->second - 1], r)) return rc;
            r.deleted = 1;
        }
    }
    std::vector<TIndexEntry> keys;
    uint32_t highest = 0, live = 0;
    // A data file number an entry left out of the master files names is
    // given to no new security: the master files keep that entry.
    if (source.read)
        for (const TKeptEntry& k : source.read->kept) highest = MaxOf<uint32_t>(highest, k.file_number);
    for (uint32_t s = 1; s <= n; ++s) {
        TSecRecord& r = records[s - 1];
        r.slot = s;
        r.prev = s - 1;
        r.next = s < n ? s + 1 : 0;
        r.next_of_first = r.next_of_second = 0;
    }
    for (uint32_t s = 1; s <= n; ++s) {
        TSecRecord& r = records[s - 1];
        if (r.deleted) continue;
        keys.push_back(KeyOf(r));
        highest = MaxOf<uint32_t>(highest, r.file_number);
        ++live;
    }
    // Composites: find each component, chain the composite behind it.
    for (uint32_t s = 1; s <= n; ++s) {
        TSecRecord& c = records[s - 1];
        if (c.deleted || !c.composite) continue;
        uint32_t comp[2] = {0, 0};
        const uint32_t files[2] = {c.component1_file, c.component2_file};
        for (int k = 0; k < 2; ++k)
            for (uint32_t t = 1; t <= n; ++t) {
                const TSecRecord& p = records[t - 1];
                if (!p.deleted && !p.composite && p.file_number == files[k] && p.periodicity == c.periodicity) {
                    comp[k] = t;
                    if (k == 0) PutField(c.symbol, 15, TrimmedField(p.symbol, 14));
                    else PutField(c.second_symbol, 15, TrimmedField(p.symbol, 14));
                    break;
                }
            }
        c.component1_slot = comp[0];
        c.component2_slot = comp[1];
    }
    for (uint32_t s = 1; s <= n; ++s) {
        const TSecRecord& c = records[s - 1];
        if (c.deleted || !c.composite) continue;
        if (!c.component1_slot || !c.component2_slot) {
            const TPlace at = PlaceOf(dir, source, s, true);
            return NoteDamage(at.code, at.file,
                              at.entry + " (" + SecKeyText(c) + ") is a composite of data file " +
                                  std::to_string(c.component1_slot ? c.component2_file : c.component1_file) +
                                  ", which no security of its periodicity has");
        }
    }
    {
        auto less = [](const TIndexEntry& a, const TIndexEntry& b) { return CompareIndexKeys(a, b) < 0; };
        std::map<TIndexEntry, uint32_t, decltype(less)> first(less);
        for (uint32_t s = 1; s <= n; ++s) {
            const TSecRecord& r = records[s - 1];
            if (r.deleted) continue;
            const auto [it, fresh] = first.emplace(KeyOf(r), s);
            if (!fresh) {
                const TPlace at = PlaceOf(dir, source, s, false), before = PlaceOf(dir, source, it->second, false);
                const bool same_file = at.file == before.file;
                return NoteDamage(kErrDuplicate, at.file,
                                  at.entry + " (" + SecKeyText(r) + ") repeats the security of " +
                                      (same_file ? "" : before.file.substr(before.file.find_last_of('/') + 1) + " ") +
                                      before.entry);
            }
        }
    }
    for (uint32_t s = 1; s <= n; ++s) {
        TSecRecord& c = records[s - 1];
        if (c.deleted || !c.composite) continue;
        for (int k = 0; k < 2; ++k) {
            uint32_t t = FieldOf<uint32_t>(k == 0, c.component1_slot, c.component2_slot);
            for (uint32_t guard = 0; guard <= n; ++guard) {
                TSecRecord& p = records[t - 1];
                const uint32_t link = FieldOf<uint32_t>(k == 0, p.next_of_first, p.next_of_second);
                if (!link) {
                    if (k == 0) p.next_of_first = s;
                    else p.next_of_second = s;
                    break;
                }
                t = link;
            }
        }
    }
    keys.clear();
    for (const auto& r : records)
        if (!r.deleted) keys.push_back(KeyOf(r));
    TSecHeader h = NewWorkingHeader<TSecHeader>(kSecMagic, dir.folder_id);
    h.slots = n;
    h.live = live;
    h.first = n ? 1 : 0;
    h.last = n;
    h.next_file = highest + 1;
    std::memcpy(h.text, kSecText, sizeof h.text);
    h.needed_version = needed;
    for (const auto& r : records) h.needed_version = MaxOf<uint16_t>(h.needed_version, RequiredVersion(r, live));
    std::vector<TSecRecord> all(n + 1);
    std::memcpy(&all[0], &h, sizeof h);
    std::copy(records.begin(), records.end(), all.begin() + 1);
    if (whole) {
        std::string name;
        if (int32_t rc = BuildFileName(dir, 0, kKindSecurities, name)) return rc;
        if (int32_t rc = ReplaceWholeFile(name, all.data(), all.size() * sizeof(TSecRecord))) return rc;
    } else {
        const int fd = OpenWorkingFile(dir, kKindSecurities, kOpenCreate | kOpenTruncate);
        if (fd < 0) return fd;
        if (int32_t rc = WriteAt(fd, 0, all.data(), all.size() * sizeof(TSecRecord))) return rc;
    }
    return WriteWholeIndex(dir, keys, whole);
}

// Appends to the records of a damaged security file every security of the
// master files whose data file none of them names and whose key none of them
// holds (a security kept under another number, a composite's say, is not
// taken back a second time); the master files are only read, into `read`
// (whose entries left out keep their data file numbers from new securities).
int32_t TakeBackFromMasterFiles(TDirectory& dir, std::vector<TSecRecord>& records, TMasterRead& read) {
    std::vector<TSecRecord> listed;
    const int32_t rc = ReadMasterFiles(dir, listed, &read);
    if (rc < 0) return rc;
    std::vector<bool> named(kMaxFileNumber + 1, false);
    auto less = [](const TIndexEntry& a, const TIndexEntry& b) { return CompareIndexKeys(a, b) < 0; };
    std::set<TIndexEntry, decltype(less)> keys(less);
    for (const auto& r : records) {
        if (r.file_number < named.size()) named[r.file_number] = true;
        if (!r.deleted) keys.insert(KeyOf(r));
    }
    // Where each file number stands in the master files: the securities
    // taken back go in among the others by that order.
    std::vector<size_t> place(kMaxFileNumber + 1, SIZE_MAX);
    std::vector<TSecRecord> back;
    for (size_t i = 0; i < listed.size(); ++i) {
        const TSecRecord& m = listed[i];
        if (m.file_number >= named.size()) continue;
        place[m.file_number] = i;
        if (m.deleted || named[m.file_number] || !keys.insert(KeyOf(m)).second) continue;
        named[m.file_number] = true;
        back.push_back(m);
    }
    if (records.size() + back.size() > static_cast<size_t>(kMaxSecurities)) return kErrDirectoryFull;
    std::vector<TSecRecord> merged;
    merged.reserve(records.size() + back.size());
    auto at = [&place](const TSecRecord& r) { return r.file_number < place.size() ? place[r.file_number] : SIZE_MAX; };
    size_t i = 0, j = 0;
    while (i < records.size() || j < back.size()) {
        if (j < back.size() && (i == records.size() || at(back[j]) < at(records[i]))) merged.push_back(back[j++]);
        else merged.push_back(records[i++]);
    }
    records = std::move(merged);
    return 0;
}

// Builds ~KXDB.SEC, ~KXDB.LCK and ~KXDB.INX from the master files.
int32_t BuildWorkingFiles(TDirectory& dir, uint32_t options) {
    std::vector<TSecRecord> records;
    TMasterRead read;
    const bool merge = (options & 0x08) != 0;
    int32_t rc = ReadMasterFiles(dir, records, &read, merge);
    if (rc) return rc;
    if ((rc = LinkAndIndex(dir, records, 400, merge, true, {true, &read}))) return rc;
    if ((rc = CreateLockFile(dir, static_cast<uint32_t>(records.size())))) return rc;
    // Only a folder taken has its master files brought in step.
    if ((rc = WriteBackMasterFiles(dir, read))) return rc;
    if (!(dir.flags & kDirReadOnly)) {
        SetReadOnlyAttribute(FileName(dir, kKindMaster), true);
        if (dir.flags & kDirEMaster) SetReadOnlyAttribute(FileName(dir, kKindEMaster), true);
    }
    // The folder opens with every security the master files decide; what
    // was decided against MASTER, and the entries left out, are told, as
    // damage mended is.
    std::string file;
    const std::string text = OpenedText(read, file);
    if (!text.empty()) return NoteDamage(kMended, file, text);
    return 0;
}

// Undoes a failed build of the working files: nothing half built stays
// behind (the user file with them), the master files get their attributes
// back and the directory no longer counts as joined.
void AbandonWorkingFiles(TDirectory& dir, int user_fd) {
    CloseCached(2, dir.number, user_fd);
    DeleteWorkingFiles(dir, true);
    RestoreMasterAttributes(dir);
    dir.flags &= ~kDirIndexed;
    dir.user_slot = 0;
}

// Builds the working files for the only registered user, whose user file
// `user_fd` is locked; a failed build leaves none of them behind.
int32_t BuildOrAbandon(TDirectory& dir, uint32_t options, int user_fd) {
    const int32_t rc = BuildWorkingFiles(dir, options);
    if (rc != 0 && rc != kMended) AbandonWorkingFiles(dir, user_fd);
    return rc;
}

// The same for a caller just written as record 1 of a new user file.
int32_t BuildAsFirstUser(TDirectory& dir, uint32_t options, int user_fd) {
    dir.user_slot = 1;
    dir.flags |= kDirIndexed;
    return BuildOrAbandon(dir, options, user_fd);
}

// Removes this caller's record from a locked user file.
int32_t Unregister(int fd, TDirectory& dir, TUserHeader& h) {
    if (dir.user_slot == 0 || dir.user_slot > h.records) return 0;
    TUserRecord zero;
    std::memset(&zero, 0, sizeof zero);
    int32_t rc = 0;
    if (dir.user_slot == h.records) {
        --h.records;
        rc = SetFileLength(fd, (static_cast<int64_t>(h.records) + 1) * kUserRec);
    } else {
        rc = WriteAt(fd, static_cast<int64_t>(dir.user_slot) * kUserRec, &zero, sizeof zero);
    }
    if (h.users > 0) --h.users;
    if (!rc) rc = WriteAt(fd, 0, &h, sizeof h);
    return rc;
}

// Writes the user file `fd`, whose header lock the caller holds, anew with
// this caller as its only user, in one write (a program killed here leaves
// the old content or the new), and locks the caller's record.
int32_t RegisterAlone(TDirectory& dir, int fd) {
    const TUserHeader h = NewUserHeader(dir.folder_id);
    const TUserRecord u = CallerRecord();
    uint8_t both[2 * kUserRec];
    std::memcpy(both, &h, sizeof h);
    std::memcpy(both + kUserRec, &u, sizeof u);
    int32_t rc = WriteAt(fd, 0, both, sizeof both);
    if (!rc) rc = SetFileLength(fd, sizeof both);
    if (!rc && LockRange(fd, kUserRec, kUserRec, 2) != 0) rc = kErrUserLock;
    return rc;
}

// First user: makes the user file complete and locked under a name of the
// file replacement's, then gives it its name, so that no other program ever
// sees it half made; a part left by a killed program is removed by the next
// replacement in the folder.
int32_t BuildFresh(TDirectory& dir, uint32_t options) {
    const std::string users = FileName(dir, kKindUsers);
    dir.folder_id = NewFolderId();
    platform::TFileReplacement made(users);
    if (!made.IsOpen()) return kErrOpen;
    const int fd = OpenCached(dir.number, made.TempPath(), 0);
    if (fd < 0) return fd;
    // Only a joined caller keeps the user file open; the header lock is
    // released on every way out, before the file is closed.
    TCachedFileGuard file(dir.number, fd);
    TRangeGuard header(fd, 0, sizeof(TUserHeader), 2);
    if (header.status() != 0) return kErrUserLock;
    int32_t rc = RegisterAlone(dir, fd);
    if (!rc && !made.CommitNew()) rc = made.Error() == std::strerror(EEXIST) ? kRetry : kErrWrite;
    if (rc) return rc;
    RenameCachedEntry(fd, users);
    rc = BuildAsFirstUser(dir, options, fd);
    if (rc == 0 || rc == kMended) file.Keep();
    return rc;
}

// Joins as the only live user, over the locked user file `fd` whose header
// `old` (nullptr when unreadable) may still list programs that ended without
// leaving. The working files that are whole are kept: the security file holds
// every change since the master files were last written. A security file
// that is missing, short or unreadable is built anew from the master files
// with the others; a missing, short or unreadable index is built anew from
// the security file; the lock file always, as nobody holds a lock any more.
// Each is written whole before it takes its name.
int32_t JoinAlone(TDirectory& dir, uint32_t options, int fd, const TUserHeader* old) {
    TSecHeader sh;
    std::memset(&sh, 0, sizeof sh);
    const int sfd = OpenWorkingFile(dir, kKindSecurities);
    int32_t sec_rc = sfd < 0 ? sfd : ReadAt(sfd, 0, &sh, sizeof sh);
    if (!sec_rc && sh.magic != kSecMagic) sec_rc = kErrSecMagic;
    dir.folder_id = old ? old->folder_id : !sec_rc ? sh.folder_id : NewFolderId();
    if (!sec_rc) sec_rc = CheckSecHeader(dir, sh);
    // A newer library's files are not ours to rebuild.
    if (sec_rc == kErrNewerVersion) return NoteHeaderDamage(dir, kKindSecurities, sh, sec_rc, kErrSecMagic);
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    const int64_t size = sec_rc ? 0 : FileLength(sfd);
    if (!sec_rc && size < 2 * rec) sec_rc = kErrEndOfFile;
    if (sec_rc) {
        // A security file that is there but cannot be read loses what changed
        // since the master files were last written: the caller is told.
        std::string why;
        if (sfd >= 0 && size != rec) {
            if (sec_rc == kErrFolderId)
                why = "it belongs to another build of the folder";
            else if (sec_rc == kErrSecMagic)
                why = "its first bytes are not the mark of the file";
            else
                why = "it is shorter than its header and one slot";
        }
        const std::string sec_name = FileName(dir, kKindSecurities);
        CloseCached(2, dir.number, fd);
        DeleteWorkingFiles(dir, false);
        dir.folder_id = NewFolderId();
        if (int32_t rc = RegisterAlone(dir, fd)) return rc;
        const int32_t rc = BuildAsFirstUser(dir, options, fd);
        if (rc != 0 || why.empty()) return rc;
        return NoteDamage(kMended, sec_name, why + "; the folder was built again from its master files");
    }
    if (int32_t rc = RegisterAlone(dir, fd)) return rc;
    dir.user_slot = 1;
    dir.flags |= kDirIndexed;
    auto give_up = [&](int32_t code) {
        // Nobody registered: the next program finds the files as they are.
        TUserHeader h = NewUserHeader(dir.folder_id);
        h.users = h.records = 0;
        WriteAt(fd, 0, &h, sizeof h);
        dir.flags &= ~kDirIndexed;
        dir.user_slot = 0;
        return code;
    };
    // A file that does not hold the slots its header claims (cut short by a
    // full disk or a crash, or a count gone wrong), or holds a record that
    // cannot stand, keeps the records that can, and the securities the
    // master files list that none of them holds are taken back from there:
    // the last close writes the master files from this file, and must not
    // lose what they list.
    TSecFileJudgement judged;
    if (int32_t rc = JudgeSecurityFile(dir, sfd, sh, size, judged)) return give_up(rc);
    std::vector<TSecRecord>& records = judged.records;
    const uint32_t held = static_cast<uint32_t>(records.size());
    if (!judged.fault.empty()) {
        std::vector<TSecRecord> kept;
        for (uint32_t k = 0; k < held; ++k)
            if (judged.sound[k]) kept.push_back(records[k]);
        TMasterRead read;
        int32_t rc = TakeBackFromMasterFiles(dir, kept, read);
        if (!rc) rc = LinkAndIndex(dir, kept, sh.needed_version, (options & 0x08) != 0, true, {false, &read});
        if (!rc) rc = CreateLockFile(dir, static_cast<uint32_t>(kept.size()));
        if (rc) return give_up(rc);
        return NoteDamage(kMended, FileName(dir, kKindSecurities), judged.fault);
    }
    const uint32_t slots = sh.slots;
    TIndexHeader ih;
    bool index_ok = ReadIndexHeader(dir, ih, false) == 0 && ih.count == sh.live;
    if (index_ok) {
        const int ifd = OpenWorkingFile(dir, kKindIndex);
        index_ok = ifd >= 0 && FileLength(ifd) >= (static_cast<int64_t>(ih.count) + 1) * static_cast<int64_t>(sizeof(TIndexEntry));
    }
    const auto live = static_cast<uint32_t>(std::count_if(records.begin(), records.end(), [](const TSecRecord& r) { return !r.deleted; }));
    const bool links_ok = sh.live == live && (live == 0 || (sh.first && sh.last && sh.first <= sh.slots && sh.last <= sh.slots));
    if (!index_ok || !links_ok)
        if (int32_t rc = LinkAndIndex(dir, records, sh.needed_version, (options & 0x08) != 0, true, {}))
            return give_up(rc);
    if (int32_t rc = CreateLockFile(dir, slots)) return give_up(rc);
    return 0;
}

// Registers this caller in the user file `fd`, whose header lock the caller
// holds, and checks (or, when nobody else is registered, rebuilds) the
// working files. A failure after registering takes the registration back.
int32_t Join(TDirectory& dir, uint32_t options, int fd) {
    TUserHeader h;
    int32_t rc = ReadAt(fd, 0, &h, sizeof h);
    if (!rc && h.magic == kUserMagic && h.version > kFormatVersion)
        return NoteHeaderDamage(dir, kKindUsers, h, kErrNewerVersion, kErrUserMagic);
    const bool header_ok = !rc && h.magic == kUserMagic && h.version >= 200;
    // Every registered program keeps its record locked while it lives (the
    // header lock, which this caller holds, guards registering): with no
    // record locked, whoever the file lists ended without leaving.
    if (!RangeLockedByOthers(fd, kUserRec, 0)) return JoinAlone(dir, options, fd, header_ok ? &h : nullptr);
    if (rc == kErrEndOfFile || rc == kErrShortRead) return NoteHeaderDamage(dir, kKindUsers, h, rc, kErrUserMagic);
    if (rc) return rc;
    if (h.magic != kUserMagic) return NoteHeaderDamage(dir, kKindUsers, h, kErrUserMagic, kErrUserMagic);
    if (h.version < 200) return NoteHeaderDamage(dir, kKindUsers, h, kErrNewerVersion, kErrUserMagic);
    dir.flags |= kDirIndexed;
    dir.folder_id = h.folder_id;
    // Register. The records are read as far as the file holds them, at most
    // the file's capacity, whatever the header claims.
    const int64_t held = FileLength(fd) / kUserRec - 1;
    const uint16_t records = static_cast<uint16_t>(std::clamp<int64_t>(held, 0, kMaxUsers));
    std::vector<TUserRecord> recs(records);
    if (records && (rc = ReadAt(fd, kUserRec, recs.data(), recs.size() * sizeof(TUserRecord))) != 0)
        return rc == kErrEndOfFile || rc == kErrShortRead
                   ? NoteDamage(kErrUserMagic, FileName(dir, kKindUsers), "its records end inside one")
                   : rc;
    // Every registered program keeps its record locked while it lives: a
    // record nobody holds is left by a program that ended without leaving,
    // and its place is free for the next one.
    std::vector<bool> alive(records + 1u, false);
    uint16_t live = 0;
    for (uint16_t s = 1; s <= records; ++s)
        if (recs[s - 1].in_use == 1 && RangeLockedByOthers(fd, static_cast<int64_t>(s) * kUserRec, kUserRec)) {
            alive[s] = true;
            ++live;
        }
    if (live >= kMaxUsers) return kErrUsersFull;
    for (uint16_t s = 1; s <= records; ++s)
        if (alive[s] && std::strncmp(recs[s - 1].caller_id, Caller().id.c_str(), sizeof recs[s - 1].caller_id) == 0 &&
            !(options & 0x04)) {
            Caller().last_failed_open = Caller().id;
            return kErrAlreadyRegistered;
        }
    // The record a program of this name left behind, else the first free one,
    // else a new one at the end.
    uint16_t slot = 0;
    for (uint16_t s = 1; s <= records && !slot; ++s)
        if (!alive[s] && recs[s - 1].in_use == 1 &&
            std::strncmp(recs[s - 1].caller_id, Caller().id.c_str(), sizeof recs[s - 1].caller_id) == 0)
            slot = s;
    for (uint16_t s = 1; s <= records && !slot; ++s)
        if (!alive[s]) slot = s;
    if (!slot) slot = static_cast<uint16_t>(records + 1);
    if (LockRange(fd, static_cast<int64_t>(slot) * kUserRec, kUserRec, 2) != 0) return kErrUserLock;
    const TUserRecord u = CallerRecord();
    if ((rc = WriteAt(fd, static_cast<int64_t>(slot) * kUserRec, &u, sizeof u))) return rc;
    // The records of programs that died are freed, and the locks they still
    // mark (this caller's new record among them) are released below, once
    // the lock file is known to be the folder's.
    std::vector<uint16_t> gone;
    for (uint16_t s = 1; s <= records; ++s)
        if (!alive[s] && recs[s - 1].in_use == 1) gone.push_back(s);
    TUserRecord zero;
    std::memset(&zero, 0, sizeof zero);
    for (uint16_t s : gone)
        if (s != slot && (rc = WriteAt(fd, static_cast<int64_t>(s) * kUserRec, &zero, sizeof zero))) return rc;
    if (options & 0x04) gone.push_back(slot);
    h.users = static_cast<uint16_t>(live + 1);
    h.records = MaxOf<uint16_t>(records, slot);
    if ((rc = WriteAt(fd, 0, &h, sizeof h))) return rc;
    dir.user_slot = slot;
    const uint16_t others = static_cast<uint16_t>(h.users - 1);

    auto give_up = [&](int32_t code) {
        Unregister(fd, dir, h);
        return code;
    };
    // The working files we opened must be those of this user file.
    TSecHeader sh{};
    const int sfd = OpenWorkingFile(dir, kKindSecurities);
    rc = sfd < 0 ? sfd : ReadAt(sfd, 0, &sh, sizeof sh);
    if (!rc) rc = CheckSecHeader(dir, sh);
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    int64_t size = rc ? 0 : FileLength(sfd);
    // The header alone is a folder without securities, valid while others hold
    // it; a file short of its header, or a header claiming slots with none
    // after it, is damaged. Alone, we rebuild either from the master files.
    const bool empty_folder = size == rec && sh.slots == 0 && others > 0;
    if (!rc && size < 2 * rec && !empty_folder) rc = kErrEndOfFile;
    if (rc == kErrFileNotFound || rc == kErrEndOfFile || rc == kErrShortRead || rc == kErrSecMagic) {
        if (others > 0) {
            if (rc == kErrFileNotFound) return give_up(rc);
            if (size >= rec)
                return give_up(
                    NoteDamage(kErrSecMagic, FileName(dir, kKindSecurities),
                               "its header claims " + std::to_string(sh.slots) + " slots and it holds none"));
            return give_up(NoteHeaderDamage(dir, kKindSecurities, sh, rc, kErrSecMagic));
        }
        // Only this caller is registered: rebuild the working files from the masters.
        CloseCached(2, dir.number, fd);
        DeleteWorkingFiles(dir, false);
        dir.folder_id = NewFolderId();
        h.folder_id = dir.folder_id;
        if ((rc = WriteAt(fd, 0, &h, sizeof h))) return give_up(rc);
        return BuildOrAbandon(dir, options, fd);
    }
    if (rc) return give_up(NoteHeaderDamage(dir, kKindSecurities, sh, rc, kErrSecMagic));
    // A file that does not hold the slots its header claims is damaged: while
    // others hold it, it is left as it is, for the last of them to leave and
    // the next one alone to mend from the master files. (A record past them
    // is one being added.)
    if (size / rec - 1 < static_cast<int64_t>(sh.slots))
        return give_up(NoteDamage(
            kErrSecMagic, FileName(dir, kKindSecurities),
            "it holds " + std::to_string(size / rec - 1) + " slots, its header " + std::to_string(sh.slots)));
    TIndexHeader ih;
    if ((rc = ReadIndexHeader(dir, ih, false))) return give_up(rc);
    TLockHeader lh;
    if ((rc = ReadLockHeader(dir, lh, false))) return give_up(rc);
    ClearUserLockBits(dir, gone);
    const bool links_ok = sh.live == 0 || (sh.first && sh.last && sh.first <= sh.slots && sh.last <= sh.slots);
    // Linked again from fewer slots than the file holds, the securities past
    // the header's count would leave the folder at the last close.
    const uint32_t named = MaxOf<uint32_t>(sh.first, sh.last);
    if (!links_ok && size / rec - 1 > static_cast<int64_t>(sh.slots) && named > sh.slots)
        return give_up(NoteDamage(kErrSecMagic, FileName(dir, kKindSecurities),
                                  "its header declares " + std::to_string(sh.slots) + " slots and names slot " +
                                      std::to_string(named) + " in its list, of " + std::to_string(size / rec - 1) +
                                      " it holds"));
    if (!links_ok) {
        std::vector<TSecRecord> all(sh.slots + 1);
        TRangeGuard sec_header(sfd, 0, sizeof(TSecHeader), 1);
        if ((rc = sec_header.status())) return give_up(rc);
        rc = ReadAt(sfd, 0, all.data(), all.size() * sizeof(TSecRecord));
        if (!rc) {
            std::vector<TSecRecord> records(all.begin() + 1, all.end());
            rc = LinkAndIndex(dir, records, sh.needed_version, (options & 0x08) != 0, false, {});
        }
        sec_header.Release();
        if (rc) return give_up(rc);
        // The programs that hold the folder read the list the header names:
        // its damage is told as other damage mended is.
        return NoteDamage(kMended, FileName(dir, kKindSecurities),
                          "its header names slots " + std::to_string(sh.first) + " and " + std::to_string(sh.last) +
                              " as the list's ends, of " + std::to_string(sh.slots) + "; the list was linked again");
    }
    return 0;
}

// Joins a folder whose user file exists. Returns kRetry when the file was
// removed or replaced while we waited for its lock.
int32_t Attach(TDirectory& dir, uint32_t options) {
    const std::string users = FileName(dir, kKindUsers);
    const int fd = OpenCached(dir.number, users, 0);
    if (fd == kErrFileNotFound) return kRetry;
    if (fd < 0) return fd;
    // While registered, the user file stays open with this caller's record
    // locked: the lock tells other programs that the record's owner is alive.
    // Every other way out closes it, and every way out releases its header
    // lock first, so that a refused open never keeps others from the folder.
    TCachedFileGuard file(dir.number, fd);
    TRangeGuard header(fd, 0, sizeof(TUserHeader), 1);
    if (header.status() != 0) return kErrUserLock;
    if (!IsLiveFile(fd, users)) return kRetry;
    const int32_t rc = Join(dir, options, fd);
    if (rc == 0 || rc == kMended) {
        file.Keep();
    } else {
        dir.flags &= ~kDirIndexed;
        dir.user_slot = 0;
    }
    return rc;
}

int32_t AttachOrBuild(TDirectory& dir, uint32_t options) {
    Caller().last_failed_open.clear();
    if (!FileExists(FileName(dir, kKindMaster))) return 1;
    const std::string foreign = FileName(dir, kKindForeign);
    if (FileExists(foreign)) {
        char text[32] = {};
        const int fd = ::open(foreign.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = ::read(fd, text, 31);
            ::close(fd);
            (void)n;
        }
        char trimmed[31];
        CopyTrimmed(trimmed, text, 30);
        Caller().last_failed_open = trimmed;
        return kErrForeignUse;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int32_t rc = FileExists(FileName(dir, kKindUsers)) ? Attach(dir, options) : BuildFresh(dir, options);
        if (rc != kRetry) return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt));
    }
    return kErrUserLock;
}

void RemoveEntry(uint8_t number) {
    auto& list = Directories();
    list.erase(std::remove_if(list.begin(), list.end(), [number](const auto& d) { return d->number == number; }),
               list.end());
}

// Leaves the directory: unregisters, and when this was the last user writes
// the master files back and deletes the working files, all under the user
// file's header lock so that no program joins meanwhile.
int32_t LeaveDirectory(TDirectory& dir) {
    const std::string users = FileName(dir, kKindUsers);
    const int fd = OpenCached(dir.number, users, 0);
    if (fd < 0) return fd;
    TCachedFileGuard file(dir.number, fd);
    TRangeGuard header(fd, 0, sizeof(TUserHeader), 1);
    if (header.status() != 0) {
        file.Keep();  // still registered: the record stays locked with its file
        return kErrUserLock;
    }
    TUserHeader h;
    int32_t rc = ReadAt(fd, 0, &h, sizeof h);
    if (!rc && h.magic != kUserMagic) rc = kErrUserMagic;
    if (!rc && h.folder_id != dir.folder_id) rc = kErrFolderId;
    if (rc) return rc;
    // Others listed whose records nobody holds locked ended without leaving:
    // the last live user closes for them.
    if (h.users > 1 && RangeLockedByOthers(fd, kUserRec, 0)) return Unregister(fd, dir, h);
    // The last user.
    h.users = 0;
    if ((rc = WriteAt(fd, 0, &h, sizeof h))) return rc;
    bool regenerated = false;
    TMastersWritten written;
    TSecHeader sh{};
    const bool have_header = ReadSecHeader(dir, sh, false) == 0;
    if (!(dir.flags & kDirReadOnly)) {
        rc = RegenerateMasterFiles(dir, &written);
        if (rc) {
            CloseCached(2, dir.number, fd);
            return rc;  // the working files stay for the next open
        }
        regenerated = true;
    }
    CloseCached(2, dir.number, fd);
    DeleteFile(users);
    // A folder whose master files keep an entry left out is not empty.
    if ((dir.flags & kDirRemoveWhenEmpty) && have_header && sh.live == 0 && written.kept == 0) {
        RemoveDirectoryFiles(dir);
    } else if (regenerated && !written.xmaster_used) {
        DeleteFile(FileName(dir, kKindXMaster));
    }
    DeleteWorkingFiles(dir, false);
    if (!regenerated) RestoreMasterAttributes(dir);
    // What the master files were written with otherwise than the security
    // file held it is told, as a folder mended at its open is.
    if (!written.told.empty()) return NoteDamage(kMended, written.told.front().file, JoinedTold(written.told));
    return 0;
}

}  // namespace

int32_t WriteIndexedSecurities(TDirectory& dir, std::vector<TSecRecord>& records) {
    return LinkAndIndex(dir, records, 400, false, false, {});
}

int32_t OpenDirectory(const char* path, uint8_t* number, uint32_t options) {
    if (number) *number = 0;
    if (!path || !number) return kErrArgument;
    Caller().last_failed_open.clear();
    std::string folder;
    uint16_t drive = 0;
    if (int32_t rc = NormalizeFolder(path, folder, drive, (options & 0x01) != 0)) return rc;
    bool created = false;
    if (!FolderExists(folder)) {
        if (!(options & 0x01)) return kErrPathNotFound;
        const int32_t rc = CreateFolder(folder);
        if (rc == kErrAccess) return kErrReadOnly;
        if (rc) return rc;
        created = true;
    }
    if (::access(folder.c_str(), R_OK | X_OK) != 0) return kErrAccess;
    if (TDirectory* open = FindDirectoryByPath(folder)) {
        *number = open->number;
        if (options & 0x40) {
            ++open->open_count;
            return 0;
        }
        return kErrDirOpen;
    }
    auto& list = Directories();
    if (list.size() >= 125) return kErrTooManyDirs;
    auto& c = Caller();
    uint8_t n = 0;
    if (c.directory_counter < 125) {
        n = static_cast<uint8_t>(++c.directory_counter);
        if (FindDirectory(n)) n = 0;
    }
    if (n == 0) {
        for (int k = 1; k <= 125 && n == 0; ++k)
            if (!FindDirectory(static_cast<uint8_t>(k))) n = static_cast<uint8_t>(k);
    }
    auto d = std::make_unique<TDirectory>();
    d->number = n;
    d->path = folder;
    d->open_count = 1;
    d->drive_kind = drive;
    d->flags = kDirEMaster | ((options & 0x10) ? kDirRemoveWhenEmpty : 0) | ((options & 0x20) ? kDirFieldFiles : 0);
    if (drive == kDriveCdRom) {
        d->flags |= kDirReadOnly;
    } else {
        // The write test: a scratch file made and removed. Another program may
        // pick the same free name at the same moment; then take another.
        std::string probe;
        int fd = -1;
        for (int tries = 0; tries < 16; ++tries) {
            if (int32_t rc = BuildFileName(*d, 0, kKindTemp | kNameTemporary, probe)) return rc;
            fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST) break;
        }
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            struct stat st;
            if (::stat(folder.c_str(), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
                d->flags |= kDirReadOnly;
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            d->flags |= kDirReadOnly;
        } else {
            return CodeFromErrno(errno, kErrOpen);
        }
    }
    TDirectory* dir = d.get();
    list.push_back(std::move(d));
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->number < b->number; });
    int32_t rc = AttachOrBuild(*dir, options);
    if (rc == 1) {
        if (options & 0x02) {
            rc = BuildKalvexionDirectory(dir->number);
            if (rc == 0) rc = kBuiltMaster;
        } else if (FileExists(FileName(*dir, kKindXMaster))) {
            rc = BuildKalvexionDirectory(dir->number);
        }
    }
    if (rc < 0) {
        CloseCached(2, n);
        RemoveEntry(n);
        return rc;
    }
    if (rc == kBuiltMaster && created) rc = kCreatedAndBuilt;
    *number = n;
    return rc;
}

int32_t BuildKalvexionDirectory(uint8_t number) {
    TDirectory* dir = FindDirectory(number);
    if (!dir) return kErrDirNotOpen;
    if (dir->flags & kDirIndexed) return kErrAlreadyIndexed;
    if (dir->flags & kDirReadOnly) return kErrReadOnly;
    if (int32_t rc = CreateEmptyMasterFiles(*dir)) return rc;
    CloseCached(2, number);
    const int32_t rc = AttachOrBuild(*dir, 0);
    return rc == 1 ? kErrDirNotOpen : rc;
}

int32_t CloseDirectory(uint8_t number) {
    TDirectory* dir = FindDirectory(number);
    if (!dir) return kErrDirNotOpen;
    if (dir->open_count >= 2) {
        --dir->open_count;
        return 0;
    }
    if ((dir->flags & kDirIndexed) && !(dir->flags & kDirEvicted)) {
        CheckRegistration(*dir);
        ReleaseDirectoryLocks(*dir);
    }
    int32_t rc = 0;
    if ((dir->flags & kDirIndexed) && !(dir->flags & kDirEvicted)) {
        rc = LeaveDirectory(*dir);
        if (rc == kErrUserLock || rc == kErrUserMagic || rc == kErrFolderId) return rc;  // still registered
    }
    ReleaseDirectoryLocks(*dir);
    CloseCached(2, number);
    RemoveEntry(number);
    return rc;
}

}  // namespace kxdb
