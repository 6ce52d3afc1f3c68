// folder_change.h — a change to a folder's securities, judged whole before
// anything is written.
// Adding, deleting, renaming or copying a security touches more than its own
// record: the composites made of it, the components a new composite reads,
// the data file its number names. Every such change first takes, through
// one TFolderChange, the lock of each security it will touch, at the level
// it needs; each lock judges the record as a lock does while others hold the
// folder, and the change judges it against the master files by its key, so
// a data file number damaged to another's, or to one no file has, is refused
// with the damage and never acted on. The composites of a security are found
// both by the data file its record names and by what the master files list
// of it; where the two disagree the change is refused. Only when every
// security stands does the change write; a refusal releases what it took and
// leaves the folder as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

class TFolderChange {
public:
    explicit TFolderChange(TDirectory& dir) : dir_(dir) {}
    TFolderChange(const TFolderChange&) = delete;
    TFolderChange& operator=(const TFolderChange&) = delete;
    // Releases every lock it took that the change did not use up.
    ~TFolderChange();

    // Takes the lock of `handle` at `type` (judging its record as any lock
    // does) and judges a plain security against the master files. A security
    // the caller holds already at `held` (by default `type`) or above was
    // judged by that lock and is judged here against the master files; held
    // lower it is -319.
    int32_t Take(KXDBSecurityHandle handle, int type, int held = 0);

    // Judges the record `r` of `slot` against the master files by its key:
    // a plain security whose data file is not there while the master files
    // list its key with another file that is, which no other security
    // names; a composite whose components are not those the master files
    // list for its key. Damage of the security file (-352), told; else 0.
    int32_t JudgeIdentity(uint32_t slot, const TSecRecord& r);

    // The live composites of the plain security `r` of `slot` (judged by
    // Take): those whose records name its data file. A composite the master
    // files list of its data file whose record names others, or one whose
    // record names it but the master files list of others, is damage (-352).
    int32_t CompositesOf(uint32_t slot, const TSecRecord& r, std::vector<uint32_t>& composites);

private:
    int32_t LoadRecords();
    const std::vector<TSecRecord>& Listed();
    const TSecRecord* ListedByKey(const TSecRecord& r);
    int32_t Damage(uint32_t slot, const TSecRecord& r, const std::string& what);

    TDirectory& dir_;
    std::vector<KXDBSecurityHandle> taken_;
    bool records_loaded_ = false;
    std::vector<TSecRecord> records_;  // slot k + 1 at index k
    bool listed_loaded_ = false;
    std::vector<TSecRecord> listed_;  // what the master files list, live ones
};

}  // namespace kxdb
