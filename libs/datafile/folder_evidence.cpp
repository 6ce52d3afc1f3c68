// folder_evidence.cpp — deciding a folder's securities from the copies of their facts.
#include "libs/datafile/folder_evidence.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "libs/datafile/data_file.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/master_files.h"
#include "libs/datafile/record_count.h"
#include "libs/datafile/security_check.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/symbol_index.h"

namespace kxdb {
namespace {

std::string BareName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool KnownPeriodicity(char p) {
    const char u = UpperLetter(p);
    return u == 'I' || u == 'D' || u == 'W' || u == 'M';
}

// A symbol as the library gives one: 1 to 14 characters ended within its
// field, none a control character, not all blank.
bool UsableSymbol(const char* symbol) {
    const size_t length = strnlen(symbol, 15);
    if (length == 0 || length > 14) return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(symbol[i]) < 0x20) return false;
    return !TrimmedField(symbol, length).empty();
}

enum class TCopyKind : uint8_t { kSlot, kMaster, kEMaster, kXMaster };

// One copy of a security's facts: where it stands and its values as a
// record. A MASTER copy holds a composite's operator and components only
// through the EMASTER entry beside it (`parts_beside`), and a field count
// (`fields`, 0 when its record width does not agree) instead of a mask; an
// EMASTER copy a field count too.
struct TCopy {
    TCopyKind kind = TCopyKind::kSlot;
    uint32_t at = 0;  // the slot, or the entry from 1
    std::string file;
    TSecRecord rec{};
    char letter = 0;  // the periodicity byte as it stands
    bool parts_beside = false;
    bool beside_composite = false;  // the EMASTER entry beside a MASTER copy is a composite's
    int fields = 0;
    int width = 0;       // a MASTER copy's record width and field count as they stand
    int raw_fields = 0;
    // The operator and components the copy holds whatever its composite
    // flag says (none of a MASTER copy, whose parts stand beside it).
    char part_op = 0;
    uint32_t part1 = 0, part2 = 0;
    // Its factors as its bytes hold them, whatever its composite flag says
    // (of a MASTER copy, those of the EMASTER entry beside it).
    float factor1 = 0, factor2 = 0;
    // Its fields mask as it stands (0: the copy holds none) and its interval
    // whatever its periodicity: witnesses of the record layout.
    uint16_t raw_mask = 0;
    int raw_interval = 0;
};

// "slot 3 (CCC D)" or "entry 3 (CCC)": a copy's place as a message names it.
std::string Place(const TCopy& c) {
    if (c.kind == TCopyKind::kSlot) return SlotText(c.at, c.rec);
    const std::string symbol = TrimmedField(c.rec.symbol, 14);
    return "entry " + std::to_string(c.at) + (symbol.empty() ? "" : " (" + symbol + ")");
}

// Who gave a decided value, and what it does, as "EMASTER gives it data
// file 3" or "the master files give it ..." says it; `does` is the verb and
// its object as said of several ("give it data file 3").
std::string Giver(const TCopy* c, bool slot_context, const std::string& does) {
    if (c && c->kind != TCopyKind::kSlot && slot_context) return "the master files " + does;
    const std::string who = !c ? "its data file" : c->kind == TCopyKind::kSlot ? "its slot" : BareName(c->file);
    const size_t space = does.find(' ');
    return who + " " + does.substr(0, space) + "s" + (space == std::string::npos ? "" : does.substr(space));
}

// What a security is, by one copy: plain or a composite of an operator and
// two data files, of a periodicity and an interval.
struct TForm {
    bool composite = false;
    char op = 0;
    uint32_t c1 = 0, c2 = 0;
    char periodicity = 0;
    int16_t interval = 0;
    float f1 = 0, f2 = 0;  // a composite's factors
    static bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    bool operator==(const TForm& o) const {
        return composite == o.composite && periodicity == o.periodicity && interval == o.interval &&
               (!composite || (op == o.op && c1 == o.c1 && c2 == o.c2 && Same(f1, o.f1) && Same(f2, o.f2)));
    }
};

// Whether a composite's factors scale its components' prices to prices a
// security can have: each a number, neither zero nor past a billion.
bool FactorsSound(const TForm& f) {
    auto sound = [](float x) { return std::isfinite(x) && x != 0 && std::fabs(x) <= 1e9f; };
    return !f.composite || (sound(f.f1) && sound(f.f2));
}

std::string ShownFactor(float f) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", static_cast<double>(f));
    return shown;
}

TForm FormOf(const TCopy& c) {
    TForm f;
    f.periodicity = UpperLetter(c.letter);
    f.interval = f.periodicity == 'I' ? c.rec.interval : int16_t{0};
    f.composite = c.rec.composite != 0;
    if (f.composite) {
        f.op = c.rec.op;
        f.c1 = c.rec.component1_file;
        f.c2 = c.rec.component2_file;
        f.f1 = c.factor1;
        f.f2 = c.factor2;
    }
    return f;
}

// How a decided form differs from a copy's: what the copy reads, and what
// the copy that decided gives it ("has periodicity 'M'", "gives it
// periodicity 'D'"), by the first of the kind, the periodicity, the
// interval, the operator and the components that differ.
struct TFormDifference {
    std::string is, given;
};

std::string Files(uint32_t a, uint32_t b) { return "data files " + std::to_string(a) + " and " + std::to_string(b); }

TFormDifference DifferenceOf(const TForm& t, const TForm& d) {
    if (t.composite != d.composite) {
        if (d.composite)
            return {"is a plain security without a data file", "make it a composite of " + Files(d.c1, d.c2) +
                                                                   " with operator " + ShownCharacter(d.op)};
        return {"is a composite", "make it a plain security"};
    }
    if (t.periodicity != d.periodicity)
        return {"has periodicity " + ShownCharacter(t.periodicity), "give it periodicity " + ShownCharacter(d.periodicity)};
    if (t.interval != d.interval)
        return {"has interval " + std::to_string(t.interval), "give it interval " + std::to_string(d.interval)};
    if (t.op != d.op) return {"has operator " + ShownCharacter(t.op), "give it operator " + ShownCharacter(d.op)};
    if (t.c1 == d.c1 && t.c2 == d.c2)
        return {"has factors " + ShownFactor(t.f1) + " and " + ShownFactor(t.f2),
                "give it factors " + ShownFactor(d.f1) + " and " + ShownFactor(d.f2)};
    return {"is a composite of " + Files(t.c1, t.c2), "give it " + Files(d.c1, d.c2)};
}

// What keeps a copy's form from describing a security: empty when nothing;
// `emaster` when the fault lies in the EMASTER entry beside a MASTER copy.
struct TFault {
    std::string what;
    bool emaster = false;
};

TFault FormFault(const TCopy& c) {
    if (c.rec.composite > 1) return {"has composite flag " + std::to_string(c.rec.composite)};
    if (!KnownPeriodicity(c.letter)) return {"has periodicity " + ShownCharacter(c.letter)};
    const TForm f = FormOf(c);
    if (f.periodicity == 'I' && (f.interval < 0 || f.interval > 60))
        return {"has interval " + std::to_string(f.interval)};
    if (f.composite) {
        // MASTER's letter makes it a composite of the operator and components
        // the EMASTER entry beside it holds, whatever that entry's own flag
        // says (one copy against another, which the disk decides); where
        // that entry holds none, the letter alone makes nothing.
        if (c.kind == TCopyKind::kMaster && !c.beside_composite && !CompositeFault(f.op, f.c1, f.c2).empty())
            return {"has periodicity " + ShownCharacter(c.letter) + " and EMASTER holds no composite for it"};
        if (std::string fault = CompositeFault(f.op, f.c1, f.c2); !fault.empty())
            return {fault, c.kind == TCopyKind::kMaster};
    }
    return {};
}

// Whether a copy's operator and components are its own bytes: a MASTER
// entry's stand in the EMASTER entry beside it.
bool OwnParts(const TCopy& c) { return c.kind != TCopyKind::kMaster; }

// Whether a copy gives the form `f`: a MASTER entry, whose letter alone
// makes it a composite, gives every composite of its periodicity and
// interval (whatever the EMASTER entry beside it holds).
bool Agrees(const TCopy& c, const TForm& f) {
    const TFault fault = FormFault(c);
    const TForm own = FormOf(c);
    if (!OwnParts(c) && own.composite && f.composite)
        return (fault.what.empty() || fault.emaster) && own.periodicity == f.periodicity && own.interval == f.interval;
    return fault.what.empty() && own == f;
}

// A form as one value, for maps.
std::string FormKey(const TForm& f) {
    std::string key = std::string{f.composite ? 'c' : 'p', f.op, f.periodicity} + std::to_string(f.interval) + ":" +
                      std::to_string(f.c1) + ":" + std::to_string(f.c2) + ":";
    key.append(reinterpret_cast<const char*>(&f.f1), sizeof f.f1);
    key.append(reinterpret_cast<const char*>(&f.f2), sizeof f.f2);
    return key;
}

// A symbol of a periodicity as one value, for maps.
std::string SymbolKey(const std::string& symbol, char periodicity) { return symbol + '\0' + periodicity; }

bool UsableFile(uint32_t n) { return n >= 1 && n <= kMaxFileNumber; }

std::string FileFault(const TCopy& c) {
    const uint32_t n = c.rec.file_number;
    if (n == 0) return "names no data file";
    return "names data file number " + std::to_string(n);
}

// A copy's fields mask for a periodicity: a MASTER or EMASTER copy's is the
// one its field count fixes; 0 when it has none.
uint16_t MaskOf(const TCopy& c, bool intraday) {
    if (c.kind == TCopyKind::kMaster || c.kind == TCopyKind::kEMaster) return StandardMask(c.fields, intraday);
    return IsStandardMask(c.rec.mask, intraday) ? c.rec.mask : uint16_t{0};
}

// A key as one value: symbol, second symbol and operator of a composite,
// periodicity, interval.
std::string KeyString(const TSecRecord& r) {
    const TIndexEntry k = KeyOf(r);
    std::string s(k.symbol, strnlen(k.symbol, 15));
    s += '\0';
    s.append(k.second_symbol, strnlen(k.second_symbol, 15));
    s += '\0';
    s += k.op;
    s += k.periodicity;
    s += std::to_string(k.interval);
    return s;
}

// Claims of several securities on values of one kind (data file numbers,
// keys): each claimant's values in its order and how many of its copies give
// each. A value goes to the claimant whose current value it is when no other
// claims it now; of several, to the one more copies give it, and the others
// go on to their next values; of as many, to none: they are out, and so is
// the value. A value once held is passed over by the others.
template <typename V>
struct TClaim {
    std::vector<V> values;
    std::vector<int> strength;
    int held = -1;               // the value it holds (index), -1 none
    std::vector<int> lost_to;    // per value passed over: the claimant holding it
    bool tie = false;            // out for a value as many copies give another
    int tie_with = -1;
    int tie_at = -1;             // that value
    // Counts one more copy that gives `v`: true when no copy before gave it.
    bool Give(const V& v) {
        const auto it = std::find(values.begin(), values.end(), v);
        if (it != values.end()) {
            ++strength[static_cast<size_t>(it - values.begin())];
            return false;
        }
        values.push_back(v);
        strength.push_back(1);
        return true;
    }
};

// Who holds each value after Resolve: the claimant's index.
template <typename V>
std::map<V, size_t> Holders(const std::vector<TClaim<V>>& claims) {
    std::map<V, size_t> holder;
    for (size_t k = 0; k < claims.size(); ++k)
        if (claims[k].held >= 0) holder[claims[k].values[static_cast<size_t>(claims[k].held)]] = k;
    return holder;
}

template <typename V>
void Resolve(std::vector<TClaim<V>>& claims) {
    const size_t n = claims.size();
    constexpr int kNobody = -2;
    std::map<V, int> holder;
    std::vector<size_t> at(n, 0);
    std::vector<int> state(n, 0);  // 0 open, 1 holds, 2 out
    for (auto& c : claims) c.lost_to.assign(c.values.size(), -1);
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t k = 0; k < n; ++k) {
            if (state[k] != 0) continue;
            TClaim<V>& c = claims[k];
            for (auto it = holder.end(); at[k] < c.values.size() && (it = holder.find(c.values[at[k]])) != holder.end();)
                c.lost_to[at[k]++] = it->second;
            if (at[k] == c.values.size()) {
                state[k] = 2;
                progress = true;
            }
        }
        std::map<V, std::vector<size_t>> groups;
        for (size_t k = 0; k < n; ++k)
            if (state[k] == 0) groups[claims[k].values[at[k]]].push_back(k);
        for (auto& [value, members] : groups) {
            progress = true;
            int best = -1, with_best = 0;
            size_t winner = members.front();
            for (size_t k : members) {
                const int s = claims[k].strength[at[k]];
                if (s > best) {
                    best = s;
                    with_best = 1;
                    winner = k;
                } else if (s == best) {
                    ++with_best;
                }
            }
            if (with_best > 1) {
                holder[value] = kNobody;
                for (size_t k : members) {
                    state[k] = 2;
                    claims[k].tie = true;
                    claims[k].tie_at = static_cast<int>(at[k]);
                    claims[k].tie_with = static_cast<int>(k == members.front() ? members[1] : members.front());
                }
                continue;
            }
            holder[value] = static_cast<int>(winner);
            state[winner] = 1;
            claims[winner].held = static_cast<int>(at[winner]);
            for (size_t k : members)
                if (k != winner) claims[k].lost_to[at[k]++] = static_cast<int>(winner);
        }
    }
}

// A security as the copies describe it, and what the rule made of it.
struct TSec {
    int master = -1;
    uint32_t slot = 0;
    bool witnessed = false;
    std::vector<TCopy> copies;  // its slot's first, when it has one
    bool live = true;           // in the folder (of the master files only: a security no slot holds is not)
    // The decision so far.
    bool failed = false;
    TToldItem refused;
    TForm form;
    const TCopy* form_from = nullptr;
    uint32_t file = 0;
    const TCopy* file_from = nullptr;
    std::string symbol;
    const TCopy* symbol_from = nullptr;
    uint16_t mask = 0;
    const TCopy* mask_from = nullptr;
    int components[2] = {-1, -1};
    std::vector<TToldItem> told;
};

enum class TFact { kForm, kFile, kSymbol, kMask };

// The copies of a security in their order for one fact, the order that
// breaks a tie the copies, the disk and the other securities leave: while
// the folder is open its slot first (nothing but damage changes the master
// files then, and the last close writes them afresh from the slots), but
// for its symbol, where the master files come first unless the index
// witnesses the slot's (given by a rename); at the first open MASTER
// before EMASTER.
std::vector<const TCopy*> Ordered(const TSec& s, TFact fact) {
    std::vector<const TCopy*> slot, masters;
    for (const TCopy& c : s.copies) (c.kind == TCopyKind::kSlot ? slot : masters).push_back(&c);
    const bool slot_first = masters.empty() || fact != TFact::kSymbol || s.witnessed;
    std::vector<const TCopy*> out = slot_first ? slot : masters;
    const std::vector<const TCopy*>& rest = slot_first ? masters : slot;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The copy whose place a refusal names: its slot, else its first copy.
const TCopy& Primary(const TSec& s, TFact fact) {
    for (const TCopy& c : s.copies)
        if (c.kind == TCopyKind::kSlot) return c;
    return *Ordered(s, fact).front();
}

// What tells one state of a file from another without reading it: its
// inode, size and time of change (a rewrite of a master file replaces it
// whole, so its inode changes too).
struct TFileStamp {
    ino_t inode = 0;
    off_t size = -1;
    int64_t changed_ns = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path) {
    TFileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.changed_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

int64_t NowNs() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A file's stamp tells its bytes once the file has rested this long when
// read: a file system's clock may give two writes within it one time.
constexpr int64_t kRestedNs = 2000000000;

// The files a decision made from the master files alone consulted on the
// disk, with their stamps, while one is being made (else null): the
// decision is kept while they stand.
std::vector<std::pair<std::string, TFileStamp>>* consulted = nullptr;

void Consult(const std::string& path, const TFileStamp& stamp) {
    if (consulted) consulted->emplace_back(path, stamp);
}

// What the disk shows of a data file: there or not, and the record width
// its header's count and its length agree on (0: none).
struct TDiskFile {
    bool there = false;
    bool read = false;
    int64_t length = 0;
    int64_t count = 0;  // the header's count (records + 1)
};

class TDisk {
public:
    explicit TDisk(TDirectory& dir) : dir_(dir) {}
    bool There(uint32_t n) {
        auto it = there_.find(n);
        if (it != there_.end()) return it->second;
        const std::string name = DataFileName(dir_, n);
        if (consulted) Consult(name, StampOf(name));
        return there_[n] = FileExists(name);
    }
    const TDiskFile& File(uint32_t n) {
        TDiskFile& f = files_[n];
        if (f.read) return f;
        f.read = true;
        const std::string name = DataFileName(dir_, n);
        // A data file's header as read before, while its stamp stands and
        // it had rested when read: each decision asks for every data file,
        // and opening one to read four bytes costs more than its stamp.
        static auto* kept = new std::map<std::string, std::pair<TFileStamp, TDiskFile>>;  // never destroyed
        const TFileStamp stamp = StampOf(name);
        Consult(name, stamp);
        if (auto it = kept->find(name); it != kept->end() && stamp.size >= 0 && it->second.first == stamp) {
            f = it->second.second;
            return f;
        }
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return f;
        f.there = true;
        struct stat st;
        uint8_t head[4];
        if (::fstat(fd, &st) == 0) {
            f.length = st.st_size;
            if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) f.count = head[2] | (head[3] << 8);
        }
        ::close(fd);
        if (stamp.size >= 0 && NowNs() - stamp.changed_ns > kRestedNs) (*kept)[name] = {stamp, f};
        else kept->erase(name);
        return f;
    }
    // How well a record width describes data file n: 2 when its header's
    // count and its length agree on it, 1 when the file holds whole records
    // of it, 0 else (or no file).
    int Grade(uint32_t n, int width) {
        const TDiskFile& f = File(n);
        if (!f.there || width <= 0) return 0;
        if (f.count >= 1 && f.count * width == f.length) return 2;
        return f.length >= width && f.length % width == 0 ? 1 : 0;
    }
    // The width the header's count and the length agree on, 0 when none.
    int ShownWidth(uint32_t n) {
        const TDiskFile& f = File(n);
        if (!f.there || f.count < 1 || f.length % f.count != 0) return 0;
        const int64_t w = f.length / f.count;
        return w >= 16 && w <= 32 && w % 4 == 0 ? static_cast<int>(w) : 0;
    }

    // Whether data file n, read at the width of `mask`, holds bars from
    // `first` to `last`: its first and last bars' dates.
    bool DatesAgree(uint32_t n, uint16_t mask, int32_t first, int32_t last) {
        const TDiskFile& f = File(n);
        const int width = RecordWidth(mask);
        if (!f.there || first == 0 || width < 8 || width > 32) return false;
        const int64_t records = RecordsInDataFile(static_cast<uint32_t>(f.count), f.length, width).records;
        if (records < 1) return false;
        const std::string name = DataFileName(dir_, n);
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        uint8_t a[32], b[32];
        const bool read = ::pread(fd, a, static_cast<size_t>(width), width) == width &&
                          ::pread(fd, b, static_cast<size_t>(width), records * width) == width;
        ::close(fd);
        if (!read) return false;
        KXDBPriceRecord x{}, y{};
        DecodeRecord(a, mask, x);
        DecodeRecord(b, mask, y);
        return x.date == first && y.date == last;
    }
    // Whether data file n read at the width of `mask` reads as a series:
    // its first, second and last records dated, in order.
    bool ReadsAsSeries(uint32_t n, uint16_t mask) {
        const TDiskFile& f = File(n);
        const int width = RecordWidth(mask);
        if (!f.there || width < 8 || width > 32 || f.length % width != 0) return false;
        const int64_t records = f.length / width - 1;
        if (records < 1) return true;
        const std::string name = DataFileName(dir_, n);
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int32_t dates[3] = {0, 0, 0};
        const int64_t at[3] = {1, std::min<int64_t>(2, records), records};
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            uint8_t b[32];
            ok = ::pread(fd, b, static_cast<size_t>(width), at[k] * width) == width;
            KXDBPriceRecord r{};
            if (ok) DecodeRecord(b, mask, r);
            dates[k] = r.date;
            ok = ok && IsValidDate(r.date);
        }
        ::close(fd);
        return ok && dates[0] <= dates[1] && dates[1] <= dates[2];
    }
    // The numbers of the data files the folder holds.
    const std::vector<uint32_t>& Numbers() {
        if (listed_) return numbers_;
        listed_ = true;
        if (consulted) Consult(dir_.path, StampOf(dir_.path));
        DIR* d = ::opendir(dir_.path.c_str());
        if (!d) return numbers_;
        while (const dirent* e = ::readdir(d)) {
            const char* name = e->d_name;
            if (std::toupper(static_cast<unsigned char>(name[0])) != 'F' || !std::isdigit(static_cast<unsigned char>(name[1])))
                continue;
            const unsigned long n = std::strtoul(name + 1, nullptr, 10);
            if (n >= 1 && n <= static_cast<unsigned long>(kMaxFileNumber) && BareName(DataFileName(dir_, static_cast<uint32_t>(n))) == name)
                numbers_.push_back(static_cast<uint32_t>(n));
        }
        ::closedir(d);
        std::sort(numbers_.begin(), numbers_.end());
        return numbers_;
    }

private:
    TDirectory& dir_;
    std::map<uint32_t, bool> there_;
    std::map<uint32_t, TDiskFile> files_;
    bool listed_ = false;
    std::vector<uint32_t> numbers_;
};

TCopy SlotCopy(TDirectory& dir, uint32_t slot, const TSecRecord& r) {
    TCopy c;
    c.kind = TCopyKind::kSlot;
    c.at = slot;
    c.file = FileName(dir, kKindSecurities);
    c.rec = r;
    c.letter = r.periodicity;
    c.part_op = r.op;
    c.part1 = r.component1_file;
    c.part2 = r.component2_file;
    c.factor1 = r.factor1;
    c.factor2 = r.factor2;
    c.raw_mask = r.mask;
    c.raw_interval = r.interval;
    return c;
}

// The copies a security of the master files holds.
std::vector<TCopy> MasterCopies(TDirectory& dir, const TMasterSecurity& m) {
    std::vector<TCopy> out;
    if (m.empty) return out;
    if (m.extended) {
        TCopy x;
        x.kind = TCopyKind::kXMaster;
        x.at = static_cast<uint32_t>(m.index + 1);
        x.file = FileName(dir, kKindXMaster);
        SecRecordFromXMaster(m.xmaster, 0, x.rec);
        x.rec.deleted = 0;
        x.rec.composite = m.xmaster.composite;
        x.letter = m.xmaster.periodicity;
        x.part_op = m.xmaster.op;
        x.part1 = m.xmaster.component1_file;
        x.part2 = m.xmaster.component2_file;
        x.factor1 = m.xmaster.factor1;
        x.factor2 = m.xmaster.factor2;
        x.raw_mask = m.xmaster.mask;
        x.raw_interval = m.xmaster.interval;
        out.push_back(x);
        return out;
    }
    const TMasterEntry& e = m.master;
    TCopy c;
    c.kind = TCopyKind::kMaster;
    c.at = static_cast<uint32_t>(m.index + 1);
    c.file = FileName(dir, kKindMaster);
    c.letter = e.periodicity;
    TSecRecord& r = c.rec;
    r.in_use = 1;
    PutField(r.symbol, 15, TrimmedField(e.symbol, 14));
    PutField(r.name, 46, TrimmedField(e.name, 16));
    r.periodicity = UpperLetter(e.periodicity);
    r.interval = r.periodicity == 'I' ? static_cast<int16_t>(e.interval) : int16_t{0};
    r.file_number = e.file_number;
    r.composite = std::islower(static_cast<unsigned char>(e.periodicity)) ? 1 : 0;
    c.fields = e.width == 4 * e.fields ? e.fields : 0;
    c.width = e.width;
    c.raw_fields = e.fields;
    c.raw_interval = e.interval;
    if (m.paired) {
        // Of a composite, MASTER holds the letter alone: its operator and
        // components are those of the EMASTER entry beside it.
        c.parts_beside = true;
        c.beside_composite = m.emaster.composite != 0;
        PutField(r.second_symbol, 15, TrimmedField(m.emaster.second_symbol, 14));
        r.op = m.emaster.op;
        r.component1_file = m.emaster.component1_file;
        r.component2_file = m.emaster.component2_file;
        c.factor1 = m.emaster.factor1;
        c.factor2 = m.emaster.factor2;
    }
    out.push_back(c);
    if (m.paired) {
        TCopy x;
        x.kind = TCopyKind::kEMaster;
        x.at = c.at;
        x.file = FileName(dir, kKindEMaster);
        x.letter = m.emaster.periodicity;
        SecRecordFromEMaster(m.emaster, 0, x.rec);
        x.rec.deleted = 0;
        x.rec.composite = static_cast<uint8_t>(MinOf<uint16_t>(m.emaster.composite, 255));
        x.rec.interval = UpperLetter(x.letter) == 'I' ? static_cast<int16_t>(m.emaster.interval) : int16_t{0};
        x.fields = m.emaster.fields;
        x.part_op = m.emaster.op;
        x.part1 = m.emaster.component1_file;
        x.part2 = m.emaster.component2_file;
        x.factor1 = m.emaster.factor1;
        x.factor2 = m.emaster.factor2;
        x.raw_mask = m.emaster.mask;
        x.raw_interval = m.emaster.interval;
        if (x.rec.composite) {
            x.rec.op = m.emaster.op;
            x.rec.component1_file = m.emaster.component1_file;
            x.rec.component2_file = m.emaster.component2_file;
        }
        out.push_back(x);
    }
    return out;
}

// The symbol index as a witness of what the exports did: an add and a
// rename write the key they give a slot into the index at that slot, which
// damage of the security file alone leaves as it was. An index that cannot
// be read witnesses nothing.
std::map<std::string, uint32_t> IndexedSlots(TDirectory& dir) {
    std::map<std::string, uint32_t> slots;
    const int fd = OpenWorkingFile(dir, kKindIndex);
    if (fd < 0) {
        ForgetFailedFile();
        return slots;
    }
    const int64_t rec = static_cast<int64_t>(sizeof(TIndexEntry));
    const int64_t size = FileLength(fd);
    TIndexHeader h;
    if (size < rec || ReadAt(fd, 0, &h, sizeof h) != 0 || h.magic != kIndexMagic || h.folder_id != dir.folder_id)
        return slots;
    const int64_t count = std::min<int64_t>({h.count, size / rec - 1, kMaxSecurities});
    std::vector<TIndexEntry> entries(static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (!entries.empty() && ReadAt(fd, rec, entries.data(), entries.size() * sizeof(TIndexEntry)) != 0) return slots;
    for (const TIndexEntry& e : entries) {
        TSecRecord r{};
        std::memcpy(r.symbol, e.symbol, sizeof r.symbol);
        std::memcpy(r.second_symbol, e.second_symbol, sizeof r.second_symbol);
        r.op = e.op;
        r.composite = e.op != 0;
        r.periodicity = e.periodicity;
        r.interval = static_cast<int16_t>(e.interval);
        slots.emplace(KeyString(r), uint32_t{e.slot});
    }
    return slots;
}

bool Live(const TSecRecord& r) { return SlotIsLive(r); }

// Which security of the master files each live slot holds: first those
// that agree with one in both data file number and key, then by key alone,
// then by data file number alone; each pairing one to one. (A security
// added while the folder is open never takes a number an entry of the
// master files names, so the number pairs a slot whose key an export gave
// it too: the master files' copy of its key may be what is damaged.)
std::vector<int> MatchSlots(const std::vector<TSecRecord>& slots, const std::vector<std::vector<TCopy>>& masters) {
    std::vector<int> match(slots.size(), -1);
    std::vector<bool> taken(masters.size(), false);
    std::vector<std::vector<uint32_t>> files(masters.size());
    std::vector<std::vector<std::string>> keys(masters.size());
    // Who holds each number and each key, so that a slot meets only the
    // entries it may pair with (a folder of thousands pairs in n log n).
    std::map<uint32_t, std::vector<size_t>> masters_of_file, slots_of_file;
    std::map<std::string, std::vector<size_t>> masters_of_key, slots_of_key;
    auto add_once = [](auto& list, const auto& v) {
        if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    };
    for (size_t m = 0; m < masters.size(); ++m) {
        for (const TCopy& c : masters[m]) {
            if (UsableFile(c.rec.file_number)) add_once(files[m], uint32_t{c.rec.file_number});
            if (FormFault(c).what.empty()) {
                TSecRecord r = c.rec;
                r.periodicity = UpperLetter(c.letter);
                add_once(keys[m], KeyString(r));
            }
        }
        for (uint32_t f : files[m]) masters_of_file[f].push_back(m);
        for (const std::string& k : keys[m]) masters_of_key[k].push_back(m);
    }
    std::vector<std::string> slot_key(slots.size());
    for (size_t s = 0; s < slots.size(); ++s) {
        slot_key[s] = KeyString(slots[s]);
        if (!Live(slots[s])) continue;
        slots_of_file[uint32_t{slots[s].file_number}].push_back(s);
        slots_of_key[slot_key[s]].push_back(s);
    }
    auto has = [](const auto& list, const auto& v) { return std::find(list.begin(), list.end(), v) != list.end(); };
    static const std::vector<size_t> kNone;
    auto in = [](const auto& map, const auto& v) -> const std::vector<size_t>& {
        const auto it = map.find(v);
        return it == map.end() ? kNone : it->second;
    };
    for (int pass = 0; pass < 3; ++pass)
        for (bool progress = true; progress;) {
            progress = false;
            auto fits = [&](size_t s, size_t m) -> bool {
                const bool file = has(files[m], uint32_t{slots[s].file_number});
                const bool key = has(keys[m], slot_key[s]);
                return pass == 0 ? file && key : pass == 1 ? key : file;
            };
            for (size_t s = 0; s < slots.size(); ++s) {
                if (match[s] >= 0 || !Live(slots[s])) continue;
                // The entries it fits: by key in the key pass, else among
                // those of its number.
                const std::vector<size_t>& near =
                    pass == 1 ? in(masters_of_key, slot_key[s]) : in(masters_of_file, uint32_t{slots[s].file_number});
                int only = -1, found = 0;
                for (size_t m : near)
                    if (!taken[m] && fits(s, m)) {
                        only = static_cast<int>(m);
                        ++found;
                    }
                if (found != 1) continue;
                // The slots that fit that entry: of its numbers or its keys.
                std::vector<size_t> rivals;
                for (uint32_t f : files[static_cast<size_t>(only)])
                    for (size_t t : in(slots_of_file, f)) add_once(rivals, t);
                for (const std::string& k : keys[static_cast<size_t>(only)])
                    for (size_t t : in(slots_of_key, k)) add_once(rivals, t);
                int others = 0;
                for (size_t t : rivals)
                    if (match[t] < 0 && fits(t, static_cast<size_t>(only))) ++others;
                if (others != 1) continue;
                match[s] = only;
                taken[static_cast<size_t>(only)] = true;
                progress = true;
            }
        }
    return match;
}

// The rule, over every security of `secs` that is live.
class TDecider {
public:
    TDecider(TDirectory& dir, std::vector<TSec>& secs, bool slot_context, bool merge)
        : dir_(dir), secs_(secs), slot_context_(slot_context), merge_(merge), disk_(dir) {}

    void Run() {
        for (TSec& s : secs_)
            if (s.live && s.copies.empty()) Refuse(s, {FileName(dir_, kKindMaster), "entry " + std::to_string(s.master + 1) + " is empty among securities"});
        NoteOtherSecurities();
        for (TSec& s : secs_)
            if (s.live && !s.failed) DecideForm(s);
        DecideFiles();
        // What each composite's copies of its decided definition call its
        // components, by data file: a MASTER entry holds only the first
        // component's symbol of its own.
        for (const TSec& s : secs_)
            if (s.live && !s.failed && s.form.composite)
                for (const TCopy& c : s.copies) {
                    if (!Agrees(c, s.form)) continue;
                    const std::string names[2] = {TrimmedField(c.rec.symbol, 14), TrimmedField(c.rec.second_symbol, 14)};
                    const uint32_t files[2] = {s.form.c1, s.form.c2};
                    for (int k = 0; k < (OwnParts(c) ? 2 : 1); ++k)
                        if (UsableSymbol(k ? c.rec.second_symbol : c.rec.symbol))
                            composite_names_[files[k]].emplace_back(names[k], &c);
                }
        DecideKeys(false);
        DecideComponents();
        DecideKeys(true);
        for (bool composites : {false, true})
            for (TSec& s : secs_)
                if (s.live && !s.failed && s.form.composite == composites) DecideMask(s);
    }

private:
    void Refuse(TSec& s, TToldItem why) {
        if (s.failed) return;
        s.failed = true;
        s.refused = std::move(why);
    }
    TToldItem At(const TCopy& c, const std::string& what) { return {c.file, Place(c) + " " + what}; }
    // The place of a security's primary copy, named with its key as decided
    // so far: "slot 10 (AAA/BBB D)", "entry 3 (S1/S2 D)".
    TToldItem AtWithKey(const TSec& s, TFact fact, const std::string& what) {
        const TCopy& p = Primary(s, fact);
        TSecRecord shown = p.rec;
        shown.periodicity = s.form.periodicity;
        shown.interval = s.form.interval;
        if (p.kind == TCopyKind::kSlot) return {p.file, SlotText(p.at, shown) + " " + what};
        return {p.file, "entry " + std::to_string(p.at) + " (" + SecKeyText(shown) + ") " + what};
    }
    // Tells a fact decided otherwise than a copy that is told (the slot's,
    // or at the first open the first copy's).
    const TCopy* Told(const TSec& s, TFact fact) {
        for (const TCopy& c : s.copies)
            if (c.kind == TCopyKind::kSlot) return &c;
        return Ordered(s, fact).front();
    }

    // What the securities' copies tell of one another, once for the whole
    // folder: the data files each symbol's plain copies give, the data files
    // composites name as components of each periodicity, and each composite
    // whose copies all give one definition.
    void NoteOtherSecurities() {
        for (const TSec& s : secs_) {
            if (!s.live) continue;
            const TCopy* definer = nullptr;
            for (const TCopy& c : s.copies) {
                if (!FormFault(c).what.empty()) continue;
                const TForm f = FormOf(c);
                if (!f.composite) {
                    if (UsableSymbol(c.rec.symbol))
                        plain_files_[SymbolKey(TrimmedField(c.rec.symbol, 14), f.periodicity)].insert(uint32_t{c.rec.file_number});
                    continue;
                }
                if (!OwnParts(c)) continue;
                ++named_as_component_[{f.c1, f.periodicity}];
                ++named_as_component_[{f.c2, f.periodicity}];
                if (!definer) definer = &c;
            }
            if (definer && std::all_of(s.copies.begin(), s.copies.end(), [&](const TCopy& c) {
                    return (FormFault(c).what.empty() && !FormOf(c).composite) ? false
                           : FormFault(c).what.empty() ? Agrees(c, FormOf(*definer))
                                                       : true;
                }))
                undisputed_[FormKey(FormOf(*definer))].push_back(&s);
        }
    }
    // What keeps a copy's own symbols from naming the components of `f`:
    // its first symbol (a MASTER entry's symbol is its first component's)
    // is a plain security's of the periodicity whose copies never give it
    // data file f.c1; or so its second symbol and f.c2. Empty when nothing.
    std::string SymbolsFault(const TCopy& c, const TForm& f) {
        const char* symbols[2] = {c.rec.symbol, c.rec.second_symbol};
        const uint32_t files[2] = {f.c1, f.c2};
        for (int k = 0; k < (OwnParts(c) ? 2 : 1); ++k) {
            if (!UsableSymbol(symbols[k])) continue;
            const std::string symbol = TrimmedField(symbols[k], 14);
            const auto it = plain_files_.find(SymbolKey(symbol, f.periodicity));
            if (it == plain_files_.end() || it->second.count(files[k])) continue;
            return "is a composite of " + Files(f.c1, f.c2) + ", while its " + (k ? "second " : "") + "symbol " +
                   symbol + " is data file " + std::to_string(*it->second.begin()) + "'s";
        }
        return {};
    }
    // Whether another security's copies all give the composite `f`.
    bool HeldByAnother(const TSec& s, const TForm& f) {
        const auto it = undisputed_.find(FormKey(f));
        return it != undisputed_.end() && std::any_of(it->second.begin(), it->second.end(), [&s](const TSec* t) {
                   return t != &s && !t->failed;
               });
    }
    // Whether the record layout's witnesses (a fields mask that only an
    // intraday security has, or only another; an interval, which only an
    // intraday security has) all say otherwise than periodicity `p`.
    static bool LayoutContradicts(const TSec& s, char p) {
        int intraday = 0, other = 0;
        for (const TCopy& c : s.copies) {
            if (c.raw_mask) {
                intraday += IsStandardMask(c.raw_mask, true);
                other += IsStandardMask(c.raw_mask, false);
            }
            if (c.raw_interval > 0 && c.raw_interval <= 60) ++intraday;
        }
        return p == 'I' ? other > 0 && intraday == 0 : intraday > 0 && other == 0;
    }
    // How many composites' copies name a data file of a plain security s's
    // copies give as a component of periodicity `p`.
    int NamedAsComponent(const TSec& s, char p) {
        int named = 0;
        for (const TCopy& c : s.copies)
            if (const auto it = named_as_component_.find({uint32_t{c.rec.file_number}, p}); it != named_as_component_.end())
                named = std::max(named, it->second);
        return named;
    }

    bool PlainSupported(const TSec& s) {
        for (const TCopy& c : s.copies)
            if (UsableFile(c.rec.file_number) && disk_.There(c.rec.file_number)) return true;
        return false;
    }
    // Whether another live security's copy makes a plain security of
    // periodicity `p` with data file `n`.
    bool ComponentThere(const TSec& s, uint32_t n, char p) {
        for (const TSec& t : secs_) {
            if (&t == &s || !t.live) continue;
            for (const TCopy& c : t.copies)
                if (c.rec.file_number == n && FormFault(c).what.empty() && !FormOf(c).composite &&
                    FormOf(c).periodicity == p)
                    return true;
        }
        return false;
    }
    bool Supported(const TSec& s, const TForm& f) {
        if (!f.composite) return PlainSupported(s);
        return ComponentThere(s, f.c1, f.periodicity) && ComponentThere(s, f.c2, f.periodicity);
    }
    // The symbol another live security's copies give the plain security of
    // data file `n` and periodicity `p` (empty when none does).
    // (Made once per decision: a folder of many composites asks it often.)
    std::string ComponentSymbol(const TSec& s, uint32_t n, char p) {
        if (!plain_symbols_made_) {
            plain_symbols_made_ = true;
            for (const TSec& t : secs_) {
                if (!t.live) continue;
                for (const TCopy& c : t.copies)
                    if (FormFault(c).what.empty() && !FormOf(c).composite)
                        plain_symbols_[{uint32_t{c.rec.file_number}, FormOf(c).periodicity}].emplace_back(
                            &t, TrimmedField(c.rec.symbol, 14));
            }
        }
        if (const auto it = plain_symbols_.find({n, p}); it != plain_symbols_.end())
            for (const auto& [t, symbol] : it->second)
                if (t != &s) return symbol;
        return {};
    }
    // The operator a copy's name spells for the composite `f`: a composite is
    // named after what it computes, so a name that begins with its first
    // component's symbol, an operator and its second's (then ends or goes on
    // after a space) is one more copy of its operator; 0 when it spells none.
    char NamedOperator(const TSec& s, const TCopy& c, const TForm& f) {
        if (!f.composite) return 0;
        const std::string first = ComponentSymbol(s, f.c1, f.periodicity);
        const std::string second = ComponentSymbol(s, f.c2, f.periodicity);
        if (first.empty() || second.empty()) return 0;
        const std::string name = TrimmedField(c.rec.name, sizeof c.rec.name - 1);
        const size_t length = first.size() + 1 + second.size();
        if (name.size() < length || name.compare(0, first.size(), first) != 0 ||
            name.compare(first.size() + 1, second.size(), second) != 0 ||
            (name.size() > length && !std::isspace(static_cast<unsigned char>(name[length]))))
            return 0;
        const char op = name[first.size()];
        return std::strchr("+-*/", op) ? op : 0;
    }
    int NamesSpelling(const TSec& s, const TForm& f, char op) {
        int spelled = 0;
        for (const TCopy& c : s.copies) spelled += op != 0 && NamedOperator(s, c, f) == op;
        return spelled;
    }
    // Whether the fields masks the copies hold, the layout's own witnesses,
    // deny periodicity `p`: each mask there is a standard one of the other
    // kind of record (with a time where `p` has none, or none where it has).
    static bool MasksContradict(const TSec& s, char p) {
        int intraday = 0, other = 0;
        for (const TCopy& c : s.copies)
            if (c.raw_mask) {
                intraday += IsStandardMask(c.raw_mask, true);
                other += IsStandardMask(c.raw_mask, false);
            }
        return p == 'I' ? other > 0 && intraday == 0 : intraday > 0 && other == 0;
    }

    void DecideForm(TSec& s) {
        const std::vector<const TCopy*> order = Ordered(s, TFact::kForm);
        std::vector<std::pair<TForm, const TCopy*>> forms;
        for (const TCopy* c : order) {
            if (!FormFault(*c).what.empty()) continue;
            const TForm f = FormOf(*c);
            if (std::none_of(forms.begin(), forms.end(), [&f](const auto& x) { return x.first == f; }))
                forms.emplace_back(f, c);
        }
        // A copy whose flag makes it plain while it holds an operator and
        // two components is read as that composite too, after every form
        // the copies give: the disk decides between them (a plain security
        // needs its data file; a composite, its components).
        for (const TCopy* c : order) {
            if (!FormFault(*c).what.empty() || c->rec.composite || !CompositeFault(c->part_op, c->part1, c->part2).empty())
                continue;
            TForm f = FormOf(*c);
            f.composite = true;
            f.op = c->part_op;
            f.c1 = c->part1;
            f.c2 = c->part2;
            f.f1 = c->factor1;
            f.f2 = c->factor2;
            if (std::none_of(forms.begin(), forms.end(), [&f](const auto& x) { return x.first == f; }))
                forms.emplace_back(f, c);
        }
        const TCopy& told = *Told(s, TFact::kForm);
        const TFault told_fault = FormFault(told);
        auto where = [&](const TCopy& c, const TFault& fault) {
            // A composite's parts that MASTER takes from EMASTER are told there.
            if (!fault.emaster) return At(c, fault.what);
            for (const TCopy& e : s.copies)
                if (e.kind == TCopyKind::kEMaster) return At(e, fault.what);
            return At(c, fault.what);
        };
        // None describes a security: where nothing but MASTER's letter makes
        // it a composite (one bit of a letter), a data file of its number
        // that is there makes it a plain security of the periodicity it reads.
        const bool letter_alone = std::none_of(s.copies.begin(), s.copies.end(), [](const TCopy& c) {
            return c.rec.composite && !(c.kind == TCopyKind::kMaster && !c.beside_composite);
        });
        if (forms.empty() && letter_alone) {
            for (const TCopy* c : order) {
                const char p = UpperLetter(c->letter);
                if (!KnownPeriodicity(p) || p == 'I' || c->rec.composite > 1) continue;
                for (const TCopy& n : s.copies)
                    if (UsableFile(n.rec.file_number) && disk_.There(n.rec.file_number)) {
                        s.form = TForm{};
                        s.form.periodicity = p;
                        s.form_from = c;
                        TToldItem item = where(told, told_fault);
                        item.text += "; its data file " + std::to_string(n.rec.file_number) +
                                     " makes it a plain security";
                        s.told.push_back(item);
                        return;
                    }
            }
        }
        if (forms.empty()) {
            Refuse(s, where(Primary(s, TFact::kForm), FormFault(Primary(s, TFact::kForm))));
            return;
        }
        // The copies vote. A form the disk or another security contradicts
        // (a plain security without a data file, a composite without its
        // components or another's definition, a periodicity whose record
        // layout the fields masks and intervals deny) never wins over one
        // they bear out; of the rest, the one more copies give; between as
        // many, a plain security's periodicity composites name its data
        // file with; then the copies' order. A composite whose every copy
        // names other securities than its components by its own symbols is
        // no definition of it.
        // A composite's names are copies of its operator: where one spells
        // another operator than a form's, that form with the operator the
        // name spells stands beside it, given by the copy's name.
        std::vector<bool> by_name(forms.size(), false);
        for (size_t k = 0, known = forms.size(); k < known; ++k) {
            for (const TCopy& c : s.copies) {
                TForm f = forms[k].first;
                f.op = NamedOperator(s, c, f);
                if (f.op == 0 || std::any_of(forms.begin(), forms.end(), [&f](const auto& x) { return x.first == f; }))
                    continue;
                forms.emplace_back(f, forms[k].second);
                by_name.push_back(true);
            }
        }
        size_t chosen = forms.size();
        std::tuple<bool, int, int> best{};
        std::pair<const TCopy*, std::string> mismatch{nullptr, {}};
        std::vector<std::tuple<bool, int, int>> ranks(forms.size());
        for (size_t k = 0; k < forms.size(); ++k) {
            const TForm& f = forms[k].first;
            int votes = NamesSpelling(s, f, f.op);
            if (f.composite) {
                // Its givers: the copy read so, and those whose own bytes
                // hold it (a MASTER entry's parts are EMASTER's). It is
                // defined where none of their own parts names other
                // securities by its symbols, and the symbols of one giver
                // at least name its components.
                std::pair<const TCopy*, std::string> fault{nullptr, {}};
                bool clean = false, own_fault = false;
                for (const TCopy& c : s.copies) {
                    if (&c != forms[k].second && !(OwnParts(c) && FormFault(c).what.empty() && FormOf(c) == f)) continue;
                    std::string why = SymbolsFault(c, f);
                    clean = clean || why.empty();
                    own_fault = own_fault || (!why.empty() && OwnParts(c));
                    if (!why.empty() && (!fault.first || (OwnParts(c) && !OwnParts(*fault.first)))) fault = {&c, why};
                }
                if (!clean || own_fault) {
                    if (!mismatch.first) mismatch = fault;
                    continue;
                }
            }
            if (forms.size() == 1) {  // nothing to weigh it against: the disk is not asked
                chosen = k;
                break;
            }
            for (const TCopy& c : s.copies) votes += Agrees(c, f);
            const bool sound = Supported(s, f) && !LayoutContradicts(s, f.periodicity) && FactorsSound(f) &&
                               !(f.composite && HeldByAnother(s, f));
            const std::tuple<bool, int, int> rank{sound, votes, f.composite ? 0 : NamedAsComponent(s, f.periodicity)};
            ranks[k] = rank;
            if (chosen == forms.size() || rank > best) {
                chosen = k;
                best = rank;
            }
        }
        if (chosen == forms.size()) {
            Refuse(s, At(*mismatch.first, mismatch.second));
            return;
        }
        const TForm& won = forms[chosen].first;
        // Where an operator a name spells weighs as much as the one a copy
        // holds, nothing tells them apart.
        for (size_t k = 0; k < forms.size(); ++k)
            if (k != chosen && ranks[k] == best && (by_name[k] || by_name[chosen]) && forms[k].first.op != won.op) {
                const TForm& held = by_name[chosen] ? forms[k].first : won;
                Refuse(s, At(*forms[chosen].second, "has operator " + ShownCharacter(held.op) +
                                                        " where its name spells operator " +
                                                        ShownCharacter(by_name[chosen] ? won.op : forms[k].first.op)));
                return;
            }
        // A sole form whose record layout the fields masks deny, or one of
        // whose factors is zero, scaling one side's prices away (factors
        // both zero are those of an entry made from MASTER alone, which
        // holds none), describes no security: it is refused, its bytes kept.
        // (A factor that is no usable number is refused as its slot is read.)
        if (forms.size() == 1 && MasksContradict(s, won.periodicity)) {
            Refuse(s, At(*forms[chosen].second, "has periodicity " + ShownCharacter(won.periodicity) +
                                                    " where its fields mask gives a record of another layout"));
            return;
        }
        if (won.composite && (won.f1 == 0) != (won.f2 == 0)) {
            Refuse(s, At(*forms[chosen].second, "has factors " + ShownFactor(won.f1) + " and " + ShownFactor(won.f2)));
            return;
        }
        s.form = forms[chosen].first;
        s.form_from = forms[chosen].second;
        const TFormDifference diff = DifferenceOf(FormOf(told), s.form);
        const std::string giver =
            by_name[chosen] ? "its names " + diff.given : Giver(s.form_from, slot_context_, diff.given);
        if (!told_fault.what.empty()) {
            TToldItem item = where(told, told_fault);
            item.text += "; " + giver;
            s.told.push_back(item);
        } else if (!(FormOf(told) == s.form)) {
            s.told.push_back(At(told, diff.is + "; " + giver));
        }
    }

    // How far the disk bears out that data file n is plain security s's:
    // its records have the width of s's fields (1), and its bars run over
    // s's dates (1).
    int DiskEvidence(const TSec& s, uint32_t n) {
        if (!disk_.There(n)) return 0;
        const bool intraday = s.form.periodicity == 'I';
        const int shown = disk_.ShownWidth(n);
        bool width = false, dates = false;
        for (const TCopy& c : s.copies) {
            const uint16_t m = MaskOf(c, intraday);
            if (!m) continue;
            width = width || (shown && RecordWidth(m) == shown);
            dates = dates || disk_.DatesAgree(n, m, c.rec.first_date, c.rec.last_date);
        }
        return int{width} + int{dates};
    }

    void DecideFiles() {
        std::vector<TClaim<uint32_t>> claims;
        std::vector<TSec*> who;
        for (TSec& s : secs_) {
            if (!s.live) continue;
            TClaim<uint32_t> c;
            std::vector<const TCopy*> from;
            for (const TCopy* copy : Ordered(s, TFact::kFile)) {
                const uint32_t n = copy->rec.file_number;
                if (UsableFile(n) && c.Give(n)) from.push_back(copy);
            }
            if (c.values.empty()) {
                if (!s.copies.empty()) Refuse(s, At(Primary(s, TFact::kFile), FileFault(Primary(s, TFact::kFile))));
                continue;
            }
            // A plain security's data file that is there comes before one
            // that is not; then the number more copies give.
            if (c.values.size() > 1 && !s.failed) {
                std::vector<size_t> idx(c.values.size());
                for (size_t k = 0; k < idx.size(); ++k) idx[k] = k;
                const bool plain = !s.form.composite;
                std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                    const bool there_a = plain && disk_.There(c.values[a]), there_b = plain && disk_.There(c.values[b]);
                    if (there_a != there_b) return there_a;
                    return c.strength[a] > c.strength[b];
                });
                TClaim<uint32_t> sorted;
                std::vector<const TCopy*> sorted_from;
                for (size_t k : idx) {
                    sorted.values.push_back(c.values[k]);
                    sorted.strength.push_back(c.strength[k]);
                    sorted_from.push_back(from[k]);
                }
                c = sorted;
                from = sorted_from;
            }
            claims.push_back(c);
            who.push_back(&s);
            file_from_.push_back(from);
        }
        // A number several securities claim: the disk adds its word for each,
        // as its data file bears the claim out (the width of its records, the
        // dates of its bars).
        std::map<uint32_t, int> claimants;
        for (const auto& c : claims)
            for (uint32_t v : c.values) ++claimants[v];
        for (size_t k = 0; k < claims.size(); ++k)
            if (!who[k]->failed && !who[k]->form.composite)
                for (size_t v = 0; v < claims[k].values.size(); ++v)
                    if (claimants[claims[k].values[v]] > 1) claims[k].strength[v] += DiskEvidence(*who[k], claims[k].values[v]);
        Resolve(claims);
        const std::map<uint32_t, size_t> holder = Holders(claims);
        // A plain security left without a data file takes one that no copy
        // of any security gives as its own, where that one alone bears it
        // out in full (a composite naming it as a component says as much).
        std::map<size_t, uint32_t> orphan_of;
        std::set<uint32_t> named;  // every number a copy gives or a composite's component names
        {
            for (const TSec& t : secs_)
                for (const TCopy& c : t.copies) {
                    named.insert(uint32_t{c.rec.file_number});  // (a composite's components name
                                                                  // their own, which is no claim)
                }
            std::map<uint32_t, int> wanted;
            for (size_t k = 0; k < claims.size(); ++k) {
                if (claims[k].held >= 0 || who[k]->failed || who[k]->form.composite) continue;
                uint32_t found = 0;
                int matches = 0;
                for (uint32_t n : disk_.Numbers())
                    if (!named.count(n) && DiskEvidence(*who[k], n) == 2) {
                        found = n;
                        ++matches;
                    }
                if (matches == 1) {
                    orphan_of[k] = found;
                    ++wanted[found];
                }
            }
            for (auto it = orphan_of.begin(); it != orphan_of.end();)
                it = wanted[it->second] > 1 ? orphan_of.erase(it) : std::next(it);
            for (const TSec& t : secs_)
                for (const TCopy& c : t.copies) {
                    named.insert(uint32_t{c.rec.component1_file});
                    named.insert(uint32_t{c.rec.component2_file});
                }
        }
        uint32_t fresh = 0;  // the last number given afresh
        for (size_t k = 0; k < claims.size(); ++k) {
            TSec& s = *who[k];
            const TClaim<uint32_t>& c = claims[k];
            const std::vector<const TCopy*>& from = file_from_[k];
            if (c.held < 0 && orphan_of.count(k)) {
                s.file = orphan_of[k];
                s.file_from = nullptr;
                const TCopy& told = *Told(s, TFact::kFile);
                const int other = c.tie ? c.tie_with : c.lost_to.back();
                std::string what = "names data file " + std::to_string(told.rec.file_number);
                if (other >= 0) what += " as " + OtherPlace(*who[static_cast<size_t>(other)], s) + " does";
                s.told.push_back(At(told, what + "; data file " + std::to_string(s.file) +
                                              ", which nothing names, holds its bars"));
                continue;
            }
            if (c.held < 0 && s.form.composite && !s.failed) {
                // A composite's number names no data file: one that another
                // security holds, or that nothing tells between two of them,
                // gives way to a number nothing names and no file has.
                do ++fresh;
                while (fresh <= kMaxFileNumber && (named.count(fresh) || holder.count(fresh) || disk_.There(fresh)));
                if (fresh <= kMaxFileNumber) {
                    s.file = fresh;
                    s.file_from = nullptr;
                    const TCopy& told = *Told(s, TFact::kFile);
                    const int other = c.tie ? c.tie_with : c.lost_to.back();
                    std::string what = "names data file " + std::to_string(told.rec.file_number);
                    if (other >= 0) what += " as " + OtherPlace(*who[static_cast<size_t>(other)], s) + " does";
                    s.told.push_back(At(told, what + "; it is given number " + std::to_string(s.file)));
                    continue;
                }
            }
            if (c.held < 0) {
                const uint32_t n = c.values[static_cast<size_t>(c.tie ? c.tie_at : static_cast<int>(c.values.size()) - 1)];
                const int other = c.tie ? c.tie_with : c.lost_to.back();
                std::string what = "names data file " + std::to_string(n);
                if (other >= 0) what += " as " + OtherPlace(*who[static_cast<size_t>(other)], s) + " does";
                if (c.tie) what += ", and nothing tells which of them has it";
                Refuse(s, At(Primary(s, TFact::kFile), what));
                continue;
            }
            if (s.failed) continue;
            s.file = c.values[static_cast<size_t>(c.held)];
            s.file_from = from[static_cast<size_t>(c.held)];
            const TCopy& told = *Told(s, TFact::kFile);
            if (told.rec.file_number == s.file) continue;
            std::string what = UsableFile(told.rec.file_number) ? "names data file " + std::to_string(told.rec.file_number)
                                                                : FileFault(told);
            const auto held_by = holder.find(uint32_t{told.rec.file_number});
            if (held_by != holder.end() && held_by->second != k)
                what += ", which " + OtherPlace(*who[held_by->second], s) + " names";
            else if (UsableFile(told.rec.file_number) && !s.form.composite && !disk_.There(told.rec.file_number))
                what += ", which is not there";
            s.told.push_back(
                At(told, what + "; " + Giver(s.file_from, slot_context_, "give it data file " + std::to_string(s.file))));
        }
    }

    // The keys of plain securities (`composites` false), each from its
    // symbols; then of composites, each from its components'.
    void DecideKeys(bool composites) {
        std::vector<TClaim<std::string>> claims;
        std::vector<TSec*> who;
        std::vector<std::vector<std::string>> symbols;
        std::vector<std::vector<const TCopy*>> from;
        for (TSec& s : secs_) {
            if (!s.live || s.failed || s.form.composite != composites) continue;
            TClaim<std::string> c;
            std::vector<std::string> syms;
            std::vector<const TCopy*> f;
            TSecRecord r{};
            r.periodicity = s.form.periodicity;
            r.interval = s.form.interval;
            if (composites) {
                r.composite = 1;
                r.op = s.form.op;
                PutField(r.symbol, 15, secs_[static_cast<size_t>(s.components[0])].symbol);
                PutField(r.second_symbol, 15, secs_[static_cast<size_t>(s.components[1])].symbol);
                c.values.push_back(KeyString(r));
                int strength = 0;
                for (const TCopy& copy : s.copies) strength += Agrees(copy, s.form);
                c.strength.push_back(2 * std::max(strength, 1));
                syms.push_back(TrimmedField(r.symbol, 14));
                f.push_back(s.form_from);
            } else {
                for (const TCopy* copy : Ordered(s, TFact::kSymbol)) {
                    if (!UsableSymbol(copy->rec.symbol)) continue;
                    const std::string sym = TrimmedField(copy->rec.symbol, 14);
                    PutField(r.symbol, 15, sym);
                    if (!c.Give(KeyString(r))) continue;
                    syms.push_back(sym);
                    f.push_back(copy);
                }
                // A composite of its data file names it too: each such copy
                // is one more copy of its symbol.
                if (auto it = composite_names_.find(s.file); it != composite_names_.end() && !c.values.empty())
                    for (const auto& [sym, copy] : it->second) {
                        PutField(r.symbol, 15, sym);
                        if (!c.Give(KeyString(r))) continue;
                        syms.push_back(sym);
                        f.push_back(copy);
                    }
                if (c.values.empty()) {
                    // No copy gives it a symbol: it is named as an empty
                    // symbol always is.
                    auto& counter = Caller().invalid_symbol_counter;
                    counter = counter % 32000 + 1;
                    const std::string sym = "INVALID" + std::to_string(counter);
                    PutField(r.symbol, 15, sym);
                    c.values.push_back(KeyString(r));
                    c.strength.push_back(1);
                    syms.push_back(sym);
                    f.push_back(Ordered(s, TFact::kSymbol).front());
                }
            }
            claims.push_back(c);
            who.push_back(&s);
            symbols.push_back(syms);
            from.push_back(f);
        }
        if (composites) {
            // Composites of one definition describe one composite: of as
            // many copies, the first holds it and the others repeat it.
            std::map<std::string, size_t> first;
            for (size_t k = 0; k < claims.size(); ++k) {
                const auto [it, fresh] = first.emplace(claims[k].values[0], k);
                if (!fresh && who[it->second]->form == who[k]->form && claims[it->second].strength[0] % 2 == 0)
                    ++claims[it->second].strength[0];
            }
        }
        if (!composites && merge_) {
            // Plain securities of one key are merged, not contested.
            for (auto& c : claims) c.held = 0;
        } else {
            Resolve(claims);
        }
        const std::map<std::string, size_t> holder = Holders(claims);
        for (size_t k = 0; k < claims.size(); ++k) {
            TSec& s = *who[k];
            const TClaim<std::string>& c = claims[k];
            if (c.held < 0) {
                const int other = c.tie ? c.tie_with : c.lost_to.back();
                const std::string them = other >= 0 ? OtherPlace(*who[static_cast<size_t>(other)], s) : "another";
                const std::string what = c.tie ? "holds the key of " + them + " too, and nothing tells which of them has it"
                                               : "repeats the security of " + them;
                Refuse(s, AtWithKey(s, TFact::kSymbol, what));
                continue;
            }
            s.symbol = symbols[k][static_cast<size_t>(c.held)];
            s.symbol_from = from[k][static_cast<size_t>(c.held)];
            if (composites) continue;
            const TCopy& told = *Told(s, TFact::kSymbol);
            if (TrimmedField(told.rec.symbol, 14) == s.symbol && UsableSymbol(told.rec.symbol)) continue;
            if (told.kind != TCopyKind::kSlot && !UsableSymbol(told.rec.symbol) && s.symbol.rfind("INVALID", 0) == 0)
                continue;  // an empty symbol named as ever
            std::string what = UsableSymbol(told.rec.symbol) ? "has symbol " + TrimmedField(told.rec.symbol, 14)
                                                              : std::string("has no symbol");
            if (UsableSymbol(told.rec.symbol)) {
                TSecRecord key{};
                PutField(key.symbol, 15, TrimmedField(told.rec.symbol, 14));
                key.periodicity = s.form.periodicity;
                key.interval = s.form.interval;
                const auto held_by = holder.find(KeyString(key));
                if (held_by != holder.end() && held_by->second != k)
                    what += ", which " + OtherPlace(*who[held_by->second], s) + " has";
            }
            s.told.push_back(At(told, what + "; " + Giver(s.symbol_from, slot_context_, "give it symbol " + s.symbol)));
        }
    }
    // Another security's place as a message about `s` names it: its file's
    // name too when that is not the file of `s`'s place.
    std::string OtherPlace(const TSec& other, const TSec& s) {
        const TCopy& o = Primary(other, TFact::kSymbol);
        const TCopy& p = Primary(s, TFact::kSymbol);
        return (o.file == p.file ? std::string() : BareName(o.file) + " ") + Place(o);
    }

    void DecideComponents() {
        for (TSec& s : secs_) {
            if (!s.live || s.failed || !s.form.composite) continue;
            const uint32_t files[2] = {s.form.c1, s.form.c2};
            for (int side = 0; side < 2 && !s.failed; ++side) {
                int found = -1;
                bool refused = false;
                for (size_t t = 0; t < secs_.size(); ++t) {
                    const TSec& p = secs_[t];
                    if (!p.live || &p == &s || p.form.composite || p.form.periodicity != s.form.periodicity) continue;
                    if (p.failed) {
                        refused |= std::any_of(p.copies.begin(), p.copies.end(),
                                               [&](const TCopy& c) { return c.rec.file_number == files[side]; });
                        continue;
                    }
                    if (p.file == files[side]) found = static_cast<int>(t);
                }
                if (found >= 0) {
                    s.components[side] = found;
                    continue;
                }
                // Of a MASTER entry, EMASTER holds the components.
                TToldItem item = AtWithKey(s, TFact::kForm,
                                           "is a composite of data file " + std::to_string(files[side]) +
                                               (refused ? ", whose security is refused"
                                                        : ", which no security of its periodicity has"));
                if (s.form_from && s.form_from->kind == TCopyKind::kMaster && !s.slot)
                    for (const TCopy& e : s.copies)
                        if (e.kind == TCopyKind::kEMaster) item.file = e.file;
                Refuse(s, item);
            }
        }
    }

    void DecideMask(TSec& s) {
        if (s.form.composite) {
            const TSec& a = secs_[static_cast<size_t>(s.components[0])];
            const TSec& b = secs_[static_cast<size_t>(s.components[1])];
            s.mask = static_cast<uint16_t>(a.mask & b.mask);
            return;
        }
        const bool intraday = s.form.periodicity == 'I';
        std::vector<std::pair<uint16_t, const TCopy*>> masks;
        for (const TCopy* c : Ordered(s, TFact::kMask)) {
            const uint16_t m = MaskOf(*c, intraday);
            if (m && std::none_of(masks.begin(), masks.end(), [m](const auto& x) { return x.first == m; }))
                masks.emplace_back(m, c);
        }
        const int shown = disk_.ShownWidth(s.file);
        const uint16_t disk_mask = shown ? StandardMask(shown / 4, intraday) : uint16_t{0};
        const bool disk_ok = disk_mask && IsStandardMask(disk_mask, intraday) && RecordWidth(disk_mask) == shown;
        if (masks.empty()) {
            if (!disk_ok) {
                const TCopy& p = Primary(s, TFact::kMask);
                Refuse(s, At(p, "has fields mask " + std::to_string(p.rec.mask)));
                return;
            }
            s.mask = disk_mask;
        } else {
            size_t best = 0;
            int grade = disk_.Grade(s.file, RecordWidth(masks[0].first));
            for (size_t k = 1; k < masks.size(); ++k) {
                const int g = disk_.Grade(s.file, RecordWidth(masks[k].first));
                if (g > grade) {
                    grade = g;
                    best = k;
                }
            }
            s.mask = masks[best].first;
            s.mask_from = masks[best].second;
            // Records the file does not hold whole, where its header and
            // length agree on another width, or that do not read as bars
            // where that width does: the data file decides.
            if (disk_ok && (grade == 0 || (grade == 1 && disk_mask != s.mask && disk_.ReadsAsSeries(s.file, disk_mask) &&
                                           !disk_.ReadsAsSeries(s.file, s.mask)))) {
                s.mask = disk_mask;
                s.mask_from = nullptr;
            }
        }
        const TCopy& told = *Told(s, TFact::kMask);
        const uint16_t own = told.kind == TCopyKind::kSlot ? told.rec.mask : MaskOf(told, intraday);
        if (own == s.mask) return;
        std::string what = "has fields mask " + std::to_string(own);
        if (told.kind == TCopyKind::kMaster && !own)
            what = told.width != 4 * told.raw_fields ? "has records of " + std::to_string(told.width) + " bytes for " +
                                                           std::to_string(told.raw_fields) + " fields"
                                                     : "has " + std::to_string(told.raw_fields) + " fields";
        if (own && shown) {
            what += " of " + std::to_string(RecordWidth(own)) + "-byte records, its data file " + std::to_string(s.file) +
                    " holds " + std::to_string(shown) + "-byte records";
        }
        s.told.push_back(
            At(told, what + "; " + Giver(s.mask_from, slot_context_, "give it fields mask " + std::to_string(s.mask))));
    }

    TDirectory& dir_;
    std::vector<TSec>& secs_;
    bool slot_context_, merge_;
    TDisk disk_;
    std::vector<std::vector<const TCopy*>> file_from_;
    std::map<uint32_t, std::vector<std::pair<std::string, const TCopy*>>> composite_names_;
    // The symbols plain copies give each data file of each periodicity.
    bool plain_symbols_made_ = false;
    std::map<std::pair<uint32_t, char>, std::vector<std::pair<const TSec*, std::string>>> plain_symbols_;
    std::map<std::string, std::set<uint32_t>> plain_files_;
    std::map<std::pair<uint32_t, char>, int> named_as_component_;
    std::map<std::string, std::vector<const TSec*>> undisputed_;
};

// The decided record of a security: its base copy's fields (its slot's; or
// of the master files, the EMASTER entry as the reconciliation makes it, or
// the XMASTER entry), with every fact the rule decided.
TSecRecord DecidedRecord(const TSec& s, const std::vector<TSec>& secs, const TMasterFiles* masters) {
    TSecRecord r{};
    bool based = false;
    for (const TCopy& c : s.copies)
        if (c.kind == TCopyKind::kSlot) {
            r = c.rec;
            based = true;
        }
    if (!based && masters && s.master >= 0) {
        const TMasterSecurity& m = masters->securities[static_cast<size_t>(s.master)];
        if (m.extended) {
            SecRecordFromXMaster(m.xmaster, 0, r);
        } else {
            // Read at the decided periodicity: an intraday security's times
            // stand in EMASTER whatever MASTER's letter says.
            TEMasterEntry e = ReconciledEMasterEntry(m, nullptr);
            e.periodicity = s.form.periodicity;
            SecRecordFromEMaster(e, 0, r);
        }
    }
    r.in_use = 1;
    r.deleted = 0;
    r.slot = 0;
    r.composite = s.form.composite ? 1 : 0;
    r.periodicity = s.form.periodicity;
    r.interval = s.form.periodicity == 'I' ? s.form.interval : int16_t{0};
    r.file_number = s.file;
    if (s.form.composite) {
        r.op = s.form.op;
        r.component1_file = s.form.c1;
        r.component2_file = s.form.c2;
        // Every fact of its definition from the copy that gave it, its
        // factors among them whatever that copy's composite flag says.
        r.factor1 = s.form.f1;
        r.factor2 = s.form.f2;
        PutField(r.symbol, 15, secs[static_cast<size_t>(s.components[0])].symbol);
        PutField(r.second_symbol, 15, secs[static_cast<size_t>(s.components[1])].symbol);
    } else {
        PutField(r.symbol, 15, s.symbol);
        std::memset(r.second_symbol, 0, sizeof r.second_symbol);
        r.op = 0;
        r.component1_file = r.component2_file = 0;
    }
    r.mask = s.mask;
    if (r.periodicity != 'I') r.first_time = r.last_time = r.session_start = r.session_end = 0;
    std::memset(reinterpret_cast<uint8_t*>(&r) + kSecLinkOffset, 0, kSecLinkSize);
    return r;
}

}  // namespace

std::string JoinedTold(const std::vector<TToldItem>& items) {
    std::string text;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) text += "; " + BareName(items[k].file) + ": ";
        text += items[k].text;
    }
    return text;
}

namespace {

// The last decision made from the master files alone, and the last made
// with the security file's slots too, kept: the first open and the last
// close ask them of the same files, and the next first open of files the
// last close wrote as it read them. Each stands while the copies it was
// made from (the master files' entries, the slots and the keys the index
// witnesses) and what it consulted on the disk stand.
struct TKeptDecision {
    bool kept = false;
    std::vector<uint8_t> key;
    std::vector<std::pair<std::string, TFileStamp>> consulted;
    std::vector<TSecurityDecision> decisions;
};

std::vector<uint8_t> CopiesKey(TDirectory& dir, const TMasterFiles* masters, const std::vector<TSecRecord>* slots,
                               bool merge) {
    // The files the decision's texts name, the folder's among them.
    const std::string named = FileName(dir, kKindSecurities);
    std::vector<uint8_t> key(named.begin(), named.end());
    auto put = [&key](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        key.insert(key.end(), b, b + n);
    };
    const uint64_t head[4] = {dir.flags, merge, masters != nullptr, masters ? masters->securities.size() : 0};
    put(head, sizeof head);
    if (masters)
        for (const TMasterSecurity& m : masters->securities) {
            const uint64_t flags[4] = {m.extended, m.index, m.paired, m.empty};
            put(flags, sizeof flags);
            if (m.extended) {
                put(&m.xmaster, sizeof m.xmaster);
                continue;
            }
            put(&m.master, sizeof m.master);
            if (m.paired) put(&m.emaster, sizeof m.emaster);
        }
    if (slots) {
        const uint64_t count = slots->size();
        put(&count, sizeof count);
        if (count) put(slots->data(), count * sizeof(TSecRecord));
        for (const auto& [indexed, slot] : IndexedSlots(dir)) {
            put(indexed.data(), indexed.size());
            put(&slot, sizeof slot);
        }
    }
    return key;
}

std::vector<TSecurityDecision> DecideFromCopies(TDirectory& dir, const TMasterFiles* masters,
                                                const std::vector<TSecRecord>* slots, bool merge);

bool StillStands(const std::vector<std::pair<std::string, TFileStamp>>& files) {
    for (const auto& [path, stamp] : files)
        if (!(StampOf(path) == stamp)) return false;
    return true;
}

}  // namespace

std::vector<TSecurityDecision> DecideSecurities(TDirectory& dir, const TMasterFiles* masters,
                                                const std::vector<TSecRecord>* slots, bool merge) {
    static auto* kept = new TKeptDecision[2];  // never destroyed, as the lock table
    TKeptDecision& last = kept[slots != nullptr];
    std::vector<uint8_t> key = CopiesKey(dir, masters, slots, merge);
    if (last.kept && last.key == key && StillStands(last.consulted)) return last.decisions;
    std::vector<std::pair<std::string, TFileStamp>> files;
    const int names_before = Caller().invalid_symbol_counter;
    consulted = &files;
    std::vector<TSecurityDecision> decisions = DecideFromCopies(dir, masters, slots, merge);
    consulted = nullptr;
    // Kept only where every file consulted had rested (its stamp tells its
    // bytes), and no security was named as an empty symbol is (each
    // decision names it anew).
    const int64_t now = NowNs();
    bool rested = Caller().invalid_symbol_counter == names_before;
    for (const auto& [path, stamp] : files) rested = rested && now - stamp.changed_ns > kRestedNs;
    last.kept = rested;
    if (rested) {
        last.key.swap(key);
        last.consulted.swap(files);
        last.decisions = decisions;
    }
    return decisions;
}

namespace {

// Every security decided from its copies.
std::vector<TSecurityDecision> DecideFromCopies(TDirectory& dir, const TMasterFiles* masters,
                                                const std::vector<TSecRecord>* slots, bool merge) {
    std::vector<std::vector<TCopy>> master_copies;
    if (masters)
        for (const TMasterSecurity& m : masters->securities) master_copies.push_back(MasterCopies(dir, m));
    std::vector<TSec> secs;
    if (!slots) {
        for (size_t m = 0; m < master_copies.size(); ++m) {
            TSec s;
            s.master = static_cast<int>(m);
            s.copies = master_copies[m];
            secs.push_back(std::move(s));
        }
    } else {
        const std::map<std::string, uint32_t> indexed = IndexedSlots(dir);
        std::vector<bool> witnessed(slots->size(), false);
        for (size_t k = 0; k < slots->size(); ++k) {
            const auto it = indexed.find(KeyString((*slots)[k]));
            witnessed[k] = it != indexed.end() && it->second == k + 1;
        }
        const std::vector<int> match = MatchSlots(*slots, master_copies);
        std::vector<bool> held(master_copies.size(), false);
        for (size_t k = 0; k < slots->size(); ++k) {
            const TSecRecord& r = (*slots)[k];
            if (!Live(r)) continue;
            TSec s;
            s.slot = static_cast<uint32_t>(k + 1);
            s.copies.push_back(SlotCopy(dir, s.slot, r));
            s.witnessed = witnessed[k];
            if (match[k] >= 0) {
                s.master = match[k];
                held[static_cast<size_t>(match[k])] = true;
                const auto& more = master_copies[static_cast<size_t>(match[k])];
                s.copies.insert(s.copies.end(), more.begin(), more.end());
            }
            secs.push_back(std::move(s));
        }
        for (size_t m = 0; m < master_copies.size(); ++m)
            if (!held[m]) {
                TSec s;
                s.master = static_cast<int>(m);
                s.copies = master_copies[m];
                s.live = false;
                secs.push_back(std::move(s));
            }
    }
    TDecider(dir, secs, slots != nullptr, merge).Run();
    std::vector<TSecurityDecision> out;
    out.reserve(secs.size());
    for (const TSec& s : secs) {
        TSecurityDecision d;
        d.master = s.master;
        d.slot = s.slot;
        if (!s.live) {
            out.push_back(std::move(d));
            continue;
        }
        d.decided = !s.failed;
        if (d.decided) {
            d.rec = DecidedRecord(s, secs, masters);
            d.told = s.told;
        } else {
            d.refused = s.refused;
        }
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

namespace {

// One state of the master files: MASTER's, EMASTER's and XMASTER's stamps.
struct TMasterStamps {
    TFileStamp file[3];
    bool operator==(const TMasterStamps&) const = default;
};

TMasterStamps MasterSignature(TDirectory& dir) {
    TMasterStamps out;
    int k = 0;
    for (int kind : {kKindMaster, kKindEMaster, kKindXMaster}) out.file[k++] = StampOf(FileName(dir, kind));
    return out;
}

struct TCachedMasters {
    TMasterStamps signature;
    bool read = false;
    bool readable = false;
    TMasterFiles files;
};

}  // namespace

const TMasterFiles* CurrentMasterFiles(TDirectory& dir) {
    static auto* cache = new std::map<std::string, TCachedMasters>;  // never destroyed, as the lock table
    const TMasterStamps signature = MasterSignature(dir);
    TCachedMasters& c = (*cache)[dir.path];
    if (!c.read || !(c.signature == signature)) {
        c = TCachedMasters{};
        c.read = true;
        c.signature = signature;
        const int32_t rc = ReadMasterSecurities(dir, c.files);
        if (rc < 0) ForgetFailedFile();  // their damage is not what is told here
        c.readable = rc == 0;
    }
    return c.readable ? &c.files : nullptr;
}

namespace {

// Every slot the security file holds, one being added past the header's
// count among them.
int32_t ReadSlots(TDirectory& dir, std::vector<TSecRecord>& records) {
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    const int64_t size = FileLength(fd);
    if (size < 0) return static_cast<int32_t>(size);
    const size_t held = static_cast<size_t>(std::clamp<int64_t>(size / rec - 1, 0, kMaxSecurities));
    records.resize(held);  // each one read over: a buffer used again is not cleared first
    if (held) return ReadAt(fd, rec, records.data(), held * sizeof(TSecRecord));
    return 0;
}

// The whole index file as it stands, into `bytes` (empty when it cannot be
// read).
void IndexBytes(TDirectory& dir, std::vector<uint8_t>& bytes) {
    const int fd = OpenWorkingFile(dir, kKindIndex);
    if (fd < 0) {
        ForgetFailedFile();
        bytes.clear();
        return;
    }
    const int64_t size = FileLength(fd);
    if (size <= 0 || size > static_cast<int64_t>((kMaxSecurities + 1) * sizeof(TIndexEntry))) {
        bytes.clear();
        return;
    }
    bytes.resize(static_cast<size_t>(size));
    if (ReadAt(fd, 0, bytes.data(), bytes.size()) != 0) bytes.clear();
}


// The decisions over the security file's slots as they stand: a lock, a
// walk and a list ask them for one slot after another, so they are made
// again only when the security file, the index or the master files changed.
// The files are read and compared whole to tell; their stamps alone do
// once they have not changed for longer than a file system's clock may
// round two writes to one time.
struct TSlotDecisions {
    std::string path;
    std::vector<TSecRecord> records;
    std::vector<uint8_t> index;
    TMasterStamps masters;
    TFileStamp sec, inx;
    bool settled = false;     // the stamps tell, as the files had rested when read
    uint64_t own_writes = 0;  // the library's own writes when they were read
    int64_t read_ns = 0;      // when they were read
    int64_t checked_ns = 0;   // when their stamps were last found unchanged
    std::vector<TSecurityDecision> decisions;
    std::vector<int> of_slot;  // per slot: its decision's index, -1 none
};

// While the files have not rested, another program's write may leave their
// stamps as they were: they are read again to tell, though no more often
// than this, so that a walk of thousands of slots reads them a few times,
// never once per slot. The library's own writes are known at once.
constexpr int64_t kUnrestedReadNs = 2000000;
// The stamps are looked at again after this long: a walk asks for one slot
// after another far more often, and another program's change is seen as
// soon as its write would be by a walk a moment later.
constexpr int64_t kStampCheckNs = 1000000;

// The decision of `slot`, with `r` as its record; null when the slot is
// past those the file holds (or the file cannot be read). It stands until
// the next call.
const TSecurityDecision* DecisionOf(TDirectory& dir, uint32_t slot, const TSecRecord& r) {
    static auto* cache = new TSlotDecisions;  // never destroyed, as the lock table
    const uint64_t own_writes = OwnWrites();
    bool kept = cache->path == dir.path && cache->own_writes == own_writes && slot >= 1 &&
                slot <= cache->records.size() && std::memcmp(&cache->records[slot - 1], &r, sizeof r) == 0;
    if (kept && NowNs() - cache->checked_ns >= kStampCheckNs) {
        kept = cache->masters == MasterSignature(dir) && cache->sec == StampOf(FileName(dir, kKindSecurities)) &&
               cache->inx == StampOf(FileName(dir, kKindIndex)) &&
               (cache->settled || NowNs() - cache->read_ns < kUnrestedReadNs);
        if (kept) cache->checked_ns = NowNs();
    }
    if (!kept) {
        // The stamps before the bytes: a write between them is read now and
        // told by the stamps next time.
        const TMasterStamps signature = MasterSignature(dir);
        const TFileStamp sec = StampOf(FileName(dir, kKindSecurities)), inx = StampOf(FileName(dir, kKindIndex));
        // Read into buffers kept from one call to the next.
        static auto* records_buffer = new std::vector<TSecRecord>;
        static auto* index_buffer = new std::vector<uint8_t>;
        std::vector<TSecRecord>& records = *records_buffer;
        if (ReadSlots(dir, records) != 0 || slot < 1 || slot > records.size()) {
            cache->path.clear();
            return nullptr;
        }
        records[slot - 1] = r;
        std::vector<uint8_t>& index = *index_buffer;
        IndexBytes(dir, index);
        const bool same = cache->path == dir.path && cache->masters == signature && cache->index == index &&
                          cache->records.size() == records.size() &&
                          (records.empty() || std::memcmp(cache->records.data(), records.data(),
                                                          records.size() * sizeof(TSecRecord)) == 0);
        if (!same) {
            cache->decisions = DecideSecurities(dir, CurrentMasterFiles(dir), &records);
            cache->of_slot.assign(records.size() + 1, -1);
            for (size_t k = 0; k < cache->decisions.size(); ++k)
                if (const uint32_t s = cache->decisions[k].slot; s >= 1 && s <= records.size())
                    cache->of_slot[s] = static_cast<int>(k);
            cache->path = dir.path;
            cache->records.swap(records);
            cache->index.swap(index);
            cache->masters = signature;
        }
        cache->sec = sec;
        cache->inx = inx;
        cache->own_writes = own_writes;
        cache->read_ns = cache->checked_ns = NowNs();
        cache->settled = cache->read_ns - std::max(sec.changed_ns, inx.changed_ns) > kRestedNs;
    }
    if (slot >= cache->of_slot.size() || cache->of_slot[slot] < 0) return nullptr;
    return &cache->decisions[static_cast<size_t>(cache->of_slot[slot])];
}

}  // namespace

void TakeDecidedFacts(TSecRecord& r, const TSecRecord& d) {
    r.in_use = 1;  // a security decided is one in use, whatever its bytes say
    r.deleted = 0;
    std::memcpy(r.symbol, d.symbol, sizeof r.symbol);
    r.periodicity = d.periodicity;
    r.interval = d.interval;
    r.file_number = d.file_number;
    r.mask = d.mask;
    std::memcpy(r.second_symbol, d.second_symbol, sizeof r.second_symbol);
    r.op = d.op;
    r.component1_file = d.component1_file;
    r.component2_file = d.component2_file;
    r.composite = d.composite;
    if (d.composite) {
        r.factor1 = d.factor1;
        r.factor2 = d.factor2;
    }
    if (r.periodicity != 'I') r.first_time = r.last_time = r.session_start = r.session_end = 0;
}

int32_t DecideSlot(TDirectory& dir, uint32_t slot, TSecRecord& r) {
    const TSecurityDecision* decision = DecisionOf(dir, slot, r);
    if (!decision) return 0;
    const TSecurityDecision& d = *decision;
    if (!d.decided) {
        // A slot's refusal names the slot; damage the master files hold
        // beside it names theirs after it.
        const std::string sec = FileName(dir, kKindSecurities);
        if (d.refused.file == sec) return NoteDamage(kErrSecMagic, sec, d.refused.text);
        return NoteDamage(kErrSecMagic, sec, SlotText(slot, r) + " is refused: " + BareName(d.refused.file) + ": " + d.refused.text);
    }
    TakeDecidedFacts(r, d.rec);
    return 0;
}

void DecidedView(TDirectory& dir, uint32_t slot, TSecRecord& r) {
    if (!Live(r)) return;
    if (const TSecurityDecision* d = DecisionOf(dir, slot, r); d && d->decided) TakeDecidedFacts(r, d->rec);
}

bool DataFileNumberFree(TDirectory& dir, uint32_t number, const std::vector<TSecRecord>& slots) {
    if (!UsableFile(number) || FileExists(DataFileName(dir, number))) return false;
    for (const TSecRecord& r : slots)
        if (r.in_use == 1 && !r.deleted &&
            (r.file_number == number || (r.composite && (r.component1_file == number || r.component2_file == number))))
            return false;
    if (const TMasterFiles* masters = CurrentMasterFiles(dir))
        for (const TMasterSecurity& m : masters->securities) {
            if (m.extended) {
                const TXMasterEntry& x = m.xmaster;
                if (x.file_number == number || x.component1_file == number || x.component2_file == number) return false;
                continue;
            }
            if (m.master.file_number == number) return false;
            if (m.paired && (m.emaster.file_number == number || m.emaster.component1_file == number ||
                             m.emaster.component2_file == number))
                return false;
        }
    return true;
}

bool KeyKeptInMasters(TDirectory& dir, const TSecRecord& r) {
    const TMasterFiles* masters = CurrentMasterFiles(dir);
    if (!masters) return false;
    const std::string key = KeyString(r);
    for (const TSecurityDecision& d : DecideSecurities(dir, masters, nullptr)) {
        if (d.decided || d.master < 0) continue;
        for (const TCopy& c : MasterCopies(dir, masters->securities[static_cast<size_t>(d.master)])) {
            TSecRecord k = c.rec;
            k.periodicity = UpperLetter(c.letter);
            if (KeyString(k) == key) return true;
        }
    }
    return false;
}

}  // namespace kxdb
