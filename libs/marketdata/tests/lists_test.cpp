// The lists of a folder's items: a folder a reader cannot read is no empty
// folder. Its list says why, through MktOpenFailureText, as a failed open
// does; damage the list got past (a master file cut inside a record) is
// told through MktOpenNotice, and the items before it are listed. A folder
// that is there and empty is read whole and tells nothing.
#include "fixture_bytes.h"
#include "libs/datafile/tests/fixture.h"
#include "libs/marketdata/data_type_table.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/quotelink4_text.h"
#include "libs/marketdata/tc2000_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using fixture::Bytes;

struct Told {
    int32_t result = 0;
    std::string failure, notice;
};

Told ListTold(const char* type, const std::string& folder) {
    Told t;
    t.result = fixture::List(type, folder);
    t.failure = fixture::ExportText(MktOpenFailureText);
    t.notice = fixture::ExportText(MktOpenNotice);
    return t;
}

// The readers whose items are listed in a file of the folder (or, for TC,
// of the folder above): an empty folder has none to list, and says so.
const std::set<std::string> kListedInAFile = {"CSI", "CSIS", "CT", "KX", "KXA", "KXDB", "KXDBS", "DJ", "TC", "TXT"};
// The readers of the outside charting program, whose lists ignore the folder.
const std::set<std::string> kOfTheServer = {"TC4", "TC4S"};

// Every reader of the data-type table, on a folder that is not there, a file
// in a folder's place and an empty folder: a list that cannot read the folder
// names it (or the file it looked for there) and says why; an empty folder of
// a reader whose items are its files tells nothing.
TEST(Lists, EveryReaderTellsWhyItCannotReadAFolder) {
    mkt::SetTC2000ServerMaker({});  // no outside charting program
    fixture::TempFolder dir;
    const std::string missing = dir / "missing";
    const std::string file = dir / "plain.txt";
    fixture::WriteText(file, "not a folder\n");
    const std::string empty = dir / "empty/A";  // TC looks for its list in the folder above
    std::filesystem::create_directories(empty);
    for (int index = 0; index < mkt::kDataTypeCount; ++index) {
        const std::string code = mkt::DataTypeAt(index).code;
        SCOPED_TRACE(code);
        for (const std::string& folder : {missing, file}) {
            SCOPED_TRACE(folder);
            const Told t = ListTold(code.c_str(), folder);
            EXPECT_TRUE(fixture::Listed().empty());
            ASSERT_FALSE(t.failure.empty()) << "result " << t.result;
            if (kOfTheServer.count(code) == 0) {
                EXPECT_NE(t.failure.find(folder), std::string::npos) << t.failure;
            }
            EXPECT_TRUE(t.result == 0 || t.result == MKT_ERR_OPEN || t.result == MKT_ERR_NO_READER ||
                        t.result == MKT_ERR_NOT_FOUND)
                << t.result << ": " << t.failure;
        }
        const Told t = ListTold(code.c_str(), empty);
        EXPECT_TRUE(fixture::Listed().empty());
        if (kListedInAFile.count(code) != 0 || kOfTheServer.count(code) != 0) {
            EXPECT_FALSE(t.failure.empty()) << "an empty folder of " << code << " lists no item and says why";
        } else {
            EXPECT_EQ(t.result, 0);
            EXPECT_EQ(t.failure, "") << "an empty folder is read whole";
        }
        EXPECT_EQ(t.notice, "");
    }
}

// A CSI folder's items are its master file's records: without the file the
// list is empty and names it; a file of no whole record is a short file; one
// cut inside a record lists the records before it and tells the cut.
TEST(Lists, ACsiFolderWithoutAWholeMasterFileSaysWhy) {
    fixture::TempFolder dir;
    const std::string master = (dir.path() / "qmaster").string();
    for (const char* type : {"CSI", "CSIS"}) {
        SCOPED_TRACE(type);
        std::filesystem::remove(master);
        Told t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.failure, master + ": there is no such file; a CSI folder lists its items in it");
        fixture::Write(master, Bytes().text("12345", 5));
        t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, MKT_ERR_SHORT_FILE);
        EXPECT_EQ(t.failure, master + ": the file holds no whole record of 64 bytes");
        // One active stock record, then 30 bytes of the next: no end record.
        Bytes b;
        b.text("1", 4).text("ACME INDUSTRIES", 20).text("D", 1).text("", 4).text("2", 2).text("", 7).text("S", 1)
            .text("N", 1).text("", 5).text("ACME", 6).text("0", 1).text("", 12);
        b.text("2", 30);
        fixture::Write(master, b);
        t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(fixture::Listed().size(), 1u);
        EXPECT_EQ(t.failure, "");
        EXPECT_EQ(t.notice, master + ": the file ends inside record 2, before its end record; the items before it "
                                     "are listed");
        // An item the cut record may have held is not found, and the cut is why.
        EXPECT_EQ(fixture::ReadItem(type, dir.str(), "NONE").failure,
                  master + ": the file ends inside record 2, before its end record");
    }
    fixture::Write(dir.path() / "qmaster", Bytes().text("9999", 64));
    const Told whole = ListTold("CSI", dir.str());
    EXPECT_EQ(whole.result, 0);
    EXPECT_EQ(whole.failure, "") << "a master file of no item is an empty folder";
}

// A native Kalvexion folder's securities are listed in MASTER: a missing or
// short MASTER is told (the list still answers 0, as it always runs to its
// end); one holding fewer entries than its header declares lists those it
// holds and tells the rest.
TEST(Lists, ACtFolderWithoutAWholeMasterSaysWhy) {
    fixture::TempFolder dir;
    const std::string master = (dir.path() / "MASTER").string();
    auto entry = [](uint8_t file, const std::string& name, const std::string& symbol) {
        Bytes e;
        e.u8(file).zeros(2).u8(20).u8(5).zeros(2).text(name, 16).zeros(10).u8('D').zeros(2).text(symbol, 14).zeros(3);
        return e;
    };
    for (const char* type : {"CT", "KX", "KXA"}) {
        SCOPED_TRACE(type);
        std::filesystem::remove(master);
        Told t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.failure, master + ": there is no such file; the folder's securities are listed in it");
        fixture::Write(master, Bytes().u16(1).zeros(10));
        t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.failure, master + ": the file is shorter than its header of 53 bytes; the folder's securities "
                                      "are listed in it");
        Bytes b;
        b.u16(3).zeros(51).append(entry(1, "ACME", "ACME")).append(entry(2, "BOLT", "BOLT")).zeros(20);
        fixture::Write(master, b);
        t = ListTold(type, dir.str());
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(fixture::Listed().size(), 2u);
        EXPECT_EQ(t.failure, "");
        EXPECT_EQ(t.notice, master + ": its header declares 3 entries, but entry 3 is not whole in the file; the "
                                     "securities before it are listed");
        // A security the cut entry may have held is not found, and the cut is why.
        EXPECT_EQ(fixture::ReadItem(type, dir.str(), "NONE").failure,
                  master + ": its header declares 3 entries, but entry 3 is not whole in the file");
    }
    fixture::Write(master, Bytes().u16(0).zeros(51));
    const Told none = ListTold("CT", dir.str());
    EXPECT_EQ(none.failure, "");
    EXPECT_EQ(none.notice, "");
}

// A DJ folder's items are listed in "mapinfo.dat": its absence, a short
// header, a count below 0 and a cut entry are each told.
TEST(Lists, ADjFolderWithoutAWholeDirectorySaysWhy) {
    fixture::TempFolder dir;
    const std::string map = (dir.path() / "mapinfo.dat").string();
    Told t = ListTold("DJ", dir.str());
    EXPECT_EQ(t.result, MKT_ERR_OPEN);
    EXPECT_EQ(t.failure, map + ": there is no such file; the folder's items are listed in it");
    fixture::Write(map, Bytes().zeros(40));
    t = ListTold("DJ", dir.str());
    EXPECT_EQ(t.result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(t.failure, map + ": the file is shorter than its header record of 71 bytes");
    fixture::Write(map, Bytes().zeros(45).i16(-1).pad_to(71));
    t = ListTold("DJ", dir.str());
    EXPECT_EQ(t.result, MKT_ERR_BAD_TYPE);
    EXPECT_EQ(t.failure, map + ": its header gives -1 entries, a count below 0");
    // Two entries declared, one whole, then 30 bytes of the second.
    Bytes b;
    b.zeros(45).i16(2).pad_to(71);
    b.text("IBM", 8).u8('S').u8(' ').u8('3').u8(' ').u16(100).u16(200).zeros(4).text("INTL", 15).zeros(12).u8('D')
        .text("NYS", 3).zeros(17).i16(1).pad_to(142).zeros(30);
    fixture::Write(map, b);
    fixture::Write(dir.path() / "IBM0S0D", Bytes().i16(17000).zeros(12));
    t = ListTold("DJ", dir.str());
    EXPECT_EQ(t.result, MKT_ERR_SHORT_FILE);
    EXPECT_EQ(fixture::Listed().size(), 1u);
    EXPECT_EQ(t.failure, map + ": its header declares 2 entries, but entry 2 is not whole in the file; the items "
                               "before it are listed");
    // The item the cut entry may have held is not found, and the cut is why.
    const auto item = fixture::ReadItem("DJ", dir.str(), "XYZ0S0D");
    EXPECT_EQ(item.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(item.failure, map + ": its header declares 2 entries, but entry 2 is not whole in the file");
}

// TC items are listed in "basename" in the folder above: a folder with no
// folder above or no "basename" there says so; an item whose index file
// cannot be read is left out and told.
TEST(Lists, ATcFolderWithoutItsListSaysWhy) {
    fixture::TempFolder dir;
    const std::string folder = dir / "A";
    std::filesystem::create_directories(folder);
    Told t = ListTold("TC", folder);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.failure, (dir.path() / "basename").string() +
                             ": there is no such file; the items of the folders below it are listed in it");
    t = ListTold("TC", "/");
    EXPECT_EQ(t.failure, "/: the folder has no folder above it, where \"basename\" lists its items");
    fixture::WriteText(dir.path() / "basename", "TC lists\nAONE\nATWO\nATHREE\nACUT\n");
    Bytes index;
    index.text("FIRST ITEM", 22).zeros(2).i16(100).u8(6).pad_to(48);
    fixture::Write(dir.path() / "A" / "AONE.ndx", index);
    fixture::Write(dir.path() / "A" / "ACUT.ndx", Bytes().text("CUT", 10));
    t = ListTold("TC", folder);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"AONE FIRST ITEM", "AONE"}}));
    EXPECT_EQ(t.failure, "");
    EXPECT_EQ(t.notice, (dir.path() / "A" / "ATWO.ndx").string() + ": there is no such file; its item is not "
                        "listed, nor 2 more of " + (dir.path() / "basename").string());
}

// A TXT folder's files are read by a layout file: without one, or with one of
// no key line, nothing can be listed, and the list says why.
TEST(Lists, ATxtFolderWithoutALayoutSaysWhy) {
    fixture::TempFolder dir;
    const std::string folder = dir / "data";
    std::filesystem::create_directories(folder);
    fixture::WriteText(dir.path() / "data" / "IBM.inf.txt", "not a layout\n");
    Told t = ListTold("TXT", folder);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.failure, "Neither \"txtinfo.inf\" nor another \".inf\" file is in " + folder +
                             ", nor \"txtinfo.inf\" in the folder above; the layout of the folder's files is read "
                             "from one of them");
    fixture::WriteText(dir.path() / "data" / "txtinfo.inf", "no key line here\n");
    t = ListTold("TXT", folder);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.failure, (dir.path() / "data" / "txtinfo.inf").string() +
                             ": the file holds no key line (\"key = value\"); the layout of the folder's files is "
                             "read from it");
    fixture::WriteText(dir.path() / "data" / "txtinfo.inf", "ext = prn\r\n");
    t = ListTold("TXT", folder);
    EXPECT_EQ(t.failure, "");
}

// A QVI intraday file the list cannot open ends the list with its open error,
// told by the file and why.
TEST(Lists, AQviFileTheListCannotOpenIsNamed) {
    fixture::TempFolder dir;
    fixture::WriteText(dir.path() / "A.qvd", "min = 5\n");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "B.qvi");
    const Told t = ListTold("QVI", dir.str());
    EXPECT_EQ(t.result, MKT_ERR_OPEN);
    EXPECT_EQ(fixture::Listed().size(), 1u);
    EXPECT_EQ(t.failure, (dir.path() / "B.qvi").string() +
                             ": there is no such file; the list shows the minutes or ticks its first lines give");
}

// The outside charting program's lists say why they are empty.
TEST(Lists, TheChartListsOfAnAbsentServerSayWhy) {
    mkt::SetTC2000ServerMaker({});
    const Told t = ListTold("TC4", "");
    EXPECT_EQ(t.result, MKT_ERR_NO_READER);
    EXPECT_EQ(t.failure, "TC2000 does not answer: its automation server cannot be reached");
}

// A text the library hands out reaches its caller whole, however long: a
// call whose buffer is too small is asked again with room for it.
int32_t LongText(char* out, int32_t out_size) {
    static const std::string text(20000, 'x');
    if (static_cast<size_t>(out_size) <= text.size()) {
        if (out && out_size > 0) out[0] = '\0';
        return -1;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
}

TEST(Lists, ALibraryTextLongerThanAnyBufferComesWhole) {
    EXPECT_EQ(mkt::LibraryText(LongText), std::string(20000, 'x'));
    fixture::TempFolder dir;
    ListTold("DJ", dir.str());
    EXPECT_EQ(mkt::LibraryText(MktOpenFailureText), (dir.path() / "mapinfo.dat").string() +
                                                         ": there is no such file; the folder's items are listed in it");
}

// A Kalvexion folder the data-file library refuses for damage it names at
// length: the list and the open hand the user its whole text (past 100
// characters), after the file's path.
TEST(Lists, AKalvexionRefusalComesWhole) {
    fixture::TempFolder dir;
    const std::filesystem::path folder = dir.path() / "kx";
    kxtest::WriteNewerFormatFolder(folder);
    const std::string whole = (folder / "EMASTER").string() + ": " + kxtest::kNewerFormatEntry;
    for (const char* type : {"KXDB", "KXDBS"}) {
        SCOPED_TRACE(type);
        const Told t = ListTold(type, folder.string());
        EXPECT_TRUE(fixture::Listed().empty());
        EXPECT_EQ(t.failure, whole);
        EXPECT_EQ(fixture::ReadItem(type, folder.string(), "AAA D").failure, whole);
    }
}

}  // namespace
