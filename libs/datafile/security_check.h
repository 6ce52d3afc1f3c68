// security_check.h — judging the security file ~KXDB.SEC as it stands.
// Three roads read it: the open of a program alone in the folder (which
// mends what it finds), the last close (which writes the master files from
// it) and a security's lock (which reads its data file). Each decides the
// securities the slots hold by the folder's one rule (folder_evidence.h),
// so that all three take every security alike: what an open would mend the
// last close writes mended, and no lock reads a security on another's data
// file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "libs/datafile/disk_layouts.h"
#include "libs/datafile/folder_evidence.h"

namespace kxdb {

struct TDirectory;

inline constexpr uint32_t kMaxFileNumber = 6255;

// What keeps a record of the security file from standing as it is: it must
// be in use, and, unless deleted, have a symbol, name a data file and fields
// its periodicity allows. Empty when nothing does; else the reason, as a
// message goes on after naming the slot.
std::string SecRecordFault(const TSecRecord& r);

// Whether a record holds a security but for its in-use byte and deleted
// mark: one whose in-use byte or deleted mark was damaged still does.
bool SlotHoldsASecurity(const TSecRecord& r);
// Whether a slot holds a security of the folder: in use and not marked
// deleted, or one whose in-use byte or deleted mark (a delete writes 1)
// alone is damaged.
bool SlotIsLive(const TSecRecord& r);

// What judging the whole file found: its records (slot k + 1 at index k,
// each live one with the facts the rule decided, a deleted mark on a
// security still there lifted), which of them stand (a slot nothing decides
// does not), the rule's decisions (the slots' securities first, then those
// of the master files no slot holds), and the first damage as a message goes
// on after naming the file; empty when the file stands as it is.
struct TSecFileJudgement {
    std::vector<TSecRecord> records;
    std::vector<bool> sound;
    std::vector<TSecurityDecision> decisions;
    std::string fault;
    bool list_sound = true;  // the list links run once through every slot
};

// Reads and judges the records of the security file `sfd` of `size` bytes,
// whose header `sh` was read and checked: the slots its file holds, each
// live one decided with the copies the master files, the index and the disk
// hold; the deleted marks; the composites' component slots, the list and
// the chains. Returns a code only when the file cannot be read.
int32_t JudgeSecurityFile(TDirectory& dir, int sfd, const TSecHeader& sh, int64_t size, TSecFileJudgement& out);

// The security of `slot`, whose record `r` (not deleted) was just read while
// the folder is open, decided: `r` takes the facts the rule decided (its
// data file among them). A record that is not in use, a security nothing
// decides and a composite's factor that is no usable number are damage of
// the security file, told (-352) as "slot 7 (AAA-BBB D) ..."; 0 when none.
int32_t CheckHeldSecurity(TDirectory& dir, uint32_t slot, TSecRecord& r);

}  // namespace kxdb
