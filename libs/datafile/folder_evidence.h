// folder_evidence.h — the one rule that decides a folder's securities from
// the copies of their facts.
//
// A security's facts stand in several places: its MASTER entry and the
// EMASTER entry beside it, or its XMASTER entry; its slot of the security
// file while the folder is open (with the symbol index, which witnesses the
// key an export gave the slot); and the disk, which shows which data files
// are there and the record width each one's header and length agree on.
// Every road that reads or writes a folder asks this unit (the first open,
// the open of a program alone after a killed one, a lock, a walk, a change,
// the last close), so that each takes every security the same way:
// - Each fact of a security (what it is: plain, or a composite of an
//   operator and two components; its periodicity and interval; its data
//   file number; its symbol; its fields mask) is read from its copies in
//   their order: at the first open MASTER before EMASTER; while the folder
//   is open the master files before the slot for what no export changes
//   (what it is, its periodicity, its data file number, and its symbol
//   unless the index witnesses the slot's), the slot first for its fields
//   mask.
// - The first copy's value stands wherever it can be, the disk agrees with
//   it and no other security holds it. Where it cannot be (a periodicity no
//   security has, a composite without components), where the disk does not
//   bear it out while another copy's value it does (a data file that is not
//   there, a plain security without a data file while another copy makes it
//   a composite of securities that are there, a record width the data
//   file's header and length do not agree on), or where another security
//   holds it (a data file, a key), the next copy's value decides.
// - A data file number or a key that several securities claim goes to the
//   one more of whose copies give it; the others take their next copies'
//   values. Where as many copies give it to each, nothing decides: never
//   which entry comes first.
// - A security nothing decides is refused, told with its place and the
//   field, and its entries are kept in the master files as they stand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;
struct TMasterFiles;

// One item of what a decision tells: the file it names and what, as a
// message goes on after the file's name ("entry 3 (CCC) names data file 11,
// which is not there; EMASTER gives it data file 3").
struct TToldItem {
    std::string file, text;
};

// The items as one message after the first item's file name: each further
// item begins with its own file's name.
std::string JoinedTold(const std::vector<TToldItem>& items);

// What the rule decided of one security.
struct TSecurityDecision {
    int master = -1;    // its security of the master files (index into TMasterFiles::securities); -1 none
    uint32_t slot = 0;  // its slot of the security file; 0 none
    bool decided = false;
    // The decided record (when decided): the first copy's fields, with each
    // fact the rule decides set to the value it decided; slot 0, links zero.
    TSecRecord rec{};
    // Decided against its first copy: what was wrong there and what decided.
    std::vector<TToldItem> told;
    // Nothing decides (when not decided): its place and the field.
    TToldItem refused;
};

// Decides every security of the folder. `masters`: the master files as
// read (null when they cannot be read, which then decide nothing).
// `slots`: the records of the security file while the folder is open (slot
// k + 1 at index k; records not in use or marked deleted are no security),
// null at the first open. With `merge`, plain securities of one key are left
// to be merged (the open's option) instead of contesting it. Securities of
// the master files no slot holds come last (deleted while the folder is
// open, or left out when it was opened).
std::vector<TSecurityDecision> DecideSecurities(TDirectory& dir, const TMasterFiles* masters,
                                                const std::vector<TSecRecord>* slots, bool merge = false);

// The master files as read, for the callers that judge while the folder is
// open: read again only when one of them changed (they change at a first
// open and a last close). Null when they cannot be read (or MASTER is
// missing); the damage is not what the caller tells.
const TMasterFiles* CurrentMasterFiles(TDirectory& dir);

// The security of `slot` decided, with `r` as its record (the others as the
// security file holds them): 0 with `r`'s facts set to what was decided, or
// the damage of the security file (-352) told: "slot 7 (AAA-BBB D) ...".
// A slot past those the file holds (one being added) is taken as it is.
int32_t DecideSlot(TDirectory& dir, uint32_t slot, TSecRecord& r);

// Sets the facts the rule decides (what the security is, its periodicity,
// interval, data file, symbols and fields mask, and a composite's factors)
// of `r` to those of `decided`; every other field of `r` stays.
void TakeDecidedFacts(TSecRecord& r, const TSecRecord& decided);

// The same without telling, for a walk's view of a slot it does not hold
// locked: `r` takes the decided facts when the slot is decided; else it
// stays as read. Cheap for a slot whose key the symbol index witnesses.
void DecidedView(TDirectory& dir, uint32_t slot, TSecRecord& r);

// Whether a data file number may take a new data file: no data file has it,
// and no slot of the security file, no entry of any master file (listed,
// left out or kept) and no copy of a composite's components names it.
bool DataFileNumberFree(TDirectory& dir, uint32_t number, const std::vector<TSecRecord>& slots);

// Whether an entry of the master files that nothing decides (one an open
// leaves out, and the last close keeps) holds the key of `r`.
bool KeyKeptInMasters(TDirectory& dir, const TSecRecord& r);

}  // namespace kxdb
