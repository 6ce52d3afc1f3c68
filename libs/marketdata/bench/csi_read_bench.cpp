// Reading a CSI file of 1,000,000 bars through the library's exports, against
// reading and decoding the same file in a plain loop. The library's path also
// pays for the open (master search and count pass), as a caller does.
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/vendor_numbers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times two ways of turning the same 32-byte records into MktBarRec values. Both benchmarks get
// their input from Folder(), whose first call writes a master file and one data file to the temp
// directory, and both sum closes and dates so that the decoding has a use. The bytes written here,
// CSIFile and the decoding in PlainLoop must agree on the record layout and the factor 2.
constexpr int kBars = 1000000;
constexpr size_t kRecord = 32;

// Rearranges an IEEE single: the sign moves to the top bit of the third byte and the exponent,
// raised by 2, fills the fourth. 2000.0f has exponent 137 and gives 00 00 7A 8B. Zero needs
// exponent byte 0, hence its own case.
void PutMbf(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const uint32_t mantissa = bits & 0x7FFFFF;
    p[0] = static_cast<uint8_t>(mantissa);
    p[1] = static_cast<uint8_t>(mantissa >> 8);
    p[2] = static_cast<uint8_t>(((mantissa >> 16) & 0x7F) | ((bits >> 31) << 7));
    p[3] = v == 0 ? 0 : static_cast<uint8_t>(((bits >> 23) & 0xFF) + 2);
}

void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A CSI folder with one stock of kBars daily records, made once per run.
const std::string& Folder() {
    static const std::string folder = [] {
        const fs::path dir = fs::temp_directory_path() / "ql4_bench_csi";
        fs::create_directories(dir);
        // Number, name, type letter, delivery month and year, factor, unit,
        // commodity symbol, stock flag, option flag, strike, symbol, active.
        std::string master = "   1" + std::string("TEST STOCK") + std::string(10, ' ') + "D" + "    " + " 2" +
                             std::string(5, ' ') + "  " + "S" + "N" + std::string(5, ' ') + "TEST  " + "0";
        // The reader takes fixed 64-byte records, so the blanks put the end record exactly at
        // offset 64.
        master.resize(64, ' ');
        master += std::string("9999") + std::string(60, ' ');
        std::ofstream(dir / "qmaster", std::ios::binary) << master;
        // Record 0 is the header, so bar i sits in record i + 1. Bytes left at zero include 29 and
        // 31, the high price bits.
        std::vector<uint8_t> data((kBars + 1) * kRecord, 0);
        PutMbf(&data[8], 2000.0f);
        PutMbf(&data[16], 1050103);
        PutMbf(&data[20], 1051231);
        for (int i = 0; i < kBars; ++i) {
            uint8_t* r = &data[(i + 1) * kRecord];
            PutMbf(r, static_cast<float>(1000101 + (i % 28)));
            // Only a fifth byte of 1 to 5 makes a record a bar, so all kBars records count.
            r[4] = static_cast<uint8_t>(1 + i % 5);
            // Raw prices run from 10000 to 14999 and fit in 16 bits.
            for (int k = 0; k < 4; ++k) PutU16(r + 5 + 2 * k, 10000 + (i + k) % 5000);
            PutU16(r + 17, i & 0xFFFF);
            PutU16(r + 20, 77);
        }
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // benchmark opens it.
        std::ofstream(dir / "f001.dta", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return dir.string();
    }();
    return folder;
}

void ThroughMktReadBar(benchmark::State& state) {
    // Called ahead of the timed loop, so making the files is not measured.
    const std::string& folder = Folder();
    for (auto _ : state) {
        MktFileInfo info{};
        // The name is the symbol field padded to six characters, then the type letter.
        const int32_t count = MktFileOpen("CSI", folder.c_str(), "TEST  D", &info);
        if (count != kBars) state.SkipWithError("open failed");
        MktBarRec bar{};
        double sum = 0;
        while (MktReadBar(&bar)) sum += bar.Close + bar.DateTime;
        MktFileClose();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

// The same file read in large blocks and decoded record by record in place.
void PlainLoop(benchmark::State& state) {
    const std::string path = Folder() + "/f001.dta";
    // A whole number of records, so none straddles two reads: 244 full blocks, then 577 records.
    std::vector<uint8_t> buffer(kRecord * 4096);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        double sum = 0;
        bool header = true;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) >= kRecord) {
            // Only the first block starts with the header, so only there does decoding begin at
            // offset 32.
            for (size_t at = header ? kRecord : 0; at + kRecord <= got; at += kRecord) {
                const uint8_t* r = &buffer[at];
                if (r[4] < 1 || r[4] > 5) continue;
                const uint32_t e29 = r[29], e31 = r[31];
                MktBarRec bar;
                bar.DateTime = mkt::YmdToDayWindowed(mkt::MbfToSingle(r));
                auto price = [&](size_t offset, int shift) {
                    // Builds 20 bits from a 16-bit word and two bits each of bytes 29 and 31: word
                    // 10000 with low pair 1 and high pair 0 gives 75536.
                    return static_cast<float>(mkt::ScaleByFactor(
                        mkt::U16At(r + offset) + ((e29 >> shift) & 3u) * 65536u + ((e31 >> shift) & 3u) * 262144u, 2));
                };
                bar.Open = price(5, 6);
                bar.High = price(7, 4);
                bar.Low = price(9, 2);
                bar.Close = price(11, 0);
                bar.Volume = static_cast<float>(mkt::U16At(r + 17) + r[19] * 65536u);
                bar.OpenInterest = static_cast<float>(mkt::U16At(r + 20) + r[22] * 65536u);
                sum += bar.Close + bar.DateTime;
            }
            header = false;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

BENCHMARK(ThroughMktReadBar)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
