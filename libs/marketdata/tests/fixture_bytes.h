// fixture_bytes.h — building vendor files byte by byte in the tests, a scratch
// folder per test, and reading an item whole through the library's exports.
#pragma once
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/quotelink4_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

// Little-endian bytes appended field by field, as the layouts list them.
struct Bytes {
    std::vector<uint8_t> b;

    Bytes& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& i16(int32_t v) { return u16(static_cast<uint16_t>(v)); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& f32(float v) { uint32_t bits; std::memcpy(&bits, &v, 4); return u32(bits); }
    // A Microsoft Binary Format single of a value an IEEE single holds exactly.
    Bytes& mbf(float v) {
        if (v == 0.0f) return u32(0);
        uint32_t bits; std::memcpy(&bits, &v, 4);
        const uint32_t sign = bits >> 31, exponent = (bits >> 23) & 0xFF, mantissa = bits & 0x7FFFFF;
        return u8(mantissa).u8(mantissa >> 8).u8(((mantissa >> 16) & 0x7F) | (sign << 7)).u8(exponent + 2);
    }
    // Text in a field of `width` characters, padded.
    Bytes& text(const std::string& s, size_t width, char pad = ' ') {
        for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
        return *this;
    }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    Bytes& pad_to(size_t size) { if (b.size() < size) b.resize(size, 0); return *this; }
    Bytes& append(const Bytes& other) { b.insert(b.end(), other.b.begin(), other.b.end()); return *this; }
    size_t size() const { return b.size(); }
    uint8_t& operator[](size_t i) { return b[i]; }
};

inline void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void Write(const fs::path& path, const Bytes& bytes) { Write(path, bytes.b); }
inline void WriteText(const fs::path& path, const std::string& text) {
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A folder of its own, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("ql4_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() { std::error_code ec; fs::remove_all(path_, ec); }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& sub) const { return (path_ / sub).string(); }

private:
    fs::path path_;
};

// An item read through the exports from open to close.
struct Item {
    int32_t result = 0;
    MktFileInfo info{};
    std::vector<MktBarRec> bars;
    int32_t unreadable_line = 0;  // MktUnreadablePriceLine after the last bar
    int32_t damaged = 0;          // MktDamagedPlace after the last bar
    bool damaged_line = false;    // ... counted in lines
    std::string failure;          // MktOpenFailureText after the open
    std::string opened_file;      // MktOpenedFile after the open
};
inline std::string ExportText(int32_t (*call)(char*, int32_t)) { return mkt::LibraryText(call); }
// `leave_unended` asks the open to leave a text file's unended last line.
inline Item ReadItem(const char* type, const std::string& folder, const std::string& name,
                     bool leave_unended = false) {
    Item item;
    if (leave_unended) MktLeaveUnendedLine();
    item.result = MktFileOpen(type, folder.c_str(), name.c_str(), &item.info);
    item.failure = ExportText(MktOpenFailureText);
    item.opened_file = ExportText(MktOpenedFile);
    MktBarRec bar{};
    while (item.result > 0 && MktReadBar(&bar)) item.bars.push_back(bar);
    item.unreadable_line = MktUnreadablePriceLine();
    uint8_t is_line = 0;
    item.damaged = MktDamagedPlace(&is_line);
    item.damaged_line = is_line != 0;
    MktFileClose();
    return item;
}

// The items a list reports, as (display text, item name).
using ItemList = std::vector<std::pair<std::string, std::string>>;
inline ItemList& Listed() { static ItemList list; return list; }
inline int& StopAt() { static int at = 0; return at; }
inline uint8_t Collect(const char* display, const char* item) {
    Listed().emplace_back(display, item);
    return StopAt() > 0 && static_cast<int>(Listed().size()) >= StopAt() ? 0 : 1;
}
// Runs a list; with `stop_at` > 0 the callback answers 0 on that item.
inline int32_t List(const char* type, const std::string& folder, int stop_at = 0) {
    Listed().clear();
    StopAt() = stop_at;
    return MktGetItemList(type, folder.c_str(), Collect);
}

inline std::vector<uint8_t> Flags(const MktFileInfo& info) {
    return std::vector<uint8_t>(info.FieldFlags, info.FieldFlags + 8);
}

}  // namespace fixture
