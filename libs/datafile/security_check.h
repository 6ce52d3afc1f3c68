// security_check.h — judging the security file ~KXDB.SEC as it stands.
// Three roads read it: the open of a program alone in the folder (which
// mends what it finds from the master files), the last close (which writes
// the master files from it) and a security's lock (which reads its data
// file). They share these checks, so that what an open would mend the last
// close never writes into the master files, and no lock reads a security
// on another's data file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

inline constexpr uint32_t kMaxFileNumber = 6255;

// What keeps a record of the security file from standing as it is: it must
// be in use, and, unless deleted, have a symbol, name a data file and fields
// its periodicity allows. Empty when nothing does; else the reason, as a
// message goes on after naming the slot.
std::string SecRecordFault(const TSecRecord& r);

// What judging the whole file found: its records (slot k + 1 at index k, a
// deleted mark on a security still there lifted), which of them stand, and
// the first damage as a message goes on after naming the file; empty when
// the file stands as it is.
struct TSecFileJudgement {
    std::vector<TSecRecord> records;
    std::vector<bool> sound;
    std::string fault;
};

// Reads and judges the records of the security file `sfd` of `size` bytes,
// whose header `sh` was read and checked: the slots its header claims, each
// record, each against what the master files list with its data file number
// (the key and components no export changes, unless the index shows an
// export gave the slot its key; the fields mask against the record width its
// data file shows), the data files they name (one security each, and there
// unless the master files list the security with it), the keys (one slot
// each), the composites' components and names, the list and the chains. A
// slot the master files list otherwise is taken back from them field by
// field in `records` (its other fields as they are), and told. A slot's data
// file that another slot names too stays with the security the master files
// list with it. Returns a code only when the file cannot be read.
int32_t JudgeSecurityFile(TDirectory& dir, int sfd, const TSecHeader& sh, int64_t size, TSecFileJudgement& out);

// What keeps the security of `slot`, whose record `r` (not deleted) was just
// read while the folder is held, from being read: a field its record cannot
// hold, a composite's factor that is no usable number, a data file number
// another security names (unless the master files list this one with it), a
// plain security's data file that is not there under a number the master
// files do not give it, what JudgeSecurityFile would take back from the
// master files, a key another slot holds (the data file's checks are left
// out when `need_data_file` is false: a security locked to be deleted, or to
// be written whole). Each is damage of the security file, told (-352) as
// "slot 7 (AAA-BBB D) ..."; 0 when none. (A data file gone from under the
// number the master files give it is made anew.)
int32_t CheckHeldSecurity(TDirectory& dir, uint32_t slot, const TSecRecord& r, bool need_data_file);

}  // namespace kxdb
