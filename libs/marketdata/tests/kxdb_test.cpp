// The Kalvexion reader through the data-file library: a folder written
// through KXDB91 in the test, then listed and read through the exports with
// the "KXDB" and "KXDBS" codes.
#include "common/civil_date.h"
#include "common/item_name.h"
#include "common/tests/bounded_child.h"
#include "fixture_bytes.h"
#include "libs/datafile/kxdb91.h"
#include "libs/datafile/tests/fixture.h"
#include "libs/marketdata/kxdb_file.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

double KxdbDay(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }

struct Security {
    std::string symbol, name;
    char periodicity;
    int16_t interval;
    uint16_t fields;
    uint8_t fraction;
    std::vector<KXDBPriceRecord> records;
};

KXDBPriceRecord Rec(int32_t date, int32_t time, float o, float h, float l, float c, float v = 100, float oi = 7) {
    KXDBPriceRecord r{};
    r.date = date;
    r.time = time;
    r.open = o;
    r.high = h;
    r.low = l;
    r.close = c;
    r.volume = v;
    r.open_interest = oi;
    return r;
}

// Writes the securities into a new folder, as another program would.
void WriteFolder(const std::string& folder, const std::vector<Security>& securities) {
    ASSERT_EQ(KXDB1_Initialize("Writer", "test", KXDB_INTERFACE_VERSION), 0);
    uint8_t n = 0;
    ASSERT_GE(KXDB1_OpenDirectory(folder.c_str(), &n, KXDB_OPEN_CREATE_FOLDER | KXDB_OPEN_CREATE_MASTER), 0);
    for (const Security& s : securities) {
        KXDBSecurityInfo info{};
        info.size = sizeof info;
        std::strncpy(info.symbol, s.symbol.c_str(), sizeof info.symbol - 1);
        std::strncpy(info.name, s.name.c_str(), sizeof info.name - 1);
        info.periodicity = s.periodicity;
        info.interval = s.interval;
        info.fields = s.fields;
        info.price_fraction = s.fraction;
        info.first_date = s.records.empty() ? 20050103 : s.records.front().date;
        info.last_date = s.records.empty() ? 20050103 : s.records.back().date;
        ASSERT_EQ(KXDB1_AddSecurity(n, &info, 0), 0) << s.symbol;
        ASSERT_EQ(KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE), 0);
        for (const KXDBPriceRecord& r : s.records) ASSERT_EQ(KXDB2_WriteDataRec(info.handle, &r, 0), 0) << s.symbol;
        ASSERT_EQ(KXDB1_UnlockSecurity(info.handle), 0);
    }
    KXDB1_CloseDirectory(n);
    KXDB1_Shutdown();
}

class KxdbReader : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFolder(folder, {
            {"IBM", "International Business Machines Corporation Common", 'D', 0, 0x3F, 0,
             {Rec(20050103, 0, 90, 91.5f, 89, 91), Rec(20050104, 0, 91, 1234.5f, 90, 92)}},
            {"IBM", "IBM five minutes", 'I', 5, 0xFF, 8,
             {Rec(20050103, 930500, 90, 91, 89, 90.5f), Rec(20050103, 935000, 90.5f, 92, 90, 91.25f)}},
            {"jyh5", "Yen", 'I', 60, 0x87, 0,
             {Rec(20050103, 1000000, 0, 0, 0, 0.0085f), Rec(20050103, 1100000, 0, 0, 0, 0.0091f)}},
        });
    }
    fixture::TempFolder dir;
    std::string folder = dir / "kx";
};

TEST_F(KxdbReader, ListsBySecurityNameOrByItemName) {
    ASSERT_EQ(fixture::List("KXDB", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{
                                     {"International Business Machines Corporation C D", "IBM D"},
                                     {"IBM five minutes 5", "IBM 5"},
                                     {"Yen 60", "jyh5 60"}}));
    ASSERT_EQ(fixture::List("KXDBS", folder, 1), 0);  // the callback's answer is not used
    EXPECT_EQ(fixture::Listed().size(), 3u);
    EXPECT_EQ(fixture::Listed()[1], (std::pair<std::string, std::string>{"IBM 5", "IBM 5"}));
}

// A symbol that holds a blank: the list by name shows the name and the
// periodicity, not the symbol's second word.
TEST_F(KxdbReader, ASymbolWithABlankIsListedByItsName) {
    const std::string other = dir / "kx2";
    WriteFolder(other, {{"BRK A", "Berkshire", 'W', 0, 0x3F, 0, {Rec(20050107, 0, 90, 91, 89, 90.5f)}},
                        {"BRK B", "Berkshire B", 'I', 15, 0xFF, 0, {Rec(20050103, 930000, 9, 9, 9, 9)}}});
    ASSERT_EQ(fixture::List("KXDB", other), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"Berkshire W", "BRK A W"}, {"Berkshire B 15", "BRK B 15"}}));
    const auto item = fixture::ReadItem("KXDB", other, "BRK A W");
    ASSERT_EQ(item.result, 1);
    EXPECT_FLOAT_EQ(item.bars[0].Close, 90.5f);
}

TEST_F(KxdbReader, DailyAndIntradayBars) {
    const auto daily = fixture::ReadItem("KXDB", folder, "IBM D");
    ASSERT_EQ(daily.result, 2);
    EXPECT_EQ(daily.info.FirstDate, KxdbDay(2005, 1, 3));
    EXPECT_EQ(daily.info.LastDate, KxdbDay(2005, 1, 4));
    EXPECT_EQ(daily.info.Periodicity, 'D');
    EXPECT_EQ(daily.info.PriceFormat, 2);  // from the largest high, 1234.5
    EXPECT_FLOAT_EQ(daily.info.LargestValue, 1234.5f);
    EXPECT_EQ(fixture::Flags(daily.info), (std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(daily.bars[1].DateTime, KxdbDay(2005, 1, 4));
    EXPECT_FLOAT_EQ(daily.bars[1].Close, 92);
    EXPECT_FLOAT_EQ(daily.bars[1].Volume, 100);
    EXPECT_FLOAT_EQ(daily.bars[1].OpenInterest, 0);

    const auto minutes = fixture::ReadItem("KXDBS", folder, "IBM 5");
    ASSERT_EQ(minutes.result, 2);
    EXPECT_EQ(minutes.info.PriceFormat, -3);  // a fraction byte of 8: eighths
    EXPECT_EQ(minutes.info.Periodicity, 'I');
    EXPECT_DOUBLE_EQ(minutes.bars[0].DateTime, KxdbDay(2005, 1, 3) + 9.5 / 24);  // ticks dropped, no tenth added
    EXPECT_FLOAT_EQ(minutes.bars[1].OpenInterest, 7);
}

TEST_F(KxdbReader, JyPricesAreScaledAndOnlyTheCloseDecides) {
    const auto yen = fixture::ReadItem("KXDB", folder, "jyh5 60");
    ASSERT_EQ(yen.result, 2);
    EXPECT_FLOAT_EQ(yen.bars[1].Close, 0.91f);
    EXPECT_FLOAT_EQ(yen.bars[1].High, 0);
    EXPECT_FLOAT_EQ(yen.info.LargestValue, 0.91f);
    EXPECT_EQ(yen.info.PriceFormat, 4);
}

TEST_F(KxdbReader, MissingItemsAndFolders) {
    EXPECT_EQ(fixture::ReadItem("KXDB", folder, "IBM W").result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(fixture::ReadItem("KXDB", folder, "ibm D").result, MKT_ERR_NOT_FOUND);  // names match with case
    EXPECT_EQ(fixture::ReadItem("KXDB", dir / "nowhere", "IBM D").result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(fixture::List("KXDB", dir / "nowhere"), 0);
    EXPECT_TRUE(fixture::Listed().empty());
}

// A folder the library refuses (its MASTER cut short) is told with the
// library's reason, naming the file at fault, never as the folder and the
// item that could not be found.
TEST_F(KxdbReader, AFolderTheLibraryRefusesIsToldWithTheLibrarysReason) {
    std::string master;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string() == "MASTER") master = entry.path().string();
    ASSERT_FALSE(master.empty());
    std::filesystem::resize_file(master, 20);
    const auto item = fixture::ReadItem("KXDB", folder, "IBM D");
    EXPECT_EQ(item.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(item.failure.find(master), 0u) << item.failure;
    const size_t colon = item.failure.find(": ");
    ASSERT_NE(colon, std::string::npos) << item.failure;
    EXPECT_GT(item.failure.size(), colon + 2) << "a reason follows the file";
    EXPECT_EQ(item.failure.find("IBM D"), std::string::npos) << item.failure;
    // An item a sound folder lacks is not the library's refusal: it is told
    // by the folder and the item, never as a file of the folder.
    fixture::TempFolder other;
    WriteFolder(other / "kx", {{"GC", "Gold", 'D', 0, 0x3F, 0, {Rec(20050103, 0, 1, 2, 1, 2)}}});
    const auto missing = fixture::ReadItem("KXDB", other / "kx", "IBM D");
    EXPECT_EQ(missing.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(missing.failure, other / "kx" + ": no security of the folder is named \"IBM D\"");
}

TEST(KxdbCodes, FractionBytes) {
    struct Case { uint8_t fraction; int32_t code; };
    const Case kCases[] = {{0, 0}, {2, -1}, {4, -2}, {8, -3}, {32, -5}, {128, -7}, {3, -1}, {12, -2}};
    for (const auto& c : kCases) EXPECT_EQ(mkt::KXDBFile::FractionCode(c.fraction), c.code) << int(c.fraction);
}

}  // namespace

namespace {

TEST_F(KxdbReader, ASecurityLockedByAWriterIsNotRead) {
    ASSERT_EQ(KXDB1_Initialize("Writer", "test", KXDB_INTERFACE_VERSION), 0);
    uint8_t n = 0;
    ASSERT_GE(KXDB1_OpenDirectory(folder.c_str(), &n, 0), 0);
    KXDBSecurityInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(KXDB1_GetFirstSecurityInfo(n, &info), 0);
    ASSERT_EQ(KXDB1_LockSecurity(info.handle, KXDB_LOCK_EXCLUSIVE), 0);
    char data_file[300];
    ASSERT_EQ(KXDB2_GetSecurityFileName(info.handle, data_file, 3), 0);
    EXPECT_EQ(fixture::ReadItem("KXDB", folder, "IBM D").result, MKT_ERR_OPEN);
    char unopened[300];
    EXPECT_GT(MktUnopenedFile(unopened, sizeof unopened), 0);
    EXPECT_STREQ(unopened, data_file) << "the refused security's data file is named";
    char told[300] = "";
    EXPECT_GT(MktOpenFailureText(told, sizeof told), 0);
    EXPECT_STREQ(told, "The security is locked by another user. Held by test. Program: Writer.");
    KXDB1_Shutdown();
}

// Damaged records end the bars: a record of zero bytes, one whose date names
// no day, one dated before the record ahead of it. The bars before it are
// read, and the count and the price format are those of these bars alone, not
// of the random prices past the damage.
TEST(KxdbDamage, ADamagedRecordEndsTheBarsAndIsPlaced) {
    struct Case { const char* name; int32_t date; };  // a disk date: years since 1900, month, day
    const Case cases[] = {{"zeroed", 0}, {"month 13", 1051303}, {"day 32", 1050132}, {"earlier", 1041231}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempFolder dir;
        const std::string folder = dir / "kx";
        WriteFolder(folder, {{"DMG", "Damaged", 'D', 0, 0x3F, 0,
                              {Rec(20050103, 0, 90, 91.5f, 89, 91), Rec(20050104, 0, 91, 95.5f, 90, 92),
                               Rec(20050105, 0, 91, 96, 90, 92), Rec(20050106, 0, 91, 7.6e7f, 90, 92)}}});
        // The data file's third record, rewritten in place: 6 fields of 4 bytes, after a header record.
        std::string data_file;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 5 && (name[0] == 'F' || name[0] == 'f') && name.substr(name.size() - 4) == ".DAT")
                data_file = entry.path().string();
        }
        ASSERT_FALSE(data_file.empty());
        std::FILE* f = std::fopen(data_file.c_str(), "r+b");
        ASSERT_NE(f, nullptr) << data_file;
        uint8_t record[24] = {};
        if (c.date != 0) KXDB2_FloatToMbf(record, static_cast<float>(c.date));
        ASSERT_EQ(std::fseek(f, 3 * 24, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(record, 1, c.date != 0 ? 4 : sizeof record, f), c.date != 0 ? 4u : sizeof record);
        std::fclose(f);

        MktFileInfo file_info{};
        ASSERT_EQ(MktFileOpen("KXDB", folder.c_str(), "DMG D", &file_info), 2);
        // The damage is told at the file that holds it.
        EXPECT_EQ(fixture::ExportText(MktOpenedFile), data_file);
        EXPECT_EQ(file_info.PriceFormat, 3) << "the prices before the damage";
        EXPECT_EQ(file_info.LargestValue, 95.5f);
        MktBarRec bar{};
        ASSERT_EQ(MktReadBar(&bar), 1);
        ASSERT_EQ(MktReadBar(&bar), 1);
        EXPECT_EQ(bar.DateTime, KxdbDay(2005, 1, 4));
        EXPECT_EQ(MktReadBar(&bar), 0);
        EXPECT_EQ(MktDamagedPlace(nullptr), 3);
        MktFileClose();
    }
}

// Another program writing the security: the reader's refusal names the
// security's data file, which the writer (a child process) reports.
TEST_F(KxdbReader, ASecurityAnotherProgramHoldsNamesItsDataFile) {
    int locked[2], done[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(locked[0]);
        ::close(done[1]);
        char name[300] = "";
        uint8_t n = 0;
        KXDBSecurityInfo info{};
        info.size = sizeof info;
        if (KXDB1_Initialize("Writer", "child", KXDB_INTERFACE_VERSION) == 0 &&
            KXDB1_OpenDirectory(folder.c_str(), &n, 0) >= 0 && KXDB1_GetFirstSecurityInfo(n, &info) == 0 &&
            KXDB1_LockSecurity(info.handle, KXDB_LOCK_EXCLUSIVE) == 0)
            KXDB2_GetSecurityFileName(info.handle, name, 3);
        [[maybe_unused]] const ssize_t w = ::write(locked[1], name, std::strlen(name) + 1);
        char byte;
        [[maybe_unused]] const ssize_t r = ::read(done[0], &byte, 1);
        KXDB1_Shutdown();
        ::_exit(0);
    }
    ::close(locked[1]);
    ::close(done[0]);
    std::string data_file;
    char c;
    while (::read(locked[0], &c, 1) == 1 && c) data_file += c;
    ::close(locked[0]);
    const auto item = fixture::ReadItem("KXDB", folder, "IBM D");
    char unopened[300] = "";
    const int32_t length = MktUnopenedFile(unopened, sizeof unopened);
    char told[300] = "";
    MktOpenFailureText(told, sizeof told);
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(data_file.empty()) << "the writer could not lock the security";
    EXPECT_EQ(item.result, MKT_ERR_OPEN);
    EXPECT_GT(length, 0);
    EXPECT_EQ(std::string(unopened), data_file);
    // The user is told who holds it, not that the file may be missing.
    EXPECT_STREQ(told, "The security is locked by another user. Held by child. Program: Writer.");
}

// The security file of a folder a killed program held, built byte by byte,
// with one byte damaged: slot 2's own slot field one up, so that it names
// slot 3, in a list that runs 1, 3, 2. Opened as the program left it, the
// folder is mended; damaged while another caller holds it open, it is read
// as it is. Either way the list shows each security once and the chart of
// the damaged one opens, each within a time bound, so that a walk that never
// ended would fail here instead of holding the run.
TEST(KxdbDamage, ARecordNamingAnotherSlotIsListedOnceAndOpens) {
    fixture::TempFolder dir;
    const std::filesystem::path folder = dir.path() / "kx";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> symbols = {"S1", "S2", "S3"};
    const std::vector<int32_t> dates = {20050103, 20050105, 20050107};
    constexpr size_t kSlotFieldOfSlot2 = 2 * 178 + 1;
    auto lay_out = [&] {
        std::vector<kxtest::MasterRow> rows;
        for (uint8_t k = 1; k <= 3; ++k) {
            rows.push_back({k, 5, symbols[k - 1], dates.front(), dates.back(), 'D', symbols[k - 1]});
            kxtest::WriteAll(folder / ("F" + std::to_string(k) + ".DAT"), kxtest::DataFile(5, dates));
        }
        kxtest::WriteAll(folder / "MASTER", kxtest::MasterFile(rows));
        kxtest::WriteLeftWorkingFiles(folder, symbols, {1, 3, 2});
    };
    auto damage = [&] {
        kxtest::Bytes sec = kxtest::ReadAll(folder / "~KXDB.SEC");
        ++sec.at(kSlotFieldOfSlot2);
        kxtest::WriteAll(folder / "~KXDB.SEC", sec);
    };
    lay_out();
    ASSERT_EQ(kxtest::ReadAll(folder / "~KXDB.SEC").at(kSlotFieldOfSlot2), 2);
    struct Case {
        bool held;
        const char* what;
        std::string items;
    };
    const Case cases[] = {{false, "as the killed program left it", "S1 D,S2 D,S3 D,"},
                          {true, "while another caller holds the folder", "S1 D,S3 D,S2 D,"}};
    for (const Case& c : cases) {
        for (const bool list : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (list ? ", listed" : ", opened"));
            lay_out();
            // In a child process, which holds the folder for the held case:
            // no checks in it, it hands back what it found.
            const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
                uint8_t n = 0;
                if (c.held &&
                    (KXDB1_Initialize("Holder", "held", KXDB_INTERFACE_VERSION) != 0 ||
                     KXDB1_OpenDirectory(folder.c_str(), &n, 0) != 0))
                    return std::string("the holder could not open the folder");
                damage();
                std::string found;
                if (list) {
                    fixture::List("KXDB", folder.string());
                    for (const auto& [shown, item] : fixture::Listed()) found += item + ",";
                } else {
                    const fixture::Item item = fixture::ReadItem("KXDB", folder.string(), "S2 D");
                    found = std::to_string(item.result) + " " + std::to_string(item.bars.size()) + " bars";
                }
                return found;
            });
            ASSERT_TRUE(run.ended) << run.why;
            EXPECT_EQ(run.text, list ? c.items : std::string("3 3 bars"));
        }
    }
}

}  // namespace

namespace {

// The item name of the composite FALC / HRBR: the library's text of a
// composite symbol (the mark 0xDB, the first symbol, 0xB3, the second and
// the operator), a blank and the periodicity.
const std::string kCompositeItem = "\xDB" "FALC\xB3" "HRBR/ D";

// A composite shares its first symbol with its first component. Listed by
// name or by symbol, it is named by the library's marked text of its two
// symbols and operator, shown as both symbols around its operator, and that
// name opens the composite (its closes first / second on the dates both
// components hold), while the first component keeps its own name.
TEST(KxdbComposite, ACompositeIsNamedByBothSymbolsAndOpensAsItself) {
    fixture::TempFolder dir;
    const std::string folder = dir / "kx";
    const kxtest::CompositeFolder layout;
    layout.Write(folder);
    for (const char* type : {"KXDB", "KXDBS"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(fixture::List(type, folder), 0);
        std::vector<std::string> items;
        for (const auto& [shown, item] : fixture::Listed()) items.push_back(item);
        EXPECT_EQ(items, (std::vector<std::string>{"FALC D", "HRBR D", kCompositeItem}));
        if (std::string(type) == "KXDBS") EXPECT_EQ(fixture::Listed()[2].first, "FALC/HRBR D");
        else EXPECT_EQ(fixture::Listed()[2].first, "Falcon over Harb D");  // MASTER keeps 16 characters
    }
    EXPECT_EQ(ShownItemName(kCompositeItem), "FALC/HRBR D");
    EXPECT_EQ(ShownItemName("EUR/USD D"), "EUR/USD D");

    const auto composite = fixture::ReadItem("KXDB", folder, kCompositeItem);
    ASSERT_EQ(composite.result, 3) << composite.failure;
    ASSERT_EQ(composite.bars.size(), layout.composite_closes.size());
    for (size_t i = 0; i < composite.bars.size(); ++i) {
        EXPECT_FLOAT_EQ(composite.bars[i].Close, layout.composite_closes[i]) << "bar " << i;
        EXPECT_FLOAT_EQ(composite.bars[i].High, layout.composite_closes[i]) << "a ratio's high is its close";
    }
    EXPECT_EQ(composite.bars[1].DateTime, KxdbDay(2005, 1, 5)) << "the date only the first component holds is skipped";

    const auto first = fixture::ReadItem("KXDB", folder, "FALC D");
    ASSERT_EQ(first.result, static_cast<int32_t>(layout.first_closes.size()));
    EXPECT_FLOAT_EQ(first.bars[0].Close, 49);
    EXPECT_FLOAT_EQ(first.bars[1].Close, 52.74f);
    const auto second = fixture::ReadItem("KXDBS", folder, "HRBR D");
    ASSERT_EQ(second.result, static_cast<int32_t>(layout.second_closes.size()));
    EXPECT_FLOAT_EQ(second.bars[0].Close, 8);
}

// A plain security whose symbol spells the composite's two symbols around
// its operator ("FALC/HRBR", as "EUR/USD" or "BRK/B" do) is an ordinary
// security: it and the composite FALC / HRBR each have an item name of their
// own, and each name opens its own security, whichever comes first in the
// list. A name stored before composites were named apart ("FALC/HRBR D")
// opens what it names now, the plain security; in a folder without one, the
// composite it meant.
TEST(KxdbComposite, APlainSymbolWithAnOperatorIsNoComposite) {
    fixture::TempFolder dir;
    kxtest::CompositeFolder layout;
    layout.plain = "FALC/HRBR";
    const std::string folder = dir / "kx";
    layout.Write(folder);
    ASSERT_EQ(fixture::List("KXDBS", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"FALC D", "FALC D"},
                                                    {"HRBR D", "HRBR D"},
                                                    {"FALC/HRBR D", kCompositeItem},
                                                    {"FALC/HRBR D", "FALC/HRBR D"}}));
    const auto plain = fixture::ReadItem("KXDB", folder, "FALC/HRBR D");
    ASSERT_EQ(plain.result, static_cast<int32_t>(layout.plain_closes.size())) << plain.failure;
    EXPECT_FLOAT_EQ(plain.bars[0].Close, layout.plain_closes[0].second);
    const auto composite = fixture::ReadItem("KXDBS", folder, kCompositeItem);
    ASSERT_EQ(composite.result, static_cast<int32_t>(layout.composite_closes.size())) << composite.failure;
    EXPECT_FLOAT_EQ(composite.bars[0].Close, layout.composite_closes[0]);

    // Without the plain security the name stored before opens the composite.
    const std::string before = dir / "kx2";
    kxtest::CompositeFolder().Write(before);
    const auto stored = fixture::ReadItem("KXDB", before, "FALC/HRBR D");
    ASSERT_EQ(stored.result, static_cast<int32_t>(layout.composite_closes.size())) << stored.failure;
    EXPECT_FLOAT_EQ(stored.bars[0].Close, layout.composite_closes[0]);
    // No other spelling opens it.
    EXPECT_EQ(fixture::ReadItem("KXDB", before, "FALC-HRBR D").result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(fixture::ReadItem("KXDB", before, "\xDB" "FALC\xB3" "HRBR* D").result, MKT_ERR_NOT_FOUND);
}

// A composite whose first symbol is a yen contract's ("jy...") is scaled as
// the contract is, its item name marked as a composite's all the same.
TEST(KxdbComposite, ACompositeOfAYenSymbolIsScaledAsItsFirstSymbol) {
    fixture::TempFolder dir;
    kxtest::CompositeFolder layout;
    layout.first = "JYH5";
    const std::string folder = dir / "kx";
    layout.Write(folder);
    const auto composite = fixture::ReadItem("KXDB", folder, "\xDB" "JYH5\xB3" "HRBR/ D");
    ASSERT_EQ(composite.result, static_cast<int32_t>(layout.composite_closes.size())) << composite.failure;
    EXPECT_FLOAT_EQ(composite.bars[0].Close, 100 * layout.composite_closes[0]);
}

// Eight daily securities AAA to HHH (data files 1 to 8) and the composite
// AAA / BBB (entry 9), MASTER, EMASTER and the data files built byte by byte.
struct NineSecurities {
    std::vector<std::string> symbols = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH"};
    std::vector<std::pair<int32_t, float>> closes = {{20050103, 10}, {20050104, 12}, {20050105, 8}};
    void Write(const std::filesystem::path& dir) const {
        std::filesystem::create_directories(dir);
        std::vector<kxtest::MasterRow> master;
        std::vector<kxtest::EMasterRow> emaster;
        for (uint8_t k = 1; k <= symbols.size(); ++k) {
            master.push_back({k, 5, symbols[k - 1], 20050103, 20050105, 'D', symbols[k - 1]});
            emaster.push_back({k, 5, symbols[k - 1], 'D', 20050103, 20050105});
            kxtest::WriteAll(dir / ("F" + std::to_string(k) + ".DAT"), kxtest::CloseDataFile(closes));
        }
        master.push_back({9, 5, "AAA over BBB", 20050103, 20050105, 'd', "AAA"});
        emaster.push_back({9, 5, "AAA", 'd', 20050103, 20050105, true, "BBB", '/', 1, 2});
        kxtest::WriteAll(dir / "MASTER", kxtest::MasterFile(master));
        kxtest::WriteAll(dir / "EMASTER", kxtest::EMasterFile(emaster));
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (const std::string& s : symbols) items.push_back(s + " D");
        items.push_back("\xDB" "AAA\xB3" "BBB/ D");
        return items;
    }
};

constexpr size_t kPrevLink = 162, kNextLink = 166, kFirstComponentSlot = 154;

// Links of the folder's security file damaged while a second program holds
// the folder, so that no open mends them: a security naming itself as the
// next, the list ending early, leading past the slots or to a security that
// does not name it back, the header's first slot in the middle. The list
// tells the damage, naming the security file and the slot, and lists every
// security still there, each once; every security opens, its chart told the
// damage as well while it stands; a name no security has is refused by the
// folder and the name, or by the damage that may hide it, never as a file.
TEST(KxdbHeld, ADamagedListIsToldAndListsEverySecurity) {
    struct Case { const char* what; uint32_t slot; size_t offset; uint32_t value; const char* told; };
    const Case cases[] = {
        {"slot 1 names itself the next", 1, kNextLink, 1, "slot 1 names slot 1 as the next one"},
        {"slot 3 ends the list", 3, kNextLink, 0, "slot 3 ends the list"},
        {"slot 2 leads past the slots", 2, kNextLink, 99, "slot 2 names slot 99 as the next one, of 9 slots"},
        {"slot 4 leads to a slot that names another", 4, kNextLink, 6, "slot 6 is reached from slot 4"},
        {"slot 7 names another before it", 7, kPrevLink, 2, "slot 7 is reached from slot 6"},
        {"the header's first slot in the middle", 0, 18, 5, "slot 5 is reached from the list's end"},
    };
    const NineSecurities layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder dir;
        const std::filesystem::path folder = dir.path() / "kx";
        layout.Write(folder);
        kxtest::THolder holder(folder);
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(kxtest::PutSecField(folder, c.slot, c.offset, c.value));
        const std::string sec = (folder / "~KXDB.SEC").string();
        // In a child process, within a time bound: a walk that never ended
        // fails here instead of holding the run.
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            std::string out;
            fixture::List("KXDBS", folder.string());
            for (const auto& [shown, item] : fixture::Listed()) out += item + ",";
            out += "|" + fixture::ExportText(MktOpenNotice) + "|" + fixture::ExportText(MktOpenFailureText) + "|";
            const fixture::Item eee = fixture::ReadItem("KXDB", folder.string(), "EEE D");
            out += std::to_string(eee.result) + " " + std::to_string(eee.bars.size()) + "|" +
                   fixture::ExportText(MktOpenNotice) + "|";
            const fixture::Item none = fixture::ReadItem("KXDB", folder.string(), "ZZZ D");
            out += std::to_string(none.result) + "|" + none.failure;
            return out;
        });
        ASSERT_TRUE(run.ended) << run.why;
        std::vector<std::string> parts;
        for (size_t at = 0;;) {
            const size_t bar = run.text.find('|', at);
            parts.push_back(run.text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        ASSERT_EQ(parts.size(), 7u) << run.text;
        std::vector<std::string> items;
        for (size_t at = 0; at < parts[0].size();) {
            const size_t comma = parts[0].find(',', at);
            items.push_back(parts[0].substr(at, comma - at));
            at = comma + 1;
        }
        std::vector<std::string> sorted = items, all = layout.Items();
        std::sort(sorted.begin(), sorted.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(sorted, all) << "each security listed once";
        const std::string told = sec + ": " + c.told;
        EXPECT_EQ(parts[1].find(told), 0u) << parts[1];
        EXPECT_EQ(parts[2], "") << "the folder is read";
        EXPECT_EQ(parts[3], "3 3") << "EEE opens";
        EXPECT_EQ(parts[4].find(told), 0u) << run.text;
        EXPECT_EQ(parts[5], std::to_string(MKT_ERR_NOT_FOUND));
        EXPECT_EQ(parts[6].find(told), 0u) << "the damage may hide it: " << parts[6];
        EXPECT_EQ(parts[6].find("ZZZ D"), std::string::npos) << "no file is named after the item: " << parts[6];
    }
}

// The component slot of the composite AAA / BBB (slot 9) damaged while a
// second program holds the folder, so that it names CCC (slot 3), whose data
// file is not the one the composite's record names for its first component:
// the composite does not open on CCC's prices, and the refusal names the
// security file, the slot and what is wrong; its components still open.
TEST(KxdbHeld, ACompositeWhoseComponentSlotHoldsAnotherSecurityDoesNotOpen) {
    fixture::TempFolder dir;
    const std::filesystem::path folder = dir.path() / "kx";
    const NineSecurities layout;
    layout.Write(folder);
    kxtest::THolder holder(folder);
    ASSERT_TRUE(holder.Held());
    const std::string composite = layout.Items().back();
    const std::string sec = (folder / "~KXDB.SEC").string();
    for (const uint32_t slot : {1u, 3u}) {
        SCOPED_TRACE("first component slot " + std::to_string(slot));
        ASSERT_TRUE(kxtest::PutSecField(folder, 9, kFirstComponentSlot, slot));
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            const fixture::Item item = fixture::ReadItem("KXDBS", folder.string(), composite);
            std::string out = std::to_string(item.result) + " " + std::to_string(item.bars.size()) + "|" + item.failure;
            for (const fixture::Item& part : {fixture::ReadItem("KXDB", folder.string(), "AAA D"),
                                              fixture::ReadItem("KXDB", folder.string(), "CCC D")})
                out += "|" + std::to_string(part.result);
            return out;
        });
        ASSERT_TRUE(run.ended) << run.why;
        if (slot == 1) {
            EXPECT_EQ(run.text, "3 3||3|3") << "the slot that holds its component";
            continue;
        }
        EXPECT_EQ(run.text.rfind(std::to_string(MKT_ERR_OPEN) + " 0|" + sec +
                                     ": slot 9 (AAA/BBB D) has slot 3 as its first component, not data file 1.|",
                                 0),
                  0u)
            << run.text;
        EXPECT_EQ(run.text.substr(run.text.size() - 4), "|3|3") << run.text;
    }
}

// A folder a program died holding, whose security file marks a security
// there as deleted: the library keeps it and mends the file as it opens the
// folder. The list and the open both read the folder and tell what was
// mended, naming the security file; the next open finds it whole.
TEST(KxdbMended, AFolderMendedAsItOpensIsReadAndTold) {
    for (const bool listing : {false, true}) {
        SCOPED_TRACE(listing ? "listed" : "opened");
        fixture::TempFolder dir;
        const std::string folder = dir / "kx";
        kxtest::CompositeFolder().Write(folder);
        kxtest::DieHoldingFolder(folder);
        ASSERT_TRUE(kxtest::MarkSlotDeleted(folder, 2));
        const std::string sec = (std::filesystem::path(folder) / "~KXDB.SEC").string();
        if (listing) {
            ASSERT_EQ(fixture::List("KXDBS", folder), 0);
            EXPECT_EQ(fixture::Listed().size(), 3u);
            EXPECT_EQ(fixture::ExportText(MktOpenFailureText), "") << "read, not refused";
        } else {
            const auto item = fixture::ReadItem("KXDB", folder, "HRBR D");
            EXPECT_EQ(item.result, 3) << item.failure;
        }
        const std::string told = fixture::ExportText(MktOpenNotice);
        EXPECT_EQ(told.find(sec + ": "), 0u) << told;
        EXPECT_NE(told.find("HRBR"), std::string::npos) << told;
        EXPECT_NE(told.find("kept"), std::string::npos) << told;
        // Whole again: nothing more to tell.
        EXPECT_EQ(fixture::ReadItem("KXDB", folder, "HRBR D").result, 3);
        EXPECT_EQ(fixture::ExportText(MktOpenNotice), "");
    }
}

// A folder the library refuses lists nothing, and the list tells why as a
// failed open does: the file at fault and what is wrong with it. A folder
// read whole tells nothing; one without a MASTER tells that it is missing,
// in the words every reader of such a folder uses, and so does an open of
// an item there.
TEST(KxdbRefused, AListOfARefusedFolderTellsWhy) {
    fixture::TempFolder dir;
    const std::string folder = dir / "kx";
    kxtest::CompositeFolder().Write(folder);
    ASSERT_EQ(fixture::List("KXDB", folder), 0);
    EXPECT_EQ(fixture::Listed().size(), 3u);
    EXPECT_EQ(fixture::ExportText(MktOpenFailureText), "");
    const std::string master = (std::filesystem::path(folder) / "MASTER").string();
    std::filesystem::resize_file(master, 20);
    for (const char* type : {"KXDB", "KXDBS"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(fixture::List(type, folder), 0);
        EXPECT_TRUE(fixture::Listed().empty());
        const std::string why = fixture::ExportText(MktOpenFailureText);
        EXPECT_EQ(why.find(master + ": "), 0u) << why;
        EXPECT_GT(why.size(), master.size() + 2) << "a reason follows the file";
        EXPECT_EQ(why.find("MASTER: MASTER"), std::string::npos) << "the file is named once: " << why;
    }
    std::filesystem::create_directories(dir / "plain");
    const std::string missing =
        (std::filesystem::path(dir / "plain") / "MASTER").string() + ": there is no such file; the folder's securities are listed in it";
    for (const char* type : {"KXDB", "KXDBS", "CT"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(fixture::List(type, dir / "plain"), 0);
        EXPECT_TRUE(fixture::Listed().empty());
        EXPECT_EQ(fixture::ExportText(MktOpenFailureText), missing);
    }
    const auto item = fixture::ReadItem("KXDB", dir / "plain", "IBM D");
    EXPECT_EQ(item.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(item.failure, missing);
}

}  // namespace

namespace {

// The folder of four securities and the four composites of AAA and BBB
// (kxtest::OperatorsFolder), read through the exports where the copies of
// its facts disagree: every item opens on its own prices, as the library's
// one rule decides each security from its copies.
class KxdbEvidence : public ::testing::Test {
protected:
    void SetUp() override { kxtest::OperatorsFolder().Write(path()); }
    std::filesystem::path path() const { return dir.path() / "kx"; }
    std::string folder() const { return path().string(); }
    // The closes of security k (1 to 4) as the folder holds them.
    static std::vector<float> Own(int k) {
        std::vector<float> closes;
        for (const auto& [date, close] : kxtest::OperatorsFolder().Closes(k)) closes.push_back(close);
        return closes;
    }
    // The closes of the composite of AAA and BBB with `op`, on the dates both hold.
    static std::vector<float> Composite(char op) {
        std::vector<float> closes;
        const std::vector<float> a = Own(1), b = Own(2);
        for (size_t i = 0; i < a.size(); ++i)
            closes.push_back(op == '/' ? a[i] / b[i] : op == '-' ? a[i] - b[i] : op == '+' ? a[i] + b[i] : a[i] * b[i]);
        return closes;
    }
    static std::string CompositeItem(char op) { return CompositeItemName("AAA", "BBB", op, "D"); }
    // What the reader made of an item, in a child process within a time
    // bound: its open's result and its bars' closes ("20: 10 11 ..."), or
    // the open's result and failure text.
    std::string Read(const std::string& item) const {
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            const fixture::Item read = fixture::ReadItem("KXDB", folder(), item);
            std::string out = std::to_string(read.result) + ":";
            for (const MktBarRec& bar : read.bars) out += " " + std::to_string(bar.Close);
            return read.result > 0 ? out : out + " " + read.failure;
        });
        return run.ended ? run.text : run.why;
    }
    // The same of several items, read one after another by one program.
    std::vector<std::string> Reads(const std::vector<std::string>& items) const {
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            std::string out;
            for (const std::string& item : items) {
                const fixture::Item read = fixture::ReadItem("KXDB", folder(), item);
                out += std::to_string(read.result) + ":";
                for (const MktBarRec& bar : read.bars) out += " " + std::to_string(bar.Close);
                out += (read.result > 0 ? std::string() : " " + read.failure) + "\n";
            }
            return out;
        });
        return Lines(run);
    }
    // The lines a child process answered (none when it did not end).
    static std::vector<std::string> Lines(const qvtest::TBoundedRun& run) {
        std::vector<std::string> lines;
        for (size_t at = 0; run.ended && at < run.text.size();) {
            const size_t end = run.text.find('\n', at);
            lines.push_back(run.text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    static std::string Expected(const std::vector<float>& closes) {
        std::string out = std::to_string(closes.size()) + ":";
        for (float c : closes) out += " " + std::to_string(c);
        return out;
    }
    // The items the folder lists, in a child process within a time bound.
    std::vector<std::string> Items() const {
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            fixture::List("KXDBS", folder());
            std::string out;
            for (const auto& [shown, item] : fixture::Listed()) out += item + "\n";
            return out;
        });
        std::vector<std::string> items = Lines(run);
        std::sort(items.begin(), items.end());
        return items;
    }
    std::vector<std::string> AllItems() const {
        std::vector<std::string> items = {"AAA D", "BBB D", "CCC D", "DDD D"};
        for (char op : kxtest::OperatorsFolder::kOps) items.push_back(CompositeItem(op));
        std::sort(items.begin(), items.end());
        return items;
    }
    // A program of the library's own that does `change` in the folder and closes it.
    void Change(const std::function<void(uint8_t)>& change) const {
        const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
            uint8_t n = 0;
            if (KXDB1_Initialize("Changer", "change", KXDB_INTERFACE_VERSION) != 0) return std::string("no library");
            const int32_t opened = KXDB1_OpenDirectory(folder().c_str(), &n, 0);
            if (opened == 0 || opened == 2) change(n);
            KXDB1_CloseDirectory(n);
            KXDB1_Shutdown();
            return std::to_string(opened);
        });
        ASSERT_TRUE(run.ended) << run.why;
    }
    void Put(const std::string& file, size_t at, const kxtest::Bytes& bytes) const {
        ::chmod((path() / file).c_str(), 0644);
        kxtest::Bytes b = kxtest::ReadAll(path() / file);
        ASSERT_GE(b.size(), at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        kxtest::WriteAll(path() / file, b);
    }
    fixture::TempFolder dir;
};

constexpr size_t kMasterEntry = 53, kSlot = 178;

// A fields mask made another whose width divides the data file's length
// (AAA's 0x3F made 0x7F on a 504-byte file), while a second program holds
// the folder: AAA opens on its own twenty bars, as the data file and the
// master files decide it.
TEST_F(KxdbEvidence, AFieldsMaskDamagedToAnotherWidthReadsTheOwnBars) {
    Change([](uint8_t) {});
    kxtest::THolder holder(path());
    ASSERT_TRUE(holder.Held());
    Put("~KXDB.SEC", kSlot + 74, {0x7F, 0});
    EXPECT_EQ(Expected(Own(1)), Read("AAA D"));
    EXPECT_EQ(AllItems(), Items());
}

// The security file's next data file number made CCC's while a second
// program holds the folder: a security added then takes another number,
// and CCC opens on its own bars.
TEST_F(KxdbEvidence, AnAddOverADamagedNextNumberLeavesAnothersBars) {
    Change([](uint8_t) {});
    kxtest::THolder holder(path());
    ASSERT_TRUE(holder.Held());
    Put("~KXDB.SEC", 26, {3, 0, 0, 0});
    Change([](uint8_t n) {
        KXDBSecurityInfo info = kxtest::DailyInfo("NEW", "NEW");
        KXDBPriceRecord r = kxtest::Rec(20050103, 99);
        if (KXDB1_AddSecurity(n, &info, 0) == 0 && KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE) == 0) {
            KXDB2_WriteDataRec(info.handle, &r, 0);
            KXDB1_UnlockSecurity(info.handle);
        }
    });
    EXPECT_EQ(Expected(Own(3)), Read("CCC D"));
    EXPECT_EQ(Expected({99}), Read("NEW D"));
    holder.Release();
    EXPECT_EQ(Expected(Own(3)), Read("CCC D"));
}

// MASTER's entry 3 damaged to BBB's symbol while a second program holds the
// folder: the holder's last close writes MASTER from its security file, and
// every item opens on its own bars, each listed once.
TEST_F(KxdbEvidence, AMasterFileDamagedWhileHeldIsHealed) {
    Change([](uint8_t) {});
    kxtest::THolder holder(path());
    ASSERT_TRUE(holder.Held());
    Put("MASTER", 3 * kMasterEntry + 36, {'B', 'B', 'B'});
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(AllItems(), Items());
    EXPECT_EQ(Expected(Own(2)), Read("BBB D"));
    EXPECT_EQ(Expected(Own(3)), Read("CCC D"));
}

// One field of a closed folder's MASTER damaged so that it claims another's
// data file or key, or contradicts EMASTER and the disk: every item still
// opens on its own bars, each listed once.
TEST_F(KxdbEvidence, MasterAloneOpensNoItemOnAnothersBars) {
    struct Case {
        const char* what;
        size_t at;
        kxtest::Bytes bytes;
    };
    const Case cases[] = {
        {"AAA's data file number made BBB's", kMasterEntry, {2}},
        {"CCC's symbol made DDD", 3 * kMasterEntry + 36, {'D', 'D', 'D'}},
        {"AAA+BBB's data file number made AAA*BBB's", 7 * kMasterEntry, {8}},
        {"CCC's data file number made 11", 3 * kMasterEntry, {11}},
        {"AAA/BBB's periodicity made 'W'", 5 * kMasterEntry + 33, {'W'}},
    };
    const kxtest::Bytes whole = kxtest::ReadAll(path() / "MASTER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kxtest::WriteAll(path() / "MASTER", whole);
        Put("MASTER", c.at, c.bytes);
        EXPECT_EQ(AllItems(), Items());
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(Expected(Own(k)), Read(std::string(kxtest::OperatorsFolder::kPlain[k - 1]) + " D"));
        EXPECT_EQ(Expected(Composite('+')), Read(CompositeItem('+')));
        EXPECT_EQ(Expected(Composite('*')), Read(CompositeItem('*')));
        EXPECT_EQ(Expected(Composite('/')), Read(CompositeItem('/')));
        if (HasFailure()) return;
    }
}

// The composite AAA/BBB's periodicity damaged to 'W' while a second program
// holds the folder; a program deletes BBB with its composites: every one of
// them goes, the other items open on their own bars, and none of them is
// listed after the holder's last close.
TEST_F(KxdbEvidence, ADeleteOverADamagedCompositeLeavesNoneOfIt) {
    Change([](uint8_t) {});
    kxtest::THolder holder(path());
    ASSERT_TRUE(holder.Held());
    Put("~KXDB.SEC", 5 * kSlot + 66, {'W'});
    Change([](uint8_t n) { KXDB1_DeleteSecurity((static_cast<int32_t>(n) << 24) | 2, 1); });
    holder.Release();
    EXPECT_EQ((std::vector<std::string>{"AAA D", "CCC D", "DDD D"}), Items());
    EXPECT_EQ(Expected(Own(1)), Read("AAA D"));
    EXPECT_EQ(std::to_string(MKT_ERR_NOT_FOUND), Read(CompositeItem('/')).substr(0, 3));
}

// The composite AAA/BBB's operator made '-' while a second program holds the
// folder, so that its slot reads as AAA-BBB's key: the list names every item
// once, and AAA-BBB and AAA/BBB each open on their own bars.
TEST_F(KxdbEvidence, AHeldSlotDamagedToAnothersKeyHidesNoItem) {
    Change([](uint8_t) {});
    kxtest::THolder holder(path());
    ASSERT_TRUE(holder.Held());
    Put("~KXDB.SEC", 5 * kSlot + 91, {'-'});
    EXPECT_EQ(AllItems(), Items());
    EXPECT_EQ(Expected(Composite('-')), Read(CompositeItem('-')));
    EXPECT_EQ(Expected(Composite('/')), Read(CompositeItem('/')));
}

// One byte of a master file that the other copies contradict, in a closed
// folder and while a second program holds it (the folder with the intraday
// III and the composite CCC/DDD besides): III's periodicity made 'W' in
// MASTER (EMASTER, both entries' interval and EMASTER's fields mask say
// 'I'); CCC's made 'W' in MASTER (EMASTER says 'D', and CCC/DDD needs a
// daily CCC); EMASTER's operator of AAA+BBB made AAA*BBB's, its first
// component made CCC's (while its symbol and MASTER's name AAA), its
// composite flag zeroed. Each item opens on its own bars or not at all, never
// on another's; held, the holder's last close leaves the folder whole. Closed,
// the operator is outvoted by the composite's names ("AAA+BBB"), and a
// component that describes no AAA+BBB leaves it out.
TEST_F(KxdbEvidence, ACopyTheOtherCopiesContradictOpensNoItemOnOtherBars) {
    kxtest::AddIntradayAndRatio(path());
    Change([](uint8_t) {});
    const kxtest::Bytes masters[2] = {kxtest::ReadAll(path() / "MASTER"), kxtest::ReadAll(path() / "EMASTER")};
    const std::string ratio = CompositeItemName("CCC", "DDD", '/', "D");
    std::vector<std::string> all = AllItems();
    all.push_back("III 5");
    all.push_back(ratio);
    std::sort(all.begin(), all.end());
    std::vector<std::string> without_sum = all;
    std::erase(without_sum, CompositeItem('+'));
    std::vector<float> ratio_closes;
    for (size_t i = 0; i < Own(3).size(); ++i) ratio_closes.push_back(Own(3)[i] / Own(4)[i]);
    struct Case {
        const char* what;
        const char* file;
        size_t at;
        kxtest::Bytes bytes;
        bool sum_closed;  // AAA+BBB listed in the closed folder
    };
    const Case cases[] = {
        {"III's periodicity made 'W'", "MASTER", 9 * kMasterEntry + 33, {'W'}, true},
        {"CCC's periodicity made 'W'", "MASTER", 3 * kMasterEntry + 33, {'W'}, true},
        {"AAA+BBB's operator made '*'", "EMASTER", 7 * kxtest::kEMasterRec + 111, {'*'}, true},
        {"AAA+BBB's first component made CCC's", "EMASTER", 7 * kxtest::kEMasterRec + 122, {3}, false},
        {"AAA+BBB's composite flag zeroed", "EMASTER", 7 * kxtest::kEMasterRec + 88, {0}, true},
    };
    // The items each on its own bars, read by one program.
    const std::vector<std::string> read = {"III 5", "CCC D", ratio, CompositeItem('*'), CompositeItem('+')};
    const std::vector<std::string> own = {Expected({50, 51, 52, 53, 54, 55}), Expected(Own(3)), Expected(ratio_closes),
                                          Expected(Composite('*')), Expected(Composite('+'))};
    auto expect_own_bars = [&](bool sum) {
        const std::vector<std::string> bars = Reads(read);
        ASSERT_EQ(read.size(), bars.size());
        for (size_t k = 0; k + 1 < read.size(); ++k) EXPECT_EQ(own[k], bars[k]) << read[k];
        if (sum) EXPECT_EQ(own.back(), bars.back());
        else EXPECT_EQ(std::to_string(MKT_ERR_NOT_FOUND), bars.back().substr(0, 3));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool held : {false, true}) {
            SCOPED_TRACE(held ? "held by a second program" : "closed");
            for (int k = 0; k < 2; ++k) {
                const std::filesystem::path file = path() / (k ? "EMASTER" : "MASTER");
                ::chmod(file.c_str(), 0644);
                kxtest::WriteAll(file, masters[k]);
            }
            std::optional<kxtest::THolder> holder;
            if (held) {
                holder.emplace(path());
                ASSERT_TRUE(holder->Held());
            }
            Put(c.file, c.at, c.bytes);
            const bool sum = held || c.sum_closed;
            EXPECT_EQ(sum ? all : without_sum, Items());
            expect_own_bars(sum);
            if (!held) continue;
            EXPECT_TRUE(holder->Release());
            EXPECT_EQ(all, Items());
            expect_own_bars(true);
        }
        if (HasFailure()) return;
    }
}

}  // namespace

namespace {

// A plain security whose symbol spells the composite's ("AAA/BBB", as
// "EUR/USD" or "BRK/B" do), one byte of its slot damaged while a second
// program holds the folder, so that the library refuses it: its name opens
// it on its own prices or nothing, never the composite AAA / BBB, which
// shares its shown name.
TEST(KxdbHeld, ADamagedPlainSecurityNeverOpensTheCompositeOfItsShownName) {
    fixture::TempFolder dir;
    const std::filesystem::path folder = dir.path() / "kx";
    kxtest::CompositeFolder layout;
    layout.first = "AAA";
    layout.second = "BBB";
    layout.plain = "AAA/BBB";
    layout.Write(folder);
    kxtest::THolder holder(folder);
    ASSERT_TRUE(holder.Held());
    struct Damage {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Damage damages[] = {
        {"in-use byte zeroed", 0, 0},
        {"in-use byte made 0xFF", 0, 0xFF},
        {"deleted mark made 0xFF", 146, 0xFF},
        {"periodicity made 'W'", 66, 'W'},
        {"data file number made 3", 69, 3},
    };
    constexpr size_t kSlot = 178, kPlainSlot = 4;
    const kxtest::Bytes whole = kxtest::ReadAll(folder / "~KXDB.SEC");
    const qvtest::TBoundedSteps run = qvtest::RunBoundedSteps(60, std::size(damages), [&](size_t k) {
        kxtest::PutInPlace(folder / "~KXDB.SEC", 0, whole);
        kxtest::PutInPlace(folder / "~KXDB.SEC", kPlainSlot * kSlot + damages[k].at, {damages[k].value});
        const fixture::Item item = fixture::ReadItem("KXDB", folder.string(), "AAA/BBB D");
        std::string out = std::to_string(item.result) + ":";
        for (const MktBarRec& bar : item.bars) out += " " + std::to_string(bar.Close);
        return out;
    });
    std::string own = std::to_string(layout.plain_closes.size()) + ":";
    for (const auto& [date, close] : layout.plain_closes) own += " " + std::to_string(close);
    for (size_t k = 0; k < std::size(damages); ++k) {
        SCOPED_TRACE(damages[k].what);
        ASSERT_TRUE(run.why[k].empty()) << run.why[k];
        if (run.texts[k] != own) {
            EXPECT_EQ(run.texts[k].rfind("-", 0), 0u) << "refused, or its own: " << run.texts[k];
        }
    }
}

}  // namespace
