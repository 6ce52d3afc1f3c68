// Paths, masks and streams shared by the readers.
#include "libs/marketdata/disk_item.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskItem, CutLastFolder) {
    struct Case { const char* path; bool cut; const char* after; };
    // "/data" is cut to the root, which itself cannot be cut; a trailing separator, or no
    // separator at all, makes the call return false and leave the path as it was.
    const Case kCases[] = {
        {"/data/csi", true, "/data"}, {"/data", true, "/"}, {"/", false, "/"},
        {"data\\csi", true, "data"}, {"data", false, "data"}, {"/data/csi/", false, "/data/csi/"}, {"", false, ""},
    };
    for (const auto& c : kCases) {
        mkt::DiskItem item;
        item.SetPath(c.path);
        EXPECT_EQ(item.CutLastFolder(), c.cut) << c.path;
        EXPECT_EQ(item.Path(), c.after) << c.path;
    }
}

TEST(DiskItem, PathsLongerThan255AreRefusedWhole) {
    mkt::DiskItem item;
    EXPECT_TRUE(item.SetPath(std::string(250, 'a')));
    EXPECT_FALSE(item.AppendName("123456"));  // separator + 6 = 257
    EXPECT_EQ(item.Path().size(), 250u);
    // 250 + separator + 4 = 255, so the limit itself is still accepted; the refused append above
    // left the 250 characters untouched.
    EXPECT_TRUE(item.AppendName("1234"));
    EXPECT_EQ(item.Path().size(), 255u);
    mkt::File file;
    EXPECT_EQ(file.OpenInFolder(std::string(300, 'a'), "x"), -2);
    EXPECT_EQ(file.OpenInFolder("/tmp", ""), -9);
    EXPECT_EQ(file.OpenInFolder("/", "tmp"), -2);  // a folder is not a file
}

TEST(DiskItem, Masks) {
    struct Case { const char* name; const char* mask; bool match; };
    // Letter case is ignored, a question mark needs one character ("X.TT" fails "*.tt?"), and
    // "*.*" takes a name without a dot.
    const Case kCases[] = {
        {"IBM.DTA", "*.dta", true}, {"ibm.dta", "*.DTA", true}, {"IBM.DTAX", "*.dta", false},
        {"X.TTD", "*.tt?", true}, {"X.TT", "*.tt?", false}, {"noext", "*.*", true},
        {"a.b.dta", "*.dta", true}, {"dta", "*.dta", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(mkt::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
    // The name ends at the first dot and the extension starts after the last; the four letters of
    // "long" count as no extension.
    EXPECT_EQ(mkt::NameWithoutExtension("a.b.c"), "a");
    EXPECT_EQ(mkt::ExtensionOf("a.b.csv"), "csv");
    EXPECT_EQ(mkt::ExtensionOf("a.long"), "");
}

TEST(DiskItem, BufferedReadsAndSeeks) {
    fixture::TempFolder dir;
    std::vector<uint8_t> bytes(200000);
    // As 7 is odd, the values repeat after 256 positions, so a read misplaced by less than that
    // shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    fixture::Write(dir.path() / "data.bin", bytes);
    mkt::File file;
    ASSERT_EQ(file.OpenInFolder(dir.str(), "DATA.BIN"), 0);
    EXPECT_EQ(file.Length(), 200000);
    // The offsets jump forwards and back; at 199990 ten bytes are left, so a read of 20 gives 10.
    for (int64_t at : {int64_t{0}, int64_t{70000}, int64_t{65535}, int64_t{199990}, int64_t{10}}) {
        ASSERT_TRUE(file.Seek(at));
        uint8_t got[20];
        const size_t n = file.Read(got, sizeof got);
        EXPECT_EQ(n, std::min<size_t>(20, 200000 - static_cast<size_t>(at))) << at;
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], bytes[static_cast<size_t>(at) + i]) << at;
        EXPECT_EQ(file.Position(), at + static_cast<int64_t>(n));
    }
    // A seek past the end succeeds and the next read gives 0 bytes; a negative offset is refused.
    EXPECT_TRUE(file.Seek(300000));
    uint8_t one;
    EXPECT_EQ(file.Read(&one, 1), 0u);
    EXPECT_FALSE(file.Seek(-1));
}

TEST(DiskItem, TextLines) {
    fixture::TempFolder dir;
    fixture::WriteText(dir.path() / "t.txt", "first\r\n\n\r\nsecond line that is long\nlast");
    mkt::TextFile text;
    ASSERT_EQ(text.OpenInFolder(dir.str(), "t.txt"), 0);
    std::string line;
    std::vector<std::string> lines;
    while (text.ReadLine(line, 6)) lines.push_back(line);
    // Blank lines are skipped, the limit of 6 cuts the long line to "second" and drops its rest,
    // and the last line needs no line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "last"}));
}

}  // namespace
