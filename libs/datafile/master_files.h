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
#include "libs/datafile/folder_evidence.h"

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

// One security of the master files as they stand: a MASTER entry with the
// EMASTER entry its reconciliation pairs with it (when EMASTER holds one),
// or an XMASTER entry; their bytes as read. An entry of zeros among
// MASTER's securities holds no copy of anything (`empty`).
struct TMasterSecurity {
    bool extended = false;
    size_t index = 0;  // its entry in its file, from 0
    TMasterEntry master{};
    bool paired = false;
    TEMasterEntry emaster{};
    TXMasterEntry xmaster{};
    bool empty = false;
};

// The master files read whole: their securities in order (MASTER's, then
// XMASTER's), and what an open may rewrite: MASTER as read with its header
// normalized, and whether EMASTER exists.
struct TMasterFiles {
    std::vector<TMasterSecurity> securities;
    size_t in_master = 0;
    std::vector<uint8_t> master;  // MASTER's bytes, its header normalized, cut after the securities
    bool master_changed = false;  // those bytes differ from the file
    bool have_emaster = false;
    std::vector<TEMasterEntry> emaster_read;  // EMASTER's entries as they stand, by place
};

// Reads MASTER, EMASTER and XMASTER as they stand. Returns 1 when MASTER
// does not exist; a master file damaged as a whole (cut inside an entry, a
// count past what it holds, a newer library's) is refused with a code,
// noted with what is wrong with it (NoteDamage).
int32_t ReadMasterSecurities(TDirectory& dir, TMasterFiles& out);

// What reading the master files found: how many of the securities MASTER
// lists (XMASTER the rest), each security's entry in its file (from 1), the
// entries left out, and what the reading would change in MASTER and EMASTER:
// the whole new content of each file to rewrite, empty for a file that
// stays (always, when an entry was left out: the files keep it as it is).
struct TMasterRead {
    size_t in_master = 0;
    std::vector<uint32_t> entry;
    std::vector<TKeptEntry> kept;
    std::vector<TToldItem> told;  // securities decided against MASTER
    std::vector<uint8_t> master, emaster;
};

// Reads MASTER (and EMASTER, XMASTER) into security records in slot order,
// each security decided by the folder's evidence (folder_evidence.h) from
// its MASTER entry, the EMASTER entry beside it and the disk. Nothing is
// written: unless the directory is read-only, `read` (when given) receives
// what the reconciliation changed, for WriteBackMasterFiles once the folder
// is taken. Returns 1 when MASTER does not exist; a master file damaged as a
// whole is refused, noted with what is wrong with it (NoteDamage). A
// security nothing decides is left out of `records` and listed in
// `read->kept`; one decided against its MASTER entry is told in
// `read->told`; the rest is read.
int32_t ReadMasterFiles(TDirectory& dir, std::vector<TSecRecord>& records, TMasterRead* read, bool merge = false);
// The message telling what an open decided against the master files and
// the entries it left out, "entry 3 (AAA) has periodicity 'Q'; it was left
// out ...; EMASTER: entry 2 ...", after the first one's file (`file`).
std::string OpenedText(const TMasterRead& read, std::string& file);
// The EMASTER entry of a MASTER security (not extended) as the
// reconciliation makes it: the EMASTER entry paired with it, or one built
// from MASTER, with MASTER's values taken; and with `decided` (when given)
// the facts the evidence decided.
TEMasterEntry ReconciledEMasterEntry(const TMasterSecurity& m, const TSecRecord* decided);
// The entry kept in the master files of a security nothing decides.
TKeptEntry KeptEntryOf(TDirectory& dir, const TMasterSecurity& m, const TToldItem& why);
// Writes what ReadMasterFiles found to change, the files given their normal
// attribute first.
int32_t WriteBackMasterFiles(TDirectory& dir, const TMasterRead& read);

// Writes MASTER, EMASTER and XMASTER from the security file's list, each
// security as the folder's one rule decides it, renumbering data files whose
// numbers do not fit their master file (never onto a file that is there).
// The real files are replaced only after all three temporary files are
// complete. The entries of the master files of a security nothing decides
// stay in them, as they are and where they are, their data file numbers
// given to no other security. `written` (when given) tells what the files
// hold, and what the rule decided otherwise than a slot stood.
struct TMastersWritten {
    bool xmaster_used = false;   // XMASTER holds an entry
    size_t kept = 0;             // entries an open leaves out, kept
    std::vector<TToldItem> told; // slots written otherwise than they stood, or kept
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

// A character of a file as a message shows it: 'Q', or byte 0x00.
std::string ShownCharacter(char c);

// What keeps a composite from being read: an operator and two different
// components (data file numbers) it is made of. Empty when nothing does;
// else the reason, as a message goes on after naming the entry.
std::string CompositeFault(char op, uint32_t first, uint32_t second);

// The security record of an EMASTER entry (-247 for a newer mark).
int32_t SecRecordFromEMaster(const TEMasterEntry& e, uint32_t slot, TSecRecord& r);
void SecRecordFromXMaster(const TXMasterEntry& e, uint32_t slot, TSecRecord& r);

}  // namespace kxdb
