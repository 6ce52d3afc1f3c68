// master_files.cpp — reading, reconciling and regenerating the master files.
#include "libs/datafile/master_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "libs/datafile/data_file.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/security_check.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/symbol_index.h"
#include "platform/file_replace.h"

namespace kxdb {
namespace {

const char kHeaderText[44] = "Kalvexion data folder";
// A folder a newer library wrote is refused whole: nothing here may judge,
// mend or rewrite what it cannot read.
const char* const kNewerThanRead =
    ", newer than this library reads; the folder is left as it is, for the program that wrote it";

float MbfField(const uint8_t* p) { return MbfToFloat(p, 0); }

std::string BlankField(const char* f, size_t width) { return TrimmedField(f, width); }

void PutBlank(char* f, size_t width, const std::string& s) {
    std::memset(f, ' ', width);
    std::memcpy(f, s.data(), std::min(width, s.size()));
}

std::string NormalizedSymbol(const std::string& s) {
    std::string r = s.substr(0, 14);
    if (r.empty()) {
        auto& c = Caller();
        c.invalid_symbol_counter = c.invalid_symbol_counter % 32000 + 1;
        r = "INVALID" + std::to_string(c.invalid_symbol_counter);
    }
    return r;
}

// Normalized view of one MASTER entry, for comparing with EMASTER.
struct TMasterView {
    std::string symbol, name;
    char periodicity = 0;
    uint16_t interval = 0;
    int fields = 0;
    uint32_t file_number = 0;
    float first_date = 0, last_date = 0;
    char star = ' ';
    bool composite = false;
};

TMasterView ViewOf(const TMasterEntry& m) {
    TMasterView v;
    v.symbol = NormalizedSymbol(BlankField(m.symbol, 14));
    v.name = BlankField(m.name, 16);
    v.periodicity = m.periodicity;
    v.composite = std::islower(static_cast<unsigned char>(m.periodicity)) != 0;
    v.interval = m.interval;
    v.fields = m.fields;
    v.file_number = m.file_number;
    v.first_date = MbfField(m.first_date);
    v.last_date = MbfField(m.last_date);
    v.star = m.star;
    return v;
}

TMasterView ViewOf(const TEMasterEntry& e) {
    TMasterView v;
    v.symbol = TrimmedField(e.symbol, 14);
    v.name = TrimmedField(e.name, 16);
    v.periodicity = e.periodicity;
    v.composite = e.composite != 0;
    v.interval = e.interval;
    v.fields = e.fields;
    v.file_number = e.file_number;
    v.first_date = e.first_date;
    v.last_date = e.last_date;
    v.star = e.star;
    return v;
}

int Difference(const TMasterView& m, const TMasterView& e) {
    int d = 0;
    if (m.symbol != e.symbol) d |= 0x10;
    if (m.periodicity != e.periodicity || m.composite != e.composite) d |= 0x80;
    if (m.interval != e.interval) d |= 0x40;
    if (m.fields != e.fields) d |= 0x20;
    if (m.name != e.name) d |= 0x08;
    if (m.file_number != e.file_number) d |= 0x04;
    if (m.first_date != e.first_date) d |= 0x02;
    if (m.last_date != e.last_date) d |= 0x01;
    return d;
}

int IdentityCount(int d) { return ((d & 0x10) ? 1 : 0) + ((d & 0x08) ? 1 : 0) + ((d & 0x04) ? 1 : 0); }

bool IsIntraday(char p) { return std::toupper(static_cast<unsigned char>(p)) == 'I'; }

const char* MarkFor(bool intraday, bool large, int32_t first, int32_t last) {
    return (!intraday && !large && first >= 19000101 && first <= 19991231 && last <= 19991231) ? "41" : "66";
}

void TakeMasterValues(TEMasterEntry& e, const TMasterEntry& m, const TMasterView& v) {
    PutField(e.symbol, sizeof e.symbol, v.symbol);
    if (TrimmedField(e.name, 16) != v.name) {
        PutField(e.name, sizeof e.name, v.name);
        std::memset(e.full_name, 0, sizeof e.full_name);
    }
    e.periodicity = m.periodicity;
    e.fields = m.fields;
    e.interval = m.interval;
    e.first_date = v.first_date;
    e.last_date = v.last_date;
    e.file_number = m.file_number;
    e.star = m.star == '*' ? '*' : ' ';
}

TEMasterEntry NewEMasterEntry(const TMasterEntry& m, const TMasterView& v) {
    TEMasterEntry e;
    std::memset(&e, 0, sizeof e);
    e.file_number = m.file_number;
    e.fields = m.fields;
    const bool lower = std::islower(static_cast<unsigned char>(m.periodicity)) != 0;
    const bool intraday = IsIntraday(m.periodicity);
    e.mask = StandardMask(m.fields, intraday);
    e.star = m.star == '*' ? '*' : ' ';
    e.interval = m.interval;
    PutField(e.symbol, sizeof e.symbol, v.symbol);
    PutField(e.name, sizeof e.name, v.name);
    e.periodicity = m.periodicity;
    e.composite = lower ? 1 : 0;
    e.first_date = v.first_date;
    e.last_date = v.last_date;
    const int32_t fd = DiskDateToDate(v.first_date);
    e.base_date = fd;
    std::memcpy(e.mark, MarkFor(intraday, false, fd, DiskDateToDate(v.last_date)), 2);
    return e;
}

int32_t ReadWhole(const std::string& name, bool read_only, std::vector<uint8_t>& bytes) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CodeFromErrno(errno, kErrOpen);
    (void)read_only;
    const int64_t size = FileLength(fd);
    int32_t rc = size < 0 ? static_cast<int32_t>(size) : 0;
    if (!rc) {
        bytes.resize(static_cast<size_t>(size));
        if (size > 0) rc = ReadAt(fd, 0, bytes.data(), bytes.size());
    }
    ::close(fd);
    return rc;
}

// The master files are read by other programs too: they are never written
// in place, where a kill or a full disk between the truncation and the write
// would leave one empty. Each file's new content goes to a temporary file
// beside it; only when every one is on disk whole are they renamed over
// their files, keeping the names, the rights and every byte of the layouts.
struct TWholeFile {
    std::string name;
    const std::vector<uint8_t>* bytes;
};

// The code of the step that failed: the system's error when it left one,
// else the step's own.
int32_t FailedStep(int32_t step) {
    const int32_t rc = CodeFromErrno(errno, step);
    return rc ? rc : step;
}

int32_t ReplaceWholeFiles(std::initializer_list<TWholeFile> files) {
    std::vector<std::unique_ptr<platform::TFileReplacement>> made;
    for (const TWholeFile& f : files) {
        errno = 0;
        made.push_back(std::make_unique<platform::TFileReplacement>(f.name));
        if (!made.back()->IsOpen()) return FailedStep(kErrOpen);
        if (const auto& hook = MasterWriteHook()) hook(f.name, TMasterWriteStage::kTempMade);
        const std::string_view data(reinterpret_cast<const char*>(f.bytes->data()), f.bytes->size());
        if (!made.back()->Write(data)) return FailedStep(kErrWrite);
        if (const auto& hook = MasterWriteHook()) hook(f.name, TMasterWriteStage::kTempWritten);
    }
    for (auto& file : made) {
        errno = 0;
        if (!file->Commit()) return FailedStep(kErrWrite);
    }
    return 0;
}

bool KnownPeriodicity(char p) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(p)));
    return u == 'I' || u == 'D' || u == 'W' || u == 'M';
}

// Whether a field count and a mask can describe a security's data file:
// anything else would read its records at the wrong width.
bool SoundFields(int fields, uint16_t mask, char periodicity) {
    return CountBits(mask) == fields && IsStandardMask(mask, IsIntraday(periodicity));
}

// A character of a file as a message shows it.
std::string Shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    char text[16];
    if (u >= 0x20 && u < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", u);
    return text;
}

// "entry 7 (GOLD)": an entry of a master file as a message names it.
std::string EntryName(size_t number, const std::string& symbol) {
    return "entry " + std::to_string(number) + (symbol.empty() ? "" : " (" + symbol + ")");
}

// What keeps a MASTER entry from listing a security: a data file, a known
// periodicity, a field count and the record width it gives. Empty when
// nothing does.
std::string MasterEntryFault(const TMasterEntry& m) {
    if (m.file_number == 0) return "names no data file";
    if (!KnownPeriodicity(m.periodicity)) return "has periodicity " + Shown(m.periodicity);
    if (!SoundFields(m.fields, StandardMask(m.fields, IsIntraday(m.periodicity)), m.periodicity))
        return "has " + std::to_string(m.fields) + " fields";
    if (m.width != 4 * m.fields)
        return "has records of " + std::to_string(m.width) + " bytes for " + std::to_string(m.fields) + " fields";
    return {};
}

// The same of an XMASTER entry; a composite names its operator and two
// components (a plain security's flag gone wrong would drop it).
std::string XMasterEntryFault(const TXMasterEntry& x) {
    if (x.composite > 1) return "has composite flag " + std::to_string(x.composite);
    if (x.composite)
        if (std::string fault = CompositeFault(x.op, x.component1_file, x.component2_file); !fault.empty())
            return fault;
    if (x.file_number == 0 || x.file_number > 6255) return "names data file number " + std::to_string(x.file_number);
    if (!KnownPeriodicity(x.periodicity)) return "has periodicity " + Shown(x.periodicity);
    if (!SoundFields(CountBits(x.mask), x.mask, x.periodicity)) {
        char text[40];
        std::snprintf(text, sizeof text, "has fields mask 0x%04X", x.mask);
        return text;
    }
    return {};
}

// The number of whole entries after a header of one entry's size, or
// kNotWhole when the file ends inside its header or an entry.
constexpr size_t kNotWhole = static_cast<size_t>(-1);
size_t WholeEntries(size_t file_size, size_t entry_size) {
    if (file_size < entry_size || file_size % entry_size != 0) return kNotWhole;
    return file_size / entry_size - 1;
}

bool BadBuildError(int32_t rc) {
    return rc == kErrMemory || rc == kErrDamaged || rc == kErrDiskFormat || (rc <= kErrSector && rc >= kErrNotReady);
}

}  // namespace

std::string CompositeFault(char op, uint32_t first, uint32_t second) {
    if (op == 0 || std::strchr("+-*/", op) == nullptr) return "is a composite with operator " + Shown(op);
    if (!first || !second) return "is a composite without two components";
    if (first == second) return "is a composite of data file " + std::to_string(first) + " twice";
    return {};
}

TMasterWriteHook& MasterWriteHook() {
    // Never destroyed: the library's shutdown at exit still writes.
    static TMasterWriteHook* const hook = new TMasterWriteHook;
    return *hook;
}

int32_t SecRecordFromEMaster(const TEMasterEntry& e, uint32_t slot, TSecRecord& r) {
    std::memset(&r, 0, sizeof r);
    const uint16_t mark = static_cast<uint16_t>(static_cast<uint8_t>(e.mark[0]) | (static_cast<uint8_t>(e.mark[1]) << 8));
    if (mark > 0x3636) return kErrNewerVersion;
    r.in_use = 1;
    r.slot = slot;
    PutField(r.symbol, 15, NormalizedSymbol(TrimmedField(e.symbol, 14)));
    std::string name = TrimmedField(e.name, 16);
    const std::string full = TrimmedField(e.full_name, 45);
    if (full.size() > 16 && full.compare(0, 16, name) == 0) name = full;
    PutField(r.name, 46, name.substr(0, 45));
    r.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(e.periodicity)));
    const bool intraday = r.periodicity == 'I';
    r.file_number = e.file_number;
    r.price_fraction = e.price_fraction > 128 ? 0 : e.price_fraction;
    r.mask = StandardMask(e.fields, intraday);
    r.composite = e.composite ? 1 : 0;
    r.star = e.star == '*' ? 1 : 0;
    r.first_date = DiskDateToDate(e.first_date);
    r.last_date = DiskDateToDate(e.last_date);
    r.base_date = FieldOf<int32_t>(e.base_date < 18000101 || e.base_date > r.first_date, r.first_date, e.base_date);
    if (e.additional_date != 0 && IsValidDate(e.additional_date)) {
        r.additional_date = e.additional_date;
        r.additional_value = e.additional_value;
    }
    if (intraday) {
        r.interval = static_cast<int16_t>(e.interval);
        r.first_time = DiskTimeToTime(static_cast<int32_t>(e.first_time));
        r.last_time = DiskTimeToTime(static_cast<int32_t>(e.last_time));
        r.session_start = DiskTimeToTime(static_cast<int32_t>(e.session_start));
        r.session_end = DiskTimeToTime(static_cast<int32_t>(e.session_end));
    }
    if (r.composite) {
        PutField(r.second_symbol, 15, TrimmedField(e.second_symbol, 14));
        r.op = e.op;
        r.factor1 = e.factor1;
        r.factor2 = e.factor2;
        r.component1_file = e.component1_file;
        r.component2_file = e.component2_file;
    }
    r.large_file = e.large_file;
    std::memcpy(r.carried, e.carried, 6);
    if (r.file_number == 0 || (r.composite && r.component1_file == r.component2_file)) r.deleted = 1;
    return 0;
}

void SecRecordFromXMaster(const TXMasterEntry& e, uint32_t slot, TSecRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.in_use = 1;
    r.slot = slot;
    PutField(r.symbol, 15, NormalizedSymbol(TrimmedField(e.symbol, 14)));
    PutField(r.name, 46, TrimmedField(e.name, 45));
    r.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(e.periodicity)));
    r.interval = static_cast<int16_t>(e.interval);
    r.file_number = e.file_number;
    r.price_fraction = e.price_fraction;
    r.mask = e.mask;
    PutField(r.second_symbol, 15, TrimmedField(e.second_symbol, 14));
    r.op = e.op;
    r.factor1 = e.factor1;
    r.factor2 = e.factor2;
    r.component1_file = e.component1_file;
    r.component2_file = e.component2_file;
    r.base_date = e.base_date;
    r.first_date = e.first_date;
    r.first_time = DiskTimeToTime(e.first_time);
    r.last_date = e.last_date;
    r.last_time = DiskTimeToTime(e.last_time);
    r.session_start = DiskTimeToTime(e.session_start);
    r.session_end = DiskTimeToTime(e.session_end);
    r.additional_date = e.additional_date;
    r.additional_value = e.additional_value;
    r.composite = e.composite ? 1 : 0;
    r.star = e.star ? 1 : 0;
    r.large_file = e.large_file;
    std::memcpy(r.carried, e.carried, 6);
    if (r.file_number == 0 || (r.composite && r.component1_file == r.component2_file)) r.deleted = 1;
}

int32_t ReadMasterFiles(TDirectory& dir, std::vector<TSecRecord>& records, TMasterRead* read, bool merge) {
    records.clear();
    if (read) *read = TMasterRead{};
    const bool read_only = (dir.flags & kDirReadOnly) != 0 || !read;
    const std::string master_name = FileName(dir, kKindMaster);
    const std::string emaster_name = FileName(dir, kKindEMaster);
    const std::string xmaster_name = FileName(dir, kKindXMaster);
    // A damaged master file refuses the folder (-370 for MASTER and
    // EMASTER, -355 for XMASTER) and says which file and what is wrong.
    auto master_damage = [&](const std::string& what) { return NoteDamage(kErrDirNotOpen, master_name, what); };
    auto emaster_damage = [&](const std::string& what) { return NoteDamage(kErrDirNotOpen, emaster_name, what); };
    std::vector<uint8_t> mbytes;
    if (!FileExists(master_name)) return 1;
    if (int32_t rc = ReadWhole(master_name, read_only, mbytes))
        return BadBuildError(rc) ? rc : master_damage("it cannot be read");
    if (mbytes.size() < sizeof(TMasterHeader))
        return master_damage("it holds " + std::to_string(mbytes.size()) + " bytes, less than its header");
    TMasterHeader mh;
    std::memcpy(&mh, mbytes.data(), sizeof mh);
    // The entries the file holds decide, never the count word alone: a word
    // that reads fewer (0, or a negative one) is taken from the file, as a
    // data file's count is; a file that holds fewer than its word claims, or
    // more than 255, or part of an entry, is damaged and left as it is.
    const int declared = std::clamp<int>(static_cast<int16_t>(mh.count), 0, 255);
    const size_t held = WholeEntries(mbytes.size(), sizeof(TMasterEntry));
    if (held == kNotWhole) return master_damage("it ends inside an entry, at byte " + std::to_string(mbytes.size()));
    if (held > 255) return master_damage("it holds " + std::to_string(held) + " entries, more than 255");
    if (static_cast<size_t>(declared) > held)
        return master_damage("its count " + std::to_string(declared) + " is more than the " + std::to_string(held) +
                             " entries it holds");
    std::vector<TMasterEntry> masters(held);
    if (held) std::memcpy(masters.data(), mbytes.data() + sizeof(TMasterEntry), masters.size() * sizeof(TMasterEntry));
    // Empty entries after the last security are no securities; an empty one
    // among them is an entry damaged alone, kept with its followers.
    auto blank = [](const TMasterEntry& m) { return !m.file_number && !m.width && !m.name[0]; };
    auto symbol_of = [](const TMasterEntry& m) { return TrimmedField(m.symbol, 14); };
    size_t count = masters.size();
    while (count > 0 && blank(masters[count - 1])) --count;
    masters.resize(count);
    // What keeps each entry from being read, as a message goes on after
    // naming its file (the file's kind first); empty while it stands.
    struct TFault {
        int kind = 0;
        std::string text;
    };
    std::vector<TFault> mfault(count);
    // Two securities naming one data file would share its bars, and moving
    // one's file at the last close would take the other's: the later entry
    // is left out.
    std::vector<size_t> named(kMaxSecurities + 256, 0);
    uint16_t highest = 0;
    for (size_t k = 0; k < count; ++k) {
        const TMasterEntry& m = masters[k];
        const std::string fault = blank(m) ? std::string("is empty among securities") : MasterEntryFault(m);
        if (!fault.empty()) {
            mfault[k] = {kKindMaster, EntryName(k + 1, symbol_of(m)) + " " + fault};
            continue;
        }
        if (const size_t first = named[m.file_number]) {
            mfault[k] = {kKindMaster, EntryName(k + 1, symbol_of(m)) + " names data file " +
                                          std::to_string(m.file_number) + " as entry " + std::to_string(first) +
                                          " does"};
            continue;
        }
        named[m.file_number] = k + 1;
        highest = MaxOf<uint16_t>(highest, m.file_number);
    }
    mh.count = static_cast<uint16_t>(count);
    mh.highest_file = highest;

    // EMASTER, or zero-filled entries when it is missing.
    std::vector<TEMasterEntry> emasters(count), eraw;
    if (count) std::memset(emasters.data(), 0, emasters.size() * sizeof(TEMasterEntry));
    std::vector<uint8_t> ebytes;
    bool have_emaster = FileExists(emaster_name);
    if (have_emaster) {
        if (int32_t rc = ReadWhole(emaster_name, read_only, ebytes))
            return BadBuildError(rc) ? rc : emaster_damage("it cannot be read");
        const size_t available = ebytes.size() >= sizeof(TEMasterHeader)
                                     ? ebytes.size() / sizeof(TEMasterEntry) - 1
                                     : 0;
        const size_t n = std::min(available, count);
        if (n) std::memcpy(emasters.data(), ebytes.data() + sizeof(TEMasterEntry), n * sizeof(TEMasterEntry));
    }
    eraw = emasters;

    // Reconcile: MASTER is the truth of identity and dates; EMASTER keeps the
    // extended fields of each security, matched even when reordered. An
    // entry left out keeps the EMASTER entry beside it.
    std::vector<TMasterView> mv(count), ev(count);
    for (size_t i = 0; i < count; ++i) {
        mv[i] = ViewOf(masters[i]);
        ev[i] = ViewOf(emasters[i]);
    }
    std::vector<bool> done(count, false), made(count, false);
    bool changed = !have_emaster;
    for (size_t i = 0; i < count; ++i) {
        if (!mfault[i].text.empty()) {
            done[i] = true;
            continue;
        }
        const int d = Difference(mv[i], ev[i]);
        if (d == 0) {
            done[i] = true;
        } else if ((d & ~0x03) == 0) {
            emasters[i].first_date = mv[i].first_date;
            emasters[i].last_date = mv[i].last_date;
            done[i] = true;
            changed = true;
        }
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            if (done[i]) continue;
            for (size_t j = 0; j < count; ++j) {
                if (done[j] && j != i) continue;
                const int d = Difference(mv[i], ViewOf(emasters[j]));
                if (d > 0x10 && (d & 0xF0) != 0) continue;
                if ((d & 0xE0) != 0) continue;
                if (IdentityCount(d) != pass) continue;
                std::swap(emasters[i], emasters[j]);
                TakeMasterValues(emasters[i], masters[i], mv[i]);
                done[i] = true;
                changed = true;
                break;
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (done[i]) continue;
        emasters[i] = NewEMasterEntry(masters[i], mv[i]);
        made[i] = true;
        changed = true;
    }
    // A lower-case letter in MASTER marks a composite, which EMASTER must
    // describe: without its operator and components it cannot be read, and
    // taking it for deleted would drop a security over one bit of damage.
    for (size_t i = 0; i < count; ++i) {
        if (!mv[i].composite || !mfault[i].text.empty()) continue;
        const TEMasterEntry& e = emasters[i];
        const std::string fault = CompositeFault(e.op, e.component1_file, e.component2_file);
        if (fault.empty()) continue;
        if (made[i])
            mfault[i] = {kKindMaster, EntryName(i + 1, mv[i].symbol) + " has periodicity " +
                                          Shown(masters[i].periodicity) + " and EMASTER holds no composite for it"};
        else
            mfault[i] = {kKindEMaster, EntryName(i + 1, mv[i].symbol) + " " + fault};
    }

    // Convert to security records before anything is written back.
    struct TRead {
        bool extended;
        size_t index;
        TSecRecord r;
    };
    std::vector<TRead> all;
    all.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!mfault[i].text.empty()) continue;
        TRead entry{false, i, {}};
        if (int32_t rc = SecRecordFromEMaster(emasters[i], 0, entry.r)) {
            char mark[16];
            std::snprintf(mark, sizeof mark, "0x%02X%02X", static_cast<uint8_t>(emasters[i].mark[1]),
                          static_cast<uint8_t>(emasters[i].mark[0]));
            return NoteDamage(
                rc, emaster_name,
                EntryName(i + 1, mv[i].symbol) + " has format mark " + mark + kNewerThanRead);
        }
        all.push_back(entry);
    }

    std::vector<TXMasterEntry> xmasters;
    std::vector<TFault> xfault;
    if (FileExists(xmaster_name)) {
        auto xmaster_damage = [&](int32_t code, const std::string& what) {
            return NoteDamage(code, xmaster_name, what);
        };
        std::vector<uint8_t> xbytes;
        if (int32_t rc = ReadWhole(xmaster_name, read_only, xbytes))
            return BadBuildError(rc) ? rc : xmaster_damage(kErrDirNotOpen, "it cannot be read");
        if (xbytes.size() < sizeof(TXMasterHeader))
            return xmaster_damage(kErrMasterDamaged,
                                  "it holds " + std::to_string(xbytes.size()) + " bytes, less than its header");
        TXMasterHeader xh;
        std::memcpy(&xh, xbytes.data(), sizeof xh);
        if (xh.magic != kXMasterMagic) {
            char what[64];
            std::snprintf(what, sizeof what, "its first bytes read 0x%08X, not the mark of the file", xh.magic);
            return xmaster_damage(kErrMasterDamaged, what);
        }
        if (xh.version > kFormatVersion)
            return xmaster_damage(kErrNewerVersion,
                                  "its version " + std::to_string(xh.version) + " is" + kNewerThanRead);
        // Both counts must agree with the entries the file holds: a count of
        // fewer is taken from the file, one of more (a file cut short), part
        // of an entry or more securities than a folder holds is damage.
        const size_t xheld = WholeEntries(xbytes.size(), sizeof(TXMasterEntry));
        if (xheld == kNotWhole)
            return xmaster_damage(kErrMasterDamaged,
                                  "it ends inside an entry, at byte " + std::to_string(xbytes.size()));
        if (xh.count > xheld || xh.count_again > xheld)
            return xmaster_damage(kErrMasterDamaged,
                                  "its count " + std::to_string(MaxOf<uint32_t>(xh.count, xh.count_again)) +
                                      " is more than the " + std::to_string(xheld) + " entries it holds");
        if (xheld > static_cast<size_t>(kMaxSecurities) - count)
            return xmaster_damage(kErrMasterDamaged,
                                  "it holds " + std::to_string(xheld) + " entries, more than a folder takes");
        xmasters.resize(xheld);
        xfault.resize(xheld);
        for (size_t k = 0; k < xheld; ++k) {
            TXMasterEntry& xe = xmasters[k];
            std::memcpy(&xe, xbytes.data() + (k + 1) * sizeof(TXMasterEntry), sizeof xe);
            const std::string name = EntryName(k + 1, TrimmedField(xe.symbol, 14));
            if (std::string fault = XMasterEntryFault(xe); !fault.empty()) {
                xfault[k] = {kKindXMaster, name + " " + fault};
                continue;
            }
            if (named[xe.file_number]) {
                xfault[k] = {kKindXMaster, name + " names data file " + std::to_string(xe.file_number) +
                                               ", as MASTER or XMASTER does before it"};
                continue;
            }
            named[xe.file_number] = count + k + 1;
            TRead entry{true, k, {}};
            SecRecordFromXMaster(xe, 0, entry.r);
            all.push_back(entry);
        }
    }

    // The securities together: a composite needs its components among them
    // (plain securities of its periodicity), whose symbols it takes, and no
    // two securities may hold one key (plain ones are merged instead when
    // asked). What fails is left out alone, named by its entry.
    auto fault_of = [&](const TRead& e) -> TFault& { return e.extended ? xfault[e.index] : mfault[e.index]; };
    auto key_text = [](const TRead& e) { return "entry " + std::to_string(e.index + 1) + " (" + SecKeyText(e.r) + ")"; };
    auto kind_of = [](const TRead& e) { return e.extended ? kKindXMaster : kKindMaster; };
    auto base_name = [&dir](int kind) {
        const std::string name = FileName(dir, kind);
        return name.substr(name.find_last_of('/') + 1);
    };
    auto less = [](const TIndexEntry& a, const TIndexEntry& b) { return CompareIndexKeys(a, b) < 0; };
    std::map<TIndexEntry, size_t, decltype(less)> first(less);
    auto judge_key = [&](size_t at) {
        const TRead& e = all[at];
        const auto [it, fresh] = first.emplace(KeyOf(e.r), at);
        if (fresh) return;
        const TRead& before = all[it->second];
        fault_of(e) = {kind_of(e), key_text(e) + " repeats the security of " +
                                       (kind_of(before) == kind_of(e) ? "" : base_name(kind_of(before)) + " ") +
                                       "entry " + std::to_string(before.index + 1)};
    };
    for (size_t at = 0; at < all.size(); ++at)
        if (!all[at].r.deleted && !all[at].r.composite && !merge) judge_key(at);
    for (size_t at = 0; at < all.size(); ++at) {
        TRead& c = all[at];
        if (c.r.deleted || !c.r.composite) continue;
        const uint32_t files[2] = {c.r.component1_file, c.r.component2_file};
        for (int k = 0; k < 2 && fault_of(c).text.empty(); ++k) {
            const TRead* component = nullptr;
            for (const TRead& p : all)
                if (fault_of(p).text.empty() && !p.r.deleted && !p.r.composite && p.r.file_number == files[k] &&
                    p.r.periodicity == c.r.periodicity) {
                    component = &p;
                    break;
                }
            if (!component) {
                // Of a MASTER entry, EMASTER holds the components.
                fault_of(c) = {c.extended ? kKindXMaster : kKindEMaster,
                               key_text(c) + " is a composite of data file " + std::to_string(files[k]) +
                                   ", which no security of its periodicity has"};
                break;
            }
            if (k == 0) PutField(c.r.symbol, 15, TrimmedField(component->r.symbol, 14));
            else PutField(c.r.second_symbol, 15, TrimmedField(component->r.symbol, 14));
        }
        if (fault_of(c).text.empty()) judge_key(at);
    }

    // What is left out, kept as it stands for the last close.
    std::vector<TKeptEntry> kept;
    for (size_t i = 0; i < count; ++i) {
        if (mfault[i].text.empty()) continue;
        TKeptEntry k;
        k.index = i;
        k.master = masters[i];
        k.emaster = eraw[i];
        k.file_number = masters[i].file_number;
        k.symbol = symbol_of(masters[i]);
        k.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(masters[i].periodicity)));
        k.file = FileName(dir, mfault[i].kind);
        k.fault = mfault[i].text;
        kept.push_back(std::move(k));
    }
    for (size_t i = 0; i < xmasters.size(); ++i) {
        if (xfault[i].text.empty()) continue;
        TKeptEntry k;
        k.extended = true;
        k.index = i;
        k.xmaster = xmasters[i];
        k.file_number = xmasters[i].file_number;
        k.symbol = TrimmedField(xmasters[i].symbol, 14);
        k.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(xmasters[i].periodicity)));
        k.file = xmaster_name;
        k.fault = xfault[i].text;
        kept.push_back(std::move(k));
    }
    size_t in_master = 0;
    for (const TRead& e : all) {
        if (!fault_of(e).text.empty()) continue;
        records.push_back(e.r);
        records.back().slot = static_cast<uint32_t>(records.size());
        if (!e.extended) ++in_master;
        if (read) read->entry.push_back(static_cast<uint32_t>(e.index + 1));
    }
    if (!read) return 0;
    read->in_master = in_master;
    read->kept = std::move(kept);

    // What the reconciliation changed is written back by the caller once
    // the folder is taken: a refused folder keeps its master files as they
    // are, and so do master files with an entry left out, which they keep.
    if (!read_only && read->kept.empty()) {
        if (changed || !have_emaster) {
            read->emaster.assign((count + 1) * sizeof(TEMasterEntry), 0);
            TEMasterHeader eh;
            std::memset(&eh, 0, sizeof eh);
            std::memcpy(&eh, &mh, sizeof mh);
            std::memcpy(eh.text, kHeaderText, sizeof eh.text);
            std::memcpy(read->emaster.data(), &eh, sizeof eh);
            if (count) std::memcpy(read->emaster.data() + sizeof eh, emasters.data(), count * sizeof(TEMasterEntry));
        }
        if (mbytes.size() != (count + 1) * sizeof(TMasterEntry) || std::memcmp(mbytes.data(), &mh, sizeof mh) != 0) {
            mbytes.resize((count + 1) * sizeof(TMasterEntry));
            std::memcpy(mbytes.data(), &mh, sizeof mh);
            read->master = std::move(mbytes);
        }
    }
    return 0;
}

std::string KeptEntriesText(const std::vector<TKeptEntry>& kept) {
    std::string text;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k) text += "; " + kept[k].file.substr(kept[k].file.find_last_of('/') + 1) + ": ";
        text += kept[k].fault;
    }
    return text + (kept.size() == 1 ? "; it was left out of the folder, and the master files keep it as it is"
                                     : "; they were left out of the folder, and the master files keep them as they are");
}

int32_t WriteBackMasterFiles(TDirectory& dir, const TMasterRead& rewrite) {
    if (dir.flags & kDirReadOnly) return 0;
    const std::string master_name = FileName(dir, kKindMaster);
    const std::string emaster_name = FileName(dir, kKindEMaster);
    SetReadOnlyAttribute(master_name, false);
    if (FileExists(emaster_name)) SetReadOnlyAttribute(emaster_name, false);
    if (!rewrite.master.empty() && !rewrite.emaster.empty())
        return ReplaceWholeFiles({{emaster_name, &rewrite.emaster}, {master_name, &rewrite.master}});
    if (!rewrite.emaster.empty()) return ReplaceWholeFiles({{emaster_name, &rewrite.emaster}});
    if (!rewrite.master.empty()) return ReplaceWholeFiles({{master_name, &rewrite.master}});
    return 0;
}

int32_t CreateEmptyMasterFiles(TDirectory& dir) {
    const std::string master_name = FileName(dir, kKindMaster);
    const std::string emaster_name = FileName(dir, kKindEMaster);
    if (!FileExists(master_name)) {
        const std::vector<uint8_t> zero(sizeof(TMasterHeader), 0);
        if (int32_t rc = ReplaceWholeFiles({{master_name, &zero}})) return rc;
    }
    if (!FileExists(emaster_name)) {
        const std::vector<uint8_t> zero(sizeof(TEMasterHeader), 0);
        if (int32_t rc = ReplaceWholeFiles({{emaster_name, &zero}})) return rc;
    }
    return 0;
}

namespace {

TMasterEntry MasterEntryOf(const TSecRecord& r) {
    TMasterEntry m;
    std::memset(&m, 0, sizeof m);
    const int fields = CountBits(r.mask);
    m.file_number = static_cast<uint8_t>(r.file_number);
    m.kind = 101;
    m.width = static_cast<uint8_t>(4 * fields);
    m.fields = static_cast<uint8_t>(fields);
    const std::string name = TrimmedField(r.name, 45);
    PutBlank(m.name, 16, name.substr(0, 16));
    FloatToMbf(m.first_date, DateToDiskDate(r.first_date));
    FloatToMbf(m.last_date, DateToDiskDate(r.last_date));
    m.periodicity = r.composite ? static_cast<char>(std::tolower(static_cast<unsigned char>(r.periodicity)))
                                : r.periodicity;
    m.interval = static_cast<uint16_t>(r.interval);
    const std::string symbol = TrimmedField(r.symbol, 14);
    PutBlank(m.symbol, 14, symbol);
    m.symbol_end = symbol.size() >= 14 ? 0 : ' ';
    m.star = r.star ? '*' : ' ';
    return m;
}

TEMasterEntry EMasterEntryOf(const TSecRecord& r) {
    TEMasterEntry e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.mark, MarkFor(r.periodicity == 'I', r.large_file != 0, r.first_date, r.last_date), 2);
    e.file_number = static_cast<uint16_t>(r.file_number);
    e.fields = static_cast<uint8_t>(CountBits(r.mask));
    e.mask = r.mask;
    e.star = r.star ? '*' : ' ';
    PutField(e.symbol, sizeof e.symbol, TrimmedField(r.symbol, 14));
    const std::string name = TrimmedField(r.name, 45);
    PutField(e.name, 16, name.substr(0, 16));
    e.periodicity = r.composite ? static_cast<char>(std::tolower(static_cast<unsigned char>(r.periodicity)))
                                : r.periodicity;
    e.interval = static_cast<uint16_t>(r.interval);
    e.first_date = DateToDiskDate(r.first_date);
    e.first_time = static_cast<float>(TimeToDiskTime(r.first_time));
    e.last_date = DateToDiskDate(r.last_date);
    e.last_time = static_cast<float>(TimeToDiskTime(r.last_time));
    e.session_start = static_cast<float>(TimeToDiskTime(r.session_start));
    e.session_end = static_cast<float>(TimeToDiskTime(r.session_end));
    e.composite = r.composite;
    if (r.composite) {
        PutField(e.second_symbol, sizeof e.second_symbol, TrimmedField(r.second_symbol, 14));
        e.op = r.op;
        e.factor1 = r.factor1;
        e.factor2 = r.factor2;
        e.component1_file = static_cast<uint16_t>(r.component1_file);
        e.component2_file = static_cast<uint16_t>(r.component2_file);
    }
    e.base_date = r.base_date;
    e.price_fraction = r.price_fraction;
    e.additional_date = r.additional_date;
    e.additional_value = r.additional_value;
    if (name.size() > 16) PutField(e.full_name, 46, name);
    e.large_file = r.large_file;
    std::memcpy(e.carried, r.carried, 6);
    return e;
}

TXMasterEntry XMasterEntryOf(const TSecRecord& r) {
    TXMasterEntry x;
    std::memset(&x, 0, sizeof x);
    x.in_use = 1;
    std::memcpy(x.symbol, r.symbol, 15);
    std::memcpy(x.name, r.name, 46);
    x.periodicity = r.periodicity;
    x.interval = static_cast<uint16_t>(r.interval);
    x.file_number = r.file_number;
    x.price_fraction = r.price_fraction;
    x.mask = r.mask;
    std::memcpy(x.second_symbol, r.second_symbol, 15);
    x.op = r.op;
    x.factor1 = r.factor1;
    x.factor2 = r.factor2;
    x.component1_file = r.component1_file;
    x.component2_file = r.component2_file;
    x.base_date = r.base_date;
    x.first_date = r.first_date;
    x.first_time = TimeToDiskTime(r.first_time);
    x.last_date = r.last_date;
    x.last_time = TimeToDiskTime(r.last_time);
    x.session_start = TimeToDiskTime(r.session_start);
    x.session_end = TimeToDiskTime(r.session_end);
    x.additional_date = r.additional_date;
    x.additional_value = r.additional_value;
    x.composite = r.composite;
    x.star = r.star;
    x.large_file = r.large_file;
    std::memcpy(x.carried, r.carried, 6);
    return x;
}

// Moves a security's data and field-description files to a new number.
int32_t MoveDataFiles(TDirectory& dir, uint32_t from, uint32_t to) {
    for (int kind : {kKindData, kKindFieldText}) {
        const std::string a = DataFileName(dir, from, kind);
        const std::string b = DataFileName(dir, to, kind);
        if (!FileExists(a)) continue;
        if (FileExists(b)) DeleteFile(b);
        if (int32_t rc = RenameFile(a, b)) return rc;
    }
    return 0;
}

}  // namespace

int32_t RegenerateMasterFiles(TDirectory& dir, TMastersWritten* written) {
    if (written) *written = TMastersWritten{};
    try {
        TSecHeader h;
        if (int32_t rc = ReadSecHeader(dir, h, false)) return rc;
        const int fd = OpenWorkingFile(dir, kKindSecurities);
        if (fd < 0) return fd;
        // The master files are written only from a security file the next
        // open would take as it stands: one it would mend (or refuse) is
        // left, with the master files as they are, for that open to mend
        // from them, so that nothing they list is lost. The caller is told.
        const int64_t size = FileLength(fd);
        if (size < 0) return static_cast<int32_t>(size);
        TSecFileJudgement judged;
        if (int32_t rc = JudgeSecurityFile(dir, fd, h, size, judged)) return rc;
        if (!judged.fault.empty())
            return NoteDamage(kErrSecMagic, FileName(dir, kKindSecurities),
                              judged.fault + "; the master files were left as they were, for the next open to mend");
        std::vector<TSecRecord> all(h.slots + 1);
        if (h.slots && ReadAt(fd, 0, all.data(), all.size() * sizeof(TSecRecord)) != 0) return kErrRead;
        // Walk the list, skipping deleted slots; a live slot the links no
        // longer reach follows in slot order rather than being lost.
        // Each security keeps the slot it was read from, where a changed
        // data file number is written back, whatever its own slot field says.
        std::vector<TSecRecord> list;
        std::vector<bool> seen(all.size(), false);
        auto take = [&](uint32_t s) {
            list.push_back(all[s]);
            list.back().slot = s;
        };
        for (uint32_t s = h.first; s >= 1 && s <= h.slots && !seen[s]; s = all[s].next) {
            seen[s] = true;
            if (!all[s].deleted && all[s].in_use) take(s);
        }
        for (uint32_t s = 1; s <= h.slots; ++s)
            if (!seen[s] && !all[s].deleted && all[s].in_use) take(s);
        const size_t n = list.size();
        // The entries the master files hold that an open leaves out are kept
        // as they are, where they are (unless the security file holds the
        // security, as it does one merged into another of its key), and no
        // other security takes their data file numbers.
        std::vector<TKeptEntry> kept;
        {
            std::vector<TSecRecord> listed;
            TMasterRead read;
            if (ReadMasterFiles(dir, listed, &read) == 0) {
                for (TKeptEntry& k : read.kept) {
                    bool held = false;
                    for (uint32_t s = 1; s <= h.slots && !held; ++s)
                        held = all[s].in_use && all[s].file_number == k.file_number &&
                               all[s].periodicity == k.periodicity && TrimmedField(all[s].symbol, 14) == k.symbol;
                    if (!held) kept.push_back(std::move(k));
                }
            } else {
                // Master files no open could read are written afresh from
                // the security file, as ever; their damage is not this close's.
                ForgetFailedFile();
            }
        }
        size_t kept_in_master = 0;
        for (const TKeptEntry& k : kept) kept_in_master += k.extended ? 0 : 1;
        // How many of the securities MASTER takes beside the entries it keeps.
        const size_t cap = 255 - std::min<size_t>(kept_in_master, 255);
        std::bitset<6256> used;
        for (const auto& r : list)
            if (r.file_number < used.size()) used.set(r.file_number);
        for (const TKeptEntry& k : kept)
            if (k.file_number < used.size()) used.set(k.file_number);
        auto lowest_free = [&used](uint32_t from, uint32_t to) -> uint32_t {
            for (uint32_t k = from; k <= to; ++k)
                if (!used.test(k)) return k;
            return 0;
        };
        bool renumbered = false;
        auto renumber = [&](size_t pos, uint32_t to) -> int32_t {
            renumbered = true;
            const uint32_t from = list[pos].file_number;
            CloseCached(3, dir.number, -1, static_cast<int>(from));
            if (int32_t rc = MoveDataFiles(dir, from, to)) return rc;
            used.reset(from);
            used.set(to);
            list[pos].file_number = to;
            for (auto& c : list) {
                if (!c.composite) continue;
                if (c.component1_file == from) c.component1_file = to;
                if (c.component2_file == from) c.component2_file = to;
            }
            return 0;
        };
        for (size_t pos = cap; pos < n; ++pos)
            if (list[pos].file_number <= 255) {
                const uint32_t to = lowest_free(256, 6255);
                if (!to) return kErrDirectoryFull;
                if (int32_t rc = renumber(pos, to)) return rc;
            }
        for (size_t pos = 0; pos < std::min<size_t>(n, cap); ++pos)
            if (list[pos].file_number > 255) {
                const uint32_t to = lowest_free(1, 255);
                if (!to) return kErrDirectoryFull;
                if (int32_t rc = renumber(pos, to)) return rc;
            }
        bool above = false;
        for (size_t pos = cap; pos < n; ++pos) above |= list[pos].file_number > 6000;
        if (above)
            for (size_t pos = cap; pos < n; ++pos)
                if (list[pos].file_number > 6000) {
                    const uint32_t to = lowest_free(256, 6000);
                    if (!to) return kErrDirectoryFull;
                    if (int32_t rc = renumber(pos, to)) return rc;
                }

        // Keep the security file in step with the moved data files, so that a
        // failure below leaves working files that still find their data.
        if (renumbered)
            for (const auto& r : list)
                if (int32_t rc = WriteSecRecord(dir, r.slot, r, kSecBody, false)) return rc;

        const size_t first_part = std::min<size_t>(n, cap);
        std::vector<TMasterEntry> ms;
        std::vector<TEMasterEntry> es;
        std::vector<TXMasterEntry> xs;
        uint16_t highest = 0;
        uint32_t xhighest = 0;
        bool wide = false;
        for (size_t pos = 0; pos < n; ++pos) {
            if (pos < first_part) {
                ms.push_back(MasterEntryOf(list[pos]));
                es.push_back(EMasterEntryOf(list[pos]));
                highest = MaxOf<uint16_t>(highest, static_cast<uint16_t>(list[pos].file_number));
            } else {
                xs.push_back(XMasterEntryOf(list[pos]));
                xhighest = MaxOf<uint32_t>(xhighest, list[pos].file_number);
                wide |= HasWideDates(list[pos]);
            }
        }
        // Kept entries go back to their places, in the order they stand.
        for (const TKeptEntry& k : kept) {
            if (k.extended) {
                xs.insert(xs.begin() + static_cast<std::ptrdiff_t>(std::min(k.index, xs.size())), k.xmaster);
                xhighest = MaxOf<uint32_t>(xhighest, k.file_number);
                TSecRecord r;
                SecRecordFromXMaster(k.xmaster, 0, r);
                wide |= HasWideDates(r);
            } else {
                const auto at = static_cast<std::ptrdiff_t>(std::min(k.index, ms.size()));
                ms.insert(ms.begin() + at, k.master);
                es.insert(es.begin() + at, k.emaster);
                highest = MaxOf<uint16_t>(highest, static_cast<uint16_t>(k.file_number));
            }
        }
        std::vector<uint8_t> mout((ms.size() + 1) * sizeof(TMasterEntry), 0);
        std::vector<uint8_t> eout((es.size() + 1) * sizeof(TEMasterEntry), 0);
        if (!ms.empty()) std::memcpy(mout.data() + sizeof(TMasterEntry), ms.data(), ms.size() * sizeof(TMasterEntry));
        if (!es.empty()) std::memcpy(eout.data() + sizeof(TEMasterEntry), es.data(), es.size() * sizeof(TEMasterEntry));
        TMasterHeader mh;
        std::memset(&mh, 0, sizeof mh);
        mh.count = static_cast<uint16_t>(ms.size());
        mh.highest_file = highest;
        std::memcpy(mout.data(), &mh, sizeof mh);
        TEMasterHeader eh;
        std::memset(&eh, 0, sizeof eh);
        std::memcpy(&eh, &mh, sizeof mh);
        std::memcpy(eh.text, kHeaderText, sizeof eh.text);
        std::memcpy(eout.data(), &eh, sizeof eh);

        std::vector<uint8_t> xout((xs.size() + 1) * sizeof(TXMasterEntry), 0);
        if (!xs.empty()) std::memcpy(xout.data() + sizeof(TXMasterEntry), xs.data(), xs.size() * sizeof(TXMasterEntry));
        TXMasterHeader xh;
        std::memset(&xh, 0, sizeof xh);
        xh.magic = kXMasterMagic;
        xh.version = ms.size() + xs.size() > 2000 ? 800 : (wide ? 651 : 200);
        xh.folder_id = dir.folder_id;
        xh.count = xh.count_again = static_cast<uint32_t>(xs.size());
        xh.next_file = xhighest + 1;
        std::memcpy(xh.text, kHeaderText, sizeof xh.text);
        std::memcpy(xout.data(), &xh, sizeof xh);
        if (written) *written = {!xs.empty(), kept.size()};

        const std::string master = FileName(dir, kKindMaster), emaster = FileName(dir, kKindEMaster),
                          xmaster = FileName(dir, kKindXMaster);
        for (const std::string& real : {master, emaster, xmaster})
            if (FileExists(real)) SetReadOnlyAttribute(real, false);
        return ReplaceWholeFiles({{master, &mout}, {emaster, &eout}, {xmaster, &xout}});
    } catch (const std::bad_alloc&) {
        return kErrMemory;
    }
}

}  // namespace kxdb
