// csi_fixture.h — a CSI data folder written byte by byte for the chart
// model's tests: the 64-byte records of "qmaster" and, per item, a data file
// of a 32-byte header and 32-byte daily records with prices in hundredths.
#pragma once
#include "common/civil_date.h"
#include "core/bar.h"
#include "core/chart_rec.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace csi {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    Bytes& text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
        return *this;
    }
    // A Microsoft Binary Format single of a value an IEEE single holds exactly.
    Bytes& mbf(float v) {
        if (v == 0.0f) return zeros(4);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        const uint32_t sign = bits >> 31, exponent = (bits >> 23) & 0xFF, mantissa = bits & 0x7FFFFF;
        return u8(mantissa).u8(mantissa >> 8).u8(((mantissa >> 16) & 0x7F) | (sign << 7)).u8(exponent + 2);
    }
};

// YYYMMDD: years since 1900, month and day.
inline float DateCode(double serial) {
    const civil::Ymd d = civil::YmdFromSerial(serial);
    return static_cast<float>((d.year - 1900) * 10000 + d.month * 100 + d.day);
}

// One master record of an active stock item with factor 2 (hundredths).
inline Bytes MasterRecord(int number, const std::string& name, const std::string& symbol) {
    Bytes b;
    b.text(std::to_string(number), 4).text(name, 20).text("D", 1).text("", 2).text("", 2).text("2", 2)
        .text("", 5).text("", 2).text("S", 1).text("N", 1).text("", 5).text(symbol, 6).text("0", 1).text("", 12);
    return b;
}

inline void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.b.data()), static_cast<std::streamsize>(bytes.b.size()));
}

// The data file of weekday bars (prices below 655.36).
inline Bytes DataFile(const std::vector<TBar>& bars) {
    Bytes b;
    const float first = bars.empty() ? 0 : DateCode(bars.front().Date);
    const float last = bars.empty() ? 0 : DateCode(bars.back().Date);
    b.mbf(0).u8(3).u8(0).u8(0).u8(0x81).mbf(600).mbf(0).mbf(first).mbf(last).zeros(8);
    auto hundredths = [](float p) { return static_cast<uint32_t>(p * 100 + 0.5f); };
    for (const TBar& bar : bars) {
        const uint32_t vol = static_cast<uint32_t>(bar.Volume), oi = static_cast<uint32_t>(bar.OpenInterest);
        b.mbf(DateCode(bar.Date)).u8(static_cast<uint32_t>(civil::DayOfWeek(bar.Date) - 1))
            .u16(hundredths(bar.Open)).u16(hundredths(bar.High)).u16(hundredths(bar.Low)).u16(hundredths(bar.Close))
            .zeros(4).u16(vol).u8(vol >> 16).u16(oi).u8(oi >> 16).zeros(9);
    }
    return b;
}

// A folder with the items in master order: item i is in "f00<i>.dta".
struct Item { std::string name, symbol; std::vector<TBar> bars; };
inline void WriteFolder(const std::filesystem::path& dir, const std::vector<Item>& items) {
    Bytes master;
    int n = 0;
    for (const Item& item : items) {
        const Bytes r = MasterRecord(++n, item.name, item.symbol);
        master.b.insert(master.b.end(), r.b.begin(), r.b.end());
        char file[16];
        std::snprintf(file, sizeof file, "f%03d.dta", n);
        Write(dir / file, DataFile(item.bars));
    }
    master.text("9999", 64);
    Write(dir / "qmaster", master);
}

// `count` daily charts "Chart 0", "Chart 1", ... of `portfolio` in the
// tables of `db`, over the folder's files "FILE0" .. "FILE<files - 1>" in turn.
inline void InsertCharts(const std::filesystem::path& db, const std::filesystem::path& dir, int32_t portfolio,
                         int count, int files) {
    for (int i = 0; i < count; ++i) {
        TChartRec rec;
        rec.SetName("Chart " + std::to_string(i));
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "CSI";
        rec.Dir = dir.string();
        rec.File = "FILE" + std::to_string(i % files);
        rec.Insert(db);
    }
}

}  // namespace csi
