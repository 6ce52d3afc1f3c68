// fixture.h — helpers of the data-file tests and fuzz targets: a scratch
// folder, byte-built master and data files (a folder holding a composite
// among them), raw reads of the files the library writes, a program that
// dies holding a folder and one that holds it. Free of the test framework,
// so that a fuzz target shares them.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "libs/datafile/kxdb91.h"

namespace kxtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The record sizes of the master files and the security file.
inline constexpr size_t kMasterRec = 53, kEMasterRec = 192, kXMasterRec = 150, kSecRec = 178;

inline fs::path NewFolder(const std::string& tag) {
    std::string templ = (fs::temp_directory_path() / ("kxdb-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? fs::path(made) : fs::path();
}

inline void RemoveFolder(const fs::path& p) {
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(p, ec)) ::chmod(e.path().c_str(), 0755);
    ::chmod(p.c_str(), 0755);
    fs::remove_all(p, ec);
}

// The whole file, read at once (empty when it cannot be read): the walks
// read hundreds of files a case.
inline Bytes ReadAll(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    Bytes b;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) b.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == b.size()) b.resize(b.size() + 4096);
        const ssize_t n = ::read(fd, b.data() + got, b.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    b.resize(got);
    return b;
}

inline void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void PutU16(Bytes& b, uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); }
inline void PutU32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
inline void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
inline void PutText(Bytes& b, const std::string& s, size_t width, char pad) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : static_cast<uint8_t>(pad));
}
inline uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t U32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// MBF bytes of a float, worked out from the IEEE layout by hand.
inline void PutMbf(Bytes& b, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const uint32_t e = (bits >> 23) & 0xFF;
    if (v == 0.0f) { PutZeros(b, 4); return; }
    b.push_back(bits & 0xFF);
    b.push_back((bits >> 8) & 0xFF);
    b.push_back(static_cast<uint8_t>(((bits >> 31) << 7) | ((bits >> 16) & 0x7F)));
    b.push_back(static_cast<uint8_t>(e + 2));
}

// A MASTER entry; an intraday one ('I') names its interval in minutes.
struct MasterRow {
    uint8_t file;
    uint8_t fields;
    std::string name;
    int32_t first, last;
    char per;
    std::string symbol;
    uint16_t interval = 0;
};

// A MASTER file: 53-byte header, one 53-byte entry per row.
inline Bytes MasterFile(const std::vector<MasterRow>& rows, int declared = -1) {
    Bytes b;
    PutU16(b, static_cast<uint16_t>(declared < 0 ? rows.size() : declared));
    uint16_t highest = 0;
    for (auto& r : rows) highest = std::max<uint16_t>(highest, r.file);
    PutU16(b, highest);
    PutZeros(b, 45);
    PutU32(b, 0);
    for (auto& r : rows) {
        b.push_back(r.file);
        PutU16(b, 101);
        b.push_back(static_cast<uint8_t>(4 * r.fields));
        b.push_back(r.fields);
        PutZeros(b, 2);
        PutText(b, r.name, 16, ' ');
        PutZeros(b, 2);
        PutMbf(b, static_cast<float>(r.first - 19000000));
        PutMbf(b, static_cast<float>(r.last - 19000000));
        b.push_back(static_cast<uint8_t>(r.per));
        PutU16(b, r.interval);
        PutText(b, r.symbol, 14, ' ');
        b.push_back(r.symbol.size() >= 14 ? 0 : ' ');
        b.push_back(' ');
        b.push_back(0);
    }
    return b;
}

inline void PutF32(Bytes& b, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(b, bits);
}

// One EMASTER entry: a daily security of `fields` fields, or a composite of
// the data files `first` and `second` with the operator `op`. An intraday
// one ('I') names its interval and a fields mask with the time's bit (else
// the mask is the first `fields` bits).
struct EMasterRow {
    uint16_t file;
    uint8_t fields;
    std::string symbol;
    char per;
    int32_t first_date, last_date;
    bool composite = false;
    std::string second_symbol = {};
    char op = 0;
    uint16_t first = 0, second = 0;
    uint16_t interval = 0;
    uint16_t mask = 0;
};

// An EMASTER file: 192-byte header, one 192-byte entry per row.
inline Bytes EMasterFile(const std::vector<EMasterRow>& rows) {
    Bytes b;
    PutU16(b, static_cast<uint16_t>(rows.size()));
    uint16_t highest = 0;
    for (auto& r : rows) highest = std::max(highest, r.file);
    PutU16(b, highest);
    PutZeros(b, 192 - 4);
    for (auto& r : rows) {
        const size_t at = b.size();
        PutText(b, "41", 2, 0);
        PutU16(b, r.file);
        PutZeros(b, 2);
        b.push_back(r.fields);
        PutU16(b, r.mask ? r.mask : static_cast<uint16_t>((1u << r.fields) - 1));
        b.push_back(' ');
        b.push_back(0);
        PutText(b, r.symbol, 15, 0);
        PutZeros(b, 6);
        PutText(b, r.symbol, 17, 0);
        PutZeros(b, 11);
        b.push_back(static_cast<uint8_t>(r.per));
        b.push_back(0);
        PutU16(b, r.interval);
        PutF32(b, static_cast<float>(r.first_date - 19000000));
        PutF32(b, 0);
        PutF32(b, static_cast<float>(r.last_date - 19000000));
        PutZeros(b, 12);
        PutU16(b, r.composite ? 1 : 0);
        PutText(b, r.second_symbol, 15, 0);
        PutZeros(b, 6);
        b.push_back(static_cast<uint8_t>(r.op));
        PutZeros(b, 2);
        PutF32(b, r.composite ? 1.0f : 0.0f);
        PutF32(b, r.composite ? 1.0f : 0.0f);
        PutU16(b, r.first);
        PutU16(b, r.second);
        PutU32(b, static_cast<uint32_t>(r.first_date));
        PutZeros(b, 192 - (b.size() - at));
    }
    return b;
}

// One XMASTER entry: a daily security of `fields` fields and data file
// `file` (256 and up), or a composite of the data files `first` and
// `second` with the operator `op`; of another periodicity `per`, an
// intraday one with its interval and a fields mask with the time's bit.
struct XRow {
    uint32_t file;
    std::string symbol;
    uint8_t fields = 5;
    int32_t first_date = 20050103, last_date = 20050107;
    bool composite = false;
    std::string second_symbol = {};
    char op = 0;
    uint32_t first = 0, second = 0;
    char per = 'D';
    uint16_t interval = 0;
    uint16_t mask = 0;
    std::string name = {};  // empty: the symbol
};

// An XMASTER file: 150-byte header, one 150-byte entry per row.
inline Bytes XMasterFile(const std::vector<XRow>& rows, int64_t count = -1, int64_t count_again = -1) {
    Bytes b;
    PutU32(b, 0x4D58FE5D);
    PutU16(b, 200);
    PutU32(b, 0);
    PutU32(b, static_cast<uint32_t>(count < 0 ? rows.size() : count));
    PutU32(b, static_cast<uint32_t>(count_again < 0 ? rows.size() : count_again));
    uint32_t highest = 0;
    for (auto& r : rows) highest = std::max(highest, r.file);
    PutU32(b, highest + 1);
    PutZeros(b, kXMasterRec - b.size());
    for (auto& r : rows) {
        Bytes e;
        e.push_back(1);
        PutText(e, r.symbol, 15, 0);
        PutText(e, r.name.empty() ? r.symbol : r.name, 46, 0);
        e.push_back(static_cast<uint8_t>(r.per));
        PutU16(e, r.interval);
        PutU32(e, r.file);
        e.push_back(0);
        PutU16(e, r.mask ? r.mask : static_cast<uint16_t>((1u << r.fields) - 1));
        PutText(e, r.second_symbol, 15, 0);
        e.push_back(static_cast<uint8_t>(r.op));
        PutF32(e, r.composite ? 1.0f : 0.0f);
        PutF32(e, r.composite ? 1.0f : 0.0f);
        PutU32(e, r.first);
        PutU32(e, r.second);
        PutU32(e, static_cast<uint32_t>(r.first_date));  // base date
        PutU32(e, static_cast<uint32_t>(r.first_date));
        PutU32(e, 0);
        PutU32(e, static_cast<uint32_t>(r.last_date));
        PutZeros(e, 4 * 5);  // last time, session, additional date and value
        e.push_back(r.composite ? 1 : 0);
        PutZeros(e, kXMasterRec - e.size());
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// A data file of width 4 x fields holding `count` daily records (date, close, volume, high, ...).
inline Bytes DataFile(int fields, const std::vector<int32_t>& dates, int stored_count = -1) {
    Bytes b;
    PutU16(b, 0);
    PutU16(b, static_cast<uint16_t>((stored_count < 0 ? dates.size() : stored_count) + 1));
    PutZeros(b, static_cast<size_t>(4 * fields - 4));
    for (size_t i = 0; i < dates.size(); ++i) {
        PutMbf(b, static_cast<float>(dates[i] - 19000000));
        for (int f = 1; f < fields; ++f) PutMbf(b, 10.0f + static_cast<float>(i));
    }
    return b;
}

// A data file of daily records of `fields` fields (4 to 7), one per (date,
// close): five are date, high, low, close and volume; four drop the low,
// six add the open, seven the open interest too. The high is 1 above the
// close, the low 1 below, the open 0.5 below; the volume 1000, the open
// interest 7.
inline Bytes CloseDataFile(const std::vector<std::pair<int32_t, float>>& closes, int fields = 5) {
    Bytes b;
    PutU16(b, 0);
    PutU16(b, static_cast<uint16_t>(closes.size() + 1));
    PutZeros(b, static_cast<size_t>(4 * fields - 4));
    for (const auto& [date, close] : closes) {
        PutMbf(b, static_cast<float>(date - 19000000));
        if (fields >= 6) PutMbf(b, close - 0.5f);
        PutMbf(b, close + 1);
        if (fields >= 5) PutMbf(b, close - 1);
        PutMbf(b, close);
        PutMbf(b, 1000);
        if (fields >= 7) PutMbf(b, 7);
    }
    return b;
}

// A folder of two daily securities and their composite, as MASTER and
// EMASTER list them: `first` (data file 1), `second` (data file 2) and the
// composite first / second (entry 3, no data file of its own), named `name`.
// The first component has one date more, which the composite skips.
struct CompositeFolder {
    std::string first = "FALC", second = "HRBR", name = "Falcon over Harbor";
    std::vector<std::pair<int32_t, float>> first_closes = {
        {20050103, 49}, {20050104, 52.74f}, {20050105, 24.5f}, {20050106, 12.25f}};
    std::vector<std::pair<int32_t, float>> second_closes = {{20050103, 8}, {20050105, 4}, {20050106, 2}};
    // The composite's closes: first / second on the dates both hold.
    std::vector<float> composite_closes = {6.125f, 6.125f, 6.125f};
    // When not empty: a fourth security, plain (data file 4), whose symbol
    // this is ("FALC/HRBR" spells the composite's two symbols around its
    // operator), with these closes.
    std::string plain = {};
    std::vector<std::pair<int32_t, float>> plain_closes = {{20050103, 77}, {20050104, 78}};

    void Write(const fs::path& dir) const {
        fs::create_directories(dir);
        const int32_t from = 20050103, to = 20050106;
        std::vector<MasterRow> master = {{1, 5, first, from, to, 'D', first},
                                         {2, 5, second, from, to, 'D', second},
                                         {3, 5, name, from, to, 'd', first}};
        std::vector<EMasterRow> emaster = {{1, 5, first, 'D', from, to},
                                           {2, 5, second, 'D', from, to},
                                           {3, 5, first, 'd', from, to, true, second, '/', 1, 2}};
        if (!plain.empty()) {
            master.push_back({4, 5, plain, from, to, 'D', plain});
            emaster.push_back({4, 5, plain, 'D', from, to});
            WriteAll(dir / "F4.DAT", CloseDataFile(plain_closes));
        }
        WriteAll(dir / "MASTER", MasterFile(master));
        WriteAll(dir / "EMASTER", EMasterFile(emaster));
        WriteAll(dir / "F1.DAT", CloseDataFile(first_closes));
        WriteAll(dir / "F2.DAT", CloseDataFile(second_closes));
    }
};

// A folder of four daily securities, AAA to DDD (data files 1 to 4, the
// k-th closing at 10 k, 10 k + 1, ... from 2005-01-01 on), and the four
// composites of AAA and BBB, one for each operator, as entries 5 to 8 (data
// files 5 to 8, none of their own), as MASTER and EMASTER list them. By
// default the securities have six fields, AAA, BBB and CCC twenty records and
// DDD twenty-three: a data file of twenty records is 504 bytes long, as many
// as eighteen records of seven fields; one of twenty-three 576, as many as
// thirty-five of four.
struct OperatorsFolder {
    static constexpr const char* kPlain[4] = {"AAA", "BBB", "CCC", "DDD"};
    static constexpr char kOps[4] = {'/', '-', '+', '*'};
    bool open = true;  // six fields, else five (no open)
    int records = 20, last_records = 23;  // of AAA to CCC, and of DDD
    std::vector<std::pair<int32_t, float>> Closes(int k) const {
        std::vector<std::pair<int32_t, float>> closes;
        for (int i = 0; i < (k == 4 ? last_records : records); ++i) closes.emplace_back(20050101 + i, 10.0f * k + i);
        return closes;
    }
    void Write(const fs::path& dir) const {
        fs::create_directories(dir);
        std::vector<MasterRow> master;
        std::vector<EMasterRow> emaster;
        const uint8_t fields = open ? 6 : 5;
        for (int k = 1; k <= 4; ++k) {
            const std::string symbol = kPlain[k - 1];
            const int32_t last = Closes(k).back().first;
            master.push_back({static_cast<uint8_t>(k), fields, symbol, 20050101, last, 'D', symbol});
            emaster.push_back({static_cast<uint16_t>(k), fields, symbol, 'D', 20050101, last});
            WriteAll(dir / ("F" + std::to_string(k) + ".DAT"), CloseDataFile(Closes(k), fields));
        }
        for (int k = 0; k < 4; ++k) {
            const uint8_t file = static_cast<uint8_t>(5 + k);
            const int32_t last = Closes(1).back().first;
            master.push_back({file, fields, std::string("AAA") + kOps[k] + "BBB", 20050101, last, 'd', "AAA"});
            emaster.push_back({file, fields, "AAA", 'd', 20050101, last, true, "BBB", kOps[k], 1, 2});
        }
        WriteAll(dir / "MASTER", MasterFile(master));
        WriteAll(dir / "EMASTER", EMasterFile(emaster));
    }
};

// Adds to a folder of OperatorsFolder (as written, or as the library last
// wrote it) an intraday security III of seven fields and interval 5 (entry
// 9, data file 9: six bars five minutes apart over two days, closing at 50
// to 55, each with an open, high and low of its own) and the composite
// CCC/DDD (entry 10, a daily CCC over a daily DDD). Its data file's bytes.
inline Bytes AddIntradayAndRatio(const fs::path& dir) {
    Bytes master = ReadAll(dir / "MASTER"), emaster = ReadAll(dir / "EMASTER");
    const Bytes iii_m = MasterFile({{9, 7, "III", 20050103, 20050104, 'I', "III"}});
    const Bytes ratio_m = MasterFile({{10, 6, "CCC/DDD", 20050101, 20050120, 'd', "CCC"}});
    const Bytes iii_e = EMasterFile({{9, 7, "III", 'I', 20050103, 20050104}});
    const Bytes ratio_e = EMasterFile({{10, 6, "CCC", 'd', 20050101, 20050120, true, "DDD", '/', 3, 4}});
    master.insert(master.end(), iii_m.begin() + kMasterRec, iii_m.end());
    master.insert(master.end(), ratio_m.begin() + kMasterRec, ratio_m.end());
    emaster.insert(emaster.end(), iii_e.begin() + kEMasterRec, iii_e.end());
    emaster.insert(emaster.end(), ratio_e.begin() + kEMasterRec, ratio_e.end());
    master[0] = emaster[0] = 10;
    master[2] = emaster[2] = 10;
    // III: interval 5 in both entries; EMASTER's mark of an intraday
    // security and its mask, the time's bit with six more.
    const size_t m9 = 9 * kMasterRec, e9 = 9 * kEMasterRec;
    master[m9 + 34] = emaster[e9 + 62] = 5;
    emaster[e9] = emaster[e9 + 1] = '6';
    emaster[e9 + 7] = 0xBF;
    WriteAll(dir / "MASTER", master);
    WriteAll(dir / "EMASTER", emaster);
    // Bars of date, time, open, high, low, close and volume.
    Bytes iii;
    PutU16(iii, 0);
    PutU16(iii, 7);
    PutZeros(iii, 24);
    for (int k = 0; k < 6; ++k) {
        const float close = 50.0f + static_cast<float>(k);
        PutMbf(iii, static_cast<float>((k < 3 ? 20050103 : 20050104) - 19000000));
        PutMbf(iii, static_cast<float>(93000 + 500 * (k % 3)));
        for (float v : {close - 0.25f, close + 1, close - 1, close, 1000.0f}) PutMbf(iii, v);
    }
    WriteAll(dir / "F9.DAT", iii);
    return iii;
}

// The folder of CompositeFolder with the securities AAA and BBB, its
// composite's EMASTER entry in a newer library's format: the library refuses
// the whole folder with a message of more than 100 characters,
// kNewerFormatEntry after the file's name.
inline constexpr const char* kNewerFormatEntry =
    "entry 3 (AAA) has format mark 0x3734, newer than this library reads; the folder is left as it is, for the "
    "program that wrote it.";
inline void WriteNewerFormatFolder(const fs::path& dir) {
    CompositeFolder layout;
    layout.first = "AAA";
    layout.second = "BBB";
    layout.Write(dir);
    Bytes emaster = ReadAll(dir / "EMASTER");
    emaster[3 * 192 + 1] = '7';  // the format mark "41" becomes "47"
    WriteAll(dir / "EMASTER", emaster);
}

// The status of the child `pid` once it ended. A signal to this process (a
// fuzzer's timer among them) interrupts the wait, which then goes on: the
// child's end, not the clock, ends it.
inline int WaitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// A program that opens the folder and dies holding it: its working files
// stay behind for the next program to open, and to mend when damaged.
inline void DieHoldingFolder(const fs::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (KXDB1_Initialize("Dead", "dead", KXDB_INTERFACE_VERSION) != 0) ::_exit(1);
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) != 0) ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    if (pid > 0) WaitForChild(pid);
}

// A second program that holds the folder open while a test goes on: its
// working files stay, and a program that opens the folder meanwhile joins
// it, reading the security file as it is, damage and all (nobody mends a
// folder others hold). Release closes the folder as a program does, the
// last close writing the master files when it is the last user; otherwise
// the program is killed when the holder goes. With `locked` (a slot, with
// the composite bit for a composite) it also holds that security at `type`.
// Made while the library is not running in the test's process (it forks).
class THolder {
public:
    explicit THolder(const fs::path& dir, int32_t locked = 0, int32_t type = 0) {
        int ready[2], done[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(done) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            uint8_t n = 0;
            bool ok = KXDB1_Initialize("Holder", "held", KXDB_INTERFACE_VERSION) == 0 &&
                      KXDB1_OpenDirectory(dir.c_str(), &n, 0) >= 0;
            if (ok && locked) ok = KXDB1_LockSecurity((static_cast<int32_t>(n) << 24) | locked, type) == 0;
            const char answer = ok ? '1' : '0';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            char byte = 0;
            ssize_t got;
            while ((got = ::read(done[0], &byte, 1)) < 0 && errno == EINTR) {
            }
            if (got != 1) ::_exit(1);
            const int32_t closed = KXDB1_CloseDirectory(n);
            KXDB1_Shutdown();
            ::_exit(closed == 0 ? 0 : 2);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        // A program that does not answer within the bound holds nothing. A
        // signal to this process (a fuzzer's timer) interrupts the wait,
        // which goes on for what is left of the bound.
        char answer = '0';
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (; pid_ > 0;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd wait{ready[0], POLLIN, 0};
            const int ready_now = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
            if (ready_now < 0 && errno == EINTR) continue;
            ssize_t got = -1;
            if (ready_now == 1)
                while ((got = ::read(ready[0], &answer, 1)) < 0 && errno == EINTR) {
                }
            held_ = got == 1 && answer == '1';
            break;
        }
        ::close(ready[0]);
    }
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;
    ~THolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            WaitForChild(pid_);
        }
        if (done_ >= 0) ::close(done_);
    }
    // Whether the program opened the folder and holds it.
    bool Held() const { return held_; }
    // Closes the folder and ends the program: true when its close succeeded.
    bool Release() {
        if (pid_ <= 0) return false;
        const char byte = 1;
        ssize_t put;
        while ((put = ::write(done_, &byte, 1)) < 0 && errno == EINTR) {
        }
        const bool told = put == 1;
        const int status = WaitForChild(pid_);
        pid_ = -1;
        return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool held_ = false;
};

// Writes `bytes` over the file at `at`, in place (a program holding the
// file keeps it open), whatever its mode, which it keeps.
inline bool PutInPlace(const fs::path& p, size_t at, const Bytes& bytes) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    if (!(st.st_mode & S_IWUSR)) ::chmod(p.c_str(), st.st_mode | S_IWUSR);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) ==
                                   static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    ::chmod(p.c_str(), st.st_mode & 07777);
    return ok;
}

// Writes `value` as the 32-bit field at `offset` of slot `slot` of the
// security file (the header at slot 0), in place: the programs that hold
// the folder keep the file they have open.
inline bool PutSecField(const fs::path& dir, uint32_t slot, size_t offset, uint32_t value) {
    constexpr size_t kSecRecord = 178;
    Bytes sec = ReadAll(dir / "~KXDB.SEC");
    const size_t at = slot * kSecRecord + offset;
    if (sec.size() < at + 4) return false;
    for (int i = 0; i < 4; ++i) sec[at + i] = static_cast<uint8_t>(value >> (8 * i));
    WriteAll(dir / "~KXDB.SEC", sec);
    return true;
}

// Sets the deleted mark (byte 146 of a 178-byte record) of a slot of the
// security file a dead program left: a security still there, which the next
// open keeps and tells of. False when the file holds no such slot.
inline bool MarkSlotDeleted(const fs::path& dir, uint32_t slot) {
    constexpr size_t kSecRecord = 178, kDeletedAt = 146;
    Bytes sec = ReadAll(dir / "~KXDB.SEC");
    if (sec.size() < (slot + 1) * kSecRecord) return false;
    sec[slot * kSecRecord + kDeletedAt] = 1;
    WriteAll(dir / "~KXDB.SEC", sec);
    return true;
}

// A price record of a date: open 1 below the close, high 2 above, low 2 below.
inline KXDBPriceRecord Rec(int32_t date, float close, int32_t time = 0) {
    KXDBPriceRecord r{};
    r.date = date;
    r.time = time;
    r.open = close - 1;
    r.high = close + 2;
    r.low = close - 2;
    r.close = close;
    r.volume = 100;
    return r;
}

inline bool HasWorkingFiles(const fs::path& dir) {
    for (const char* n : {"~KXDB.SEC", "~KXDB.INX", "~KXDB.LCK", "~KXDB.USR"})
        if (fs::exists(dir / n)) return true;
    return false;
}

inline KXDBSecurityInfo DailyInfo(const std::string& symbol, const std::string& name, uint16_t mask = 0x3F) {
    KXDBSecurityInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    std::strncpy(info.symbol, symbol.c_str(), 14);
    std::strncpy(info.name, name.c_str(), 45);
    info.periodicity = 'D';
    info.fields = mask;
    info.first_date = 20050103;
    info.last_date = 20050103;
    return info;
}

// A program of its own (`app`, run by `user`) opens the folder, whose open
// answers `open_answer`, adds the daily security `symbol` and ends: empty,
// or the step that went otherwise, with its answer.
inline std::string AddDailySecurityAlone(const fs::path& dir, const char* app, const char* user,
                                         const std::string& symbol, int open_answer = 0) {
    if (const int32_t rc = KXDB1_Initialize(app, user, 9100); rc != 0) return "the start answers " + std::to_string(rc);
    std::string failed;
    uint8_t n = 0;
    if (const int32_t rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0); rc != open_answer) {
        failed = "the open answers " + std::to_string(rc);
    } else {
        KXDBSecurityInfo info = DailyInfo(symbol, symbol);
        if (const int32_t added = KXDB1_AddSecurity(n, &info, 0); added != 0)
            failed = "the add answers " + std::to_string(added);
        if (const int32_t closed = KXDB1_CloseDirectory(n); closed != 0 && failed.empty())
            failed = "the close answers " + std::to_string(closed);
    }
    KXDB1_Shutdown();
    return failed;
}

// The working files a program killed while it held the folder leaves behind,
// built from their layout: ~KXDB.USR listing that program (whose record
// nobody holds locked any more), ~KXDB.SEC with slot k holding the daily
// security symbols[k - 1] of five fields and data file k, its list running
// through the slots in `order`, ~KXDB.INX and ~KXDB.LCK. The folder's MASTER
// and data files are the caller's.
inline void WriteLeftWorkingFiles(const fs::path& dir, const std::vector<std::string>& symbols,
                                  const std::vector<uint32_t>& order, uint32_t folder_id = 0x81402A5Du) {
    const uint32_t n = static_cast<uint32_t>(symbols.size());
    auto header = [folder_id](Bytes& b, uint32_t magic) {
        PutU32(b, magic);
        PutU16(b, 800);
        PutU32(b, folder_id);
    };
    Bytes users;
    header(users, 0x4D01FE5D);
    PutU16(users, 1);    // users
    PutU16(users, 1);    // records
    users.push_back(0);
    PutU16(users, 256);  // capacity
    PutText(users, "Dec 16 2026", 12, 0);
    PutText(users, "v9.10", 6, 0);
    PutZeros(users, 36);
    users.push_back(1);  // in use
    PutU32(users, 1);    // instance
    PutText(users, "Dead:dead", 62, 0);
    PutZeros(users, 4);
    WriteAll(dir / "~KXDB.USR", users);

    std::vector<uint32_t> prev(n + 1, 0), next(n + 1, 0);
    for (size_t i = 0; i < order.size(); ++i) {
        prev[order[i]] = i == 0 ? 0 : order[i - 1];
        next[order[i]] = i + 1 == order.size() ? 0 : order[i + 1];
    }
    Bytes sec;
    header(sec, 0x4D15FE5D);
    PutU32(sec, n);                                  // slots
    PutU32(sec, n);                                  // live
    PutU32(sec, order.empty() ? 0 : order.front());  // first
    PutU32(sec, order.empty() ? 0 : order.back());   // last
    PutU32(sec, n + 1);                              // next file number
    PutText(sec, "securities", 44, 0);
    sec.push_back(0);
    PutU16(sec, 400);  // needed version
    PutZeros(sec, 101);
    for (uint32_t k = 1; k <= n; ++k) {
        sec.push_back(1);  // in use
        PutU32(sec, k);    // its own slot
        PutText(sec, symbols[k - 1], 15, 0);
        PutText(sec, symbols[k - 1], 46, 0);
        sec.push_back('D');
        PutU16(sec, 0);     // interval
        PutU32(sec, k);     // file number
        sec.push_back(0);   // price fraction
        PutU16(sec, 0x1F);  // fields mask
        PutZeros(sec, 15 + 1 + 4 + 4 + 4 + 4);  // second symbol, operator, factors, component files
        PutU32(sec, 20050103);                  // base date
        PutU32(sec, 20050103);                  // first date
        PutU32(sec, 0);
        PutU32(sec, 20050107);  // last date
        PutZeros(sec, 4 * 5);   // last time, session, additional date and value
        PutZeros(sec, 4 + 6);   // composite, star, deleted, large file, carried bytes
        PutZeros(sec, 8);       // component slots
        PutU32(sec, prev[k]);
        PutU32(sec, next[k]);
        PutZeros(sec, 8);  // chains
    }
    WriteAll(dir / "~KXDB.SEC", sec);

    std::vector<std::pair<std::string, uint32_t>> keys;
    for (uint32_t k = 1; k <= n; ++k) keys.emplace_back(symbols[k - 1], k);
    std::sort(keys.begin(), keys.end());
    Bytes index;
    header(index, 0x4D1DFE5D);
    PutU32(index, n);
    PutZeros(index, 24);
    for (const auto& [symbol, slot] : keys) {
        PutText(index, symbol, 15, 0);
        PutZeros(index, 15 + 1);  // second symbol, operator
        index.push_back('D');
        PutU16(index, 0);
        PutU32(index, slot);
    }
    WriteAll(dir / "~KXDB.INX", index);

    Bytes locks;
    header(locks, 0x4D17FE5D);
    PutU32(locks, n);
    PutZeros(locks, 23 + 37 * n);
    WriteAll(dir / "~KXDB.LCK", locks);
}

// The library's message of `code` after its last call.
inline std::string LibraryMessage(int32_t code) {
    char text[512] = {};
    KXDB1_GetErrorMessage(code, text, sizeof text - 1);
    return text;
}

// A security as the tests name it: "CCC", or "AAA/BBB" for a composite.
inline std::string SecurityName(const KXDBSecurityInfo& info) {
    std::string text = info.symbol;
    if (info.composite) text += std::string(1, info.op) + info.second_symbol;
    return text;
}

// The handle of the first security open directory `n` lists that `is`
// picks; 0 when none does.
inline KXDBSecurityHandle FindListed(uint8_t n, const std::function<bool(const KXDBSecurityInfo&)>& is) {
    std::vector<KXDBSecurityHandle> handles(7000);
    int32_t count = 0;
    KXDB2_GetSecurityHandles(n, 0, static_cast<int32_t>(handles.size()), handles.data(), &count);
    for (int32_t k = 0; k < std::clamp<int32_t>(count, 0, static_cast<int32_t>(handles.size())); ++k) {
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        if (KXDB1_GetSecurityInfo(handles[static_cast<size_t>(k)], &info) == 0 && is(info))
            return handles[static_cast<size_t>(k)];
    }
    return 0;
}

// The handle of the security named so ("CCC", "AAA/BBB") in open directory
// `n`, 0 when none is.
inline KXDBSecurityHandle FindSecurity(uint8_t n, const std::string& name) {
    return FindListed(n, [&name](const KXDBSecurityInfo& info) { return SecurityName(info) == name; });
}

// Each of the first 64 securities open directory `n` lists: "name: closes"
// (of its first 100 bars), or "name refused: result" when its read lock is
// refused, followed by the library's message `with_message`.
inline std::vector<std::string> SecurityCloses(uint8_t n, bool with_message) {
    std::vector<std::string> out;
    std::vector<KXDBSecurityHandle> handles(64);
    int32_t count = 0;
    KXDB2_GetSecurityHandles(n, 0, static_cast<int32_t>(handles.size()), handles.data(), &count);
    handles.resize(static_cast<size_t>(std::clamp(count, 0, 64)));
    for (const KXDBSecurityHandle h : handles) {
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        KXDB1_GetSecurityInfo(h, &info);
        std::string text = SecurityName(info);
        if (const int32_t locked = KXDB1_LockSecurity(h, KXDB_LOCK_READ); locked != 0) {
            text += " refused: " + std::to_string(locked);
            if (with_message) text += " " + LibraryMessage(locked);
            out.push_back(text);
            continue;
        }
        text += ":";
        KXDB1_SeekBeginData(h);
        KXDBPriceRecord r;
        for (int guard = 0; guard < 100 && KXDB1_ReadDataRec(h, &r) == 0; ++guard) {
            std::ostringstream close;
            close << r.close;
            text += " " + close.str();
        }
        KXDB1_UnlockSecurity(h);
        out.push_back(text);
    }
    return out;
}

// What a child process hands back to the test, as text: each item as its
// length, a colon and its bytes; a list as its size, then its items.
inline void PutItem(std::string& out, const std::string& item) { out += std::to_string(item.size()) + ":" + item; }
inline std::string TakeItem(const std::string& in, size_t& at) {
    const size_t colon = in.find(':', at);
    if (colon == std::string::npos) {
        at = in.size();
        return {};
    }
    const size_t length = std::stoul(in.substr(at, colon - at));
    at = std::min(in.size(), colon + 1 + length);
    return in.substr(colon + 1, length);
}
inline void PutList(std::string& out, const std::vector<std::string>& list) {
    PutItem(out, std::to_string(list.size()));
    for (const std::string& item : list) PutItem(out, item);
}
inline std::vector<std::string> TakeList(const std::string& in, size_t& at) {
    std::vector<std::string> list;
    const std::string size = TakeItem(in, at);
    for (long long k = size.empty() ? 0 : std::stoll(size); k > 0 && at < in.size(); --k)
        list.push_back(TakeItem(in, at));
    return list;
}

// The files of a folder by name, with their bytes.
using Files = std::map<std::string, Bytes>;

inline Files Snapshot(const fs::path& dir) {
    Files f;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) f[e.path().filename().string()] = ReadAll(e.path());
    return f;
}

// Makes the folder hold `files` and nothing else. A file that holds its
// bytes already is left as it is (but writable): a walk restores a folder of
// hundreds of data files for every case, of which the library changes few.
inline void Restore(const fs::path& dir, const Files& files) {
    std::vector<fs::path> gone;
    for (auto& e : fs::directory_iterator(dir))
        if (!e.is_regular_file() || !files.count(e.path().filename().string())) gone.push_back(e.path());
    for (const fs::path& p : gone) {
        ::chmod(p.c_str(), 0755);
        std::error_code ec;
        fs::remove_all(p, ec);
    }
    for (auto& [name, bytes] : files) {
        const fs::path p = dir / name;
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size() &&
            ReadAll(p) == bytes) {
            if (!(st.st_mode & S_IWUSR)) ::chmod(p.c_str(), 0644);
            continue;
        }
        ::chmod(p.c_str(), 0644);
        WriteAll(p, bytes);
    }
}

inline const char* const kMasters[] = {"MASTER", "EMASTER", "XMASTER"};

// The master files the folder holds.
inline Files Masters(const fs::path& dir) {
    Files f;
    for (const char* m : kMasters)
        if (fs::exists(dir / m)) f[m] = ReadAll(dir / m);
    return f;
}

}  // namespace kxtest
