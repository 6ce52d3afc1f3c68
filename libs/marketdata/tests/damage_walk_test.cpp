// The damage walk: every vendor layout the library reads, taken from the
// sound folders of the fuzz targets' seeds, damaged one field or one cut at a
// time. Each header, count, width, field-count and offset field is set in turn
// to 0, 1, its largest value, a negative one and one past the file; every
// field of a record (dates, times, prices, volumes) is set to values that
// name no day or time, lie where no bar can, or are no price (NaN, infinite,
// past any market's), as each field's encoding can hold them; every text
// column to such texts; and every file is cut at each record boundary and in
// the middle of a record. Whatever the damage, an open ends in bars, a
// refusal that names a file, or the bars up to the damage: never a crash or a
// sanitizer report, never a bar whose date is no date or falls before the
// bar ahead of it, never a price that is no price, a record made unreadable
// never a bar (no more bars than the file cut before it gives), and never a
// changed byte in the folder. Tick files are read into bars of both sessions.
#include "common/bar_dates.h"
#include "fuzz/fuzz_files.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One file of a layout, in the order its seeds hold the files.
struct FileShape {
    const char* name;  // relative to the folder
    size_t header;     // bytes before the first record
    size_t record;     // bytes a record; 0 for a text file, cut at its lines
    bool optional = false;  // a file of no bytes is left out of the folder
};

// A field of a file: its place and width in bytes, little-endian.
struct Field {
    size_t file;  // index into the layout's files
    size_t offset;
    size_t width;
};

// How a field of a record is written, which says what values can make it
// no date, no time or no price.
enum class Kind {
    kYmdMbf,    // a date written YYYMMDD as an older binary single
    kYmdI32,    // a date written YYYMMDD as a 32-bit integer
    kDayU16,    // a day number (days since 30 December 1899), 16 bits
    kMtDay,     // a 16-bit day count 30316 days after that
    kDjDay,     // a 16-bit day count 21549 days after that
    kPriceMbf,  // a price as an older binary single
    kPriceF32,  // a price as an IEEE single
    kCountMbf,  // a volume or open interest as an older binary single
    kCountF32,  // a volume or open interest as an IEEE single
    kInteger,   // a price or count as an integer: every value is a number
};

struct RecordField {
    size_t offset;  // within the record
    size_t width;
    Kind kind;
};

// The records of a file: where they start, their size, the one the walk
// damages (from 0) and its fields.
struct Records {
    size_t file;
    size_t start;
    size_t size;
    size_t record;
    std::vector<RecordField> fields;
};

// A column of a line of a text file, damaged with texts that name no day or
// time or are no price (`ending`), which end the bars for the types that read
// the column so (`types`), and texts that need only be read as something
// sound (`other`).
struct TextColumn {
    size_t file;
    size_t line;    // from 1
    size_t column;  // from 1
    char delimiter;
    std::vector<const char*> types;
    std::vector<const char*> ending;
    std::vector<const char*> other = {};
};

struct Layout {
    const char* corpus;  // the fuzz target's seed folder, under the source tree
    std::vector<const char*> seeds;  // its sound seeds the walk starts from
    std::vector<FileShape> files;
    std::vector<const char*> types;  // data-type codes that read the folder
    const char* data_folder;         // where the items lie, under the folder
    std::vector<const char*> names;  // items opened besides those listed
    std::vector<Field> fields;       // the counts, widths and offsets of the layout
    std::vector<Field> zeroed = {};  // set to 0 before every case (a variant of the layout)
    bool every_header_pair = true;   // also every pair of header bytes the fields leave out
    std::vector<Records> records = {};     // the fields of a record, per seed that has them
    std::vector<TextColumn> columns = {};  // the columns of a text line
};

// The seven fields of a CT record as its description file orders them.
const std::vector<RecordField> kCtFields = {{0, 4, Kind::kYmdMbf},    {4, 4, Kind::kPriceMbf},  {8, 4, Kind::kPriceMbf},
                                            {12, 4, Kind::kPriceMbf}, {16, 4, Kind::kPriceMbf}, {20, 4, Kind::kCountMbf},
                                            {24, 4, Kind::kCountMbf}};
// A TC record: date, high, low, close, volume, open and a field not delivered.
const std::vector<RecordField> kTcFields = {{0, 4, Kind::kYmdMbf},    {4, 4, Kind::kPriceMbf},  {8, 4, Kind::kPriceMbf},
                                            {12, 4, Kind::kPriceMbf}, {16, 4, Kind::kCountMbf}, {20, 4, Kind::kPriceMbf}};
// Text columns of the comma-separated seeds: date, time, four prices, volume.
const std::vector<const char*> kDateTexts = {"02/30/2005", "13/05/2005", "01/00/2005", "12/31/9999", "01/05/2150"};
const std::vector<const char*> kTimeTexts = {"25:61", "09:60", "24:30"};
const std::vector<const char*> kPriceTexts = {"1e39", "-1e39", "1e16", "-3e15"};
const std::vector<const char*> kUnreadTexts = {"nan", "inf", "-inf", "1e", ""};

// The layouts. Header bytes that no field names are walked too (every pair of
// bytes of a header), so a field the table leaves out is still damaged.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        // MASTER: entry count; entry 1: file number, record width, field count. F1.DAT: record count.
        {"libs/marketdata/fuzz/corpus/ct",
         {"seven_fields"},
         {{"F1.DOP", 0, 0}, {"MASTER", 53, 53}, {"F1.DAT", 28, 28}},
         {"CT", "KX", "KXA"},
         "",
         {},
         {{1, 0, 2}, {1, 53, 1}, {1, 56, 1}, {1, 57, 1}, {2, 2, 2}},
         {},
         true,
         {{2, 28, 28, 1, kCtFields}}},
        // The same with the width byte 0: records are 4 bytes a field, however many.
        {"libs/marketdata/fuzz/corpus/ct",
         {"seven_fields"},
         {{"F1.DOP", 0, 0}, {"MASTER", 53, 53}, {"F1.DAT", 28, 28}},
         {"CT", "KXA"},
         "",
         {},
         {{1, 57, 1}, {2, 2, 2}},
         {{1, 56, 1}},
         true,
         {{2, 28, 28, 1, kCtFields}}},
        // The price code, the first record's date.
        {"libs/marketdata/fuzz/corpus/tt", {"eighths"}, {{"X.TTD", 16, 16}}, {"TT"}, "", {"X.TTD"}, {{0, 0, 2}, {0, 16, 2}},
         {}, true,
         {{0, 16, 16, 1, {{0, 2, Kind::kDayU16}, {2, 2, Kind::kInteger}, {4, 2, Kind::kInteger}, {6, 2, Kind::kInteger},
                          {8, 2, Kind::kInteger}, {10, 3, Kind::kInteger}, {13, 3, Kind::kInteger}}}}},
        // Record format, display format, first and last day.
        {"libs/marketdata/fuzz/corpus/aiq", {"format_d"}, {{"X.DTA", 512, 512}}, {"AIQ"}, "", {"X"},
         {{0, 44, 1}, {0, 45, 1}, {0, 72, 2}, {0, 74, 2}}, {}, true,
         {{0, 1024, 16, 1, {{0, 3, Kind::kInteger}, {3, 3, Kind::kInteger}, {6, 3, Kind::kInteger},
                            {9, 3, Kind::kInteger}, {12, 4, Kind::kInteger}}}}},
        // Entry count; entry 1: record type, first and last date. The record file's first date.
        {"libs/marketdata/fuzz/corpus/dj",
         {"one_item"},
         {{"mapinfo.dat", 71, 71}, {"IBM0S0D", 0, 6}},
         {"DJ"},
         "",
         {"IBM0S0D"},
         {{0, 45, 2}, {0, 81, 1}, {0, 83, 2}, {0, 85, 2}, {1, 0, 2}},
         {},
         true,
         {{1, 0, 14, 1, {{0, 2, Kind::kDjDay}}}}},
        // Format number and field count of the index file.
        {"libs/marketdata/fuzz/corpus/tc", {"seven_fields", "old_format"}, {{"basename", 0, 0}, {"A/AITEM.ndx", 48, 28}},
         {"TC"}, "A", {"AITEM"}, {{1, 24, 2}, {1, 26, 1}}, {}, true,
         {{1, 48, 28, 1, kTcFields}, {1, 48, 24, 0, kTcFields}}},
        // The fraction file's count and record size; the companion's and the
        // data file's data start and record size; the first record's date.
        {"libs/marketdata/fuzz/corpus/fs",
         {"with_companion", "wide_no_companion"},
         {{"fsfracs.fil", 8, 80}, {"ITEM.DVI", 164, 16}, {"ITEM.DAT", 164, 16}},
         {"FS"},
         "",
         {"ITEM.DAT"},
         {{0, 0, 4}, {0, 4, 4}, {1, 4, 4}, {1, 22, 1}, {2, 4, 4}, {2, 22, 1}, {2, 164, 4}},
         {},
         true,
         {{2, 164, 16, 1, {{4, 2, Kind::kDayU16}, {8, 2, Kind::kInteger}, {10, 2, Kind::kInteger},
                           {12, 2, Kind::kInteger}, {14, 2, Kind::kInteger}}},
          {2, 164, 24, 0, {{4, 2, Kind::kDayU16}, {8, 4, Kind::kInteger}, {12, 4, Kind::kInteger},
                           {16, 4, Kind::kInteger}, {20, 4, Kind::kInteger}}}}},
        // The first record's date.
        {"libs/marketdata/fuzz/corpus/mt", {"contract_line"}, {{"ccmaster.lst", 0, 0}, {"d/CLZ.pro", 0, 26}}, {"MT"}, "d",
         {"CLZ"}, {{1, 0, 2}}, {}, true,
         {{1, 0, 26, 1, {{0, 2, Kind::kMtDay}, {2, 4, Kind::kPriceF32}, {6, 4, Kind::kPriceF32},
                         {10, 4, Kind::kPriceF32}, {14, 4, Kind::kPriceF32}, {18, 4, Kind::kCountF32},
                         {22, 4, Kind::kCountF32}}}}},
        // The first record's date and time.
        {"libs/marketdata/fuzz/corpus/es", {"fractions"}, {{"hoursnew.dat", 0, 0}, {"d/ESH7.D", 0, 28}}, {"ES"}, "d",
         {"ESH7.D"}, {{1, 0, 4}, {1, 24, 4}}, {}, true,
         {{1, 0, 28, 1, {{0, 4, Kind::kYmdI32}, {4, 4, Kind::kPriceF32}, {8, 4, Kind::kPriceF32},
                         {12, 4, Kind::kPriceF32}, {16, 4, Kind::kPriceF32}, {20, 4, Kind::kInteger},
                         {24, 4, Kind::kInteger}}}}},
        {"libs/marketdata/fuzz/corpus/csi", {"folder"}, {{"qmaster", 0, 64}, {"f001.dta", 0, 32}}, {"CSI"}, "",
         {"IBM   D"}, {}, {}, true,
         {{1, 32, 32, 1, {{0, 4, Kind::kYmdMbf}, {5, 2, Kind::kInteger}, {7, 2, Kind::kInteger},
                          {9, 2, Kind::kInteger}, {11, 2, Kind::kInteger}, {17, 3, Kind::kInteger},
                          {20, 3, Kind::kInteger}}}}},
        {"libs/marketdata/fuzz/corpus/text",
         {"layout", "blanks"},
         {{"txtinfo.inf", 0, 0}, {"B.csv", 0, 0}, {"A.dat", 0, 0}},
         {"TXT", "CQG", "QLK", "CSF", "CAN", "QVI"},
         "",
         {"A", "B", "A.dat"},
         {},
         {},
         true,
         {},
         // The second data line of A.dat as the layout file reads it, the
         // one of B.csv as the comma-separated types read it.
         {{2, 3, 1, ',', {"TXT"}, kDateTexts}, {2, 3, 2, ',', {"TXT"}, kTimeTexts},
          {2, 3, 3, ',', {"TXT"}, kPriceTexts, kUnreadTexts}, {2, 3, 4, ',', {"TXT"}, kPriceTexts, kUnreadTexts},
          {2, 3, 5, ',', {"TXT"}, kPriceTexts, kUnreadTexts}, {2, 3, 6, ',', {"TXT"}, kPriceTexts, kUnreadTexts},
          {2, 3, 7, ',', {"TXT"}, {"1e39"}, {"1e20", "x"}},
          {1, 3, 1, ',', {"CQG", "QLK"}, kDateTexts}, {1, 3, 2, ',', {"CQG", "QLK"}, kTimeTexts},
          {1, 3, 4, ',', {"CQG", "QLK"}, kPriceTexts, kUnreadTexts},
          {1, 3, 6, ',', {"CQG", "QLK"}, kPriceTexts, kUnreadTexts}}},
        // A tick file: format level, the index of its year (8 for 1998),
        // first and last date, price scale; its days lie at the offsets the
        // index gives, so it is cut every 16 bytes.
        {"libs/tickfile/fuzz/corpus",
         {"one_tick.xt", "two_sessions.xt", "wide_fields.xt"},
         {{"SP_98H.XT", 146, 16}},
         {"XT"},
         "",
         {"SP_98H"},
         {{0, 49, 1}, {0, 82, 4}, {0, 90, 4}, {0, 94, 4}, {0, 138, 2}}},
        // Two contracts, their contract table and roll file.
        {"libs/tickfile/fuzz/folder_corpus",
         {"two_contracts.bin"},
         {{"db/COMCONS.XTC", 0, 0}, {"rolls/SP-9957.ROL", 0, 0}, {"SP_98H.XT", 146, 16}, {"SP_98M.XT", 146, 16}},
         {"XT"},
         "",
         {"SP_98H", "SP_98M"},
         {{2, 82, 4}, {2, 90, 4}, {2, 94, 4}, {3, 82, 4}},
         {},
         false},  // the tick file's header bytes are walked above
    };
    return layouts;
}

using Files = std::vector<std::string>;

// A seed's bytes; empty when it is missing.
std::string SeedBytes(const Layout& layout, const char* seed) {
    std::ifstream in(fs::path(QV_SOURCE_DIR) / layout.corpus / seed, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(std::string& bytes, size_t offset, size_t width, uint64_t value) {
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The values a field of `width` bytes is set to in turn, in a file of `size`.
std::vector<uint64_t> EdgeValues(size_t width, size_t size) {
    const uint64_t all = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    const uint64_t top = uint64_t{1} << (8 * width - 1);
    return {0, 1, all, top - 1, top, (static_cast<uint64_t>(size) + 1) & all};
}

uint32_t FloatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// An older binary single of a value an IEEE single holds: exponent in byte 3
// two above IEEE's, sign at the top of byte 2.
uint32_t MbfBits(float v) {
    if (v == 0.0f) return 0;
    const uint32_t bits = FloatBits(v);
    const uint32_t sign = bits >> 31, exponent = (bits >> 23) & 0xFF, mantissa = bits & 0x7FFFFF;
    return (mantissa & 0x7FFFFF) | (sign << 23) | ((exponent + 2) << 24);
}

// A value a record field is set to, and whether it makes the record no bar.
struct FieldValue {
    uint64_t bits;
    bool ends;
    const char* what;
};

std::vector<FieldValue> ValuesOf(Kind kind) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    switch (kind) {
    case Kind::kYmdMbf:
        return {{MbfBits(1050230), true, "30 February"}, {MbfBits(1051301), true, "month 13"},
                {MbfBits(1050100), true, "day 0"},       {0, true, "zero"},
                {MbfBits(1991231), true, "2099"},        {MbfBits(230), true, "30 February of 2000 as MMDD"},
                {0xFFFFFFFFu, true, "largest"}};
    case Kind::kYmdI32:
        return {{1050230, true, "30 February"}, {1051301, true, "month 13"}, {0, true, "zero"},
                {99991231, true, "9999"},       {1991231, true, "2099"},     {0xFFFFFFFFu, true, "negative"}};
    case Kind::kDayU16:
        return {{0, true, "day 0"}, {1, true, "day 1"}, {2, true, "1 January 1900"}, {65535, true, "2079"}};
    case Kind::kMtDay:
        return {{static_cast<uint16_t>(-30316), true, "day 0"}, {static_cast<uint16_t>(-30315), true, "day 1"},
                {32767, true, "2072"}};
    case Kind::kDjDay:
        return {{static_cast<uint16_t>(-21549), true, "day 0"}, {static_cast<uint16_t>(-21548), true, "day 1"},
                {32767, true, "2048"}};
    case Kind::kPriceMbf:
        return {{0xFF7FFFFFu, true, "1.7e38"}, {0xFFFFFFFFu, true, "-1.7e38"}, {MbfBits(2e15f), true, "2e15"},
                {0, false, "zero"}};
    case Kind::kPriceF32:
        return {{FloatBits(nan), true, "NaN"},    {FloatBits(inf), true, "infinity"},
                {FloatBits(-inf), true, "-infinity"}, {FloatBits(std::numeric_limits<float>::max()), true, "3.4e38"},
                {FloatBits(1e20f), true, "1e20"},  {0, false, "zero"}};
    case Kind::kCountMbf:
        return {{0xFF7FFFFFu, false, "1.7e38"}, {0, false, "zero"}};
    case Kind::kCountF32:
        return {{FloatBits(nan), true, "NaN"}, {FloatBits(inf), true, "infinity"},
                {FloatBits(std::numeric_limits<float>::max()), false, "3.4e38"}};
    case Kind::kInteger:
        return {{0, false, "zero"}, {~uint64_t{0}, false, "largest"}};
    }
    return {};
}

std::vector<std::string>& Listed() {
    static std::vector<std::string> names;
    return names;
}

uint8_t Collect(const char*, const char* item) {
    if (Listed().size() < 8) Listed().push_back(item);
    return 1;
}

// The bars each open of a case delivered, by data type and item.
using Delivered = std::map<std::string, size_t>;

// What a tick file is read into: bars of both sessions of `size` (minutes,
// 0 for single ticks), as the bar reader asks for them.
const int32_t kTickBarSizes[] = {5, 0};

// Opens one item; the bars must be dated and in order, with prices that are
// prices; a refusal must name the file it refuses, when it is for what the
// file holds.
size_t ReadOne(const char* type, const std::string& data, const std::string& name, int32_t tick_bars,
               const std::string& what) {
    MktFileInfo info{};
    const bool tick = std::string(type) == "XT";
    if (tick) {
        info.FieldFlags[0] = 1;
        info.FieldFlags[1] = 1;
        info.BarCount = tick_bars;
    }
    const int32_t count = MktFileOpen(type, data.c_str(), name.c_str(), &info);
    const std::string where = what + ", " + type + " " + name + (tick ? " in bars of " + std::to_string(tick_bars) : "");
    if (count == MKT_ERR_BAD_TYPE || count == MKT_ERR_SHORT_FILE || count == MKT_ERR_SEEK) {
        char told[2048] = "";
        MktOpenFailureText(told, sizeof told);
        EXPECT_NE(std::string(told).find(data), std::string::npos)
            << where << ": refused with " << count << " naming no file: \"" << told << "\"";
    }
    civil::TBarDateOrder order;
    // The lines of a text tick file are bars in the order they come.
    order.TakeAnyOrder(std::string(type) == "QVI" && info.Periodicity == 'T');
    MktBarRec bar{};
    size_t bars = 0;
    for (int i = 0; count > 0 && i < 200000 && MktReadBar(&bar); ++i) {
        EXPECT_TRUE(civil::HasBarNumbers(bar))
            << where << ": bar " << i + 1 << " open " << bar.Open << " high " << bar.High << " low " << bar.Low
            << " close " << bar.Close << " volume " << bar.Volume << " interest " << bar.OpenInterest;
        EXPECT_TRUE(order.Accept(bar.DateTime)) << where << ": bar " << i + 1 << " dated " << bar.DateTime;
        if (::testing::Test::HasFailure()) break;
        ++bars;
    }
    MktFileClose();
    return bars;
}

// Lays the files in a fresh folder, opens every item of every type and checks
// what comes out; the case's description names the failure.
Delivered Exercise(const fuzz::Folder& folder, const Layout& layout, const Files& files, const std::string& what) {
    if (std::getenv("QV_WALK_TRACE")) std::fprintf(stderr, "%s\n", what.c_str());
    Delivered delivered;
    for (size_t i = 0; i < files.size(); ++i)
        if (!(layout.files[i].optional && files[i].empty())) folder.WriteFile(layout.files[i].name, files[i]);
    const std::string data = folder.Path(layout.data_folder);
    for (const char* type : layout.types) {
        Listed().clear();
        MktGetItemList(type, data.c_str(), Collect);
        std::vector<std::string> names = Listed();
        names.insert(names.end(), layout.names.begin(), layout.names.end());
        const bool tick = std::string(type) == "XT";
        for (const std::string& name : names) {
            for (int32_t size : kTickBarSizes) {
                const std::string key = std::string(type) + " " + name + (tick ? " " + std::to_string(size) : "");
                delivered[key] = ReadOne(type, data, name, size, what);
                if (::testing::Test::HasFailure() || !tick) break;
            }
            if (::testing::Test::HasFailure()) return delivered;
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(folder.ReadFile(layout.files[i].name), files[i]) << what << ": " << layout.files[i].name << " changed";
    // The next case starts from an empty folder: no working file a library
    // made for this one stays.
    for (const auto& entry : fs::directory_iterator(folder.Root())) folder.Remove(entry.path().filename().string());
    return delivered;
}

// A record made no bar by its damage: no open delivers more bars than the
// same file cut before the record.
void ExpectNoMoreThanBeforeTheRecord(const Delivered& damaged, const Delivered& cut, const std::string& what,
                                     const std::vector<const char*>& types = {}) {
    for (const auto& [key, bars] : damaged) {
        const auto before = cut.find(key);
        if (before == cut.end()) continue;
        if (!types.empty() && std::none_of(types.begin(), types.end(), [&](const char* t) {
                return key.compare(0, std::strlen(t) + 1, std::string(t) + " ") == 0;
            }))
            continue;
        EXPECT_LE(bars, before->second) << what << ", " << key << ": a bar from the damaged record";
    }
}

// The places a file is cut: every record boundary and the middle of each
// record (for text, every line end and the middle of each line), at most a
// few dozen spread over the file.
std::vector<size_t> Cuts(const FileShape& shape, const std::string& bytes) {
    std::vector<size_t> cuts = {0};
    if (shape.record == 0) {
        size_t start = 0;
        for (size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] != '\n') continue;
            cuts.push_back((start + at) / 2);
            cuts.push_back(at + 1);
            start = at + 1;
        }
    } else {
        for (size_t at = 1; at < std::min(shape.header, bytes.size()); at += std::max<size_t>(1, shape.header / 4))
            cuts.push_back(at);
        for (size_t at = shape.header; at < bytes.size(); at += shape.record) {
            cuts.push_back(at);
            cuts.push_back(at + shape.record / 2);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    while (cuts.size() > 48) {
        std::vector<size_t> half;
        for (size_t i = 0; i < cuts.size(); i += 2) half.push_back(cuts[i]);
        cuts = half;
    }
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](size_t c) { return c >= bytes.size(); }), cuts.end());
    return cuts;
}

// One case of the walk: a layout and one of its seeds.
struct WalkCase {
    size_t layout;
    size_t seed;
};

// Every seed of every layout; with `fields`, the seeds whose records or text
// columns the walk knows.
std::vector<WalkCase> WalkCases(bool fields) {
    std::vector<WalkCase> cases;
    for (size_t l = 0; l < Layouts().size(); ++l) {
        const Layout& layout = Layouts()[l];
        for (size_t s = 0; s < layout.seeds.size(); ++s)
            if (!fields || s < layout.records.size() || (s == 0 && !layout.columns.empty())) cases.push_back({l, s});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<WalkCase>& info) {
    // "libs/tickfile/fuzz/folder_corpus" reads "tickfile_folder_12".
    std::string name;
    for (const auto& part : fs::path(Layouts()[info.param.layout].corpus)) {
        std::string word = part.string();
        if (word == "libs" || word == "fuzz" || word == "corpus") continue;
        if (const size_t cut = word.find("_corpus"); cut != std::string::npos) word.resize(cut);
        name += word + "_";
    }
    return name + std::to_string(info.param.layout) + "_seed" + std::to_string(info.param.seed);
}

// The seed of a case as the files of its layout, with the layout's zeroed fields.
Files SoundFiles(const Layout& layout, size_t seed) {
    const std::string bytes = SeedBytes(layout, layout.seeds[seed]);
    Files sound = fuzz::SplitInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout.files.size());
    for (const Field& z : layout.zeroed) Put(sound[z.file], z.offset, z.width, 0);
    return sound;
}

// A walk over one seed of one layout: the layout, the seed's sound files and
// its name for the cases' descriptions.
class WalkOfASeed : public ::testing::TestWithParam<WalkCase> {
protected:
    void SetUp() override {
        const char* const seed_name = layout_.seeds[GetParam().seed];
        ASSERT_FALSE(SeedBytes(layout_, seed_name).empty()) << layout_.corpus << "/" << seed_name;
        sound_ = SoundFiles(layout_, GetParam().seed);
        seed_ = std::string(layout_.corpus) + "/" + seed_name;
    }
    const Layout& layout_ = Layouts()[GetParam().layout];
    Files sound_;
    std::string seed_;
};

class DamageWalk : public WalkOfASeed {};

TEST_P(DamageWalk, EveryFieldAndCutEndsInBarsARefusalOrTheBarsBeforeTheDamage) {
    const Layout& layout = layout_;
    const Files& sound = sound_;
    const std::string& seed = seed_;
    fuzz::Folder folder(("walk" + std::to_string(GetParam().layout)).c_str());
    const Delivered as_it_is = Exercise(folder, layout, sound, seed + " as it is");
    if (HasFailure()) return;
    // The sound folder gives bars, so that the damage has bars to end; tick
    // files give them in every size asked for.
    size_t all = 0;
    for (const auto& [key, bars] : as_it_is) {
        all += bars;
        if (key.rfind("XT ", 0) == 0) {
            EXPECT_GT(bars, 0u) << seed << ": " << key;
        }
    }
    EXPECT_GT(all, 0u) << seed;

    // The named fields, then every pair of bytes of each binary header.
    std::vector<Field> fields = layout.fields;
    for (size_t f = 0; f < layout.files.size() && layout.every_header_pair; ++f) {
        const FileShape& shape = layout.files[f];
        if (shape.record == 0) continue;
        const size_t span = std::min<size_t>(std::max(shape.header, shape.record), 160);
        for (size_t at = 0; at + 2 <= std::min(span, sound[f].size()); at += 2) fields.push_back({f, at, 2});
    }
    for (const Field& field : fields) {
        if (field.offset + field.width > sound[field.file].size()) continue;
        for (uint64_t value : EdgeValues(field.width, sound[field.file].size())) {
            Files damaged = sound;
            Put(damaged[field.file], field.offset, field.width, value);
            Exercise(folder, layout, damaged,
                     seed + ", " + layout.files[field.file].name + " at " + std::to_string(field.offset) + " (" +
                         std::to_string(field.width) + " bytes) set to " + std::to_string(value));
            if (HasFailure()) return;
        }
    }
    for (size_t f = 0; f < layout.files.size(); ++f) {
        for (size_t cut : Cuts(layout.files[f], sound[f])) {
            Files damaged = sound;
            damaged[f].resize(cut);
            Exercise(folder, layout, damaged, seed + ", " + layout.files[f].name + " cut at " + std::to_string(cut));
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamageWalk, ::testing::ValuesIn(WalkCases(false)), CaseName);

// The text of a line's column replaced; false when the line or column is not there.
bool ReplaceColumn(std::string& text, const TextColumn& c, const std::string& token) {
    size_t start = 0;
    for (size_t line = 1; line < c.line; ++line) {
        start = text.find('\n', start);
        if (start == std::string::npos) return false;
        ++start;
    }
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    size_t at = start;
    for (size_t column = 1; column < c.column; ++column) {
        at = text.find(c.delimiter, at);
        if (at == std::string::npos || at >= end) return false;
        ++at;
    }
    size_t stop = text.find(c.delimiter, at);
    if (stop == std::string::npos || stop > end) stop = end;
    text.replace(at, stop - at, token);
    return true;
}

// The bytes of a text line's start, for the file cut before it.
size_t LineStart(const std::string& text, size_t line) {
    size_t start = 0;
    for (size_t l = 1; l < line && start != std::string::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    return start == std::string::npos ? text.size() : start;
}

class RecordFieldWalk : public WalkOfASeed {};

// Every field of a record set to what makes it no date, no time or no price:
// the bars end before the record. Values its encoding holds that are sound
// need only come out as sound bars.
TEST_P(RecordFieldWalk, ARecordThatIsNoBarEndsTheBarsBeforeIt) {
    const Layout& layout = layout_;
    const Files& sound = sound_;
    const std::string& seed = seed_;
    fuzz::Folder folder(("fieldwalk" + std::to_string(GetParam().layout)).c_str());

    if (GetParam().seed < layout.records.size()) {
        const Records& r = layout.records[GetParam().seed];
        const size_t at = r.start + r.record * r.size;
        ASSERT_LE(at + r.size, sound[r.file].size()) << seed << ": the record walked is in the seed";
        Files cut = sound;
        cut[r.file].resize(at);
        const Delivered before = Exercise(folder, layout, cut, seed + ", " + layout.files[r.file].name + " before record " +
                                                                   std::to_string(r.record + 1));
        if (HasFailure()) return;
        for (const RecordField& field : r.fields) {
            for (const FieldValue& value : ValuesOf(field.kind)) {
                Files damaged = sound;
                Put(damaged[r.file], at + field.offset, field.width, value.bits);
                const std::string what = seed + ", " + layout.files[r.file].name + " record " +
                                         std::to_string(r.record + 1) + " at " + std::to_string(field.offset) +
                                         " set to " + value.what;
                const Delivered got = Exercise(folder, layout, damaged, what);
                if (value.ends) ExpectNoMoreThanBeforeTheRecord(got, before, what);
                if (HasFailure()) return;
            }
        }
    }
    // The text columns are those of the layout's first seed.
    for (const TextColumn& c : GetParam().seed == 0 ? layout.columns : std::vector<TextColumn>{}) {
        Files cut = sound;
        cut[c.file].resize(LineStart(cut[c.file], c.line));
        const Delivered before = Exercise(folder, layout, cut, seed + ", " + layout.files[c.file].name +
                                                                   " before line " + std::to_string(c.line));
        if (HasFailure()) return;
        for (const bool ending : {true, false}) {
            for (const char* token : ending ? c.ending : c.other) {
                Files damaged = sound;
                ASSERT_TRUE(ReplaceColumn(damaged[c.file], c, token)) << seed << ": line " << c.line << " column " << c.column;
                const std::string what = seed + ", " + layout.files[c.file].name + " line " + std::to_string(c.line) +
                                         " column " + std::to_string(c.column) + " \"" + token + "\"";
                const Delivered got = Exercise(folder, layout, damaged, what);
                if (ending) ExpectNoMoreThanBeforeTheRecord(got, before, what, c.types);
                if (HasFailure()) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RecordFieldWalk, ::testing::ValuesIn(WalkCases(true)), CaseName);

// The fuzz targets' seeds of a record that is no bar between two sound ones
// (NaN, infinite and largest prices, dates of 30 February, month 13, far
// ahead and of day 1, times that are no time of day): each ends its bars at
// that record or line, told as its place; words where a price belongs are no
// number, read as 0 and told by their line.
TEST(NoBarSeeds, EachEndsItsBarsAtTheRecordThatIsNoBar) {
    struct Case {
        const char* seed;  // under libs/marketdata/fuzz/corpus
        std::vector<const char*> files;
        const char* type;
        const char* data_folder;
        const char* name;
        size_t bars;
        int32_t damaged;
        int32_t unreadable = 0;
    };
    const std::vector<const char*> mt = {"ccmaster.lst", "d/CLZ.pro"};
    const std::vector<const char*> tc = {"basename", "A/AITEM.ndx"};
    const std::vector<const char*> text = {"txtinfo.inf", "B.csv", "A.dat"};
    const Case cases[] = {
        {"mt/price_nan", mt, "MT", "d", "CLZ", 1, 2},
        {"mt/price_infinite", mt, "MT", "d", "CLZ", 1, 2},
        {"mt/price_largest", mt, "MT", "d", "CLZ", 1, 2},
        {"mt/volume_nan", mt, "MT", "d", "CLZ", 1, 2},
        {"mt/date_far_ahead", mt, "MT", "d", "CLZ", 1, 2},
        {"mt/date_day_one", mt, "MT", "d", "CLZ", 1, 2},
        {"tc/date_30_february", tc, "TC", "A", "AITEM", 1, 2},
        {"tc/date_month_13", tc, "TC", "A", "AITEM", 1, 2},
        {"tc/date_mmdd_30_february", tc, "TC", "A", "AITEM", 1, 2},
        {"tc/price_largest", tc, "TC", "A", "AITEM", 1, 2},
        {"text/date_30_february", text, "TXT", "", "A", 1, 3},
        {"text/date_30_february", text, "CQG", "", "B", 1, 4},
        {"text/date_month_13", text, "TXT", "", "A", 1, 3},
        {"text/date_9999", text, "QLK", "", "B", 1, 4},
        {"text/time_25_61", text, "TXT", "", "A", 1, 3},
        {"text/price_1e39", text, "TXT", "", "A", 1, 3},
        {"text/price_nan_inf", text, "TXT", "", "A", 3, 0, 3},
    };
    fuzz::Folder folder("noseed");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seed) + " as " + c.type);
        std::ifstream in(fs::path(QV_SOURCE_DIR) / "libs/marketdata/fuzz/corpus" / c.seed, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        const Files files =
            fuzz::SplitInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), c.files.size());
        for (size_t i = 0; i < files.size(); ++i) folder.WriteFile(c.files[i], files[i]);
        MktFileInfo info{};
        const std::string data = folder.Path(c.data_folder);
        ASSERT_GT(MktFileOpen(c.type, data.c_str(), c.name, &info), 0);
        MktBarRec bar{};
        size_t bars = 0;
        while (MktReadBar(&bar)) ++bars;
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(MktDamagedPlace(nullptr), c.damaged);
        EXPECT_EQ(MktUnreadablePriceLine(), c.unreadable);
        MktFileClose();
        for (const auto& entry : fs::directory_iterator(folder.Root())) folder.Remove(entry.path().filename().string());
    }
}

}  // namespace
