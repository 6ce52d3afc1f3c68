// The Kalvexion reader through the data-file library: a folder written
// through KXDB91 in the test, then listed and read through the exports with
// the "KXDB" and "KXDBS" codes.
#include "common/civil_date.h"
#include "common/tests/bounded_child.h"
#include "fixture_bytes.h"
#include "libs/datafile/kxdb91.h"
#include "libs/datafile/tests/fixture.h"
#include "libs/marketdata/kxdb_file.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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
    // An item a sound folder lacks is not the library's refusal.
    fixture::TempFolder other;
    WriteFolder(other / "kx", {{"GC", "Gold", 'D', 0, 0x3F, 0, {Rec(20050103, 0, 1, 2, 1, 2)}}});
    const auto missing = fixture::ReadItem("KXDB", other / "kx", "IBM D");
    EXPECT_EQ(missing.result, MKT_ERR_NOT_FOUND);
    EXPECT_EQ(missing.failure, "");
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

// A composite shares its first symbol with its first component. Listed by
// name or by symbol, it is named by both symbols around its operator, and
// that name opens the composite (its closes first / second on the dates both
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
        EXPECT_EQ(items, (std::vector<std::string>{"FALC D", "HRBR D", "FALC/HRBR D"}));
        if (std::string(type) == "KXDBS") EXPECT_EQ(fixture::Listed()[2].first, "FALC/HRBR D");
        else EXPECT_EQ(fixture::Listed()[2].first.substr(fixture::Listed()[2].first.size() - 2), " D");
    }

    const auto composite = fixture::ReadItem("KXDB", folder, "FALC/HRBR D");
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
// read whole, and one without a master file, tell nothing.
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
    ASSERT_EQ(fixture::List("KXDB", dir / "plain"), 0);
    EXPECT_EQ(fixture::ExportText(MktOpenFailureText), "");
}

}  // namespace
