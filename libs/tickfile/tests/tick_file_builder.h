// tick_file_builder.h — writes tick files byte by byte from the stored
// layout, for the tests and the benchmark: the 146-byte header, one year
// index per year, day records with their part headers, and tick blocks whose
// price and volume bit streams are packed here field by field. The library
// itself only reads tick files; this writer exists so each test states its
// file in terms of the layout and fails when a field moves.
#pragma once
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ticktest {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& b, int64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}
inline void SetLe(Bytes& b, size_t at, int64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

// Fields packed least-significant bit first.
class BitWriter {
public:
    void Put(int n, uint32_t v) {
        for (int i = 0; i < n; ++i) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            if ((v >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(1u << (bit_ % 8));
            ++bit_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    size_t bit_ = 0;
};

struct Tick {
    int minute;        // minutes after midnight
    int64_t units;     // price in 1/denominator
    int64_t volume;    // shares, a multiple of 100
};

struct StreamOptions {
    int multiplier = 0;                 // 0: none; else 4-bit (or 8-bit with wide_multiplier)
    bool wide_multiplier = false;
    std::optional<std::array<int, 4>> steps;  // own step table
    bool wide_steps = false;
};

// Encodes ticks as a price stream starting from (open, first minute).
inline Bytes PriceStream(const std::vector<Tick>& ticks, int64_t open_units, int first_minute,
                         const StreamOptions& opt = {}) {
    BitWriter w;
    int64_t k = 1;
    if (opt.multiplier) {
        w.Put(opt.wide_multiplier ? 8 : 4, static_cast<uint32_t>(opt.multiplier));
        k = opt.multiplier;
    }
    std::array<int, 4> s{1, 2, 3, 4};
    if (opt.steps) {
        s = *opt.steps;
        for (int v : s) w.Put(opt.wide_steps ? 8 : 4, static_cast<uint32_t>(v));
    }
    int base = 0;
    for (int b = 1; b <= 19; ++b)
        if (std::find(s.begin(), s.end(), b) == s.end()) { base = b; break; }
    int64_t units = open_units;
    int minute = first_minute;
    for (const Tick& t : ticks) {
        int advance = t.minute - minute;
        while (advance >= 2) {
            const int u = std::min(advance - 2, 1023);
            w.Put(2, 3); w.Put(2, 3); w.Put(2, 3); w.Put(1, 0);
            if (u <= 7) { w.Put(1, 0); w.Put(3, static_cast<uint32_t>(u)); }
            else { w.Put(1, 1); w.Put(10, static_cast<uint32_t>(u)); }
            advance -= u + 2;
        }
        const int64_t d = (t.units - units) / k;
        const int64_t mag = d < 0 ? -d : d;
        if (mag == 0 || mag == s[0]) {
            const uint32_t code = static_cast<uint32_t>(d == 0 ? 1 : d > 0 ? 2 : 0);
            if (advance == 1) w.Put(2, 3);
            w.Put(2, code);
        } else {
            w.Put(2, 3); w.Put(2, 3);
            const auto it = std::find(s.begin() + 1, s.end(), static_cast<int>(mag));
            if (it != s.end()) {
                w.Put(2, static_cast<uint32_t>(it - s.begin() - 1));
            } else {
                const int64_t v = mag - base;
                w.Put(2, 3); w.Put(1, 1);
                if (v <= 7) { w.Put(1, 0); w.Put(3, static_cast<uint32_t>(v)); }
                else if (v < 1023) { w.Put(1, 1); w.Put(10, static_cast<uint32_t>(v)); }
                else { w.Put(1, 1); w.Put(10, 1023); w.Put(16, static_cast<uint32_t>(v)); }
            }
            w.Put(1, d < 0 ? 1 : 0);
            w.Put(1, static_cast<uint32_t>(advance));
        }
        units += d * k;
        minute = t.minute;
    }
    return w.bytes();
}

// Encodes volumes (shares) in units of 100 with the standard table.
inline Bytes VolumeStream(const std::vector<Tick>& ticks) {
    static const int kSizes[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,
                                   17, 18, 19, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 100, 200, 500};
    static const int kTable[6] = {1, 2, 3, 4, 5, 10};
    int64_t most = 1;
    for (const Tick& t : ticks) most = std::max(most, t.volume / 100);
    int width = 1;
    while ((int64_t{1} << width) <= most) ++width;
    BitWriter w;
    w.Put(5, static_cast<uint32_t>(width));
    w.Put(1, 0);
    for (const Tick& t : ticks) {
        const int64_t v = t.volume / 100;
        const int* hit = std::find(kTable, kTable + 6, v);
        const int* size = std::find(kSizes, kSizes + 32, v);
        if (hit != kTable + 6) {
            w.Put(3, static_cast<uint32_t>(hit - kTable));
        } else if (size != kSizes + 32) {
            w.Put(3, 6); w.Put(5, static_cast<uint32_t>(size - kSizes));
        } else {
            w.Put(3, 7); w.Put(width, static_cast<uint32_t>(v)); w.Put(1, 0);
        }
    }
    return w.bytes();
}

// A block: flags, own count (flag 0x02), stream sizes, streams.
inline Bytes Block(uint8_t flags, int count, const Bytes& price, const Bytes& volume) {
    Bytes b;
    b.push_back(flags);
    if (flags & 0x02) PutLe(b, count, 2);
    PutLe(b, static_cast<int64_t>(price.size()), 2);
    if (flags & 0x08) PutLe(b, static_cast<int64_t>(volume.size()), 2);
    b.insert(b.end(), price.begin(), price.end());
    if (flags & 0x08) b.insert(b.end(), volume.begin(), volume.end());
    return b;
}

struct Part {
    int32_t ticks = 0;
    int first_time = 0;      // HHMM
    int denominator = 100;
    int64_t open = 0, high_delta = 0, low_delta = 0, close_delta = 0;
    int64_t volume = 0;      // stored value (shares / 100)
    std::vector<Bytes> blocks;
};

// The part header by the day's flags.
inline Bytes PartHeader(const Part& p, uint8_t flags) {
    Bytes b;
    PutLe(b, p.ticks, (flags & 0x08) ? 4 : 2);
    PutLe(b, p.first_time, 2);
    PutLe(b, p.denominator, (flags & 0x10) ? 2 : 1);
    PutLe(b, p.open, (flags & 0x20) ? 4 : 2);
    const int dw = (flags & 0x80) ? 4 : (flags & 0x40) ? 2 : 1;
    PutLe(b, p.high_delta, dw);
    PutLe(b, p.low_delta, dw);
    PutLe(b, p.close_delta, dw);
    if (flags & 0x04) {
        if (p.volume >= 0 && p.volume < 0xFFFF) {
            PutLe(b, p.volume, 2);
        } else {
            PutLe(b, -1, 2);
            PutLe(b, p.volume, 4);
        }
    }
    return b;
}

// A part from its ticks: header fields from the ticks, blocks of at most 16000.
// `open` (units) when the session opened at another price than its first tick.
inline Part MakePart(const std::vector<Tick>& ticks, bool volumes, int denominator = 100,
                     const StreamOptions& opt = {}, std::optional<int64_t> open = std::nullopt) {
    Part p;
    p.ticks = static_cast<int32_t>(ticks.size());
    p.denominator = denominator;
    if (ticks.empty()) return p;
    p.first_time = ticks[0].minute / 60 * 100 + ticks[0].minute % 60;
    p.open = open ? *open : ticks[0].units;
    int64_t hi = p.open, lo = p.open, vol = 0;
    for (const Tick& t : ticks) { hi = std::max(hi, t.units); lo = std::min(lo, t.units); vol += t.volume; }
    p.high_delta = hi - p.open;
    p.low_delta = lo - p.open;
    p.close_delta = ticks.back().units - p.open;
    p.volume = vol / 100;
    for (size_t at = 0; at < ticks.size(); at += 16000) {
        const std::vector<Tick> chunk(ticks.begin() + static_cast<long>(at),
                                      ticks.begin() + static_cast<long>(std::min(ticks.size(), at + 16000)));
        uint8_t flags = 0x02;
        if (volumes) flags |= 0x08;
        if (opt.multiplier) flags |= 0x10 | (opt.wide_multiplier ? 0x20 : 0);
        if (opt.steps) flags |= 0x40 | (opt.wide_steps ? 0x80 : 0);
        p.blocks.push_back(Block(flags, static_cast<int>(chunk.size()),
                                 PriceStream(chunk, p.open, ticks[0].minute, opt),
                                 volumes ? VolumeStream(chunk) : Bytes{}));
    }
    return p;
}

// The day flags a part pair needs: widths chosen from the values.
inline uint8_t DayFlags(const std::optional<Part>& evening, const std::optional<Part>& day, bool volumes) {
    uint8_t f = 0;
    if (evening) f |= 0x01;
    if (day) f |= 0x02;
    if (volumes) f |= 0x04;
    for (const auto* p : {&evening, &day}) {
        if (!*p) continue;
        const Part& q = **p;
        if (q.ticks > 0xFFFF) f |= 0x08;
        if (q.denominator > 127) f |= 0x10;
        if (q.open > 32767 || q.open < -32768) f |= 0x20;
        const int64_t m = std::max({std::abs(q.high_delta), std::abs(q.low_delta), std::abs(q.close_delta)});
        if (m > 32767) f |= 0x80;
        else if (m > 127) f |= 0x40;
    }
    if (f & 0x80) f &= static_cast<uint8_t>(~0x40);
    return f;
}

struct Day {
    int date = 0;                    // YYYYMMDD
    std::optional<Part> evening;
    std::optional<Part> day;
    bool volumes = false;
    std::optional<uint8_t> flags;    // as computed when not given
    uint8_t marker = 1;
    std::optional<int> stored_year_byte;  // byte 6 as written, when a test needs it wrong
};

struct Header {
    std::string link;
    uint8_t level = 10;
    int first_date = 0, last_date = 0;   // from the days when 0
    int day_start = 930, day_end = 1600, evening_start = 0, evening_end = 0;
    int price_scale = 2;
};

// The whole file: header, one year index per year of the days, day records.
inline Bytes BuildFile(const Header& h, const std::vector<Day>& days) {
    Bytes f(146, 0);
    std::memcpy(f.data(), h.link.data(), std::min<size_t>(h.link.size(), 48));
    f[49] = h.level;
    int first = h.first_date, last = h.last_date;
    std::map<int, size_t> index_at;
    for (const Day& d : days) {
        if (!first || d.date < first) first = h.first_date ? h.first_date : d.date;
        if (!h.last_date) last = std::max(last, d.date);
        index_at[d.date / 10000] = 0;
    }
    SetLe(f, 90, first, 4);
    SetLe(f, 94, last, 4);
    SetLe(f, 128, h.day_start, 2);
    SetLe(f, 130, h.day_end, 2);
    SetLe(f, 132, h.evening_start, 2);
    SetLe(f, 134, h.evening_end, 2);
    SetLe(f, 138, h.price_scale, 2);
    for (auto& [year, at] : index_at) {
        at = f.size();
        SetLe(f, 50 + 4 * static_cast<size_t>(year % 10), static_cast<int64_t>(at), 4);
        PutLe(f, year, 2);
        f.resize(f.size() + 12 * 93, 0);
    }
    for (const Day& d : days) {
        const int y = d.date / 10000, m = d.date / 100 % 100, dd = d.date % 100;
        SetLe(f, index_at[y] + 2 + 93 * static_cast<size_t>(m - 1) + 3 * static_cast<size_t>(dd - 1),
              static_cast<int64_t>(f.size()), 3);
        const uint8_t flags = d.flags ? *d.flags : DayFlags(d.evening, d.day, d.volumes);
        f.push_back(0); f.push_back(0); f.push_back(0);
        f.push_back(d.marker);
        f.push_back(static_cast<uint8_t>(m));
        f.push_back(static_cast<uint8_t>(dd));
        f.push_back(static_cast<uint8_t>(d.stored_year_byte ? *d.stored_year_byte : y - 1900));
        f.push_back(flags);
        for (const auto* p : {&d.evening, &d.day})
            if (*p) { const Bytes ph = PartHeader(**p, flags); f.insert(f.end(), ph.begin(), ph.end()); }
        for (const auto* p : {&d.evening, &d.day})
            if (*p) for (const Bytes& b : (**p).blocks) f.insert(f.end(), b.begin(), b.end());
    }
    return f;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int Minute(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

}  // namespace ticktest
