// verdict_walk.h — a folder damaged in a field or two, judged as its user
// judges it. The walk test and its fuzz target share it; it is free of the
// test framework.
//
// The folder is built byte by byte: plain securities of their own prices and
// composites of them, listed by MASTER and EMASTER (the small folder), or
// after 255 others by XMASTER (the wide one). Each security's series is read
// once before any damage. A scenario damages the folder closed, while a
// second program holds it, or as a program killed holding it left it; a
// program then opens it, lists it, adds a security and deletes the one the
// damage touched (or changes nothing), and closes; the last close follows
// (the holder's, when one holds the folder), and a fresh open lists it once
// more. The verdict, the same for every field and value:
// - every security the damage does not touch reads its own prices in every
//   list (the walk of the list and the list of handles) after the damage;
// - one it touches (the security whose entry or slot was damaged, and a
//   plain one's composites; every security a damaged header frames) is
//   mended, reading its own prices, or refused with a text naming it; never
//   shown on another's prices, emptied, or left out without a word (a text
//   of the open or of the list naming it, or the file of a damaged header);
// - a list names every item once;
// - an add told as done lists the new security on its prices from then on,
//   a delete told as done leaves what it deleted out from then on; a
//   refused change says why;
// - no data file but the damaged security's changes;
// - after the last close, the master files list each key and each data file
//   once.
// An open refused because a file claims a newer library's format, or
// because a damaged header's mark no longer claims the file's format at
// all, naming that file, is that format's rule: the folder stays as it is.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "libs/datafile/kxdb91.h"
#include "libs/datafile/tests/file_layouts.h"
#include "libs/datafile/tests/fixture.h"

namespace kxwalk {

using namespace kxtest;

// ---- the folder ----

// A security of the folder as its user knows it before any damage.
struct TSecurity {
    std::string name;        // as a list names it: "CCC D", "CCC/DDD D"
    std::string symbol;      // what a text names it by: "CCC", "CCC/DDD"
    size_t position = 0;     // in the list, from 1: its MASTER entry, or 255 + its XMASTER entry; its slot
    bool composite = false;
    std::vector<size_t> components;  // positions
    std::string data_file;           // of a plain security
    Bytes data;                      // its bytes
    std::string prices;              // its series as read
};

// The securities of a folder in entry order (13 of them), as one layout
// gives them to MASTER and EMASTER or to XMASTER: five daily plain
// securities of four to seven fields, each with bars of its own from a date
// of its own, three composites, one more plain security and a composite of
// it; a plain security whose symbol spells the first composite's ("AAA/BBB",
// as a currency pair or a share class is named), an intraday security of
// five minutes (seven fields: its time, no open interest) and a weekly one
// of five fields. The walk damages entries 3 (CCC, a component), 8 (CCC/DDD,
// a composite) and the last three.
struct TEntry {
    const char* symbol;
    int fields;   // plain: 4 to 7
    size_t from;  // plain: its first date, of kDays (of kWeeks, weekly; its day, intraday)
    size_t bars;  // plain
    char op;      // composite: its operator, of entries `first` and `second`
    size_t first, second;
    char per = 'D';
    uint16_t interval = 0;  // intraday: minutes
};
inline const TEntry kEntries[] = {
    {"AAA", 6, 0, 5, 0, 0, 0},  {"BBB", 5, 1, 3, 0, 0, 0},   {"CCC", 5, 0, 6, 0, 0, 0},
    {"DDD", 7, 2, 4, 0, 0, 0},  {"EEE", 4, 0, 7, 0, 0, 0},   {"AAA", 0, 0, 0, '/', 1, 2},
    {"AAA", 0, 0, 0, '*', 1, 2}, {"CCC", 0, 0, 0, '/', 3, 4}, {"FFF", 5, 5, 2, 0, 0, 0},
    {"EEE", 0, 0, 0, '-', 5, 9}, {"AAA/BBB", 5, 3, 4, 0, 0, 0}, {"GGG", 7, 4, 6, 0, 0, 0, 'I', 5},
    {"HHH", 5, 0, 4, 0, 0, 0, 'W'},
};
inline constexpr size_t kEntryCount = std::size(kEntries);
inline const int32_t kDays[] = {20050103, 20050104, 20050105, 20050106, 20050107,
                                20050110, 20050111, 20050112, 20050113, 20050114};
inline const int32_t kWeeks[] = {20041231, 20050107, 20050114, 20050121, 20050128};
// An intraday security's first bar's time (HHMM000, its bars `interval` apart).
inline constexpr int32_t kFirstTime = 930000;
// The fields mask of an intraday security of seven fields: date, time, open, high, low, close, volume.
inline constexpr uint16_t kIntradayMask = 0xBF;
// The securities before XMASTER's in the wide folder.
inline constexpr size_t kMasterFull = 255;

inline bool Plain(const TEntry& e) { return e.op == 0; }
inline int FieldCount(const TEntry& e) {
    return Plain(e) ? e.fields : std::min(kEntries[e.first - 1].fields, kEntries[e.second - 1].fields);
}
inline std::string SymbolOf(const TEntry& e) {
    return Plain(e) ? e.symbol : std::string(e.symbol) + e.op + kEntries[e.second - 1].symbol;
}
inline std::vector<std::pair<int32_t, float>> ClosesOf(size_t entry) {
    const TEntry& e = kEntries[entry - 1];
    std::vector<std::pair<int32_t, float>> closes;
    for (size_t k = 0; k < e.bars; ++k) {
        const int32_t date = e.per == 'W' ? kWeeks[e.from + k] : e.per == 'I' ? kDays[e.from] : kDays[e.from + k];
        closes.push_back({date, 10.0f * static_cast<float>(entry) + static_cast<float>(k)});
    }
    return closes;
}
// The k-th bar's time of an intraday entry (HHMM000).
inline int32_t TimeOf(const TEntry& e, size_t k) {
    const int32_t minutes = 9 * 60 + 30 + static_cast<int32_t>(k) * e.interval;
    return (minutes / 60 * 100 + minutes % 60) * 1000;
}
// The data file of a plain entry: daily or weekly records (CloseDataFile's),
// or intraday ones of date, time, open, high, low, close and volume.
inline Bytes DataFileOf(size_t entry) {
    const TEntry& e = kEntries[entry - 1];
    const auto closes = ClosesOf(entry);
    if (e.per != 'I') return CloseDataFile(closes, e.fields);
    Bytes b;
    PutU16(b, 0);
    PutU16(b, static_cast<uint16_t>(closes.size() + 1));
    PutZeros(b, static_cast<size_t>(4 * e.fields - 4));
    for (size_t k = 0; k < closes.size(); ++k) {
        const float close = closes[k].second;
        PutMbf(b, static_cast<float>(closes[k].first - 19000000));
        PutMbf(b, static_cast<float>(TimeOf(e, k) / 1000 * 100));  // HHMMSS
        for (float v : {close - 0.5f, close + 1, close - 1, close, 1000.0f}) PutMbf(b, v);
    }
    return b;
}

// The walked folder: its securities and its files as the library left them
// after a first open and close (closed), and as a program killed holding it
// leaves them (left).
struct TFolder {
    fs::path dir;
    bool wide = false;
    std::vector<TSecurity> securities;
    Files closed, left;

    // The first position of the layout's securities: 1, or 256 after the
    // 255 others of a wide folder.
    size_t Base() const { return wide ? kMasterFull + 1 : 1; }
    const TSecurity* At(size_t position) const {
        for (const TSecurity& s : securities)
            if (s.position == position) return &s;
        return nullptr;
    }
};

// The files of the folder, byte by byte: the layout's securities in MASTER
// and EMASTER, or (wide) 255 plain securities of one bar each there and the
// layout's in XMASTER, data files 256 on.
inline void WriteLayout(const fs::path& dir, bool wide) {
    fs::create_directories(dir);
    std::vector<MasterRow> master;
    std::vector<EMasterRow> emaster;
    std::vector<XRow> xmaster;
    if (wide) {
        for (uint16_t k = 1; k <= kMasterFull; ++k) {
            const std::string symbol = "S" + std::to_string(k);
            master.push_back({static_cast<uint8_t>(k), 4, symbol, 20050103, 20050103, 'D', symbol});
            emaster.push_back({k, 4, symbol, 'D', 20050103, 20050103});
            WriteAll(dir / ("F" + std::to_string(k) + ".DAT"), CloseDataFile({{20050103, 1000.0f + k}}, 4));
        }
    }
    const uint32_t first_file = wide ? 256 : 1;
    for (size_t k = 1; k <= kEntryCount; ++k) {
        const TEntry& e = kEntries[k - 1];
        const uint32_t file = first_file + static_cast<uint32_t>(k - 1);
        const auto closes = Plain(e) ? ClosesOf(k) : ClosesOf(e.first);
        const int32_t from = closes.front().first, to = closes.back().first;
        const uint8_t fields = static_cast<uint8_t>(FieldCount(e));
        const uint16_t mask = e.per == 'I' ? kIntradayMask : 0;
        if (Plain(e)) WriteAll(dir / ("F" + std::to_string(file) + (file < 256 ? ".DAT" : ".MWD")), DataFileOf(k));
        const std::string second = Plain(e) ? std::string() : kEntries[e.second - 1].symbol;
        const uint32_t first_of = first_file + static_cast<uint32_t>(e.first) - 1;
        const uint32_t second_of = first_file + static_cast<uint32_t>(e.second) - 1;
        if (wide) {
            // A composite is named after what it computes, as in MASTER.
            xmaster.push_back({file, e.symbol, fields, from, to, !Plain(e), second, e.op, Plain(e) ? 0 : first_of,
                               Plain(e) ? 0 : second_of, e.per, e.interval, mask,
                               Plain(e) ? std::string() : SymbolOf(e) + " ratio"});
        } else {
            const std::string name = Plain(e) ? std::string(e.symbol) + " Inc" : SymbolOf(e) + " ratio";
            const char per = Plain(e) ? e.per : static_cast<char>(std::tolower(static_cast<unsigned char>(e.per)));
            master.push_back({static_cast<uint8_t>(file), fields, name, from, to, per, e.symbol, e.interval});
            emaster.push_back({static_cast<uint16_t>(file), fields, e.symbol, per, from, to, !Plain(e), second, e.op,
                               static_cast<uint16_t>(Plain(e) ? 0 : first_of),
                               static_cast<uint16_t>(Plain(e) ? 0 : second_of), e.interval, mask});
        }
    }
    WriteAll(dir / "MASTER", MasterFile(master));
    WriteAll(dir / "EMASTER", EMasterFile(emaster));
    if (wide) WriteAll(dir / "XMASTER", XMasterFile(xmaster));
}

// ---- what a program finds ----

// A security's series as read: each bar as its date, time and fields.
inline std::string SeriesOf(KXDBSecurityHandle h) {
    std::ostringstream out;
    KXDB1_SeekBeginData(h);
    KXDBPriceRecord r;
    for (int guard = 0; guard < 100 && KXDB1_ReadDataRec(h, &r) == 0; ++guard)
        out << (guard ? " " : "") << r.date << ":" << r.time << "/" << r.open << "/" << r.high << "/" << r.low << "/"
            << r.close << "/" << r.volume << "/" << r.open_interest;
    return out.str();
}

// An item of a list: its name, and its series or, refused, the refusal's
// result and text.
struct TItem {
    std::string name;
    bool refused = false;
    std::string prices;  // or the refusal's text
};

// An item as a list shows it: its symbol, its periodicity (an intraday
// one's interval) and, of a composite, that it is one: the plain security
// "AAA/BBB" and the composite of AAA over BBB are two items.
inline std::string ItemName(const KXDBSecurityInfo& info) {
    std::string name = SecurityName(info) + " ";
    name += info.periodicity == 'I' ? std::to_string(info.interval) : std::string(1, info.periodicity);
    return info.composite ? name + " composite" : name;
}
// The symbol of an item's name.
inline std::string ItemSymbol(const std::string& name) { return name.substr(0, name.find(' ')); }

// A list as a program sees it at one moment: the items of the walk along the
// list (first, then next) and of the list of handles, each read once, and
// what the lists answered when they ended otherwise than at the list's end.
struct TListing {
    std::vector<TItem> walked, handled;
    std::vector<std::string> told;
};

inline TListing ListNow(uint8_t n) {
    TListing out;
    std::map<KXDBSecurityHandle, TItem> read;
    auto item = [&read](KXDBSecurityHandle h) {
        if (auto it = read.find(h); it != read.end()) return it->second;
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        TItem i;
        if (const int32_t rc = KXDB1_GetSecurityInfo(h, &info); rc != 0) {
            i.name = "handle " + std::to_string(h);
            i.refused = true;
            i.prices = std::to_string(rc) + " " + LibraryMessage(rc);
        } else if (const int32_t locked = KXDB1_LockSecurity(h, KXDB_LOCK_READ); locked != 0) {
            i.name = ItemName(info);
            i.refused = true;
            i.prices = std::to_string(locked) + " " + LibraryMessage(locked);
        } else {
            i.name = ItemName(info);
            i.prices = SeriesOf(h);
            KXDB1_UnlockSecurity(h);
        }
        return read[h] = i;
    };
    auto tell = [&out](int32_t rc) {
        if (rc < 0 && rc != -191 && rc != -167) out.told.push_back(LibraryMessage(rc));
    };
    KXDBSecurityInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    std::set<KXDBSecurityHandle> met;
    int32_t rc = KXDB1_GetFirstSecurityInfo(n, &info);
    // A walk that meets a security again is told as a list that names it twice.
    for (int steps = 0; steps < 7000 && (rc == 0 || rc == 5 || rc == 6); ++steps) {
        out.walked.push_back(item(info.handle));
        if (!met.insert(info.handle).second || rc == 6) break;
        rc = KXDB1_GetNextSecurityInfo(info.handle, &info);
    }
    tell(rc);
    std::vector<KXDBSecurityHandle> handles(7000);
    int32_t count = 0;
    tell(KXDB2_GetSecurityHandles(n, 0, static_cast<int32_t>(handles.size()), handles.data(), &count));
    for (int32_t k = 0; k < std::clamp<int32_t>(count, 0, 7000); ++k) out.handled.push_back(item(handles[static_cast<size_t>(k)]));
    return out;
}

// ---- the damage ----

// Bytes written over a file of the folder, in place (a program holding the
// file keeps it open): what was damaged and what the damage touches.
struct TDamage {
    std::string file;
    size_t at = 0;
    Bytes bytes;
    std::string what;                // "MASTER entry 3 symbol as entry 4's"
    std::vector<size_t> touched;     // positions of the securities it touches
    size_t subject = 0;              // the security whose own entry or slot it is; 0: a header's
    bool header = false;             // a header's field: a text naming the file names what it frames
    bool format = false;             // a header's mark of its file's format: its magic or its version
};

// ---- the verdict ----

// The securities a list must show, from what the scenario did so far.
struct TExpected {
    const TFolder* folder = nullptr;
    std::vector<const TDamage*> damages;
    std::vector<TSecurity> added;       // told as added: listed on their prices
    std::set<size_t> gone;              // positions deleted, told as done
    std::vector<std::string> gone_names;

    bool Touched(size_t position) const {
        for (const TDamage* d : damages)
            if (std::find(d->touched.begin(), d->touched.end(), position) != d->touched.end()) return true;
        return false;
    }
    // Whether `text` names the security: by its symbol, its slot or its
    // entry of its master file, or by the file of a damaged header that
    // frames it.
    bool Names(const std::string& text, const TSecurity& s) const {
        auto numbered = [&text](const std::string& word, size_t number) {
            const std::string named = word + " " + std::to_string(number);
            for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1))
                if (at + named.size() == text.size() || !std::isdigit(static_cast<unsigned char>(text[at + named.size()])))
                    return true;
            return false;
        };
        if (text.find(s.symbol) != std::string::npos || numbered("slot", s.position) ||
            numbered("entry", s.position > kMasterFull ? s.position - kMasterFull : s.position))
            return true;
        for (const TDamage* d : damages)
            if (d->header && std::find(d->touched.begin(), d->touched.end(), s.position) != d->touched.end() &&
                text.find(d->file) != std::string::npos)
                return true;
        return false;
    }
};

// What is wrong with one list, as the user sees it; one line per fault.
inline std::vector<std::string> ListFaults(const std::vector<TItem>& list, const TExpected& e,
                                           const std::vector<std::string>& told) {
    std::vector<std::string> faults;
    std::map<std::string, int> names;
    for (const TItem& i : list)
        if (++names[i.name] == 2) faults.push_back("names " + i.name + " twice");
    std::vector<const TSecurity*> intact, touched;
    for (const TSecurity& s : e.folder->securities) {
        if (e.gone.count(s.position)) continue;
        (e.Touched(s.position) ? touched : intact).push_back(&s);
    }
    for (const TSecurity& s : e.added) intact.push_back(&s);
    std::vector<bool> used(list.size(), false);
    auto own_of = [&e](const std::string& prices) -> const TSecurity* {
        for (const TSecurity& s : e.folder->securities)
            if (s.prices == prices) return &s;
        for (const TSecurity& s : e.added)
            if (s.prices == prices) return &s;
        return nullptr;
    };
    // How an item shows: refused with its text, or on whose prices.
    auto shows = [&own_of](const TItem& i) -> std::string {
        if (i.refused) return "refused: " + i.prices;
        if (i.prices.empty()) return "empty";
        if (const TSecurity* owner = own_of(i.prices)) return "on the prices of " + owner->name;
        return "on prices no security has (" + i.prices.substr(0, i.prices.find(' ')) + " ...)";
    };
    auto shown = [&list, &shows](const std::string& name) -> std::string {
        for (const TItem& i : list)
            if (i.name == name) return shows(i);
        return "not listed";
    };
    for (const TSecurity* s : intact) {
        size_t k = 0;
        while (k < list.size() && (used[k] || list[k].refused || list[k].name != s->name || list[k].prices != s->prices))
            ++k;
        if (k < list.size()) {
            used[k] = true;
            continue;
        }
        faults.push_back("the intact " + s->name + " is " + shown(s->name));
        for (size_t j = 0; j < list.size(); ++j)
            if (!used[j] && list[j].name == s->name) {
                used[j] = true;  // told once
                break;
            }
    }
    std::vector<const TSecurity*> unaccounted = touched;
    auto account = [&unaccounted](const TSecurity* s) {
        unaccounted.erase(std::remove(unaccounted.begin(), unaccounted.end(), s), unaccounted.end());
    };
    for (size_t k = 0; k < list.size(); ++k) {
        if (used[k]) continue;
        const TItem& i = list[k];
        const bool named_gone = std::find(e.gone_names.begin(), e.gone_names.end(), i.name) != e.gone_names.end();
        const TSecurity* owner = i.refused ? nullptr : own_of(i.prices);
        if (named_gone || (owner && e.gone.count(owner->position))) {
            faults.push_back("lists " + i.name + (i.refused ? " (refused)" : "") + ", deleted as told");
            continue;
        }
        if (i.refused) {
            // A refusal names what it refuses: a touched security, or the
            // item the user picked, under the name the damage left it.
            const TSecurity* meant = nullptr;
            for (const TSecurity* t : unaccounted)
                if (!meant && i.name == t->name) meant = t;
            for (const TSecurity* t : unaccounted)
                if (!meant && e.Names(i.prices, *t)) meant = t;
            const std::string symbol = ItemSymbol(i.name);
            if (!meant && !unaccounted.empty() && i.prices.find(symbol) != std::string::npos) meant = unaccounted.front();
            if (meant) account(meant);
            else faults.push_back(i.name + " is refused without a text naming it: " + i.prices);
            continue;
        }
        if (owner && std::find(touched.begin(), touched.end(), owner) != touched.end() &&
            std::find(unaccounted.begin(), unaccounted.end(), owner) != unaccounted.end()) {
            account(owner);  // mended: its own prices, under whatever name it now has
            continue;
        }
        // Shown wrongly: told once, for the touched security of that name.
        auto wrongly = [&] {
            faults.push_back(i.name + " is shown " + shows(i));
            for (const TSecurity* t : unaccounted)
                if (t->name == i.name) return account(t);
        };
        wrongly();
    }
    for (const TSecurity* t : unaccounted) {
        const bool said = std::any_of(told.begin(), told.end(), [&](const std::string& text) { return e.Names(text, *t); });
        if (!said) faults.push_back(t->name + " is left out, and no text names it");
    }
    return faults;
}

// Whether the master files list each key and each data file once.
inline std::vector<std::string> MasterFaults(const fs::path& dir) {
    std::vector<std::string> faults;
    auto text = [](const Bytes& b, size_t at, size_t width) {
        std::string t(reinterpret_cast<const char*>(&b[at]), width);
        t = t.substr(0, t.find('\0'));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    struct TListed {
        std::string file;
        std::set<std::string> keys;
        std::set<uint32_t> numbers;
        std::vector<std::string>* faults;
        void Add(size_t entry, const std::string& key, uint32_t number) {
            const std::string where = file + " entry " + std::to_string(entry);
            if (!keys.insert(key).second) faults->push_back(where + " lists " + key + " again");
            if (number != 0 && !numbers.insert(number).second)
                faults->push_back(where + " names data file " + std::to_string(number) + " again");
        }
    };
    const Bytes master = ReadAll(dir / "MASTER"), emaster = ReadAll(dir / "EMASTER"), xmaster = ReadAll(dir / "XMASTER");
    TListed listed{"MASTER", {}, {}, &faults}, extended{"EMASTER", {}, {}, &faults};
    for (size_t k = 1; (k + 1) * kMasterRec <= master.size(); ++k) {
        const size_t at = k * kMasterRec;
        const char per = static_cast<char>(master[at + 33]);
        std::string key = text(master, at + 36, 14);
        const size_t e = k * kEMasterRec;
        if (std::islower(static_cast<unsigned char>(per)) && emaster.size() >= e + kEMasterRec)
            key = "composite " + key + static_cast<char>(emaster[e + 111]) + text(emaster, e + 90, 15);
        listed.Add(k, key + " " + static_cast<char>(std::toupper(static_cast<unsigned char>(per))), master[at]);
    }
    for (size_t k = 1; (k + 1) * kEMasterRec <= emaster.size(); ++k) {
        const size_t at = k * kEMasterRec;
        std::string key = text(emaster, at + 11, 15);
        if (U16(emaster, at + 88))
            key = "composite " + key + static_cast<char>(emaster[at + 111]) + text(emaster, at + 90, 15);
        extended.Add(k, key + " " + static_cast<char>(std::toupper(emaster[at + 60])), U16(emaster, at + 2));
    }
    listed.file = "XMASTER";
    for (size_t k = 1; (k + 1) * kXMasterRec <= xmaster.size(); ++k) {
        const size_t at = k * kXMasterRec;
        std::string key = text(xmaster, at + 1, 15);
        if (xmaster[at + 140]) key = "composite " + key + static_cast<char>(xmaster[at + 87]) + text(xmaster, at + 72, 15);
        listed.Add(k, key + " " + static_cast<char>(std::toupper(xmaster[at + 62])), U32(xmaster, at + 65));
    }
    return faults;
}

// The data files of the securities a damage leaves alone that are no longer
// in the folder byte for byte (under any number: the last close may move a
// data file to a number that fits its master file).
inline std::vector<std::string> DataFileFaults(const fs::path& dir, const TExpected& e) {
    std::set<Bytes> held;
    for (auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name[0] == 'F' && (name.find(".DAT") != std::string::npos || name.find(".MWD") != std::string::npos))
            held.insert(ReadAll(entry.path()));
    }
    std::vector<std::string> faults;
    for (const TSecurity& s : e.folder->securities) {
        if (s.composite || e.gone.count(s.position)) continue;
        bool own_damaged = false;
        for (const TDamage* d : e.damages) own_damaged = own_damaged || d->file == s.data_file || d->subject == s.position;
        if (!own_damaged && !held.count(s.data)) faults.push_back("the data file of " + s.name + " changed");
    }
    return faults;
}

// ---- a scenario ----

enum class TState { kClosed, kHeld, kKilled };
enum class TFollowUp { kChanges, kNone };

inline const char* StateName(TState s) {
    switch (s) {
        case TState::kClosed: return "closed";
        case TState::kHeld: return "held by a second program";
        case TState::kKilled: return "left by a killed program";
    }
    return "";
}

// The bars the walk adds with the security NEW: closes of their own.
inline std::vector<KXDBPriceRecord> NewBars() {
    std::vector<KXDBPriceRecord> bars;
    for (int k = 0; k < 3; ++k) {
        KXDBPriceRecord r = Rec(kDays[k], 500.0f + k);
        r.open = 0;  // a security of five fields has none
        r.open_interest = 0;
        bars.push_back(r);
    }
    return bars;
}

// One scenario: the folder restored, `damages` applied in `state`, the
// follow-up, the last close and a fresh open, each judged. Empty when the
// user finds nothing wrong; else one line per fault, each saying when. Runs
// in this process (a time bound is the caller's); forks the holding program.
inline std::string RunScenario(const TFolder& folder, const std::vector<TDamage>& damages, TState state,
                               TFollowUp follow) {
    std::vector<std::string> faults;
    auto note = [&faults](const std::string& when, const std::vector<std::string>& found) {
        for (const std::string& f : found) faults.push_back(when + ": " + f);
    };
    TExpected e;
    e.folder = &folder;
    for (const TDamage& d : damages) e.damages.push_back(&d);
    Restore(folder.dir, state == TState::kKilled ? folder.left : folder.closed);
    std::unique_ptr<THolder> holder;
    if (state == TState::kHeld) {
        holder = std::make_unique<THolder>(folder.dir);
        if (!holder->Held()) return "the second program could not open the folder";
    }
    for (const TDamage& d : damages)
        if (!PutInPlace(folder.dir / d.file, d.at, d.bytes)) return "the damage could not be written to " + d.file;
    // One program: opens, lists, makes the follow-up's changes (listing after
    // each), closes. An open refused is every security refused: it stands
    // when the damage touches every security there is and the refusal names
    // them (the file of a damaged header), or when a damaged file claims a
    // newer library's format; the folder then stays as it is, and the
    // program closes nothing. False when its open was refused.
    auto session = [&](const std::string& who, bool changes) {
        if (KXDB1_Initialize("Walk", "walker", KXDB_INTERFACE_VERSION) != 0) {
            faults.push_back(who + ": the library did not start");
            return false;
        }
        const Files before = Snapshot(folder.dir);
        uint8_t n = 0;
        const int32_t opened = KXDB1_OpenDirectory(folder.dir.c_str(), &n, 0);
        std::vector<std::string> told;
        if (opened != 0) told.push_back(LibraryMessage(opened));
        if (opened < 0) {
            KXDB1_Shutdown();
            bool newer = false, names_all = true;
            for (const TDamage& d : damages)
                newer = newer || ((opened == -247 || (opened == -355 && d.format)) && told[0].rfind(d.file + ": ", 0) == 0);
            for (const TSecurity& s : folder.securities)
                if (!e.gone.count(s.position)) names_all = names_all && e.Touched(s.position) && e.Names(told[0], s);
            if (!newer && !(names_all && e.added.empty()))
                faults.push_back(who + ": the open is refused: " + std::to_string(opened) + " " + told[0]);
            else if (Snapshot(folder.dir) != before)
                faults.push_back(who + ": a refused open changed the folder");
            return false;
        }
        auto judge = [&](const std::string& when) {
            const TListing l = ListNow(n);
            std::vector<std::string> all_told = told;
            all_told.insert(all_told.end(), l.told.begin(), l.told.end());
            note(who + ", " + when + ", walking the list", ListFaults(l.walked, e, all_told));
            note(who + ", " + when + ", by the list of handles", ListFaults(l.handled, e, all_told));
            note(who + ", " + when, DataFileFaults(folder.dir, e));
        };
        judge("after the open");
        if (changes) {
            KXDBSecurityInfo info = DailyInfo("NEW", "New", 0x1F);
            const int32_t added = KXDB1_AddSecurity(n, &info, 0);
            if (added == 0) {
                int32_t wrote = KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE);
                for (const KXDBPriceRecord& r : NewBars())
                    if (wrote == 0) wrote = KXDB2_WriteDataRec(info.handle, &r, 0);
                KXDB1_UnlockSecurity(info.handle);
                if (wrote != 0) faults.push_back(who + ": the new security's bars are refused: " + LibraryMessage(wrote));
                TSecurity added_one;
                added_one.name = "NEW D";
                added_one.symbol = "NEW";
                std::ostringstream series;
                for (const KXDBPriceRecord& r : NewBars())
                    series << (series.tellp() ? " " : "") << r.date << ":0/0/" << r.high << "/" << r.low << "/"
                           << r.close << "/" << r.volume << "/0";
                added_one.prices = series.str();
                e.added.push_back(added_one);
            } else if (LibraryMessage(added).empty()) {
                faults.push_back(who + ": the add is refused without a text: " + std::to_string(added));
            }
            judge("after the add");
            // The security whose entry or slot was damaged (CCC, of a header),
            // deleted with its composites.
            const size_t target = damages.empty() || damages[0].subject == 0 ? folder.Base() + 2 : damages[0].subject;
            const TSecurity* t = folder.At(target);
            const auto named = [t](const KXDBSecurityInfo& info) { return ItemName(info) == t->name; };
            if (const KXDBSecurityHandle h = t ? FindListed(n, named) : 0; h != 0) {
                const int32_t deleted = KXDB1_DeleteSecurity(h, 1);
                if (deleted == 0) {
                    for (const TSecurity& s : folder.securities)
                        if (s.position == t->position ||
                            std::find(s.components.begin(), s.components.end(), t->position) != s.components.end()) {
                            e.gone.insert(s.position);
                            e.gone_names.push_back(s.name);
                        }
                } else if (LibraryMessage(deleted).empty()) {
                    faults.push_back(who + ": the delete is refused without a text: " + std::to_string(deleted));
                }
                judge("after deleting " + t->name);
            }
        }
        KXDB1_CloseDirectory(n);
        KXDB1_Shutdown();
        return true;
    };
    // A key the damaged master file itself lists twice is the damage's own:
    // the entry that repeats it cannot be told apart from the one it repeats
    // and is kept, bytes and all, for its user to mend. The library never
    // makes another repeat.
    std::set<std::string> damaged_repeats;
    for (const std::string& f : MasterFaults(folder.dir))
        if (const size_t at = f.find(" lists "); at != std::string::npos) damaged_repeats.insert(f.substr(at));
    auto master_faults = [&] {
        std::vector<std::string> found;
        for (const std::string& f : MasterFaults(folder.dir)) {
            const size_t at = f.find(" lists ");
            if (at == std::string::npos || !damaged_repeats.count(f.substr(at))) found.push_back(f);
        }
        return found;
    };
    const bool first_closed = session("the first program after the damage", follow == TFollowUp::kChanges);
    if (holder) holder->Release();
    if (first_closed || holder) note("after the last close", master_faults());
    if (session("a fresh program after the last close", false)) note("after its close", master_faults());
    note("at the end", DataFileFaults(folder.dir, e));
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

// ---- making the folder ----

// Reads the folder's securities as a program finds them: name and series.
inline std::vector<TItem> ReadWhole(const fs::path& dir) {
    std::vector<TItem> items;
    if (KXDB1_Initialize("Walk", "walker", KXDB_INTERFACE_VERSION) != 0) return items;
    uint8_t n = 0;
    if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) == 0) items = ListNow(n).handled;
    KXDB1_CloseDirectory(n);
    KXDB1_Shutdown();
    return items;
}

// The folder at `dir`, written, once opened and closed through the library
// (its master files as the library writes them), its securities read; and
// the files a program killed holding it leaves. Empty securities when the
// whole folder does not read as written.
inline TFolder MakeFolder(const fs::path& dir, bool wide) {
    TFolder f;
    f.dir = dir;
    f.wide = wide;
    WriteLayout(dir, wide);
    const std::vector<TItem> items = ReadWhole(dir);
    const size_t count = (wide ? kMasterFull : 0) + kEntryCount;
    if (items.size() != count) return f;
    for (size_t k = 0; k < count; ++k) {
        const size_t entry = k + 1 - (wide ? kMasterFull : 0);
        TSecurity s;
        s.position = k + 1;
        s.name = items[k].name;
        s.prices = items[k].prices;
        if (items[k].refused || s.prices.empty()) return TFolder{};
        if (wide && k < kMasterFull) {
            s.symbol = "S" + std::to_string(k + 1);
        } else {
            const TEntry& en = kEntries[entry - 1];
            s.symbol = SymbolOf(en);
            s.composite = !Plain(en);
            if (s.composite) s.components = {f.Base() + en.first - 1, f.Base() + en.second - 1};
        }
        if (!s.composite) {
            const uint32_t file = wide && k >= kMasterFull ? static_cast<uint32_t>(255 + entry) : static_cast<uint32_t>(k + 1);
            s.data_file = "F" + std::to_string(file) + (file < 256 ? ".DAT" : ".MWD");
            s.data = ReadAll(dir / s.data_file);
        }
        f.securities.push_back(s);
    }
    f.closed = Snapshot(dir);
    DieHoldingFolder(dir);
    f.left = Snapshot(dir);
    Restore(dir, f.closed);
    return f;
}

// ---- the damages the walk makes ----

// The entries whose fields the walk damages, each with the entries whose
// values it takes: the neighbour's, an earlier one's, a later one's (0:
// none, of the last entries): the component CCC, the composite CCC/DDD, the
// plain AAA/BBB (an earlier entry is the composite it spells), the intraday
// GGG (an earlier entry is a daily one of as many fields) and the weekly HHH.
struct TTarget {
    size_t entry, neighbour, earlier, later;
};
inline const TTarget kTargets[] = {{3, 4, 1, 9}, {8, 7, 6, 10}, {11, 12, 6, 13}, {12, 13, 4, 0}, {13, 12, 2, 0}};

// The securities a damage of the security at `position` touches: its own,
// and a plain one's composites.
inline std::vector<size_t> TouchedBy(const TFolder& f, size_t position) {
    std::vector<size_t> out = {position};
    for (const TSecurity& s : f.securities)
        if (std::find(s.components.begin(), s.components.end(), position) != s.components.end())
            out.push_back(s.position);
    return out;
}

// The size of a record of the file: of a data file, its security's width.
inline size_t RecordSize(const TFolder& f, const std::string& file) {
    for (const TSecurity& s : f.securities)
        if (s.data_file == file) return s.data.size() / std::max<size_t>(1, U16(s.data, 2));  // header and records
    return LayoutOf(file).record;
}

// The fields of a record of the file (0: its header).
inline std::vector<TField> FieldsOf(const TFolder& f, const std::string& file, size_t record) {
    if (file[0] == 'F') {
        const int width = static_cast<int>(RecordSize(f, file));
        return {{"zero word", 0, 2, TKind::kInt}, {"count", 2, 2, TKind::kInt}, {"rest", 4, width - 4, TKind::kBytes}};
    }
    return record == 0 ? LayoutOf(file).header : LayoutOf(file).entry;
}

// The damage of `field` of record `record` (0: the header) of `file` to
// `value`, named `what`. An entry's damage touches its security (XMASTER's
// entries come after MASTER's 255); a header's, every security its file
// frames (a data file's, its security's composites too).
inline TDamage DamageOf(const TFolder& f, const std::string& file, size_t record, const TField& field, Bytes value,
                        std::string what) {
    TDamage d;
    d.file = file;
    d.at = record * RecordSize(f, file) + field.offset;
    d.bytes = std::move(value);
    d.what = std::move(what);
    if (record != 0) {
        d.subject = file == "XMASTER" ? kMasterFull + record : record;
        d.touched = TouchedBy(f, d.subject);
        return d;
    }
    d.header = true;
    d.format = std::string(field.name) == "magic" || std::string(field.name) == "version";
    for (const TSecurity& s : f.securities)
        if (file == "~KXDB.SEC" || (file == "XMASTER" && s.position > kMasterFull) ||
            ((file == "MASTER" || file == "EMASTER") && s.position <= kMasterFull) || s.data_file == file)
            for (size_t p : s.data_file == file ? TouchedBy(f, s.position) : std::vector<size_t>{s.position})
                d.touched.push_back(p);
    return d;
}

// The bytes of a field of a record of the file as the folder holds them.
inline Bytes FieldBytes(const TFolder& f, const Bytes& bytes, const std::string& file, size_t record,
                        const TField& field) {
    const size_t at = record * RecordSize(f, file) + field.offset, w = static_cast<size_t>(field.width);
    if (bytes.size() < at + w) return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + w));
}

// Every damage of one field of a record of the file (as `bytes` holds it)
// to each of `values` that changes it, each value once.
inline std::vector<TDamage> DamagesOf(const TFolder& f, const Bytes& bytes, const std::string& file, size_t record,
                                      const TField& field, const std::vector<std::pair<std::string, Bytes>>& values) {
    const Bytes current = FieldBytes(f, bytes, file, record, field);
    const std::string where = file + (record ? " entry " + std::to_string(record) : std::string(" header")) + " " +
                              field.name + " ";
    std::vector<TDamage> out;
    std::set<Bytes> tried = {current};
    for (const auto& [label, value] : values)
        if (!current.empty() && value.size() == current.size() && tried.insert(value).second)
            out.push_back(DamageOf(f, file, record, field, value, where + label));
    return out;
}

// Fields that are no copy of what decides a security (which it is, where its
// bars are, how they read): another entry's value of one is as good as any
// other's, so the walk tries one of them.
inline bool NoFact(const std::string& field) {
    static const std::set<std::string> kNames = {
        "name", "full name", "price fraction", "base date", "first time", "last time", "session start",
        "session end", "additional date", "additional value", "star", "large file", "carried bytes", "kind",
        "zero after the star", "symbol end", "last zero"};
    return kNames.count(field) || field.rfind("zeros", 0) == 0;
}

// Every damage the walk makes of one field of the target entry `t` of the
// file: zero, 0xFF, and each value the target's neighbour, an earlier and a
// later entry hold (of a field that decides nothing, the neighbour's).
inline std::vector<TDamage> EntryDamages(const TFolder& f, const Bytes& bytes, const std::string& file,
                                         const TTarget& t, const TField& field) {
    const size_t w = static_cast<size_t>(field.width);
    std::vector<std::pair<std::string, Bytes>> values = {{"zero", Bytes(w, 0)}, {"0xFF", Bytes(w, 0xFF)}};
    std::vector<std::pair<const char*, size_t>> others = {
        {"the neighbour's", t.neighbour}, {"an earlier entry's", t.earlier}, {"a later entry's", t.later}};
    if (NoFact(field.name)) others.resize(1);
    if (t.later == 0 && others.size() == 3) others.pop_back();
    for (const auto& [label, from] : others)
        values.emplace_back(std::string("as ") + label + " (entry " + std::to_string(from) + ")",
                            FieldBytes(f, bytes, file, from, field));
    return DamagesOf(f, bytes, file, t.entry, field, values);
}

// Every damage the walk makes of one field of the file's header: zero,
// 0xFF, and, of a number, 1 (the first data file's number, a single entry),
// one less and one more.
inline std::vector<TDamage> HeaderDamages(const TFolder& f, const Bytes& bytes, const std::string& file,
                                          const TField& field) {
    const size_t w = static_cast<size_t>(field.width);
    std::vector<std::pair<std::string, Bytes>> values = {{"zero", Bytes(w, 0)}, {"0xFF", Bytes(w, 0xFF)}};
    const Bytes current = FieldBytes(f, bytes, file, 0, field);
    if ((field.kind == TKind::kInt || field.kind == TKind::kSlot) && !current.empty()) {
        uint64_t v = 0;
        for (size_t i = 0; i < w; ++i) v |= static_cast<uint64_t>(current[i]) << (8 * i);
        for (const auto& [label, x] :
             {std::pair<const char*, uint64_t>{"one", 1}, {"one less", v - 1}, {"one more", v + 1}}) {
            Bytes b(w);
            for (size_t i = 0; i < w; ++i) b[i] = static_cast<uint8_t>(x >> (8 * i));
            values.emplace_back(label, b);
        }
    }
    return DamagesOf(f, bytes, file, 0, field, values);
}

// Every damage the walk makes of the folder's files: every field of the
// target entries of XMASTER and of its header, in the wide folder; of
// MASTER, EMASTER and the security file, of their headers and of every
// plain security's data file's, in the small one.
inline std::vector<TDamage> AllDamages(const TFolder& f) {
    std::vector<TDamage> out;
    auto add = [&out](std::vector<TDamage> more) { out.insert(out.end(), more.begin(), more.end()); };
    std::vector<std::string> files = {"XMASTER"};
    if (!f.wide) {
        files = {"MASTER", "EMASTER", "~KXDB.SEC"};
        for (const TSecurity& s : f.securities)
            if (!s.data_file.empty()) files.push_back(s.data_file);
    }
    for (const std::string& file : files) {
        const Bytes& bytes = file == "~KXDB.SEC" ? f.left.at(file) : f.closed.at(file);
        for (const TField& field : FieldsOf(f, file, 0)) add(HeaderDamages(f, bytes, file, field));
        if (file[0] == 'F') continue;
        for (const TTarget& t : kTargets)
            for (const TField& field : FieldsOf(f, file, t.entry)) add(EntryDamages(f, bytes, file, t, field));
    }
    return out;
}

// The states a damage of `file` is tried in: the security file lives only
// while the folder is open.
inline std::vector<TState> StatesOf(const std::string& file) {
    if (file == "~KXDB.SEC") return {TState::kHeld, TState::kKilled};
    return {TState::kClosed, TState::kHeld, TState::kKilled};
}

}  // namespace kxwalk
