// master_files.h — the folder's master files MASTER, EMASTER and XMASTER:
// reading and reconciling them into security records when the first user
// builds the working files, and writing them afresh from the security file
// when the last user leaves.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

// An entry of the master files that the open leaves out, as damage of that
// entry alone: its file (`extended`: XMASTER; else MASTER, with the EMASTER
// entry beside it), its place among that file's entries (from 0), its bytes
// as they stand (the last close writes them back unchanged, at that place),
// and what is wrong with it, as a message goes on after naming its file.
struct TKeptEntry {
    bool extended = false;
    size_t index = 0;
    TMasterEntry master{};
    TEMasterEntry emaster{};
    TXMasterEntry xmaster{};
    // The security as far as it reads: its data file, symbol and periodicity
    // (0 where nothing reads).
    uint32_t file_number = 0;
    std::string symbol;
    char periodicity = 0;
    std::string file, fault;
};

// What reading the master files found: how many of the securities MASTER
// lists (XMASTER the rest), each security's entry in its file (from 1), the
// entries left out, and what the reading would change in MASTER and EMASTER:
// the whole new content of each file to rewrite, empty for a file that
// stays (always, when an entry was left out: the files keep it as it is).
struct TMasterRead {
    size_t in_master = 0;
    std::vector<uint32_t> entry;
    std::vector<TKeptEntry> kept;
    std::vector<uint8_t> master, emaster;
};

// Reads MASTER (and EMASTER, XMASTER) into security records in slot order,
// reconciling EMASTER with MASTER. Nothing is written: unless the directory
// is read-only, `read` (when given) receives what the reconciliation
// changed, for WriteBackMasterFiles once the folder is taken. Returns 1 when
// MASTER does not exist; a damaged master file is refused, noted with what
// is wrong with it (NoteDamage). An entry damaged alone (a field its
// security cannot be read with, a data file another entry names, a
// composite whose components are not among the securities, a key an
// earlier entry holds, unless `merge` merges plain securities of one key) is
// left out of `records` and listed in `read->kept`, and the rest is read.
int32_t ReadMasterFiles(TDirectory& dir, std::vector<TSecRecord>& records, TMasterRead* read, bool merge = false);
// The message telling the entries an open left out, "entry 3 (AAA) has
// periodicity 'Q'; XMASTER: entry 2 ...", after the first one's file.
std::string KeptEntriesText(const std::vector<TKeptEntry>& kept);
// Writes what ReadMasterFiles found to change, the files given their normal
// attribute first.
int32_t WriteBackMasterFiles(TDirectory& dir, const TMasterRead& read);

// Writes MASTER, EMASTER and XMASTER from the security file's list, renumbering
// data files whose numbers do not fit their master file. The real files are
// replaced only after all three temporary files are complete. The entries
// the master files hold that an open leaves out stay in them, as they are
// and where they are, their data file numbers given to no other security.
// `written` (when given) tells what the files hold.
struct TMastersWritten {
    bool xmaster_used = false;  // XMASTER holds an entry
    size_t kept = 0;            // entries an open leaves out, kept
};
int32_t RegenerateMasterFiles(TDirectory& dir, TMastersWritten* written = nullptr);

// Creates an empty MASTER and EMASTER where they are missing.
int32_t CreateEmptyMasterFiles(TDirectory& dir);

// Where a rewrite of MASTER or EMASTER stands when the hook is called: its
// temporary file made, or written whole but not yet in the file's place.
enum class TMasterWriteStage { kTempMade, kTempWritten };
using TMasterWriteHook = std::function<void(const std::string& name, TMasterWriteStage stage)>;
// For tests that stop a process inside the rewrite; empty in the programs.
TMasterWriteHook& MasterWriteHook();

// What keeps a composite from being read: an operator and two different
// components (data file numbers) it is made of. Empty when nothing does;
// else the reason, as a message goes on after naming the entry.
std::string CompositeFault(char op, uint32_t first, uint32_t second);

// The security record of an EMASTER entry (-247 for a newer mark).
int32_t SecRecordFromEMaster(const TEMasterEntry& e, uint32_t slot, TSecRecord& r);
void SecRecordFromXMaster(const TXMasterEntry& e, uint32_t slot, TSecRecord& r);

}  // namespace kxdb
