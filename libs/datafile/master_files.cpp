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



// "entry 7 (GOLD)": an entry of a master file as a message names it.
std::string EntryName(size_t number, const std::string& symbol) {
    return "entry " + std::to_string(number) + (symbol.empty() ? "" : " (" + symbol + ")");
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

std::string ShownCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    char text[16];
    if (u >= 0x20 && u < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", u);
    return text;
}

std::string CompositeFault(char op, uint32_t first, uint32_t second) {
    if (op == 0 || std::strchr("+-*/", op) == nullptr) return "is a composite with operator " + ShownCharacter(op);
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

int32_t ReadMasterSecurities(TDirectory& dir, TMasterFiles& out) {
    out = TMasterFiles{};
    const std::string master_name = FileName(dir, kKindMaster);
    const std::string emaster_name = FileName(dir, kKindEMaster);
    const std::string xmaster_name = FileName(dir, kKindXMaster);
    // A master file damaged as a whole refuses the folder (-370 for MASTER
    // and EMASTER, -355 for XMASTER) and says which file and what is wrong.
    auto master_damage = [&](const std::string& what) { return NoteDamage(kErrDirNotOpen, master_name, what); };
    auto emaster_damage = [&](const std::string& what) { return NoteDamage(kErrDirNotOpen, emaster_name, what); };
    std::vector<uint8_t> mbytes;
    if (!FileExists(master_name)) return 1;
    if (int32_t rc = ReadWhole(master_name, true, mbytes))
        return BadBuildError(rc) ? rc : master_damage("it cannot be read");
    if (mbytes.size() < sizeof(TMasterHeader))
        return master_damage("it holds " + std::to_string(mbytes.size()) + " bytes, less than its header");
    TMasterHeader mh;
    std::memcpy(&mh, mbytes.data(), sizeof mh);
    // The entries the file holds decide, never the count word alone: a word
    // that reads fewer (0, or a negative one) is taken from the file, as a
    // data file's count is. A word that claims more is one copy of the count
    // against the others: where EMASTER (its own word, or the entries it
    // holds) counts the entries MASTER holds, the word alone is damaged;
    // where nothing bears the file out (it was cut short), or it holds more
    // than 255 or part of an entry, it is damaged and left as it is.
    const int declared = std::clamp<int>(static_cast<int16_t>(mh.count), 0, 255);
    const size_t held = WholeEntries(mbytes.size(), sizeof(TMasterEntry));
    if (held == kNotWhole) return master_damage("it ends inside an entry, at byte " + std::to_string(mbytes.size()));
    if (held > 255) return master_damage("it holds " + std::to_string(held) + " entries, more than 255");
    if (static_cast<size_t>(declared) > held) {
        std::vector<uint8_t> ebytes;
        bool borne_out = false;
        if (FileExists(emaster_name) && ReadWhole(emaster_name, true, ebytes) == 0 &&
            ebytes.size() >= sizeof(TEMasterHeader)) {
            const size_t eheld = WholeEntries(ebytes.size(), sizeof(TEMasterEntry));
            borne_out = static_cast<size_t>(ebytes[0] | (ebytes[1] << 8)) == held || eheld == held;
        }
        ForgetFailedFile();
        if (!borne_out)
            return master_damage("its count " + std::to_string(declared) + " is more than the " +
                                 std::to_string(held) + " entries it holds");
    }
    std::vector<TMasterEntry> masters(held);
    if (held) std::memcpy(masters.data(), mbytes.data() + sizeof(TMasterEntry), masters.size() * sizeof(TMasterEntry));
    // Empty entries after the last security are no securities; an empty one
    // among them holds no copy of anything.
    auto blank = [](const TMasterEntry& m) { return !m.file_number && !m.width && !m.name[0]; };
    size_t count = masters.size();
    while (count > 0 && blank(masters[count - 1])) --count;
    masters.resize(count);
    uint16_t highest = 0;
    for (const TMasterEntry& m : masters)
        if (!blank(m)) highest = MaxOf<uint16_t>(highest, m.file_number);
    mh.count = static_cast<uint16_t>(count);
    mh.highest_file = highest;
    out.master = mbytes;
    out.master.resize((count + 1) * sizeof(TMasterEntry));
    std::memcpy(out.master.data(), &mh, sizeof mh);
    out.master_changed = out.master != mbytes;

    // EMASTER's entries as they stand (whole ones).
    out.have_emaster = FileExists(emaster_name);
    if (out.have_emaster) {
        std::vector<uint8_t> ebytes;
        if (int32_t rc = ReadWhole(emaster_name, true, ebytes))
            return BadBuildError(rc) ? rc : emaster_damage("it cannot be read");
        const size_t available =
            ebytes.size() >= sizeof(TEMasterHeader) ? ebytes.size() / sizeof(TEMasterEntry) - 1 : 0;
        out.emaster_read.resize(available);
        if (available)
            std::memcpy(out.emaster_read.data(), ebytes.data() + sizeof(TEMasterEntry),
                        available * sizeof(TEMasterEntry));
    }
    const std::vector<TEMasterEntry>& emasters = out.emaster_read;

    // The reconciliation pairs each MASTER entry with the EMASTER entry that
    // describes its security: the one at its place when they differ in their
    // dates at most; else, in three passes, one that agrees in periodicity,
    // interval and field count and differs in no more identity items (symbol,
    // name, file number) than the pass allows, found even when EMASTER lists
    // the securities in another order. An entry still without one takes the
    // unpaired entry at its place: both are copies of one security, damaged
    // in one of them, which the evidence decides field by field.
    std::vector<int> pair(count, -1);
    std::vector<bool> used(emasters.size(), false);
    std::vector<TMasterView> mv(count);
    for (size_t i = 0; i < count; ++i) mv[i] = ViewOf(masters[i]);
    for (size_t i = 0; i < count && i < emasters.size(); ++i) {
        if (blank(masters[i])) continue;
        if ((Difference(mv[i], ViewOf(emasters[i])) & ~0x03) == 0) {
            pair[i] = static_cast<int>(i);
            used[i] = true;
        }
    }
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < count; ++i) {
            if (pair[i] >= 0 || blank(masters[i])) continue;
            for (size_t j = 0; j < emasters.size(); ++j) {
                if (used[j]) continue;
                const int d = Difference(mv[i], ViewOf(emasters[j]));
                if (d > 0x10 && (d & 0xF0) != 0) continue;
                if ((d & 0xE0) != 0) continue;
                if (IdentityCount(d) != pass) continue;
                pair[i] = static_cast<int>(j);
                used[j] = true;
                break;
            }
        }
    for (size_t i = 0; i < count && i < emasters.size(); ++i)
        if (pair[i] < 0 && !used[i] && !blank(masters[i])) {
            pair[i] = static_cast<int>(i);
            used[i] = true;
        }
    for (size_t i = 0; i < count; ++i) {
        TMasterSecurity s;
        s.index = i;
        s.master = masters[i];
        s.empty = blank(masters[i]);
        if (pair[i] >= 0) {
            s.paired = true;
            s.emaster = emasters[static_cast<size_t>(pair[i])];
            const TEMasterEntry& e = s.emaster;
            const uint16_t mark =
                static_cast<uint16_t>(static_cast<uint8_t>(e.mark[0]) | (static_cast<uint8_t>(e.mark[1]) << 8));
            if (mark > 0x3636) {
                char shown[16];
                std::snprintf(shown, sizeof shown, "0x%02X%02X", static_cast<uint8_t>(e.mark[1]),
                              static_cast<uint8_t>(e.mark[0]));
                return NoteDamage(kErrNewerVersion, emaster_name,
                                  EntryName(static_cast<size_t>(pair[i]) + 1, mv[i].symbol) + " has format mark " +
                                      shown + kNewerThanRead);
            }
        }
        out.securities.push_back(s);
    }
    out.in_master = count;

    if (FileExists(xmaster_name)) {
        auto xmaster_damage = [&](int32_t code, const std::string& what) {
            return NoteDamage(code, xmaster_name, what);
        };
        std::vector<uint8_t> xbytes;
        if (int32_t rc = ReadWhole(xmaster_name, true, xbytes))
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
        // The two counts and the entries the file holds are three copies of
        // one fact: a count of fewer is taken from the file; where one count
        // agrees with the entries held, the other alone is damaged. A count
        // of more that nothing bears out (a file cut short), part of an entry
        // or more securities than a folder holds is damage.
        const size_t xheld = WholeEntries(xbytes.size(), sizeof(TXMasterEntry));
        if (xheld == kNotWhole)
            return xmaster_damage(kErrMasterDamaged,
                                  "it ends inside an entry, at byte " + std::to_string(xbytes.size()));
        if ((xh.count > xheld || xh.count_again > xheld) && xh.count != xheld && xh.count_again != xheld)
            return xmaster_damage(kErrMasterDamaged,
                                  "its count " + std::to_string(MaxOf<uint32_t>(xh.count, xh.count_again)) +
                                      " is more than the " + std::to_string(xheld) + " entries it holds");
        if (xheld > static_cast<size_t>(kMaxSecurities) - count)
            return xmaster_damage(kErrMasterDamaged,
                                  "it holds " + std::to_string(xheld) + " entries, more than a folder takes");
        for (size_t k = 0; k < xheld; ++k) {
            TMasterSecurity s;
            s.extended = true;
            s.index = k;
            std::memcpy(&s.xmaster, xbytes.data() + (k + 1) * sizeof(TXMasterEntry), sizeof s.xmaster);
            out.securities.push_back(s);
        }
    }
    return 0;
}

TEMasterEntry ReconciledEMasterEntry(const TMasterSecurity& m, const TSecRecord* decided) {
    const TMasterView v = ViewOf(m.master);
    TEMasterEntry e = m.paired ? m.emaster : NewEMasterEntry(m.master, v);
    // The reconciliation takes MASTER's values (its name, dates and star
    // among them); the facts the evidence decides, as it decided them.
    TakeMasterValues(e, m.master, v);
    if (!decided) return e;
    const TSecRecord& d = *decided;
    PutField(e.symbol, sizeof e.symbol, TrimmedField(d.symbol, 14));
    e.periodicity = d.composite ? static_cast<char>(std::tolower(static_cast<unsigned char>(d.periodicity)))
                                : d.periodicity;
    e.fields = static_cast<uint8_t>(CountBits(d.mask));
    e.mask = d.mask;
    e.interval = d.periodicity == 'I' ? static_cast<uint16_t>(d.interval) : uint16_t{0};
    e.file_number = static_cast<uint16_t>(d.file_number);
    e.composite = d.composite ? 1 : 0;
    if (d.composite) {
        PutField(e.second_symbol, sizeof e.second_symbol, TrimmedField(d.second_symbol, 14));
        e.op = d.op;
        e.factor1 = d.factor1;
        e.factor2 = d.factor2;
        e.component1_file = static_cast<uint16_t>(d.component1_file);
        e.component2_file = static_cast<uint16_t>(d.component2_file);
    }
    return e;
}

TKeptEntry KeptEntryOf(TDirectory& dir, const TMasterSecurity& m, const TToldItem& why) {
    TKeptEntry k;
    k.extended = m.extended;
    k.index = m.index;
    k.master = m.master;
    k.emaster = m.emaster;
    k.xmaster = m.xmaster;
    if (m.extended) {
        k.file_number = m.xmaster.file_number;
        k.symbol = TrimmedField(m.xmaster.symbol, 14);
        k.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(m.xmaster.periodicity)));
    } else {
        k.file_number = m.master.file_number;
        k.symbol = TrimmedField(m.master.symbol, 14);
        k.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(m.master.periodicity)));
    }
    k.file = why.file.empty() ? FileName(dir, m.extended ? kKindXMaster : kKindMaster) : why.file;
    k.fault = why.text;
    return k;
}

int32_t ReadMasterFiles(TDirectory& dir, std::vector<TSecRecord>& records, TMasterRead* read, bool merge) {
    records.clear();
    if (read) *read = TMasterRead{};
    const bool read_only = (dir.flags & kDirReadOnly) != 0 || !read;
    TMasterFiles files;
    if (int32_t rc = ReadMasterSecurities(dir, files)) return rc;
    const std::vector<TSecurityDecision> decisions = DecideSecurities(dir, &files, nullptr, merge);
    std::vector<TEMasterEntry> written(files.in_master);
    std::vector<TKeptEntry> kept;
    std::vector<TToldItem> told;
    size_t in_master = 0;
    std::vector<uint32_t> entry;
    for (const TSecurityDecision& d : decisions) {
        if (d.master < 0) continue;
        const TMasterSecurity& m = files.securities[static_cast<size_t>(d.master)];
        if (!d.decided) {
            kept.push_back(KeptEntryOf(dir, m, d.refused));
            continue;
        }
        if (!m.extended) {
            written[m.index] = ReconciledEMasterEntry(m, &d.rec);
            ++in_master;
        }
        records.push_back(d.rec);
        records.back().slot = static_cast<uint32_t>(records.size());
        entry.push_back(static_cast<uint32_t>(m.index + 1));
        told.insert(told.end(), d.told.begin(), d.told.end());
    }
    if (!read) return 0;
    read->in_master = in_master;
    read->entry = std::move(entry);
    read->kept = std::move(kept);
    read->told = std::move(told);

    // What the reconciliation changed is written back by the caller once
    // the folder is taken: a refused folder keeps its master files as they
    // are, and so do master files with an entry left out, which they keep.
    // EMASTER takes each security as decided; MASTER's entries stay until
    // the last close writes them, its header normalized.
    if (!read_only && read->kept.empty()) {
        const size_t count = files.in_master;
        bool changed = !files.have_emaster || files.emaster_read.size() != count;
        for (size_t i = 0; i < count && !changed; ++i)
            changed = std::memcmp(&written[i], &files.emaster_read[i], sizeof(TEMasterEntry)) != 0;
        if (changed) {
            read->emaster.assign((count + 1) * sizeof(TEMasterEntry), 0);
            TEMasterHeader eh;
            std::memset(&eh, 0, sizeof eh);
            std::memcpy(&eh, files.master.data(), sizeof(TMasterHeader));
            std::memcpy(eh.text, kHeaderText, sizeof eh.text);
            std::memcpy(read->emaster.data(), &eh, sizeof eh);
            if (count) std::memcpy(read->emaster.data() + sizeof eh, written.data(), count * sizeof(TEMasterEntry));
        }
        if (files.master_changed) read->master = files.master;
    }
    return 0;
}

std::string OpenedText(const TMasterRead& read, std::string& file) {
    std::vector<TToldItem> items;
    for (const TKeptEntry& k : read.kept) items.push_back({k.file, k.fault});
    if (!items.empty())
        items.back().text += read.kept.size() == 1
                                 ? "; it was left out of the folder, and the master files keep it as it is"
                                 : "; they were left out of the folder, and the master files keep them as they are";
    items.insert(items.end(), read.told.begin(), read.told.end());
    file = items.empty() ? std::string() : items.front().file;
    return JoinedTold(items);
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
        // Every security of the folder is written as the folder's one rule
        // decides it from every copy of its facts (so that a master file
        // damaged while the folder was open is healed from the security
        // file, and a slot damaged is written as the master files and the
        // disk decide it); the entries of the master files of a security
        // nothing decides stay as they are, where they are. A slot nothing
        // decides that the master files do not hold either leaves the
        // master files as they are, and the working files for the next
        // open, which tells it.
        const int64_t size = FileLength(fd);
        if (size < 0) return static_cast<int32_t>(size);
        TSecFileJudgement judged;
        if (int32_t rc = JudgeSecurityFile(dir, fd, h, size, judged)) return rc;
        std::vector<TToldItem> told;
        for (const TSecurityDecision& d : judged.decisions) {
            if (!d.slot) continue;
            if (d.decided) told.insert(told.end(), d.told.begin(), d.told.end());
            else if (d.master < 0)
                return NoteDamage(kErrSecMagic, d.refused.file,
                                  d.refused.text + "; the master files were left as they were, for the next open");
            else told.push_back(d.refused);
        }
        // Damage of the file itself (its header, its list) is mended by
        // writing the master files; it is told all the same.
        if (told.empty() && !judged.fault.empty()) told.push_back({FileName(dir, kKindSecurities), judged.fault});
        const std::vector<TSecRecord>& all = judged.records;  // slot k + 1 at index k
        const uint32_t slots = static_cast<uint32_t>(all.size());
        auto live = [&](uint32_t s) { return judged.sound[s - 1] && all[s - 1].in_use == 1 && !all[s - 1].deleted; };
        // Walk the list, skipping deleted slots; a live slot the links no
        // longer reach follows in slot order rather than being lost.
        // Each security keeps the slot it was read from, where a changed
        // data file number is written back, whatever its own slot field says.
        std::vector<TSecRecord> list;
        std::vector<bool> seen(slots + 1, false);
        auto take = [&](uint32_t s) {
            list.push_back(all[s - 1]);
            list.back().slot = s;
        };
        // (Links that do not run once through every slot give no order: the
        // slots' own order stands, as the next open would link them.)
        for (uint32_t s = judged.list_sound ? h.first : 0; s >= 1 && s <= slots && !seen[s]; s = all[s - 1].next) {
            seen[s] = true;
            if (live(s)) take(s);
        }
        for (uint32_t s = 1; s <= slots; ++s)
            if (!seen[s] && live(s)) take(s);
        const size_t n = list.size();
        // The entries kept: of a security whose slot nothing decides, and of
        // one no slot holds that the master files do not decide either (left
        // out when the folder was opened); one they decide that no slot
        // holds was deleted while the folder was open.
        std::vector<TKeptEntry> kept;
        if (const TMasterFiles* masters = CurrentMasterFiles(dir)) {
            std::vector<bool> decided_alone(masters->securities.size(), true);
            for (const TSecurityDecision& d : DecideSecurities(dir, masters, nullptr))
                if (d.master >= 0 && !d.decided) decided_alone[static_cast<size_t>(d.master)] = false;
            // A slot a delete marked holds what it deleted: an entry of its
            // data file number or its key was deleted, not left out, even
            // where the master files alone no longer decide it (its data
            // file went with it).
            auto deleted_while_open = [&all](const TMasterSecurity& m) {
                const uint32_t numbers[2] = {m.extended ? m.xmaster.file_number : uint32_t{m.master.file_number},
                                             m.paired ? uint32_t{m.emaster.file_number} : 0u};
                const std::string symbol =
                    m.extended ? TrimmedField(m.xmaster.symbol, 14) : TrimmedField(m.master.symbol, 14);
                const char letter = m.extended ? m.xmaster.periodicity : m.master.periodicity;
                for (const TSecRecord& r : all) {
                    if (r.deleted != 1) continue;
                    const bool number = r.file_number == numbers[0] || (numbers[1] && r.file_number == numbers[1]);
                    const bool key = !r.composite && TrimmedField(r.symbol, 14) == symbol &&
                                     r.periodicity == std::toupper(static_cast<unsigned char>(letter)) &&
                                     !std::islower(static_cast<unsigned char>(letter));
                    if (number || key) return true;
                }
                return false;
            };
            for (const TSecurityDecision& d : judged.decisions) {
                if (d.master < 0) continue;
                const TMasterSecurity& m = masters->securities[static_cast<size_t>(d.master)];
                if (d.slot && !d.decided) kept.push_back(KeptEntryOf(dir, m, d.refused));
                if (!d.slot && !decided_alone[static_cast<size_t>(d.master)] && !deleted_while_open(m))
                    kept.push_back(KeptEntryOf(dir, m, {}));
            }
            std::sort(kept.begin(), kept.end(), [](const TKeptEntry& a, const TKeptEntry& b) {
                return a.extended != b.extended ? !a.extended : a.index < b.index;
            });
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
        // A number is free for a moved data file when nothing names it and
        // no file has it: a file that is there is never moved over.
        auto lowest_free = [&used, &dir](uint32_t from, uint32_t to) -> uint32_t {
            for (uint32_t k = from; k <= to; ++k)
                if (!used.test(k) && !FileExists(DataFileName(dir, k)) &&
                    !FileExists(DataFileName(dir, k, kKindFieldText)))
                    return k;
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
        if (written) {
            written->xmaster_used = !xs.empty();
            written->kept = kept.size();
            written->told = told;
        }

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
