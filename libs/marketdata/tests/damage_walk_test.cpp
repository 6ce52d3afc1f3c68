// The damage walk: every vendor layout the library reads, taken from the
// sound folders of the fuzz targets' seeds, damaged one field or one cut at a
// time. Each header, count, width, field-count and offset field is set in turn
// to 0, 1, its largest value, a negative one and one past the file, and every
// file is cut at each record boundary and in the middle of a record. Whatever
// the damage, an open ends in bars, a refusal, or the bars up to the damage:
// never a crash or a sanitizer report, never a bar whose date is no date or
// falls before the bar ahead of it, and never a changed byte in the folder.
#include "common/bar_dates.h"
#include "fuzz/fuzz_files.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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
};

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
         {{1, 0, 2}, {1, 53, 1}, {1, 56, 1}, {1, 57, 1}, {2, 2, 2}}},
        // The same with the width byte 0: records are 4 bytes a field, however many.
        {"libs/marketdata/fuzz/corpus/ct",
         {"seven_fields"},
         {{"F1.DOP", 0, 0}, {"MASTER", 53, 53}, {"F1.DAT", 28, 28}},
         {"CT", "KXA"},
         "",
         {},
         {{1, 57, 1}, {2, 2, 2}},
         {{1, 56, 1}}},
        // The price code, the first record's date.
        {"libs/marketdata/fuzz/corpus/tt", {"eighths"}, {{"X.TTD", 16, 16}}, {"TT"}, "", {"X.TTD"}, {{0, 0, 2}, {0, 16, 2}}},
        // Record format, display format, first and last day.
        {"libs/marketdata/fuzz/corpus/aiq", {"format_d"}, {{"X.DTA", 512, 512}}, {"AIQ"}, "", {"X"}, {{0, 44, 1}, {0, 45, 1}, {0, 72, 2}, {0, 74, 2}}},
        // Entry count; entry 1: record type, first and last date. The record file's first date.
        {"libs/marketdata/fuzz/corpus/dj",
         {"one_item"},
         {{"mapinfo.dat", 71, 71}, {"IBM0S0D", 0, 6}},
         {"DJ"},
         "",
         {"IBM0S0D"},
         {{0, 45, 2}, {0, 81, 1}, {0, 83, 2}, {0, 85, 2}, {1, 0, 2}}},
        // Format number and field count of the index file.
        {"libs/marketdata/fuzz/corpus/tc", {"seven_fields", "old_format"}, {{"basename", 0, 0}, {"A/AITEM.ndx", 48, 28}}, {"TC"}, "A", {"AITEM"}, {{1, 24, 2}, {1, 26, 1}}},
        // The fraction file's count and record size; the companion's and the
        // data file's data start and record size; the first record's date.
        {"libs/marketdata/fuzz/corpus/fs",
         {"with_companion", "wide_no_companion"},
         {{"fsfracs.fil", 8, 80}, {"ITEM.DVI", 164, 16}, {"ITEM.DAT", 164, 16}},
         {"FS"},
         "",
         {"ITEM.DAT"},
         {{0, 0, 4}, {0, 4, 4}, {1, 4, 4}, {1, 22, 1}, {2, 4, 4}, {2, 22, 1}, {2, 164, 4}}},
        // The first record's date.
        {"libs/marketdata/fuzz/corpus/mt", {"contract_line"}, {{"ccmaster.lst", 0, 0}, {"d/CLZ.pro", 0, 26}}, {"MT"}, "d", {"CLZ"}, {{1, 0, 2}}},
        // The first record's date and time.
        {"libs/marketdata/fuzz/corpus/es", {"fractions"}, {{"hoursnew.dat", 0, 0}, {"d/ESH7.D", 0, 28}}, {"ES"}, "d", {"ESH7.D"}, {{1, 0, 4}, {1, 24, 4}}},
        {"libs/marketdata/fuzz/corpus/csi", {"folder"}, {{"qmaster", 0, 64}, {"f001.dta", 0, 32}}, {"CSI"}, "", {"IBM   D"}, {}},
        {"libs/marketdata/fuzz/corpus/text",
         {"layout", "blanks"},
         {{"txtinfo.inf", 0, 0}, {"B.csv", 0, 0}, {"A.dat", 0, 0}},
         {"TXT", "CQG", "QLK", "CSF", "CAN", "QVI"},
         "",
         {"A", "B", "A.dat"},
         {}},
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

std::vector<std::string>& Listed() {
    static std::vector<std::string> names;
    return names;
}

uint8_t Collect(const char*, const char* item) {
    if (Listed().size() < 8) Listed().push_back(item);
    return 1;
}

// Lays the files in a fresh folder, opens every item of every type and checks
// what comes out; the case's description names the failure.
void Exercise(const fuzz::Folder& folder, const Layout& layout, const Files& files, const std::string& what) {
    if (std::getenv("QV_WALK_TRACE")) std::fprintf(stderr, "%s\n", what.c_str());
    for (size_t i = 0; i < files.size(); ++i)
        if (!(layout.files[i].optional && files[i].empty())) folder.WriteFile(layout.files[i].name, files[i]);
    const std::string data = folder.Path(layout.data_folder);
    for (const char* type : layout.types) {
        Listed().clear();
        MktGetItemList(type, data.c_str(), Collect);
        std::vector<std::string> names = Listed();
        names.insert(names.end(), layout.names.begin(), layout.names.end());
        for (const std::string& name : names) {
            MktFileInfo info{};
            const int32_t count = MktFileOpen(type, data.c_str(), name.c_str(), &info);
            civil::TBarDateOrder order;
            // The lines of a text tick file are bars in the order they come.
            order.TakeAnyOrder(std::string(type) == "QVI" && info.Periodicity == 'T');
            MktBarRec bar{};
            for (int i = 0; count > 0 && i < 200000 && MktReadBar(&bar); ++i) {
                ASSERT_TRUE(order.Accept(bar.DateTime))
                    << what << ", " << type << " " << name << ": bar " << i + 1 << " dated " << bar.DateTime;
            }
            MktFileClose();
        }
    }
    for (size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(folder.ReadFile(layout.files[i].name), files[i]) << what << ": " << layout.files[i].name << " changed";
    // The next case starts from an empty folder: no working file a library
    // made for this one stays.
    for (const auto& entry : fs::directory_iterator(folder.Root())) folder.Remove(entry.path().filename().string());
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

std::vector<WalkCase> WalkCases() {
    std::vector<WalkCase> cases;
    for (size_t l = 0; l < Layouts().size(); ++l)
        for (size_t s = 0; s < Layouts()[l].seeds.size(); ++s) cases.push_back({l, s});
    return cases;
}

class DamageWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DamageWalk, EveryFieldAndCutEndsInBarsARefusalOrTheBarsBeforeTheDamage) {
    const Layout& layout = Layouts()[GetParam().layout];
    fuzz::Folder folder(("walk" + std::to_string(GetParam().layout)).c_str());
    const char* const seed_name = layout.seeds[GetParam().seed];
    const std::string bytes = SeedBytes(layout, seed_name);
    ASSERT_FALSE(bytes.empty()) << layout.corpus << "/" << seed_name;
    {
        Files sound =
            fuzz::SplitInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout.files.size());
        for (const Field& z : layout.zeroed) Put(sound[z.file], z.offset, z.width, 0);
        const std::string seed = std::string(layout.corpus) + "/" + seed_name;
        Exercise(folder, layout, sound, seed + " as it is");
        if (HasFatalFailure()) return;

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
                         seed + ", " + layout.files[field.file].name + " at " + std::to_string(field.offset) +
                             " (" + std::to_string(field.width) + " bytes) set to " + std::to_string(value));
                if (HasFatalFailure()) return;
            }
        }
        for (size_t f = 0; f < layout.files.size(); ++f) {
            for (size_t cut : Cuts(layout.files[f], sound[f])) {
                Files damaged = sound;
                damaged[f].resize(cut);
                Exercise(folder, layout, damaged,
                         seed + ", " + layout.files[f].name + " cut at " + std::to_string(cut));
                if (HasFatalFailure()) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamageWalk, ::testing::ValuesIn(WalkCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             // "libs/tickfile/fuzz/folder_corpus" reads "tickfile_folder_12".
                             std::string name;
                             for (const auto& part : fs::path(Layouts()[info.param.layout].corpus)) {
                                 std::string word = part.string();
                                 if (word == "libs" || word == "fuzz" || word == "corpus") continue;
                                 if (const size_t cut = word.find("_corpus"); cut != std::string::npos)
                                     word.resize(cut);
                                 name += word + "_";
                             }
                             return name + std::to_string(info.param.layout) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
