// sea_fixtures.h — self-extracting files for tests: zips written with libzip,
// zips laid out byte by byte (ZIP64 end records included), and a second
// reader of the layout written from its description alone, which the tests
// compare with the program's reader.
#pragma once
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sea_fixtures {

using Bytes = std::vector<uint8_t>;
struct Member {
    std::string name;
    std::string data;
};

inline Bytes ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A zip with the members stored, offsets from its first byte; an optional comment.
inline void WriteStoredZip(const std::filesystem::path& p, const std::vector<Member>& members,
                           const std::string& comment = "") {
    int err = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("zip_open");
    for (const Member& m : members) {
        zip_source_t* s = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, m.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) throw std::runtime_error("zip_file_add");
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    if (!comment.empty()) zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size()));
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
}

inline void Le(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint64_t GetLe(const Bytes& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<size_t>(i));
    return v;
}
inline uint32_t Crc(const std::string& s) {
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char ch : s) {
        c ^= ch;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// `stub` followed by a zip of stored members whose central directory keeps
// every offset in ZIP64 extras and ends with a ZIP64 end record, its locator
// and an end record that sends the reader to them; offsets count from the
// first byte of the result.
inline Bytes Zip64Sea(const Bytes& stub, const std::vector<Member>& members) {
    Bytes b = stub;
    // The fields local and central headers share, from "version needed" to the name's length.
    auto common = [&b](const Member& m) {
        Le(b, 45, 2);  // version needed
        Le(b, 0, 2);   // flags
        Le(b, 0, 2);   // stored
        Le(b, 0, 4);   // time, date
        Le(b, Crc(m.data), 4);
        Le(b, m.data.size(), 4);
        Le(b, m.data.size(), 4);
        Le(b, m.name.size(), 2);
    };
    std::vector<uint64_t> offsets;
    for (const Member& m : members) {
        offsets.push_back(b.size());
        Le(b, 0x04034b50, 4);
        common(m);
        Le(b, 0, 2);
        b.insert(b.end(), m.name.begin(), m.name.end());
        b.insert(b.end(), m.data.begin(), m.data.end());
    }
    const uint64_t cd = b.size();
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        Le(b, 0x02014b50, 4);
        Le(b, (3 << 8) | 45, 2);
        common(m);
        Le(b, 12, 2);  // extra: one ZIP64 field with the offset
        Le(b, 0, 2);   // comment
        Le(b, 0, 2);   // disk
        Le(b, 0, 2);   // internal attributes
        Le(b, 0100644u << 16, 4);
        Le(b, 0xFFFFFFFF, 4);
        b.insert(b.end(), m.name.begin(), m.name.end());
        Le(b, 0x0001, 2);
        Le(b, 8, 2);
        Le(b, offsets[i], 8);
    }
    const uint64_t cd_size = b.size() - cd;
    const uint64_t z64 = b.size();
    Le(b, 0x06064b50, 4);
    Le(b, 44, 8);
    Le(b, 45, 2);
    Le(b, 45, 2);
    Le(b, 0, 4);
    Le(b, 0, 4);
    Le(b, members.size(), 8);
    Le(b, members.size(), 8);
    Le(b, cd_size, 8);
    Le(b, cd, 8);
    Le(b, 0x07064b50, 4);
    Le(b, 0, 4);
    Le(b, z64, 8);
    Le(b, 1, 4);
    Le(b, 0x06054b50, 4);
    Le(b, 0, 2);
    Le(b, 0, 2);
    Le(b, 0xFFFF, 2);
    Le(b, 0xFFFF, 2);
    Le(b, 0xFFFFFFFF, 4);
    Le(b, 0xFFFFFFFF, 4);
    Le(b, 0, 2);
    return b;
}

// A second reader of the layout: the end record that ends the file, its
// ZIP64 records when the locator is there, the central directory at the
// recorded offset from the file's start, each member's local header and its
// stored bytes. Throws on anything else.
struct SecondRead {
    uint64_t zip_start = 0;
    std::vector<Member> members;
    std::vector<uint16_t> methods;
};
inline SecondRead ReadByLayout(const Bytes& f) {
    if (f.size() < 22) throw std::runtime_error("short");
    size_t end = f.size() - 22;
    for (;; --end) {
        if (GetLe(f, end, 4) == 0x06054b50 && end + 22 + GetLe(f, end + 20, 2) == f.size()) break;
        if (end == 0) throw std::runtime_error("no end record");
    }
    uint64_t count = GetLe(f, end + 10, 2), cd = GetLe(f, end + 16, 4);
    if (end >= 20 && GetLe(f, end - 20, 4) == 0x07064b50) {
        const size_t z = GetLe(f, end - 20 + 8, 8);
        if (GetLe(f, z, 4) != 0x06064b50) throw std::runtime_error("no zip64 end");
        count = GetLe(f, z + 32, 8);
        cd = GetLe(f, z + 48, 8);
    }
    SecondRead out;
    out.zip_start = cd;
    size_t at = cd;
    for (uint64_t i = 0; i < count; ++i) {
        if (GetLe(f, at, 4) != 0x02014b50) throw std::runtime_error("bad central header");
        const size_t n = GetLe(f, at + 28, 2), e = GetLe(f, at + 30, 2), c = GetLe(f, at + 32, 2);
        uint64_t size = GetLe(f, at + 20, 4), local = GetLe(f, at + 42, 4);
        if (local == 0xFFFFFFFF) local = GetLe(f, at + 46 + n + 4, 8);  // only the offset is in the extra
        Member m{std::string(f.begin() + at + 46, f.begin() + at + 46 + n), {}};
        if (GetLe(f, local, 4) != 0x04034b50) throw std::runtime_error("bad local header");
        const size_t data = local + 30 + GetLe(f, local + 26, 2) + GetLe(f, local + 28, 2);
        m.data.assign(f.begin() + data, f.begin() + data + size);
        out.methods.push_back(static_cast<uint16_t>(GetLe(f, at + 10, 2)));
        out.zip_start = std::min<uint64_t>(out.zip_start, local);
        out.members.push_back(std::move(m));
        at += 46 + n + e + c;
    }
    return out;
}

}  // namespace sea_fixtures
