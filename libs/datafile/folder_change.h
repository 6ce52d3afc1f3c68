// folder_change.h — a change to a folder's securities, judged whole before
// anything is written.
// Adding, deleting, renaming or copying a security touches more than its own
// record: the composites made of it, the components a new composite reads,
// the data file its number names. Every such change first takes, through
// one TFolderChange, the lock of each security it will touch, at the level
// it needs; each lock decides the security by the folder's one rule
// (folder_evidence.h), so the change acts on the data file and components
// every copy of the folder's facts decides, and a security nothing decides
// is refused with its damage and never acted on. The composites of a
// security are those the rule decides are made of it; a slot nothing
// decides that may be one of them refuses the change. Only when every
// security stands does the change write; a refusal releases what it took
// and leaves the folder as it was.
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

    // Takes the lock of `handle` at `type`, which decides the security as
    // any lock does. A security the caller holds already at `held` (by
    // default `type`) or above was decided by that lock; held lower it is
    // -319.
    int32_t Take(KXDBSecurityHandle handle, int type, int held = 0);

    // The live composites of the plain security `r` of `slot` (taken by
    // Take, so decided): those the rule decides are made of its data file.
    // A slot nothing decides whose record names it as a component is damage
    // (-352), told.
    int32_t CompositesOf(uint32_t slot, const TSecRecord& r, std::vector<uint32_t>& composites);

private:
    TDirectory& dir_;
    std::vector<KXDBSecurityHandle> taken_;
};

}  // namespace kxdb
