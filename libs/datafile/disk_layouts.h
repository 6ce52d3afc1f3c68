// disk_layouts.h — every record the library keeps on disk, byte for byte.
// Master files (MASTER, EMASTER, XMASTER), the data-file header and the
// working files (~KXDB.SEC, ~KXDB.INX, ~KXDB.LCK, ~KXDB.USR). All integers are
// little-endian and records are packed; the static_asserts pin every offset
// other programs rely on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

// Describes the disk records as packed structs whose fields sit at fixed offsets, so that a whole
// record can be moved between a file and memory. In these files record 0 is a header of the same
// size as the entries after it, which puts record n at n times the record size. Master entries
// refer to composite components by file number; the security file adds slot numbers, which the
// index entries also use. The headers of the master, security, index, lock and user files carry a
// folder id that ties them to one folder. Changing a field's width moves all that follow it, and
// the asserts then stop the build.
inline constexpr uint32_t kSecMagic = 0x4D15FE5D;
inline constexpr uint32_t kIndexMagic = 0x4D1DFE5D;
inline constexpr uint32_t kLockMagic = 0x4D17FE5D;
inline constexpr uint32_t kUserMagic = 0x4D01FE5D;
inline constexpr uint32_t kXMasterMagic = 0x4D58FE5D;
inline constexpr uint16_t kFormatVersion = 800;
// MakeHandle has the same limit of 6000 written out, so the two must change together.
inline constexpr int kMaxSecurities = 6000;

// One of two fields of a packed record, by value: a choice between the
// fields themselves would bind a reference to a field that is not aligned.
template <typename T>
constexpr T FieldOf(bool first, T a, T b) noexcept {
    return first ? a : b;
}
// Tied to the lock record: 32 holder bytes of 8 bits give one bit for each of 256 user slots.
inline constexpr int kMaxUsers = 256;
// Stays below 65536, so a record number fits in 16 bits.
inline constexpr int kMaxRecords = 65500;

#pragma pack(push, 1)

struct TMasterHeader {          // MASTER record 0, 53 bytes
    uint16_t count;
    uint16_t highest_file;
    uint8_t zero[45];
    uint32_t folder_id;
};
static_assert(sizeof(TMasterHeader) == 53);
static_assert(offsetof(TMasterHeader, folder_id) == 49);

struct TMasterEntry {           // MASTER entry, 53 bytes
    // One byte, so a MASTER entry cannot name a data file above 255. EMASTER has two bytes for the
    // number and XMASTER four.
    uint8_t file_number;
    uint16_t kind;              // always 101
    uint8_t width;
    uint8_t fields;
    uint8_t zero1[2];
    char name[16];              // blank padded
    uint8_t zero2[2];
    // Kept as raw bytes because MBF is not the machine's float format; the value has to pass
    // through MbfToFloat and FloatToMbf.
    uint8_t first_date[4];      // MBF disk date
    uint8_t last_date[4];
    char periodicity;
    uint16_t interval;
    char symbol[14];            // blank padded
    uint8_t symbol_end;
    char star;
    uint8_t zero3;
};
static_assert(sizeof(TMasterEntry) == 53);
static_assert(offsetof(TMasterEntry, name) == 7);
static_assert(offsetof(TMasterEntry, first_date) == 25);
static_assert(offsetof(TMasterEntry, periodicity) == 33);
static_assert(offsetof(TMasterEntry, symbol) == 36);
static_assert(offsetof(TMasterEntry, star) == 51);

// The first 53 bytes have the same layout as the MASTER header, count to folder id, and the text
// begins right behind them at offset 53.
struct TEMasterHeader {         // EMASTER record 0, 192 bytes
    uint16_t count;
    uint16_t highest_file;
    uint8_t zero1[45];
    uint32_t folder_id;
    char text[44];
    uint8_t zero2[95];
};
static_assert(sizeof(TEMasterHeader) == 192);
static_assert(offsetof(TEMasterHeader, text) == 53);

struct TEMasterEntry {          // EMASTER entry, 192 bytes
    char mark[2];               // "41" or "66"
    uint16_t file_number;
    uint8_t zero1[2];
    uint8_t fields;
    uint16_t mask;
    char star;
    uint8_t zero2;
    // One byte longer than the 14 characters of a MASTER symbol, which leaves room for a closing
    // zero.
    char symbol[15];
    uint8_t zero3[6];
    char name[17];
    uint8_t zero4[11];
    char periodicity;
    uint8_t zero5;
    uint16_t interval;
    // Declared as float, so these dates and times are IEEE singles in the file, unlike the MBF
    // dates of a MASTER entry.
    float first_date;
    float first_time;
    float last_date;
    float last_time;
    float session_start;
    float session_end;
    uint16_t composite;
    char second_symbol[15];
    uint8_t zero6[6];
    char op;
    uint8_t zero7[2];
    float factor1;
    float factor2;
    // Components are named by data-file number here, and 16 bits limit them to 65535, the same
    // range as file_number above.
    uint16_t component1_file;
    uint16_t component2_file;
    int32_t base_date;
    uint8_t price_fraction;
    int32_t additional_date;
    int32_t additional_value;
    // Holds names that do not fit the 17 bytes of name; 46 bytes is also the name width in XMASTER
    // and in the security file.
    char full_name[46];
    uint8_t large_file;
    // Six bytes of the same size in EMASTER, XMASTER and security records, so they can pass from
    // one to another unchanged.
    uint8_t carried[6];
};
static_assert(sizeof(TEMasterEntry) == 192);
static_assert(offsetof(TEMasterEntry, symbol) == 11);
static_assert(offsetof(TEMasterEntry, name) == 32);
static_assert(offsetof(TEMasterEntry, periodicity) == 60);
static_assert(offsetof(TEMasterEntry, first_date) == 64);
static_assert(offsetof(TEMasterEntry, composite) == 88);
static_assert(offsetof(TEMasterEntry, op) == 111);
static_assert(offsetof(TEMasterEntry, factor1) == 114);
static_assert(offsetof(TEMasterEntry, base_date) == 126);
static_assert(offsetof(TEMasterEntry, price_fraction) == 130);
static_assert(offsetof(TEMasterEntry, full_name) == 139);
static_assert(offsetof(TEMasterEntry, large_file) == 185);

struct TXMasterHeader {         // XMASTER record 0, 150 bytes
    uint32_t magic;
    uint16_t version;
    uint32_t folder_id;
    uint32_t count;
    uint32_t count_again;
    uint32_t next_file;
    char text[44];
    uint8_t zero[84];
};
static_assert(sizeof(TXMasterHeader) == 150);
static_assert(offsetof(TXMasterHeader, next_file) == 18);

// From symbol to carried, the fields have the order and widths of a security record. That record
// has a four-byte slot after in_use, so its offsets are 4 higher: file_number is at 65 here and at
// 69 there.
struct TXMasterEntry {          // XMASTER entry, 150 bytes
    uint8_t in_use;
    char symbol[15];
    char name[46];
    char periodicity;
    uint16_t interval;
    uint32_t file_number;
    uint8_t price_fraction;
    uint16_t mask;
    char second_symbol[15];
    char op;
    float factor1;
    float factor2;
    uint32_t component1_file;
    uint32_t component2_file;
    int32_t base_date;
    int32_t first_date;
    int32_t first_time;
    int32_t last_date;
    int32_t last_time;
    int32_t session_start;
    int32_t session_end;
    int32_t additional_date;
    int32_t additional_value;
    uint8_t composite;
    uint8_t star;
    uint8_t deleted;
    uint8_t large_file;
    uint8_t carried[6];
};
static_assert(sizeof(TXMasterEntry) == 150);
static_assert(offsetof(TXMasterEntry, file_number) == 65);
static_assert(offsetof(TXMasterEntry, mask) == 70);
static_assert(offsetof(TXMasterEntry, base_date) == 104);
static_assert(offsetof(TXMasterEntry, composite) == 140);

struct TSecHeader {             // ~KXDB.SEC record 0, 178 bytes
    uint32_t magic;
    uint16_t version;
    uint32_t folder_id;
    uint32_t slots;
    uint32_t live;
    uint32_t first;
    uint32_t last;
    uint32_t next_file;
    char text[44];
    uint8_t zero1;
    uint16_t needed_version;
    uint8_t zero2[101];
};
static_assert(sizeof(TSecHeader) == 178);
static_assert(offsetof(TSecHeader, next_file) == 26);
static_assert(offsetof(TSecHeader, needed_version) == 75);

// Holds what an XMASTER entry holds, then 24 bytes of links. The first 154 bytes are the 150 of
// the XMASTER entry plus the 4 of slot.
struct TSecRecord {             // ~KXDB.SEC slot, 178 bytes
    uint8_t in_use;
    uint32_t slot;
    char symbol[15];
    char name[46];
    char periodicity;
    // Signed here but unsigned in the master and index entries, so an interval above 32767 would
    // turn negative in this record.
    int16_t interval;
    uint32_t file_number;
    uint8_t price_fraction;
    uint16_t mask;
    char second_symbol[15];
    char op;
    float factor1;
    float factor2;
    uint32_t component1_file;
    uint32_t component2_file;
    int32_t base_date;
    int32_t first_date;
    int32_t first_time;
    int32_t last_date;
    int32_t last_time;
    int32_t session_start;
    int32_t session_end;
    int32_t additional_date;
    int32_t additional_value;
    uint8_t composite;
    uint8_t star;
    uint8_t deleted;
    uint8_t large_file;
    uint8_t carried[6];
    // link part, rewritten on its own when a neighbour changes
    uint32_t component1_slot;
    uint32_t component2_slot;
    // Links are slot numbers and not file offsets; slot n lies at n * 178, since the header takes
    // record 0.
    uint32_t prev;
    uint32_t next;
    uint32_t next_of_first;
    uint32_t next_of_second;
};
static_assert(sizeof(TSecRecord) == 178);
static_assert(offsetof(TSecRecord, symbol) == 5);
static_assert(offsetof(TSecRecord, periodicity) == 66);
static_assert(offsetof(TSecRecord, file_number) == 69);
static_assert(offsetof(TSecRecord, mask) == 74);
static_assert(offsetof(TSecRecord, op) == 91);
static_assert(offsetof(TSecRecord, base_date) == 108);
static_assert(offsetof(TSecRecord, additional_value) == 140);
static_assert(offsetof(TSecRecord, composite) == 144);
static_assert(offsetof(TSecRecord, large_file) == 147);
static_assert(offsetof(TSecRecord, component1_slot) == 154);
static_assert(offsetof(TSecRecord, prev) == 162);
static_assert(offsetof(TSecRecord, next_of_second) == 174);
// The link part runs from component1_slot to the end of the record: six 4-byte numbers, 154 + 24 =
// 178. A field added before it or among the links means changing these two constants as well.
inline constexpr size_t kSecLinkOffset = 154;
inline constexpr size_t kSecLinkSize = 24;

struct TIndexHeader {           // ~KXDB.INX record 0, 38 bytes
    uint32_t magic;
    uint16_t version;
    uint32_t folder_id;
    uint32_t count;
    uint8_t zero[24];
};
static_assert(sizeof(TIndexHeader) == 38);

// The first 34 bytes identify the security by symbols, operator, periodicity and interval; the
// last four lead to its slot in the security file.
struct TIndexEntry {            // ~KXDB.INX entry, 38 bytes
    char symbol[15];
    char second_symbol[15];
    char op;
    char periodicity;
    uint16_t interval;
    uint32_t slot;
};
static_assert(sizeof(TIndexEntry) == 38);
static_assert(offsetof(TIndexEntry, op) == 30);
static_assert(offsetof(TIndexEntry, slot) == 34);

struct TLockHeader {            // ~KXDB.LCK record 0, 37 bytes
    uint32_t magic;
    uint16_t version;
    uint32_t folder_id;
    uint32_t count;
    uint8_t zero[23];
};
static_assert(sizeof(TLockHeader) == 37);

// Slots count from 1. Slot 10 gives byte 9 / 8 = 1 and bit 0x80 >> 1 = 0x40, and slot 256 takes
// the lowest bit of the last byte.
struct TLockRecord {            // ~KXDB.LCK record n, 37 bytes
    uint8_t type;
    uint8_t holders[32];        // bit 0x80 >> ((slot-1) % 8) of byte (slot-1) / 8
    uint8_t zero[4];
};
static_assert(sizeof(TLockRecord) == 37);

struct TUserHeader {            // ~KXDB.USR record 0, 71 bytes
    uint32_t magic;
    uint16_t version;
    uint32_t folder_id;
    uint16_t users;
    uint16_t records;
    uint8_t zero1;
    // Two bytes are needed, since the limit of 256 users does not fit in one.
    uint16_t capacity;
    char build_date[12];
    char version_text[6];
    uint8_t zero2[36];
};
static_assert(sizeof(TUserHeader) == 71);
static_assert(offsetof(TUserHeader, capacity) == 15);
static_assert(offsetof(TUserHeader, build_date) == 17);
static_assert(offsetof(TUserHeader, version_text) == 29);

struct TUserRecord {            // ~KXDB.USR record s, 71 bytes
    uint8_t in_use;
    int32_t instance;
    // A caller id is application ":" user, and both parts with the colon have to share these 62
    // bytes.
    char caller_id[62];
    uint8_t zero[4];
};
static_assert(sizeof(TUserRecord) == 71);

#pragma pack(pop)

static_assert(sizeof(KXDBPriceRecord) == 36);
static_assert(offsetof(KXDBPriceRecord, fields) == 32);
static_assert(sizeof(KXDBSecurityInfo) == 148);
static_assert(offsetof(KXDBSecurityInfo, symbol) == 54);
static_assert(offsetof(KXDBSecurityInfo, periodicity) == 69);
static_assert(offsetof(KXDBSecurityInfo, second_symbol) == 81);
static_assert(offsetof(KXDBSecurityInfo, factor1) == 100);
static_assert(offsetof(KXDBSecurityInfo, fields) == 144);
static_assert(sizeof(KXDBSecurityID) == 44);
static_assert(offsetof(KXDBSecurityID, interval) == 22);
static_assert(offsetof(KXDBSecurityID, op) == 43);
static_assert(sizeof(KXDBSecurityUpdate) == 148);
static_assert(offsetof(KXDBSecurityUpdate, base_date) == 68);
static_assert(offsetof(KXDBSecurityUpdate, factor1) == 88);
static_assert(offsetof(KXDBSecurityUpdate, set_name) == 104);
static_assert(offsetof(KXDBSecurityUpdate, set_additional_value) == 144);
static_assert(sizeof(KXDBDirectoryStatus) == 40);
static_assert(sizeof(KXDBDateTime) == 8);

}  // namespace kxdb
