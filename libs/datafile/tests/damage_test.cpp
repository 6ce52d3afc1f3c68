// damage_test.cpp — folders whose files are damaged: counts that disagree
// with what a file holds, files cut short, fields set to edge values. Each
// ends in the folder's securities and bars, a refusal with a message, or bars
// up to the damage; never a crash, bars with impossible dates, or master
// files that lose what they listed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/bounded_child.h"
#include "libs/datafile/tests/file_layouts.h"
#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

const std::vector<int32_t> kDates = {20050103, 20050105, 20050107};

std::vector<MasterRow> Rows(int count) {
    std::vector<MasterRow> rows;
    for (int k = 1; k <= count; ++k)
        rows.push_back({static_cast<uint8_t>(k), 5, "S" + std::to_string(k), 20050103, 20050107, 'D',
                        "S" + std::to_string(k)});
    return rows;
}

bool PlausibleDate(int32_t d) {
    const int y = d / 10000, m = d / 100 % 100, day = d % 100;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return y >= 1800 && y <= 2999 && m >= 1 && m <= 12 && day >= 1 && day <= days[m - 1];
}

// What the library made of a folder: the open's result, its message and the
// file it names (of a refusal, or of damage mended), the symbols listed (by
// the list of handles) with that list's result and message, the bars read,
// any bar whose date is impossible, each security refused to be read (its
// symbol, the lock's result and message), and what broke the rules of the
// walks over the securities.
struct Outcome {
    int32_t open_rc = 0;
    std::string message;
    std::string file;
    std::vector<std::string> symbols;
    int32_t list_rc = 0;
    std::string list_message;
    size_t bars = 0;
    std::string bad_bar;
    int32_t close_rc = 0;
    std::string walk_fault;
    std::vector<std::string> refused;
};

// Each walk over the securities of open directory `n`: first to last along
// the next links, last to first along the previous ones, the handles of the
// list, and each security looked up by its identity. Every walk meets each
// security once at most (and each handle listed is a security there, which
// ListInThisProcess finds as it reads their information). With
// `sound` (a folder the library opened as whole or mended), the walks both
// ways list what the list of handles holds. The first rule broken, or empty.
std::string WalkFault(uint8_t n, const std::vector<KXDBSecurityHandle>& handles, bool sound) {
    auto twice = [](const std::vector<KXDBSecurityHandle>& list) -> std::string {
        std::vector<KXDBSecurityHandle> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        const auto at = std::adjacent_find(sorted.begin(), sorted.end());
        return at == sorted.end() ? std::string() : "handle " + std::to_string(*at) + " twice";
    };
    if (std::string t = twice(handles); !t.empty()) return "the list of handles holds " + t;
    // A walk that met a security again would go on for ever: it is stopped
    // well past the most a folder holds.
    auto walk = [n](bool forward) {
        std::vector<KXDBSecurityHandle> met;
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        int32_t rc = forward ? KXDB1_GetFirstSecurityInfo(n, &info) : KXDB1_GetLastSecurityInfo(n, &info);
        for (int steps = 0; steps < 7000 && (rc == 0 || rc == 5 || rc == 6); ++steps) {
            met.push_back(KXDBSecurityHandle{info.handle});
            if (rc == (forward ? 6 : 5)) break;
            const KXDBSecurityHandle from = info.handle;
            rc = forward ? KXDB1_GetNextSecurityInfo(from, &info) : KXDB1_GetPrevSecurityInfo(from, &info);
        }
        return met;
    };
    const std::vector<KXDBSecurityHandle> forward = walk(true), backward = walk(false);
    if (std::string t = twice(forward); !t.empty()) return "the walk forward meets " + t;
    if (std::string t = twice(backward); !t.empty()) return "the walk backward meets " + t;
    for (KXDBSecurityHandle h : handles) {
        KXDBSecurityID id;
        std::memset(&id, 0, sizeof id);
        id.size = sizeof id;
        KXDBSecurityHandle found = 0;
        if (KXDB1_GetSecurityID(h, &id) == 0) KXDB1_GetSecurityHandle(&id, &found);
    }
    if (sound) {
        if (forward != handles)
            return "the walk forward meets " + std::to_string(forward.size()) + " securities, the list holds " +
                   std::to_string(handles.size());
        if (!std::equal(backward.rbegin(), backward.rend(), handles.begin(), handles.end()))
            return "the walk backward meets " + std::to_string(backward.size()) + " securities, the list holds " +
                   std::to_string(handles.size());
    }
    return {};
}


// Opens the folder (then does `after_open`, given the directory number),
// lists and walks its securities and reads their bars from list position
// `read_from` on, and closes the folder. The walks are held to list the
// same securities unless the folder is `damaged` after it opened.
Outcome ListInThisProcess(const fs::path& dir, size_t read_from, const std::function<void(uint8_t)>& after_open,
                          bool damaged = false) {
    Outcome o;
    if (KXDB1_Initialize("Walk", "walker", 9100) != 0) {
        o.open_rc = 1;
        return o;
    }
    uint8_t n = 0;
    o.open_rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
    if (o.open_rc != 0) {
        o.message = LibraryMessage(o.open_rc);
        char file[1024] = {};
        if (KXDB2_GetLastFailedFile(file, sizeof file) > 0) o.file = file;
    }
    if (o.open_rc == 0 || o.open_rc == 2) {  // opened, or opened with damage mended
        if (after_open) after_open(n);
        std::vector<KXDBSecurityHandle> handles(7000);
        int32_t count = 0;
        o.list_rc = KXDB2_GetSecurityHandles(n, 0, static_cast<int32_t>(handles.size()), handles.data(), &count);
        if (o.list_rc != 0) o.list_message = LibraryMessage(o.list_rc);
        handles.resize(static_cast<size_t>(std::max(count, 0)));
        o.walk_fault = WalkFault(n, handles, !after_open && !damaged);
        for (size_t k = 0; k < handles.size(); ++k) {
            const KXDBSecurityHandle h = handles[k];
            KXDBSecurityInfo info;
            std::memset(&info, 0, sizeof info);
            info.size = sizeof info;
            if (const int32_t rc = KXDB1_GetSecurityInfo(h, &info); rc == 0) {
                o.symbols.push_back(info.symbol);
            } else if (o.walk_fault.empty()) {
                o.walk_fault = "the list of handles holds " + std::to_string(h) + ", which is no security (" +
                               std::to_string(rc) + ")";
            }
            if (k < read_from) continue;
            if (const int32_t locked = KXDB1_LockSecurity(h, KXDB_LOCK_READ); locked != 0) {
                o.refused.push_back(std::string(info.symbol) + " " + std::to_string(locked) + " " +
                                    LibraryMessage(locked));
                continue;
            }
            KXDB1_SeekBeginData(h);
            KXDBPriceRecord r;
            for (int guard = 0; guard < 70000 && KXDB1_ReadDataRec(h, &r) == 0; ++guard) {
                ++o.bars;
                if (!PlausibleDate(r.date) && o.bad_bar.empty())
                    o.bad_bar = std::string(info.symbol) + " date " + std::to_string(r.date);
            }
            KXDB1_UnlockSecurity(h);
        }
        o.close_rc = KXDB1_CloseDirectory(n);
    } else {
        o.close_rc = KXDB1_CloseDirectory(n);
    }
    KXDB1_Shutdown();
    return o;
}

std::string OutcomeText(const Outcome& o) {
    std::string out;
    for (const std::string& item : {std::to_string(o.open_rc), o.message, o.file, std::to_string(o.list_rc),
                                    o.list_message, std::to_string(o.bars), o.bad_bar, std::to_string(o.close_rc),
                                    o.walk_fault})
        PutItem(out, item);
    PutList(out, o.symbols);
    PutList(out, o.refused);
    return out;
}

Outcome OutcomeOf(const std::string& text, size_t& at) {
    Outcome o;
    auto number = [&] {
        const std::string item = TakeItem(text, at);
        return item.empty() ? 0 : std::stoll(item);
    };
    o.open_rc = static_cast<int32_t>(number());
    o.message = TakeItem(text, at);
    o.file = TakeItem(text, at);
    o.list_rc = static_cast<int32_t>(number());
    o.list_message = TakeItem(text, at);
    o.bars = static_cast<size_t>(number());
    o.bad_bar = TakeItem(text, at);
    o.close_rc = static_cast<int32_t>(number());
    o.walk_fault = TakeItem(text, at);
    o.symbols = TakeList(text, at);
    o.refused = TakeList(text, at);
    return o;
}
Outcome OutcomeOf(const std::string& text) {
    size_t at = 0;
    return OutcomeOf(text, at);
}

// The same, in a child process with a time bound: a walk that never ends
// fails the test that asked, with the bound, instead of holding the run.
Outcome OpenListReadClose(const fs::path& dir, size_t read_from = 0,
                          const std::function<void(uint8_t)>& after_open = {}) {
    const qvtest::TBoundedRun run =
        qvtest::RunBounded(60, [&] { return OutcomeText(ListInThisProcess(dir, read_from, after_open)); });
    if (!run.ended) {
        ADD_FAILURE() << "opening, listing and reading " << dir << ": " << run.why;
        Outcome o;
        o.open_rc = -1;
        o.message = run.why;
        return o;
    }
    return OutcomeOf(run.text);
}

// A program that opens the folder and dies without leaving: its working
// files stay, registered to nobody alive.
void DieInside(const fs::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (KXDB1_Initialize("Dead", "dead", 9100) != 0) ::_exit(1);
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) != 0) ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

class Damage : public ::testing::Test {
protected:
    void SetUp() override { dir_ = NewFolder("damage"); }
    void TearDown() override {
        KXDB1_Shutdown();
        RemoveFolder(dir_);
    }
    // A folder of `count` daily securities, S1 to S<count>, three bars each.
    void MakeFolder(int count) {
        WriteAll(dir_ / "MASTER", MasterFile(Rows(count)));
        for (int k = 1; k <= count; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
    }
    std::vector<std::string> Symbols(int count, int first = 1) const {
        std::vector<std::string> s;
        for (int k = first; k < first + count; ++k) s.push_back("S" + std::to_string(k));
        return s;
    }
    fs::path dir_;
};

// A count word that reads fewer securities than the file holds, or more
// where the file's other copy of the count agrees with its entries, is
// taken from the file: every security is listed, read, and listed again in
// the master files after the last close.
TEST_F(Damage, MasterCountsThatReadFewerAreTakenFromTheFile) {
    struct Case { const char* what; uint16_t master_count; int64_t x_count, x_count_again; };
    const Case cases[] = {
        {"MASTER count 0", 0, -1, -1},
        {"MASTER count 0x8000", 0x8000, -1, -1},
        {"MASTER count 0xFFFF", 0xFFFF, -1, -1},
        {"MASTER count 1", 1, -1, -1},
        {"XMASTER second count 0", 4, -1, 0},
        {"XMASTER first count 0", 4, 0, -1},
        {"XMASTER both counts 0", 4, 0, 0},
        // One count above the entries, the other agreeing with them: the
        // file and the other count outvote it.
        {"XMASTER second count above its entries", 4, -1, 9},
        {"XMASTER first count above its entries", 4, 0x7FFF, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", MasterFile(Rows(4), c.master_count));
        for (int k = 1; k <= 4; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
        WriteAll(dir_ / "XMASTER", XMasterFile({{256, "X256"}, {257, "X257"}}, c.x_count, c.x_count_again));
        WriteAll(dir_ / "F256.MWD", DataFile(5, kDates));
        WriteAll(dir_ / "F257.MWD", DataFile(5, kDates));
        const Outcome o = OpenListReadClose(dir_);
        ASSERT_EQ(0, o.open_rc) << o.message;
        std::vector<std::string> all = Symbols(4);
        all.push_back("X256");
        all.push_back("X257");
        EXPECT_EQ(all, o.symbols);
        EXPECT_EQ(6u * kDates.size(), o.bars);
        EXPECT_EQ(0, o.close_rc);
        // Six securities fit MASTER: XMASTER goes, its two come along.
        const Bytes master = ReadAll(dir_ / "MASTER");
        ASSERT_EQ(7 * kMasterRec, master.size());
        EXPECT_EQ(6, U16(master, 0));
        EXPECT_FALSE(fs::exists(dir_ / "XMASTER"));
        EXPECT_EQ(all, OpenListReadClose(dir_).symbols);
    }
}

// A count that claims more than the file holds, which nothing bears out, or
// a part of an entry: the folder is refused with a message that names the damaged file, and no
// master file is touched.
TEST_F(Damage, MasterFilesThatHoldLessThanTheyClaimAreRefusedUntouched) {
    Bytes cut = MasterFile(Rows(4));
    cut.resize(cut.size() - kMasterRec / 2);
    Bytes x = XMasterFile({{256, "X256"}, {257, "X257"}});
    Bytes xcut = x;
    xcut.resize(xcut.size() - kXMasterRec);
    Bytes xpart = x;
    xpart.resize(xpart.size() - 1);
    Bytes xmagic = x;
    xmagic[0] ^= 0x01;
    struct Case { const char* what; Bytes master, xmaster; };
    const Case cases[] = {
        {"MASTER count above its entries", MasterFile(Rows(4), 5), {}},
        {"MASTER cut inside an entry", cut, {}},
        {"XMASTER count above its entries", MasterFile(Rows(4)), XMasterFile({{256, "X256"}}, 2, 2)},
        {"XMASTER cut by an entry", MasterFile(Rows(4)), xcut},
        {"XMASTER cut inside an entry", MasterFile(Rows(4)), xpart},
        {"XMASTER with a wrong mark", MasterFile(Rows(4)), xmagic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", c.master);
        if (!c.xmaster.empty()) WriteAll(dir_ / "XMASTER", c.xmaster);
        const Files before = Snapshot(dir_);
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_GT(0, o.open_rc);
        const std::string file = c.xmaster.empty() ? "MASTER" : "XMASTER";
        EXPECT_EQ(0u, o.message.rfind(file + ": ", 0)) << o.message;
        EXPECT_EQ((dir_ / file).string(), o.file);
        EXPECT_EQ(before, Snapshot(dir_));
    }
}

// A security file cut short while nobody else has the folder open (a full
// disk, a crash): the securities it lost are taken back from the master
// files, and the last close lists every one of them again.
TEST_F(Damage, ACutSecurityFileLosesNoSecurity) {
    MakeFolder(40);
    ASSERT_EQ(Symbols(40), OpenListReadClose(dir_).symbols);
    DieInside(dir_);
    ASSERT_TRUE(fs::exists(dir_ / "~KXDB.SEC"));
    const Files left = Snapshot(dir_);
    const size_t whole = left.at("~KXDB.SEC").size();
    ASSERT_EQ(41 * kSecRec, whole);
    for (size_t cut : {whole / 2, 20 * kSecRec, 2 * kSecRec, 40 * kSecRec}) {
        SCOPED_TRACE("cut to " + std::to_string(cut));
        Restore(dir_, left);
        fs::resize_file(dir_ / "~KXDB.SEC", cut);
        const Outcome o = OpenListReadClose(dir_);
        // Opened, and told what was mended in which file.
        ASSERT_EQ(2, o.open_rc) << o.message;
        EXPECT_EQ(0u, o.message.rfind("~KXDB.SEC: ", 0)) << o.message;
        EXPECT_EQ((dir_ / "~KXDB.SEC").string(), o.file);
        EXPECT_EQ(Symbols(40), o.symbols);
        EXPECT_EQ(40 * kDates.size(), o.bars);
        EXPECT_EQ(0, o.close_rc);
        EXPECT_FALSE(HasWorkingFiles(dir_));
        EXPECT_EQ(40, U16(ReadAll(dir_ / "MASTER"), 0));
        EXPECT_EQ(left.at("MASTER"), ReadAll(dir_ / "MASTER"));
        EXPECT_EQ(Symbols(40), OpenListReadClose(dir_).symbols);
    }
}

// A copy refused the lock of the destination it just added (this caller
// already holds as many locks as it may) leaves no destination behind, and
// once a lock is free the same copy succeeds.
TEST_F(Damage, ACopyRefusedItsLockLeavesNoDestination) {
    MakeFolder(24);
    const fs::path other = NewFolder("copy-to");
    ASSERT_EQ(0, KXDB1_Initialize("Copy", "c", 9100));
    uint8_t n = 0, m = 0;
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    ASSERT_EQ(3, KXDB1_OpenDirectory(other.c_str(), &m, KXDB_OPEN_CREATE_MASTER));
    auto handle = [n](int slot) { return (static_cast<int32_t>(n) << 24) | slot; };
    for (int k = 1; k <= 24; ++k) ASSERT_EQ(0, KXDB1_LockSecurity(handle(k), KXDB_LOCK_READ)) << k;
    EXPECT_EQ(-322, KXDB2_CopySecurity(handle(1), m, 0, 0));
    int32_t count = -1;
    EXPECT_EQ(0, KXDB1_GetSecurityCount(m, &count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(fs::exists(other / "F1.DAT"));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(handle(24)));
    EXPECT_EQ(0, KXDB2_CopySecurity(handle(1), m, 0, 0));
    EXPECT_EQ(0, KXDB1_GetSecurityCount(m, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(ReadAll(dir_ / "F1.DAT"), ReadAll(other / "F1.DAT"));
    EXPECT_EQ(0, KXDB1_CloseDirectory(m));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    RemoveFolder(other);
}

// A program that opens the folder, does `inside` and dies without leaving.
void DieAfter(const fs::path& dir, const std::function<void(uint8_t)>& inside) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (KXDB1_Initialize("Dead", "dead", 9100) != 0) ::_exit(1);
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) != 0) ::_exit(2);
        inside(n);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// S1 and S2, daily, and the composite S1/S2 (file 3), as MASTER and EMASTER
// list them; the composite has no data file of its own.
const std::vector<MasterRow> kCompositeMaster = {
    {1, 5, "S1", 20050103, 20050107, 'D', "S1"},
    {2, 5, "S2", 20050103, 20050107, 'D', "S2"},
    {3, 5, "S1/S2", 20050103, 20050107, 'd', "S1"},
};
std::vector<EMasterRow> CompositeEMaster(uint16_t first = 1, uint16_t second = 2, char op = '/') {
    return {{1, 5, "S1", 'D', 20050103, 20050107},
            {2, 5, "S2", 'D', 20050103, 20050107},
            {3, 5, "S1", 'd', 20050103, 20050107, true, "S2", op, first, second}};
}

// One entry of MASTER, EMASTER or XMASTER damaged alone where nothing else
// decides its security (empty among the securities, a composite that loses a
// component, a key that two entries of one copy each hold, so that nothing
// tells which of them has it): the folder opens with every other security,
// tells which file and entry and what is wrong, and the last close leaves
// those entries' bytes in the master files, so that the next open finds and
// tells them again.
TEST_F(Damage, AnEntryDamagedAloneIsLeftOutToldAndKept) {
    Bytes hole = MasterFile(Rows(4));
    std::fill(hole.begin() + 3 * kMasterRec, hole.begin() + 4 * kMasterRec, 0);
    std::vector<MasterRow> repeated = Rows(4);
    repeated[2].symbol = "S1";  // entry 3 repeats S1 D
    Bytes x = XMasterFile({{256, "X256"}, {257, "X257"}, {258, "X258"}});
    // X258 a composite of X256 twice.
    x[3 * kXMasterRec + 140] = 1;
    x[3 * kXMasterRec + 87] = '/';
    std::memcpy(&x[3 * kXMasterRec + 96], "\x00\x01\x00\x00\x00\x01\x00\x00", 8);
    using Symbols = std::vector<std::string>;
    struct Case {
        const char* what;
        Bytes master, emaster, xmaster;
        const char* file;   // the file the message names
        size_t entry;       // the entry left out, from 1, of MASTER (with EMASTER) or XMASTER
        const char* fault;  // the message, before what became of the entry
        Symbols listed;
        bool several = false;  // more than this entry left out
    };
    const Case cases[] = {
        {"an empty entry among securities", hole, {}, {}, "MASTER", 3, "MASTER: entry 3 is empty among securities",
         {"S1", "S2", "S4"}},
        {"a composite of no components", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(0, 0)), {},
         "EMASTER", 3, "EMASTER: entry 3 (S1) is a composite without two components", {"S1", "S2"}},
        {"a composite of one component twice", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(2, 2)),
         {}, "EMASTER", 3, "EMASTER: entry 3 (S1) is a composite of data file 2 twice", {"S1", "S2"}},
        {"a composite without an operator", MasterFile(kCompositeMaster),
         EMasterFile(CompositeEMaster(1, 2, '\0')), {}, "EMASTER", 3,
         "EMASTER: entry 3 (S1) is a composite with operator byte 0x00", {"S1", "S2"}},
        {"a composite of a data file nobody has", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(1, 9)),
         {}, "EMASTER", 3,
         "EMASTER: entry 3 (S1) is a composite of data files 1 and 9, while its second symbol S2 is data file 2's",
         {"S1", "S2"}},
        {"an XMASTER composite of one component twice", MasterFile(Rows(3)), {}, x, "XMASTER", 3,
         "XMASTER: entry 3 (X258) is a composite of data file 256 twice", {"S1", "S2", "S3", "X256", "X257"}},
        {"a key an earlier entry holds, EMASTER missing", MasterFile(repeated), {}, {}, "MASTER", 3,
         "MASTER: entry 1 (S1 D) holds the key of entry 3 (S1) too, and nothing tells which of them has it; MASTER: "
         "entry 3 (S1 D) holds the key of entry 1 (S1) too, and nothing tells which of them has it",
         {"S2", "S4"}, true},
    };
    // The bytes of the entry left out: of MASTER and EMASTER (when there),
    // or of XMASTER.
    auto entry_bytes = [](const Files& files, const std::string& name, size_t entry, size_t width) {
        const auto f = files.find(name);
        if (f == files.end() || f->second.size() < (entry + 1) * width) return Bytes{};
        return Bytes(f->second.begin() + static_cast<std::ptrdiff_t>(entry * width),
                     f->second.begin() + static_cast<std::ptrdiff_t>((entry + 1) * width));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", c.master);
        if (!c.emaster.empty()) WriteAll(dir_ / "EMASTER", c.emaster);
        if (!c.xmaster.empty()) WriteAll(dir_ / "XMASTER", c.xmaster);
        for (int k = 1; k <= 4; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
        for (int k = 256; k <= 258; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".MWD"), DataFile(5, kDates));
        const bool extended = std::string(c.file) == "XMASTER";
        const Files before = Masters(dir_);
        const Bytes left_out = extended ? entry_bytes(before, "XMASTER", c.entry, kXMasterRec)
                                        : entry_bytes(before, "MASTER", c.entry, kMasterRec);
        const Bytes left_out_extended = entry_bytes(before, "EMASTER", c.entry, kEMasterRec);
        ASSERT_FALSE(left_out.empty());
        const std::string kept =
            c.several ? "; they were left out of the folder, and the master files keep them as they are."
                      : "; it was left out of the folder, and the master files keep it as it is.";
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_EQ(2, o.open_rc);
        EXPECT_EQ(c.fault + kept, o.message);
        EXPECT_EQ((dir_ / c.file).string(), o.file);
        EXPECT_EQ(c.listed, o.symbols);
        EXPECT_EQ(Symbols{}, o.refused) << "every other security read";
        EXPECT_EQ("", o.bad_bar);
        EXPECT_EQ(0, o.close_rc);
        EXPECT_FALSE(HasWorkingFiles(dir_));
        const Files after = Masters(dir_);
        if (extended) {
            // The securities XMASTER held beside it fit MASTER now: it is
            // XMASTER's only entry.
            EXPECT_EQ(left_out, entry_bytes(after, "XMASTER", 1, kXMasterRec));
        } else {
            EXPECT_EQ(left_out, entry_bytes(after, "MASTER", c.entry, kMasterRec));
            if (!left_out_extended.empty()) {
                EXPECT_EQ(left_out_extended, entry_bytes(after, "EMASTER", c.entry, kEMasterRec));
            }
        }
        const Outcome again = OpenListReadClose(dir_);
        EXPECT_EQ(2, again.open_rc);
        EXPECT_EQ(0u, again.message.rfind(std::string(c.file) + ": ", 0)) << again.message;
        EXPECT_EQ(c.listed, again.symbols);
        EXPECT_EQ(Symbols{}, again.refused);
        if (!extended) {
            EXPECT_EQ(c.fault + kept, again.message);
            EXPECT_EQ(after, Masters(dir_)) << "the second close writes what the first did";
        }
    }
}

// A security added while an entry of the master files is left out takes no
// data file number of that entry's: after the last close both stand, each
// with its own number, and the entry left out still at its place.
TEST_F(Damage, ANewSecurityTakesNoNumberOfAnEntryLeftOut) {
    Bytes master = MasterFile(Rows(3));
    master[3 * kMasterRec + 33] = 'Q';  // S3, data file 3, left out
    WriteAll(dir_ / "MASTER", master);
    for (int k = 1; k <= 3; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
    const Bytes left_out(master.begin() + 3 * kMasterRec, master.begin() + 4 * kMasterRec);
    ASSERT_EQ("", AddDailySecurityAlone(dir_, "Adder", "adder", "NEW", 2));
    const Bytes after = ReadAll(dir_ / "MASTER");
    ASSERT_EQ(5 * kMasterRec, after.size());
    EXPECT_EQ(left_out, Bytes(after.begin() + 3 * kMasterRec, after.begin() + 4 * kMasterRec));
    EXPECT_EQ(4, after[4 * kMasterRec]) << "NEW's data file";
    const Outcome o = OpenListReadClose(dir_);
    EXPECT_EQ(2, o.open_rc);
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "NEW"}), o.symbols);
    EXPECT_EQ(2 * kDates.size(), o.bars);
}

// A folder whose only entry is left out is not empty: asked to remove an
// empty folder, the last close keeps its master files and data file.
TEST_F(Damage, AFolderOfAnEntryLeftOutIsNotRemovedAsEmpty) {
    Bytes master = MasterFile(Rows(1));
    master[kMasterRec + 33] = 'Q';
    WriteAll(dir_ / "MASTER", master);
    WriteAll(dir_ / "F1.DAT", DataFile(5, kDates));
    const Files before = Snapshot(dir_);
    ASSERT_EQ(0, KXDB1_Initialize("Remover", "remover", 9100));
    uint8_t n = 0;
    EXPECT_EQ(2, KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_REMOVE_WHEN_EMPTY));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    KXDB1_Shutdown();
    const Files after = Snapshot(dir_);
    ASSERT_EQ(1u, after.count("MASTER"));
    ASSERT_EQ(2 * kMasterRec, after.at("MASTER").size());
    EXPECT_EQ(Bytes(master.begin() + kMasterRec, master.end()),
              Bytes(after.at("MASTER").begin() + kMasterRec, after.at("MASTER").end()))
        << "the entry kept";
    EXPECT_EQ(before.at("F1.DAT"), after.at("F1.DAT"));
}

// The composite of the layouts above, whole: it opens and reads, and its
// letter stays lower case in MASTER after the last close.
TEST_F(Damage, ACompositeWithItsComponentsOpens) {
    WriteAll(dir_ / "MASTER", MasterFile(kCompositeMaster));
    WriteAll(dir_ / "EMASTER", EMasterFile(CompositeEMaster()));
    WriteAll(dir_ / "F1.DAT", DataFile(5, kDates));
    WriteAll(dir_ / "F2.DAT", DataFile(5, kDates));
    const Outcome o = OpenListReadClose(dir_);
    ASSERT_EQ(0, o.open_rc) << o.message;
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S1"}), o.symbols);
    EXPECT_EQ(3 * kDates.size(), o.bars);
    EXPECT_EQ('d', ReadAll(dir_ / "MASTER")[3 * kMasterRec + 33]);
}

// The chain of composites of the first component damaged, while the folder
// is held, into a circle that leaves the composite out (S1 leads to S2, S2
// back to S1): deleting the composite, which looks along the chain for it,
// ends within a time bound, and the composite is gone.
TEST_F(Damage, DeletingAlongAChainThatLeadsRoundEnds) {
    WriteAll(dir_ / "MASTER", MasterFile(kCompositeMaster));
    WriteAll(dir_ / "EMASTER", EMasterFile(CompositeEMaster()));
    WriteAll(dir_ / "F1.DAT", DataFile(5, kDates));
    WriteAll(dir_ / "F2.DAT", DataFile(5, kDates));
    const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
        uint8_t n = 0;
        if (KXDB1_Initialize("Walk", "walker", 9100) != 0 || KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0)
            return std::string("the folder did not open");
        Bytes sec = ReadAll(dir_ / "~KXDB.SEC");
        constexpr size_t kFirstChain = 170;
        auto put = [&sec](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) sec.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
        };
        put(1 * kSecRec + kFirstChain, 2);
        put(2 * kSecRec + kFirstChain, 1);
        WriteAll(dir_ / "~KXDB.SEC", sec);
        const KXDBSecurityHandle composite = (static_cast<KXDBSecurityHandle>(n) << 24) | 0x800000 | 3;
        const int32_t deleted = KXDB1_DeleteSecurity(composite, 0);
        int32_t count = 0;
        KXDB1_GetSecurityCount(n, &count);
        KXDB1_Shutdown();
        return std::to_string(deleted) + " " + std::to_string(count);
    });
    ASSERT_TRUE(run.ended) << run.why;
    EXPECT_EQ("0 2", run.text) << "the delete's result and the securities left";
}

// AAA, BBB, CCC and DDD, daily (data files 1 to 4), and the composites
// AAA / BBB and CCC / BBB (entries 5 and 6), as MASTER and EMASTER list
// them: BBB's chain of composites as a second component holds both.
void WriteTwoCompositesOfBBB(const fs::path& dir) {
    std::vector<MasterRow> master;
    std::vector<EMasterRow> emaster;
    for (uint8_t k = 1; k <= 4; ++k) {
        const std::string symbol(3, static_cast<char>('A' + k - 1));
        master.push_back({k, 5, symbol, 20050103, 20050107, 'D', symbol});
        emaster.push_back({k, 5, symbol, 'D', 20050103, 20050107});
        WriteAll(dir / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
    }
    master.push_back({5, 5, "AAA over BBB", 20050103, 20050107, 'd', "AAA"});
    emaster.push_back({5, 5, "AAA", 'd', 20050103, 20050107, true, "BBB", '/', 1, 2});
    master.push_back({6, 5, "CCC over BBB", 20050103, 20050107, 'd', "CCC"});
    emaster.push_back({6, 5, "CCC", 'd', 20050103, 20050107, true, "BBB", '/', 3, 2});
    WriteAll(dir / "MASTER", MasterFile(master));
    WriteAll(dir / "EMASTER", EMasterFile(emaster));
}

// What a program made of the folder: the open's result and message, then
// for each of `deletes` (slot, with its composites?) the delete's result,
// the symbols left and the close's result, as one text.
std::string OpenDeleteClose(const fs::path& dir, const std::vector<std::pair<uint32_t, bool>>& deletes) {
    const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
        uint8_t n = 0;
        if (KXDB1_Initialize("Deleter", "deleter", 9100) != 0) return std::string("no library");
        const int32_t opened = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
        char text[512] = {};
        if (opened != 0) KXDB1_GetErrorMessage(opened, text, sizeof text - 1);
        std::string out = std::to_string(opened) + " " + text + "|";
        for (const auto& [slot, with_composites] : deletes)
            out += std::to_string(KXDB1_DeleteSecurity((static_cast<int32_t>(n) << 24) | static_cast<int32_t>(slot),
                                                       with_composites ? 1 : 0)) +
                   " ";
        std::vector<KXDBSecurityHandle> handles(100);
        int32_t count = 0;
        KXDB2_GetSecurityHandles(n, 0, 100, handles.data(), &count);
        out += "|";
        for (int32_t k = 0; k < count; ++k) {
            KXDBSecurityInfo info;
            std::memset(&info, 0, sizeof info);
            info.size = sizeof info;
            KXDB1_GetSecurityInfo(handles[static_cast<size_t>(k)], &info);
            out += std::string(info.symbol) + (info.composite ? "/" + std::string(info.second_symbol) : "") + " ";
        }
        out += "|" + std::to_string(KXDB1_CloseDirectory(n));
        KXDB1_Shutdown();
        return out;
    });
    return run.ended ? run.text : run.why;
}

constexpr size_t kSecondChain = 174;

// BBB's chain of composites as a second component cut to nothing (slot 2's
// link at +174 set to 0). In the security file a killed program left, the
// next open tells it and links the chain again; while a second program holds
// the folder nobody mends it, and the delete finds BBB's composites by their
// component fields all the same. Either way deleting BBB without its
// composites is refused, with them it deletes both, and after the last close
// the folder opens whole, without them.
TEST_F(Damage, ACutChainOfCompositesLeavesNoCompositeOfADeletedSecurity) {
    WriteTwoCompositesOfBBB(dir_);
    const std::string left = "0 |-195 0 |AAA CCC DDD |0";
    {
        SCOPED_TRACE("as a killed program left it");
        DieInside(dir_);
        ASSERT_TRUE(PutSecField(dir_, 2, kSecondChain, 0));
        EXPECT_EQ(OpenDeleteClose(dir_, {{2, false}, {2, true}}),
                  "2 ~KXDB.SEC: slot 2 (BBB D) leaves its composite slot 5 out of its chain as a second "
                  "component.|-195 0 |AAA CCC DDD |0");
        EXPECT_EQ(OpenDeleteClose(dir_, {}), "0 ||AAA CCC DDD |0");
    }
    {
        SCOPED_TRACE("while a second program holds the folder");
        Restore(dir_, {});
        WriteTwoCompositesOfBBB(dir_);
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(PutSecField(dir_, 2, kSecondChain, 0));
        EXPECT_EQ(OpenDeleteClose(dir_, {{2, false}, {2, true}}), left);
        ASSERT_TRUE(holder.Release()) << "the last close";
        EXPECT_FALSE(HasWorkingFiles(dir_));
        EXPECT_EQ(4u * kMasterRec, ReadAll(dir_ / "MASTER").size());
        EXPECT_EQ(OpenDeleteClose(dir_, {}), "0 ||AAA CCC DDD |0");
    }
}

// The security file's header damaged while a second program holds the
// folder. Its first and last slots out of the file: the next program to
// open the folder links the list again in slot order and is told so. Its
// count of slots lowered below what the file holds, past the slot its list
// ends at: linked again from that count the securities after it would
// leave the folder, so the open is refused, naming the file, and the file
// stays as it is.
TEST_F(Damage, AHeldSecurityFileWithADamagedHeaderIsToldNeverCut) {
    WriteTwoCompositesOfBBB(dir_);
    THolder holder(dir_);
    ASSERT_TRUE(holder.Held());
    const Bytes whole = ReadAll(dir_ / "~KXDB.SEC");
    constexpr size_t kSlots = 10, kFirst = 18;
    ASSERT_TRUE(PutSecField(dir_, 0, kFirst, 0));
    EXPECT_EQ(OpenDeleteClose(dir_, {}),
              "2 ~KXDB.SEC: its header names slots 0 and 6 as the list's ends, of 6; the list was linked again."
              "||AAA BBB CCC DDD AAA/BBB CCC/BBB |0");
    WriteAll(dir_ / "~KXDB.SEC", whole);
    ASSERT_TRUE(PutSecField(dir_, 0, kSlots, 2));
    const Bytes damaged = ReadAll(dir_ / "~KXDB.SEC");
    EXPECT_EQ(OpenDeleteClose(dir_, {}),
              "-352 ~KXDB.SEC: its header declares 2 slots and names slot 6 in its list, of 6 it holds.|||-370");
    EXPECT_EQ(damaged, ReadAll(dir_ / "~KXDB.SEC"));
}

// The deleted mark of a slot whose security is still there (a plain one's
// data file, a composite still in its components' chains), in the security
// file of a program that died: the security is kept and the caller told;
// securities a caller deleted stay deleted.
TEST_F(Damage, ADeletedMarkOnALiveSecurityKeepsIt) {
    WriteAll(dir_ / "MASTER",
             MasterFile({kCompositeMaster[0], kCompositeMaster[1], kCompositeMaster[2],
                         {4, 5, "S4", 20050103, 20050107, 'D', "S4"}, {5, 5, "S5", 20050103, 20050107, 'D', "S5"}}));
    std::vector<EMasterRow> e = CompositeEMaster();
    e.push_back({4, 5, "S4", 'D', 20050103, 20050107});
    e.push_back({5, 5, "S5", 'D', 20050103, 20050107});
    WriteAll(dir_ / "EMASTER", EMasterFile(e));
    for (int k : {1, 2, 4, 5}) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
    const std::vector<std::string> all = {"S1", "S2", "S1", "S4", "S5"};
    ASSERT_EQ(all, OpenListReadClose(dir_).symbols);
    const Files whole = Snapshot(dir_);
    struct Case { const char* what; int slot; const char* message; };
    const Case cases[] = {
        {"a plain security", 4,
         "~KXDB.SEC: slot 4 (S4 D) was marked deleted while its data file 4 is there; it is kept."},
        {"a component", 2, "~KXDB.SEC: slot 2 (S2 D) was marked deleted while its data file 2 is there; it is kept."},
        {"a composite", 3,
         "~KXDB.SEC: slot 3 (S1/S2 D) was marked deleted while still chained to its components; it is kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, whole);
        DieInside(dir_);
        Bytes sec = ReadAll(dir_ / "~KXDB.SEC");
        ASSERT_EQ(6 * kSecRec, sec.size());
        sec[static_cast<size_t>(c.slot) * kSecRec + 146] = 1;
        WriteAll(dir_ / "~KXDB.SEC", sec);
        const Outcome o = OpenListReadClose(dir_);
        ASSERT_EQ(2, o.open_rc) << o.message;
        EXPECT_EQ(c.message, o.message);
        EXPECT_EQ((dir_ / "~KXDB.SEC").string(), o.file);
        EXPECT_EQ(all, o.symbols);
        EXPECT_EQ(5 * kDates.size(), o.bars);
        EXPECT_EQ(whole.at("MASTER"), ReadAll(dir_ / "MASTER"));
        EXPECT_EQ(all, OpenListReadClose(dir_).symbols);
    }
    // Deleted by a caller, then the program died: they stay deleted.
    Restore(dir_, whole);
    DieAfter(dir_, [](uint8_t n) {
        KXDB1_DeleteSecurity((static_cast<int32_t>(n) << 24) | 0x800000 | 3, 0);
        KXDB1_DeleteSecurity((static_cast<int32_t>(n) << 24) | 5, 0);
    });
    const Outcome o = OpenListReadClose(dir_);
    EXPECT_EQ(0, o.open_rc) << o.message;
    EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S4"}), o.symbols);
    EXPECT_EQ(3, U16(ReadAll(dir_ / "MASTER"), 0));
}

// One byte of the security file a killed program left: slot 2's own slot
// field one up, so that it names slot 3, in a list that runs 1, 3, 2. The
// next program alone in the folder is told and has it mended; damaged so
// while the folder is held, every walk over the securities still ends,
// meeting each once, and each handle names the slot its security was read
// from.
TEST_F(Damage, ARecordNamingAnotherSlotEndsEveryWalk) {
    MakeFolder(3);
    WriteLeftWorkingFiles(dir_, Symbols(3), {1, 3, 2});
    const Files left = Snapshot(dir_);
    constexpr size_t kSlotFieldOfSlot2 = 2 * kSecRec + 1;
    ASSERT_EQ(2, left.at("~KXDB.SEC").at(kSlotFieldOfSlot2));
    // Also run in the child process that holds the folder: no checks in it.
    auto damage = [&] {
        Bytes sec = ReadAll(dir_ / "~KXDB.SEC");
        ++sec.at(kSlotFieldOfSlot2);
        WriteAll(dir_ / "~KXDB.SEC", sec);
    };
    {
        SCOPED_TRACE("as the killed program left it");
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_EQ(0, o.open_rc) << o.message;
        EXPECT_EQ((std::vector<std::string>{"S1", "S3", "S2"}), o.symbols);
        EXPECT_EQ("", o.walk_fault);
    }
    {
        SCOPED_TRACE("damaged as the killed program left it");
        Restore(dir_, left);
        damage();
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_EQ(2, o.open_rc) << o.message;
        EXPECT_EQ("~KXDB.SEC: slot 2 (S2 D) names itself slot 3.", o.message);
        EXPECT_EQ(Symbols(3), o.symbols);  // numbered and linked again in slot order
        EXPECT_EQ(9u, o.bars);
        EXPECT_EQ("", o.walk_fault);
    }
    {
        SCOPED_TRACE("damaged while the folder is held");
        Restore(dir_, left);
        const Outcome o = OpenListReadClose(dir_, 0, [&](uint8_t) { damage(); });
        EXPECT_EQ(0, o.open_rc) << o.message;
        EXPECT_EQ((std::vector<std::string>{"S1", "S3", "S2"}), o.symbols);
        EXPECT_EQ(9u, o.bars);
        EXPECT_EQ("", o.walk_fault);
    }
}

// A link that leads astray in a folder a second program holds (so nobody
// mends it): a walk either way still meets every security once, those the
// links no longer reach after the others in slot order, and ends soundly;
// the list of handles names them all and tells the damage, naming the file
// and the slot.
TEST_F(Damage, AWalkPastABadLinkMeetsEverySecurityOnce) {
    MakeFolder(3);
    THolder holder(dir_);
    ASSERT_TRUE(holder.Held());
    const Bytes whole = ReadAll(dir_ / "~KXDB.SEC");
    constexpr size_t kPrev = 162, kNext = 166;
    struct Case { const char* what; uint32_t slot; size_t field; uint32_t value; std::string told; };
    const Case kCases[] = {
        {"whole", 0, 0, 0, ""},
        {"the next names itself", 1, kNext, 1,
         "~KXDB.SEC: slot 1 names slot 1 as the next one, which the list has passed already"},
        {"the next lies out of the file", 1, kNext, 9, "~KXDB.SEC: slot 1 names slot 9 as the next one, of 3 slots"},
        {"the next does not name it back", 1, kNext, 3, "~KXDB.SEC: slot 3 is reached from slot 1 but names slot 2 there"},
        {"the previous names itself", 3, kPrev, 3, "~KXDB.SEC: slot 3 is reached from slot 2 but names slot 3 there"},
        {"the next ends the list early", 2, kNext, 0, "~KXDB.SEC: slot 2 ends the list, whose header names slot 3 as its last"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir_ / "~KXDB.SEC", whole);
        if (c.slot != 0) {
            ASSERT_TRUE(PutSecField(dir_, c.slot, c.field, c.value));
        }
        ASSERT_EQ(0, KXDB1_Initialize("Walk", "walker", KXDB_INTERFACE_VERSION));
        uint8_t n = 0;
        ASSERT_LE(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
        for (bool forward : {true, false}) {
            std::vector<std::string> met;
            KXDBSecurityInfo info;
            std::memset(&info, 0, sizeof info);
            info.size = sizeof info;
            int32_t rc = forward ? KXDB1_GetFirstSecurityInfo(n, &info) : KXDB1_GetLastSecurityInfo(n, &info);
            for (int guard = 0; guard < 10 && (rc == 0 || rc == 5 || rc == 6); ++guard) {
                met.push_back(SecurityName(info));
                if (rc == (forward ? 6 : 5)) break;
                rc = forward ? KXDB1_GetNextSecurityInfo(info.handle, &info) : KXDB1_GetPrevSecurityInfo(info.handle, &info);
            }
            EXPECT_EQ(forward ? 6 : 5, rc) << LibraryMessage(rc);
            std::sort(met.begin(), met.end());
            EXPECT_EQ(Symbols(3), met) << (forward ? "forward" : "backward");
        }
        KXDBSecurityHandle handles[8];
        int32_t count = 0;
        const int32_t listed = KXDB2_GetSecurityHandles(n, 0, 8, handles, &count);
        EXPECT_EQ(3, count);
        EXPECT_EQ(c.told.empty() ? 0 : -352, listed);
        if (!c.told.empty()) {
            EXPECT_EQ(0u, LibraryMessage(listed).find(c.told)) << LibraryMessage(listed);
        }
        KXDB1_CloseDirectory(n);
        KXDB1_Shutdown();
    }
}

// ---- the damage walk ----

void PutField(Bytes& b, size_t at, int width, uint64_t value) {
    for (int i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void FillField(Bytes& b, size_t at, int width, uint8_t value) {
    for (int i = 0; i < width && at + i < b.size(); ++i) b[at + i] = value;
}

// One damaged file of the folder.
struct TCase {
    std::string what;
    std::function<void(Bytes&)> damage;
    int whole_records = -1;  // of a cut: the records after the header it keeps
    // The field damaged (its name and kind), of a case that damages one.
    const char* field = nullptr;
    TKind kind = TKind::kBytes;
};

// The part of a layout one test walks: its header's fields, its first
// entry's (each also given the second entry's value), its last entry's (each
// also given the first entry's), or the file cut at every record and inside
// every record. An entry's fields are walked in pieces (two, unless the
// layout says more), so that no test runs long.
enum class TPart { kHeader, kFirstEntry, kLastEntry, kCuts };

// The damage tried on a field of its kind at `at`.
std::vector<TCase> FieldCases(const TField& f, size_t at, size_t records, const std::string& where) {
    std::vector<std::pair<std::string, std::function<void(Bytes&)>>> v;
    const int w = f.width;
    auto value = [&](const std::string& label, uint64_t x) {
        v.emplace_back(label, [at, w, x](Bytes& b) { PutField(b, at, w, x); });
    };
    auto fill = [&](const char* label, uint8_t x) {
        v.emplace_back(label, [at, w, x](Bytes& b) { FillField(b, at, w, x); });
    };
    auto flip = [&](const char* label, size_t byte, uint8_t bits) {
        v.emplace_back(label, [p = at + byte, bits](Bytes& b) {
            if (p < b.size()) b[p] ^= bits;
        });
    };
    auto ieee = [&](const char* label, float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        value(label, bits);
    };
    switch (f.kind) {
        case TKind::kSlot:
            // Every slot's number, the record's own and its neighbours'
            // among them; then the edges of an integer.
            for (size_t slot = 1; slot < records; ++slot) value("slot " + std::to_string(slot), slot);
            [[fallthrough]];
        case TKind::kInt: {
            const uint64_t max = w >= 4 ? 0xFFFFFFFFull : (1ull << (8 * w)) - 1;
            value("0", 0);
            value("1", 1);
            value("largest", max);
            value("negative", (max >> 1) + 1);
            value("one past the file", records);
            flip("with its lowest bit turned", 0, 0x01);
            break;
        }
        case TKind::kChar:
            fill("0", 0);
            fill("blank", ' ');
            flip("in the other case", 0, 0x20);
            fill("0xFF", 0xFF);
            break;
        case TKind::kText:
            fill("all zero", 0);
            fill("all blank", ' ');
            flip("with its first letter in the other case", 0, 0x20);
            fill("all 0xFF", 0xFF);
            break;
        case TKind::kMbf:
            fill("0", 0);
            value("largest", 0xFF7FFFFFull);
            flip("negative", 2, 0x80);
            value("tiny", 0x01000000ull);
            break;
        case TKind::kFloat:
            ieee("0", 0.0f);
            ieee("-1", -1.0f);
            ieee("NaN", std::nanf(""));
            ieee("infinite", INFINITY);
            ieee("1e38", 1e38f);
            break;
        case TKind::kDate:
            value("0", 0);
            value("30 February", 20050230);
            value("31 December 9999", 99991231);
            value("-1", 0xFFFFFFFFull);
            break;
        case TKind::kBytes:
            fill("all 0xFF", 0xFF);
            break;
    }
    std::vector<TCase> cases;
    for (auto& [label, damage] : v) cases.push_back({where + f.name + " " + label, damage, -1, f.name, f.kind});
    return cases;
}

std::vector<TCase> CasesOf(const TLayout& layout, size_t file_size, TPart part, int piece) {
    std::vector<TCase> cases;
    const size_t records = file_size / layout.record;  // the header included
    const size_t size = layout.entry.size(), pieces = static_cast<size_t>(layout.pieces);
    const auto from = [&](size_t p) {
        return layout.entry.begin() + static_cast<std::ptrdiff_t>(std::min(size, (size * p + pieces - 1) / pieces));
    };
    const std::vector<TField> entry(from(static_cast<size_t>(piece)), from(static_cast<size_t>(piece) + 1));
    auto add_fields = [&](const std::vector<TField>& fields, size_t base, const std::string& where) {
        for (const TField& f : fields)
            for (TCase& c : FieldCases(f, base + f.offset, records, where)) cases.push_back(std::move(c));
    };
    switch (part) {
        case TPart::kHeader:
            add_fields(layout.header, 0, "header ");
            break;
        case TPart::kFirstEntry:
            if (records >= 2) add_fields(entry, layout.record, "first entry ");
            // Each field as the second entry holds it: two securities of one
            // data file, one symbol, one slot.
            if (records >= 3)
                for (const TField& f : entry)
                    cases.push_back({"first entry " + std::string(f.name) + " as the second entry's",
                                     [from = 2 * layout.record + f.offset, to = layout.record + f.offset,
                                      w = f.width](Bytes& b) {
                                         std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), w,
                                                     b.begin() + static_cast<std::ptrdiff_t>(to));
                                     },
                                     -1, f.name, f.kind});
            break;
        case TPart::kLastEntry:
            if (records >= 3) {
                const size_t last = (records - 1) * layout.record;
                add_fields(entry, last, "last entry ");
                // Each field as the first entry holds it.
                for (const TField& f : entry)
                    cases.push_back({"last entry " + std::string(f.name) + " as the first entry's",
                                     [from = layout.record + f.offset, to = last + f.offset, w = f.width](Bytes& b) {
                                         std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), w,
                                                     b.begin() + static_cast<std::ptrdiff_t>(to));
                                     },
                                     -1, f.name, f.kind});
            }
            break;
        case TPart::kCuts:
            for (size_t k = 0; k <= records; ++k) {
                const size_t at = k * layout.record;
                const int kept = k == 0 ? 0 : static_cast<int>(k) - 1;
                if (at < file_size)
                    cases.push_back(
                        {"cut to " + std::to_string(k) + " records", [at](Bytes& b) { b.resize(at); }, kept});
                if (at + layout.record / 2 < file_size)
                    cases.push_back({"cut inside record " + std::to_string(k),
                                     [at = at + layout.record / 2](Bytes& b) { b.resize(at); }, kept});
            }
            break;
    }
    return cases;
}

struct TWalk {
    const TLayout* layout;
    TPart part;
    int piece;  // of an entry's fields: the first (0), the second (1), ...
    // A working file damaged while the folder is held open, instead of as a
    // program that died left it.
    bool held = false;
};

const char* PartName(TPart part) {
    switch (part) {
        case TPart::kHeader: return "Header";
        case TPart::kFirstEntry: return "FirstEntry";
        case TPart::kLastEntry: return "LastEntry";
        case TPart::kCuts: return "Cuts";
    }
    return "";
}

std::string WalkName(const TWalk& walk) {
    std::string name = PartName(walk.part);
    if (walk.part == TPart::kFirstEntry || walk.part == TPart::kLastEntry) name += std::to_string(walk.piece + 1);
    if (walk.held) name += "Held";
    return name;
}

void PrintTo(const TWalk& walk, std::ostream* os) { *os << walk.layout->file << " " << WalkName(walk); }

std::vector<TWalk> Walks() {
    std::vector<TWalk> walks;
    for (const TLayout& layout : kLayouts)
        for (TPart part : {TPart::kHeader, TPart::kFirstEntry, TPart::kLastEntry, TPart::kCuts})
            // A program that died leaves one user record: its first is its last.
            if (part != TPart::kLastEntry || std::string(layout.file) != "~KXDB.USR")
                for (int piece = 0; piece < layout.pieces; ++piece)
                    if (piece == 0 || part == TPart::kFirstEntry || part == TPart::kLastEntry) {
                        walks.push_back({&layout, part, piece});
                        // The walks over the securities follow the security
                        // file while the folder is open.
                        if (std::string(layout.file) == "~KXDB.SEC") walks.push_back({&layout, part, piece, true});
                    }
    return walks;
}

// The securities the master files list, in order, whatever their counts say
// (MASTER's whole entries that are not empty, then XMASTER's), each as the
// walk compares them: a plain security by its data file and symbol (14
// characters; an empty one the library names "INVALID..."), a composite as
// one, whatever its number and symbol (it has no data file, and takes its
// first component's symbol whenever the folder is built).
std::vector<std::string> Securities(const Files& masters) {
    std::vector<std::string> out;
    auto text = [](const Bytes& b, size_t at, size_t width) {
        std::string t(reinterpret_cast<const char*>(&b[at]), width);
        t = t.substr(0, t.find('\0'));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    auto plain = [&out](uint32_t file, std::string symbol) {
        symbol = symbol.substr(0, 14);
        if (symbol.empty() || symbol.rfind("INVALID", 0) == 0) symbol = "INVALID...";
        out.push_back(std::to_string(file) + " " + symbol);
    };
    if (auto m = masters.find("MASTER"); m != masters.end())
        for (size_t at = kMasterRec; at + kMasterRec <= m->second.size(); at += kMasterRec) {
            const Bytes& b = m->second;
            if (!b[at] && !b[at + 3] && !b[at + 7]) continue;
            if (std::islower(b[at + 33])) out.push_back("a composite");
            else plain(b[at], text(b, at + 36, 14));
        }
    if (auto x = masters.find("XMASTER"); x != masters.end())
        for (size_t at = kXMasterRec; at + kXMasterRec <= x->second.size(); at += kXMasterRec) {
            const Bytes& b = x->second;
            if (b[at + 140]) out.push_back("a composite");
            else plain(U32(b, at + 65), text(b, at + 1, 15));
        }
    return out;
}

// The same, as a damaged working file may leave them: the securities of a
// folder whose security file lost its list links, or holds a renamed symbol
// (which no check can tell from a caller's rename), are listed in another
// order, or under another symbol; none is missing.
std::vector<std::string> SecuritiesKept(std::vector<std::string> out) {
    for (std::string& s : out) s = s.substr(0, s.find(' '));
    std::sort(out.begin(), out.end());
    return out;
}

class DamageWalk : public Damage, public ::testing::WithParamInterface<TWalk> {};

// What one case of the walk made of the folder, from the child that ran it:
// the outcome, the securities the master files list before and after it and
// whether they kept every byte; of a case damaged while the folder is held,
// the outcome of a program that opens the folder after the damage and of
// one that had it open before, and whether the damage changed the file.
struct TCaseResult {
    Outcome o, opened_before;
    std::vector<std::string> before, after;
    bool masters_kept = false;
    bool changed = false;
};

std::string CaseResultText(const TCaseResult& r) {
    std::string out = OutcomeText(r.o) + OutcomeText(r.opened_before);
    PutList(out, r.before);
    PutList(out, r.after);
    PutItem(out, r.masters_kept ? "1" : "0");
    PutItem(out, r.changed ? "1" : "0");
    return out;
}

TCaseResult CaseResultOf(const std::string& text) {
    TCaseResult r;
    size_t at = 0;
    r.o = OutcomeOf(text, at);
    r.opened_before = OutcomeOf(text, at);
    r.before = TakeList(text, at);
    r.after = TakeList(text, at);
    r.masters_kept = TakeItem(text, at) == "1";
    r.changed = TakeItem(text, at) == "1";
    return r;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Every field of the layout, as its kind gives: 0, 1, the largest value, a
// negative one, one past the file and one bit turned of an integer; 0, a
// blank, the other case and 0xFF of a character or a text; 0, the largest,
// a negative and a tiny MBF number; 0, -1, NaN, infinite and 1e38 of an IEEE
// one; 0, 30 February, 31 December 9999 and -1 of a date; each slot's number
// of a field that names a slot (a record's own, the links of the list and of
// the composites' chains); and each field of the first entry as the second
// holds it, of the last as the first holds it. And the file cut at every
// record boundary and inside every record. The folder holds a composite,
// the last security of the walked file. Each case ends in the folder's bars,
// a refusal, or bars up to the damage; a refusal, and damage mended, name
// the file and what is wrong; the master files after it are as they were
// before, or list every security they listed. An entry of a master file
// damaged while the folder is closed refuses no other security: what is left
// out is told, naming the file. Every walk over the
// securities ends, within a time bound, meeting each security once at most.
// The security file is damaged also while a second program holds the
// folder, so that nobody mends it: a program that opens the folder then,
// and one that had it open, each list and open every security within a time
// bound; where a field naming a slot was damaged, each lists every security,
// reads every one but a composite its damage leaves without a component,
// and tells damage it meets (of the list, the composite's components),
// naming the security file. The cases run one after another in one child
// process (a fork is dear under the sanitizers), each within a time bound.
TEST_P(DamageWalk, EveryDamageEndsInBarsOrARefusal) {
    const TLayout& layout = *GetParam().layout;
    const bool held = GetParam().held;
    const std::string file_name = layout.file;
    // XMASTER lists the securities after the first 255, whose data files are .MWD.
    const bool wide = file_name == "XMASTER" || file_name == "F256.MWD";
    MakeFolder(wide ? 255 : 6);
    std::vector<std::string> all = Symbols(wide ? 255 : 6);
    if (wide) {
        WriteAll(dir_ / "XMASTER", XMasterFile({{256, "X256"}, {257, "X257"}, {258, "X258"}}));
        for (int k = 256; k <= 258; ++k) {
            WriteAll(dir_ / ("F" + std::to_string(k) + ".MWD"), DataFile(5, kDates));
            all.push_back("X" + std::to_string(k));
        }
    }
    // The composite of the two securities before the last, added last: the
    // walked data file is none of its components.
    const std::string first_component = wide ? "X257" : "S5", second_component = wide ? "X258" : "S6";
    {
        ASSERT_EQ(0, KXDB1_Initialize("Walk", "walker", 9100));
        uint8_t n = 0;
        ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
        KXDBSecurityInfo info = DailyInfo(first_component, "composite");
        info.composite = 1;
        std::strcpy(info.second_symbol, second_component.c_str());
        info.op = '/';
        info.factor1 = info.factor2 = 1;
        ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
        ASSERT_EQ(0, KXDB1_CloseDirectory(n));
        KXDB1_Shutdown();
        all.push_back(first_component);
    }
    // The whole folder, once through the library: its master files as the
    // library writes them.
    Outcome o = OpenListReadClose(dir_);
    ASSERT_EQ(0, o.open_rc) << o.message;
    ASSERT_EQ(all, o.symbols);
    const Files whole_masters = Masters(dir_);
    ASSERT_EQ("a composite", Securities(whole_masters).back());
    // Of a wide folder, the bars of MASTER's last security and XMASTER's are read.
    const size_t read_from = wide ? 254 : 0;
    const size_t every_bar = OpenListReadClose(dir_, read_from).bars;
    const size_t other_bars = every_bar - kDates.size();
    const bool working = layout.role == TRole::kWorking;
    const Files closed = Snapshot(dir_);
    if (working && !held) DieInside(dir_);
    // Held: a second program holds the folder for every case; the working
    // files it made are put back in place (the same files, which it keeps
    // open) after each.
    std::unique_ptr<THolder> holder;
    if (held) {
        holder = std::make_unique<THolder>(dir_);
        ASSERT_TRUE(holder->Held());
    }
    const Files start = Snapshot(dir_);
    ASSERT_EQ(1u, start.count(file_name)) << file_name;
    const Bytes& file = start.at(file_name);
    const std::vector<TCase> cases = CasesOf(layout, file.size(), GetParam().part, GetParam().piece);
    ASSERT_FALSE(cases.empty());
    auto put_back = [&] {
        for (const auto& [name, bytes] : start)
            if (name.rfind("~KXDB", 0) == 0) WriteAll(dir_ / name, bytes);
    };
    const qvtest::TBoundedSteps run = qvtest::RunBoundedSteps(60, cases.size(), [&](size_t k) {
        const TCase& c = cases[k];
        TCaseResult r;
        Bytes damaged = file;
        c.damage(damaged);
        r.changed = damaged != file;
        if (held) {
            // Opened after the damage: the program joins the holder.
            WriteAll(dir_ / file_name, damaged);
            r.o = ListInThisProcess(dir_, read_from, {}, true);
            put_back();
            // Open before the damage.
            r.opened_before = ListInThisProcess(dir_, read_from, [&](uint8_t) { WriteAll(dir_ / file_name, damaged); });
            put_back();
            return CaseResultText(r);
        }
        Files files = start;
        files[file_name] = damaged;
        Restore(dir_, files);
        const Files before = Masters(dir_);
        r.o = ListInThisProcess(dir_, read_from, {});
        const Files after = Masters(dir_);
        r.before = Securities(before);
        r.after = Securities(after);
        r.masters_kept = after == before;
        return CaseResultText(r);
    });
    for (size_t k = 0; k < cases.size(); ++k) {
        const TCase& c = cases[k];
        SCOPED_TRACE(file_name + " " + c.what + (held ? " while the folder is held" : ""));
        if (!run.why[k].empty()) {
            ADD_FAILURE() << "opening, listing and reading " << dir_ << ": " << run.why[k];
            continue;
        }
        const TCaseResult r = CaseResultOf(run.texts[k]);
        if (held) {
            // Every field that names a slot: each program lists every
            // security, reads all but a composite whose component slot is
            // damaged, and tells what damage it meets.
            const std::string field = c.field ? c.field : "";
            const bool slot_field = c.kind == TKind::kSlot;
            const bool link =
                field == "previous slot" || field == "next slot" || field == "first slot" || field == "last slot";
            const bool component = field == "first component slot" || field == "second component slot";
            const bool composite_entry = GetParam().part == TPart::kLastEntry;
            for (const Outcome* h : {&r.o, &r.opened_before}) {
                SCOPED_TRACE(h == &r.o ? "opened after the damage" : "open before the damage");
                EXPECT_EQ("", h->walk_fault);
                if (!slot_field) continue;
                EXPECT_EQ("", h->bad_bar);
                EXPECT_TRUE(h->open_rc == 0 || h->open_rc == 2) << h->open_rc << " " << h->message;
                EXPECT_EQ(Sorted(all), Sorted(h->symbols)) << "every security listed once";
                const bool list_told = (h->open_rc == 2 && StartsWith(h->message, "~KXDB.SEC: ")) ||
                                       (h->list_rc == -352 && StartsWith(h->list_message, "~KXDB.SEC: "));
                if (link && r.changed) {
                    EXPECT_TRUE(list_told) << h->open_rc << " " << h->message << " / " << h->list_rc << " "
                                           << h->list_message;
                }
                if (component && composite_entry && r.changed && h->open_rc == 0) {
                    ASSERT_EQ(1u, h->refused.size()) << "the composite is refused";
                    const std::string told = first_component + " -352 ~KXDB.SEC: slot 7 (" + first_component + "/" +
                                             second_component + " D) has slot ";
                    EXPECT_TRUE(StartsWith(h->refused[0], told)) << h->refused[0];
                    EXPECT_EQ(other_bars, h->bars);
                } else {
                    EXPECT_EQ(std::vector<std::string>{}, h->refused) << "every security read";
                    EXPECT_EQ(every_bar, h->bars);
                }
            }
            if (HasFailure()) return;
            continue;
        }
        o = r.o;
        if (o.open_rc < 0 || o.open_rc == 2) {
            // The message names the file the library found damaged, and says
            // what is wrong with it.
            const std::string named = o.file.substr(o.file.find_last_of('/') + 1);
            EXPECT_FALSE(named.empty()) << o.open_rc << " " << o.message;
            EXPECT_EQ(0u, o.message.rfind(named + ": ", 0)) << o.open_rc << " " << o.message;
        }
        // The library hands a data record out as it is stored: a damaged date
        // is for the market-data reader to judge, which ends its bars there.
        if (layout.role != TRole::kData || c.what.find(" date ") == std::string::npos) {
            EXPECT_EQ("", o.bad_bar);
        }
        if (layout.role == TRole::kData && c.whole_records >= 0) {
            EXPECT_EQ(other_bars + static_cast<size_t>(c.whole_records), o.bars) << "bars up to the cut";
        }
        // A refusal writes nothing; a folder opened keeps every security its
        // master files listed, in their order, with its data file.
        if (o.open_rc < 0) {
            EXPECT_TRUE(r.masters_kept) << "a refused folder's master files changed";
        }
        if (working) {
            // The master files are whole: damage of a working file is
            // mended from them, and the folder opens with every security
            // and all its bars (a composite's factor that is no usable
            // number in its slot among them: the master files' factors
            // outvote it). Only files of a newer library are refused.
            if (o.open_rc != -247) {
                EXPECT_TRUE(o.open_rc == 0 || o.open_rc == 2) << o.open_rc << " " << o.message;
                // (A symbol damaged is listed as it reads: no check can tell
                // it from a caller's rename.)
                EXPECT_EQ(all.size(), o.symbols.size()) << "every security listed once";
                EXPECT_EQ(every_bar, o.bars) << "every security read";
            }
            EXPECT_EQ(SecuritiesKept(Securities(whole_masters)), SecuritiesKept(r.after));
        } else {
            // As they listed them, or healed: the other copies decided the
            // damaged entry's security, which the last close wrote whole.
            EXPECT_TRUE(r.after == r.before || r.after == Securities(whole_masters));
        }
        // An entry of a master file damaged while the folder is closed
        // leaves the others standing: the folder opens with every other
        // security, each read or refused alone with a text, and what is left
        // out is told, naming the master file. Only a newer library's entry
        // refuses the whole folder.
        const bool entry_part = GetParam().part == TPart::kFirstEntry || GetParam().part == TPart::kLastEntry;
        if (layout.role == TRole::kMaster && entry_part && o.open_rc != -247) {
            EXPECT_TRUE(o.open_rc == 0 || o.open_rc == 2) << "a folder of intact securities refused: " << o.open_rc
                                                          << " " << o.message;
            if (o.open_rc >= 0 && o.symbols.size() != all.size()) {
                EXPECT_GT(all.size(), o.symbols.size());
                EXPECT_EQ(2, o.open_rc) << "a security left out without a word";
                EXPECT_TRUE(StartsWith(o.message, "MASTER: ") || StartsWith(o.message, "EMASTER: ") ||
                            StartsWith(o.message, "XMASTER: "))
                    << o.message;
            }
            for (const std::string& refused : o.refused)
                EXPECT_NE(std::string::npos, refused.find(": ")) << "refused without a text: " << refused;
        }
        EXPECT_EQ("", o.walk_fault);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamageWalk, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<TWalk>& info) {
                             std::string name;
                             for (const char* p = info.param.layout->file; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name + WalkName(info.param);
                         });

// A folder of ten securities: AAA to III, daily, data files 1 to 9, each
// with closes of its own (10 k, 10 k + 1, 10 k + 2 for the k-th), and the
// composite AAA / BBB as entry 10 (data file 10, none of its own), as
// MASTER and EMASTER list them. With `spread`, an eleventh: the composite
// AAA - BBB (data file 11).
const char* const kTen[] = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III"};
void WriteTenSecurities(const fs::path& dir, bool spread = false) {
    std::vector<MasterRow> master;
    std::vector<EMasterRow> emaster;
    for (int k = 1; k <= 9; ++k) {
        const std::string symbol = kTen[k - 1];
        master.push_back({static_cast<uint8_t>(k), 5, symbol, 20050103, 20050107, 'D', symbol});
        emaster.push_back({static_cast<uint16_t>(k), 5, symbol, 'D', 20050103, 20050107});
        const float c = 10.0f * k;
        WriteAll(dir / ("F" + std::to_string(k) + ".DAT"),
                 CloseDataFile({{20050103, c}, {20050105, c + 1}, {20050107, c + 2}}));
    }
    master.push_back({10, 5, "AAA over BBB", 20050103, 20050107, 'd', "AAA"});
    emaster.push_back({10, 5, "AAA", 'd', 20050103, 20050107, true, "BBB", '/', 1, 2});
    if (spread) {
        master.push_back({11, 5, "AAA less BBB", 20050103, 20050107, 'd', "AAA"});
        emaster.push_back({11, 5, "AAA", 'd', 20050103, 20050107, true, "BBB", '-', 1, 2});
    }
    WriteAll(dir / "MASTER", MasterFile(master));
    WriteAll(dir / "EMASTER", EMasterFile(emaster));
}

// What a program finds in the folder: the open's result and message, each
// security listed as "symbol: closes" (a composite as "first/second: ...",
// one refused as "symbol refused: result message"), the close's result.
struct TPrices {
    int32_t open_rc = 0;
    std::string message;
    std::vector<std::string> securities;
    int32_t close_rc = 0;
};

std::string PricesInThisProcess(const fs::path& dir) {
    std::string out;
    if (KXDB1_Initialize("Prices", "reader", 9100) != 0) return out;
    uint8_t n = 0;
    const int32_t open_rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
    PutItem(out, std::to_string(open_rc));
    PutItem(out, open_rc == 0 ? std::string() : LibraryMessage(open_rc));
    std::vector<std::string> securities;
    if (open_rc == 0 || open_rc == 2) securities = SecurityCloses(n, true);
    PutList(out, securities);
    PutItem(out, std::to_string(KXDB1_CloseDirectory(n)));
    KXDB1_Shutdown();
    return out;
}

TPrices PricesFrom(const std::string& text, size_t& at) {
    TPrices p;
    const std::string opened = TakeItem(text, at);
    p.open_rc = opened.empty() ? -1 : static_cast<int32_t>(std::stol(opened));
    p.message = TakeItem(text, at);
    p.securities = TakeList(text, at);
    const std::string closed = TakeItem(text, at);
    p.close_rc = closed.empty() ? -1 : static_cast<int32_t>(std::stol(closed));
    return p;
}

// The same in a child process, within a time bound; `times` programs one
// after another, each opening the folder the one before closed.
std::vector<TPrices> PricesOf(const fs::path& dir, int times) {
    const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
        std::string out;
        for (int k = 0; k < times; ++k) out += PricesInThisProcess(dir);
        return out;
    });
    if (!run.ended) {
        ADD_FAILURE() << "reading the prices of " << dir << ": " << run.why;
        TPrices p;
        p.open_rc = -1;
        return std::vector<TPrices>(static_cast<size_t>(times), p);
    }
    std::vector<TPrices> out;
    size_t at = 0;
    for (int k = 0; k < times; ++k) out.push_back(PricesFrom(run.text, at));
    return out;
}

TPrices PricesOf(const fs::path& dir) { return PricesOf(dir, 1).front(); }

// One entry of MASTER damaged alone where the EMASTER entry beside it, or
// the data file on disk, still holds the truth (a periodicity no security
// has, a plain security's letter in lower case, a key or a data file another
// entry holds): the copies decide its security, never the order of the
// entries. The folder opens with every security on its own data file, tells
// what MASTER holds and what decided it, and the last close heals MASTER's
// entry, so that the next open finds the folder whole.
TEST_F(Damage, AnEntryTheOtherCopiesDecideIsMendedAndHealed) {
    Bytes quarterly = MasterFile(Rows(3));
    quarterly[2 * kMasterRec + 33] = 'Q';
    Bytes lower = MasterFile(Rows(3));
    lower[2 * kMasterRec + 33] = 'd';  // S2's periodicity, one bit away from 'D'
    std::vector<MasterRow> repeated = Rows(4);
    repeated[2].symbol = "S1";  // entry 3 repeats S1 D
    std::vector<MasterRow> shared = Rows(4);
    shared[3].file = 2;  // entry 4 names S2's data file
    std::vector<EMasterRow> four, three;
    for (int k = 1; k <= 4; ++k) {
        const std::string symbol = "S" + std::to_string(k);
        four.push_back({static_cast<uint16_t>(k), 5, symbol, 'D', 20050103, 20050107});
        if (k <= 3) three.push_back(four.back());
    }
    struct Case {
        const char* what;
        Bytes master, emaster, whole;
        size_t entry;       // the entry damaged, from 1
        const char* told;   // the open's message
    };
    const Case cases[] = {
        {"a periodicity no security has", quarterly, EMasterFile(three), MasterFile(Rows(3)), 2,
         "MASTER: entry 2 (S2) has periodicity 'Q'; EMASTER gives it periodicity 'D'."},
        {"a plain security's letter in lower case, EMASTER missing", lower, {}, MasterFile(Rows(3)), 2,
         "MASTER: entry 2 (S2) has periodicity 'd' and EMASTER holds no composite for it; its data file 2 makes it "
         "a plain security."},
        {"a plain security's letter in lower case", lower, EMasterFile(three), MasterFile(Rows(3)), 2,
         "MASTER: entry 2 (S2) has periodicity 'd' and EMASTER holds no composite for it; EMASTER makes it a plain "
         "security."},
        {"a key an earlier entry holds", MasterFile(repeated), EMasterFile(four), MasterFile(Rows(4)), 3,
         "MASTER: entry 3 (S1) has symbol S1, which entry 1 (S1) has; EMASTER gives it symbol S3."},
        {"a data file an earlier entry names", MasterFile(shared), EMasterFile(four), MasterFile(Rows(4)), 4,
         "MASTER: entry 4 (S4) names data file 2, which entry 2 (S2) names; EMASTER gives it data file 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", c.master);
        if (!c.emaster.empty()) WriteAll(dir_ / "EMASTER", c.emaster);
        const size_t count = c.whole.size() / kMasterRec - 1;
        for (size_t k = 1; k <= count; ++k)
            WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), CloseDataFile({{20050103, 10.0f * k}}));
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_EQ(2, o.open_rc);
        EXPECT_EQ(c.told, o.message);
        EXPECT_EQ((dir_ / "MASTER").string(), o.file);
        EXPECT_EQ(Symbols(static_cast<int>(count)), o.symbols);
        EXPECT_EQ(std::vector<std::string>{}, o.refused);
        EXPECT_EQ(count, o.bars) << "each on its own data file";
        EXPECT_EQ(0, o.close_rc);
        const Bytes healed = ReadAll(dir_ / "MASTER");
        ASSERT_EQ(c.whole.size(), healed.size());
        const auto at = static_cast<std::ptrdiff_t>(c.entry * kMasterRec);
        EXPECT_EQ(Bytes(c.whole.begin() + at, c.whole.begin() + at + kMasterRec),
                  Bytes(healed.begin() + at, healed.begin() + at + kMasterRec))
            << "MASTER's entry healed";
        const TPrices again = PricesOf(dir_);
        EXPECT_EQ(0, again.open_rc) << again.message;
        std::vector<std::string> own;
        for (size_t k = 1; k <= count; ++k) own.push_back("S" + std::to_string(k) + ": " + std::to_string(10 * k));
        EXPECT_EQ(own, again.securities);
    }
}

class HeldDamage : public Damage {
protected:
    // The folder of ten securities once opened and closed through the
    // library (its master files as the library writes them), and what a
    // program reads in it: every security on its own prices.
    void SetUp() override {
        Damage::SetUp();
        WriteTenSecurities(dir_, spread_);
        const TPrices whole = PricesOf(dir_);
        ASSERT_EQ(0, whole.open_rc) << whole.message;
        ASSERT_EQ(spread_ ? 11u : 10u, whole.securities.size());
        ASSERT_EQ("CCC: 30 31 32", whole.securities[2]);
        ASSERT_EQ("III: 90 91 92", whole.securities[8]);
        ASSERT_EQ("AAA/BBB: 0.5 0.52381 0.545455", whole.securities[9]);
        prices_ = Sorted(whole.securities);
        closed_ = Snapshot(dir_);
    }
    // After damage: a program opens the folder, is told (2) what was mended,
    // and reads every security on its own prices; the folder it leaves opens
    // whole.
    void ExpectMendedWhole(const std::string& told) {
        const TPrices mended = PricesOf(dir_);
        EXPECT_EQ(2, mended.open_rc) << mended.message;
        EXPECT_EQ(told, mended.message.substr(0, told.size())) << mended.message;
        EXPECT_EQ(prices_, Sorted(mended.securities));
        EXPECT_EQ(0, mended.close_rc);
        const TPrices again = PricesOf(dir_);
        EXPECT_EQ(0, again.open_rc) << again.message;
        EXPECT_EQ(prices_, Sorted(again.securities));
    }
    // After damage while a second program held the folder, and its last
    // close: the close told the damage and wrote the master files as the
    // copies decide them, byte for byte those of the whole folder, and left
    // no working files; the next program finds the folder whole, every
    // security on its own prices.
    void ExpectHealedWhole(THolder& holder, const Files& masters) {
        EXPECT_FALSE(holder.Release()) << "the holder's close tells the damage it mended";
        EXPECT_TRUE(Masters(dir_) == masters) << "the master files differ from the whole folder's";
        EXPECT_FALSE(HasWorkingFiles(dir_));
        const TPrices again = PricesOf(dir_);
        EXPECT_EQ(0, again.open_rc) << again.message;
        EXPECT_EQ(prices_, Sorted(again.securities));
    }
    bool spread_ = false;  // the folder holds the composite AAA - BBB too
    std::vector<std::string> prices_;
    Files closed_;
};

// A field of the security file damaged while a second program holds the
// folder: the header's count of slots lowered (the securities after it
// would leave the master files), a plain security's data file number made
// another's, 0 or one no security has, a composite's component file made
// one no security has, or another security's. While held, a damaged header
// refuses the open, naming the security file; a damaged slot is decided by
// the master files and the disk, so that every security is read on its own
// prices. The holder's last close writes every security as decided, the
// master files byte for byte as the whole folder's, tells the damage, and
// the next program finds the folder whole.
struct THeldCase {
    const char* what;
    uint32_t slot;  // 0: the header
    size_t offset;
    uint32_t value;
};
const THeldCase kHeldCases[] = {
    {"the header's count of slots lowered to 3", 0, 10, 3},
    {"the header's count of slots set to 0", 0, 10, 0},
    {"CCC's data file number set to BBB's", 3, 69, 2},
    {"CCC's data file number set to 0", 3, 69, 0},
    {"CCC's data file number set to 11, which no security has", 3, 69, 11},
    {"the composite's second component file set to 0xFFFFFFFF", 10, 104, 0xFFFFFFFFu},
    {"the composite's first component file set to 6000", 10, 100, 6000},
    {"the composite's second component file set to CCC's", 10, 104, 3},
};

TEST_F(HeldDamage, TheLastCloseWritesEverySecurityAsTheCopiesDecide) {
    for (const THeldCase& c : kHeldCases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, closed_);
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        const Files masters = Masters(dir_);
        ASSERT_TRUE(PutSecField(dir_, c.slot, c.offset, c.value));
        const TPrices held = PricesOf(dir_);
        if (c.slot == 0) {
            EXPECT_EQ(-352, held.open_rc);
            EXPECT_TRUE(StartsWith(held.message, "~KXDB.SEC: ")) << held.message;
        } else {
            EXPECT_EQ(0, held.open_rc) << held.message;
            EXPECT_EQ(prices_, Sorted(held.securities)) << "every security on its own prices";
        }
        ExpectHealedWhole(holder, masters);
        if (HasFailure()) return;
    }
}

// The security file a killed program left, one slot damaged, MASTER and
// EMASTER whole: a composite of a data file no security has, a plain
// security's data file number made a later or an earlier slot's. The open
// keeps every intact slot, decides the damaged one from the master files and
// the disk, tells it, and every security is there on its own prices.
struct TLeftCase {
    const char* what;
    uint32_t slot;
    size_t offset;
    uint32_t value;
    const char* told;
};
const TLeftCase kLeftCases[] = {
    {"the composite's second component file set to 6000", 10, 104, 6000,
     "~KXDB.SEC: slot 10 (AAA/BBB D) is a composite of data files 1 and 6000; the master files give it data files 1 "
     "and 2."},
    {"AAA's data file number set to BBB's", 1, 69, 2,
     "~KXDB.SEC: slot 1 (AAA D) names data file 2, which slot 2 (BBB D) names; the master files give it data file "
     "1."},
    {"CCC's data file number set to BBB's", 3, 69, 2,
     "~KXDB.SEC: slot 3 (CCC D) names data file 2, which slot 2 (BBB D) names; the master files give it data file "
     "3."},
    {"the composite's second component file set to CCC's", 10, 104, 3,
     "~KXDB.SEC: slot 10 (AAA/BBB D) is a composite of data files 1 and 3; the master files give it data files 1 "
     "and 2."},
};

TEST_F(HeldDamage, AKilledProgramsSecurityFileIsMendedFromWholeMasterFiles) {
    for (const TLeftCase& c : kLeftCases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, closed_);
        DieHoldingFolder(dir_);
        ASSERT_TRUE(PutSecField(dir_, c.slot, c.offset, c.value));
        ExpectMendedWhole(c.told);
        if (HasFailure()) return;
    }
}

// A seeded walk of damage to the fields that name data files and count
// slots (each slot's data file number, the composite's component files, the
// header's counts and list ends), each applied while a second program holds
// the folder, which then closes last: the next program opens the folder
// and reads every security on its own prices. Four shards of a bounded
// number of cases each keep every test short.
class HeldDamageWalk : public HeldDamage, public ::testing::WithParamInterface<int> {};

TEST_P(HeldDamageWalk, TheLastCloseLosesNoSecurity) {
    struct TField {
        const char* name;
        bool header;
        size_t offset;
    };
    const TField fields[] = {{"slots", true, 10},       {"live", true, 14},
                             {"first slot", true, 18},  {"last slot", true, 22},
                             {"file number", false, 69}, {"first component file", false, 100},
                             {"second component file", false, 104}};
    const uint32_t values[] = {0, 1, 2, 3, 9, 10, 11, 12, 255, 256, 6000, 6255, 6256, 0x80000000u, 0xFFFFFFFFu};
    std::mt19937 random(20261216u + static_cast<uint32_t>(GetParam()));
    constexpr int kCases = 10;
    for (int k = 0; k < kCases; ++k) {
        const TField& f = fields[random() % std::size(fields)];
        const uint32_t slot = f.header ? 0 : (f.offset == 69 ? 1 + random() % 10 : 10);
        const uint32_t value = random() % 4 == 0 ? static_cast<uint32_t>(random()) : values[random() % std::size(values)];
        SCOPED_TRACE(std::string(f.name) + " of slot " + std::to_string(slot) + " set to " + std::to_string(value));
        Restore(dir_, closed_);
        {
            THolder holder(dir_);
            ASSERT_TRUE(holder.Held());
            ASSERT_TRUE(PutSecField(dir_, slot, f.offset, value));
            holder.Release();
        }
        const TPrices after = PricesOf(dir_);
        EXPECT_TRUE(after.open_rc == 0 || after.open_rc == 2) << after.open_rc << " " << after.message;
        EXPECT_EQ(prices_, Sorted(after.securities));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, HeldDamageWalk, ::testing::Range(0, 4));

// Bytes of the security file a test writes in place: `width` bytes of
// `value`, little-endian, at `offset` of slot `slot`.
struct TPut {
    uint32_t slot;
    size_t offset;
    int width;
    uint32_t value;
};

bool PutSecBytes(const fs::path& dir, const std::vector<TPut>& puts) {
    Bytes sec = ReadAll(dir / "~KXDB.SEC");
    for (const TPut& p : puts) {
        const size_t at = p.slot * kSecRec + p.offset;
        if (sec.size() < at + static_cast<size_t>(p.width)) return false;
        for (int i = 0; i < p.width; ++i) sec[at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    }
    WriteAll(dir / "~KXDB.SEC", sec);
    return true;
}

// The folder of eleven securities: the ten and the composite AAA - BBB.
class KeyDamage : public HeldDamage {
protected:
    KeyDamage() { spread_ = true; }
};

// Damage of a slot's fields that the master files list, which no export
// changes while the security lives: a composite's operator made another
// composite's, a symbol made another security's, a component's periodicity,
// a fields mask the data file does not have, two data file numbers swapped,
// a composite moved to a number nobody has beside damage of the list. Held
// by a second program, the master files and the disk decide the damaged
// slot: every security is listed once under its own key and read on its own
// prices; the holder's last close writes the master files as they were,
// tells the damage, and the next open finds the folder whole. Left by a
// killed program, the next open decides the slot from the master files
// field by field and tells it; every security is there on its own prices,
// and the folder the open leaves opens whole.
struct TKeyCase {
    const char* what;
    std::vector<TPut> puts;
    bool held;         // also tried while a second program holds the folder
    const char* told;  // the start of what the mending open tells
};
const TKeyCase kKeyCases[] = {
    {"the composite AAA/BBB's operator made '-'", {{10, 91, 1, '-'}}, true,
     "~KXDB.SEC: slot 10 (AAA-BBB D) has operator '-'; the master files give it operator '/'."},
    {"CCC's symbol made BBB", {{3, 5, 4, 0x00424242u}}, true,
     "~KXDB.SEC: slot 3 (BBB D) has symbol BBB, which slot 2 (BBB D) has; the master files give it symbol CCC."},
    {"the component BBB's periodicity made 'M'", {{2, 66, 1, 'M'}}, true,
     "~KXDB.SEC: slot 2 (BBB M) has periodicity 'M'; the master files give it periodicity 'D'."},
    {"the component BBB's periodicity made 'W'", {{2, 66, 1, 'W'}}, true,
     "~KXDB.SEC: slot 2 (BBB W) has periodicity 'W'; the master files give it periodicity 'D'."},
    {"DDD's fields mask made 0x3F, its data file of five fields", {{4, 74, 2, 0x3F}}, true,
     "~KXDB.SEC: slot 4 (DDD D) has fields mask 63 of 24-byte records, its data file 4 holds 20-byte records; the "
     "master files give it fields mask 31."},
    {"AAA's and CCC's data file numbers swapped", {{1, 69, 4, 3}, {3, 69, 4, 1}}, true,
     "~KXDB.SEC: slot 1 (AAA D) names data file 3, which slot 3 (CCC D) names; the master files give it data file "
     "1."},
    {"the composite AAA/BBB moved to file number 15, and EEE's list link cut", {{10, 69, 4, 15}, {5, 166, 4, 0}},
     false, "~KXDB.SEC: slot 10 (AAA/BBB D) names data file 15; the master files give it data file 10."},
};

TEST_F(KeyDamage, ASlotTheMasterFilesListOtherwiseIsDecidedByThem) {
    for (const TKeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        if (c.held) {
            SCOPED_TRACE("held by a second program, which closes last");
            Restore(dir_, closed_);
            THolder holder(dir_);
            ASSERT_TRUE(holder.Held());
            const Files masters = Masters(dir_);
            ASSERT_TRUE(PutSecBytes(dir_, c.puts));
            const TPrices held = PricesOf(dir_);
            EXPECT_EQ(0, held.open_rc) << held.message;
            EXPECT_EQ(prices_, Sorted(held.securities)) << "every security listed once, on its own prices";
            ExpectHealedWhole(holder, masters);
        }
        {
            SCOPED_TRACE("as a killed program left it");
            Restore(dir_, closed_);
            DieHoldingFolder(dir_);
            ASSERT_TRUE(PutSecBytes(dir_, c.puts));
            ExpectMendedWhole(c.told);
        }
        if (HasFailure()) return;
    }
}

// Every field of the security file's header and of two of its slots (the
// component BBB, slot 2, and the composite AAA/BBB, slot 10), as the damage
// walk damages each field of its kind, and each field of those slots as a
// neighbour holds it (CCC's, the composite AAA-BBB's); each applied while a
// second program holds the folder, which then closes last, and as a killed
// program left it, each followed by a fresh open and another. A case passes
// only when, after the damage, every security it leaves intact is listed on
// its own prices, and the damaged one (with the composites of a damaged
// component) is mended or refused alone with a text naming the security file
// and a slot; while held, none is read on another's prices and an intact one
// is refused nowhere. The fresh open leaves master files the next open takes
// without a word, on the same prices. The cases are dealt out to shards, each
// within the time rules.
struct TSlotWalkCase {
    std::string what;
    std::function<void(Bytes&)> damage;
    uint32_t slot;  // 0: the header
    bool changeable;  // a field the exports change while the folder is held: read on prices of its own
};

constexpr int kSlotWalkShards = 32;

std::vector<TSlotWalkCase> SlotWalkCases() {
    const TLayout* sec = &LayoutOf("~KXDB.SEC");
    const size_t records = 12;  // the header and eleven slots
    const std::vector<std::string> changeable = {
        "name",       "price fraction", "first factor",  "second factor",   "base date",       "first date",
        "first time", "last date",      "last time",     "session start",   "session end",     "additional date",
        "additional value", "star",     "large file",    "carried bytes"};
    auto is_changeable = [&](const char* name) {
        return std::find(changeable.begin(), changeable.end(), name) != changeable.end();
    };
    std::vector<TSlotWalkCase> out;
    for (const TField& f : sec->header)
        for (TCase& c : FieldCases(f, f.offset, records, "the header's "))
            out.push_back({c.what, c.damage, 0, false});
    const std::pair<uint32_t, uint32_t> slots[] = {{2, 3}, {10, 11}};
    for (const auto& [slot, neighbour] : slots)
        for (const TField& f : sec->entry) {
            const std::string where = "slot " + std::to_string(slot) + "'s ";
            for (TCase& c : FieldCases(f, slot * kSecRec + f.offset, records, where)) {
                // Of the slot numbers a link may name, the ends, its own and
                // its neighbours' (the damage walk tries every one).
                const std::string numbered = where + f.name + " slot ";
                if (c.what.rfind(numbered, 0) == 0) {
                    const uint32_t named = static_cast<uint32_t>(std::stoul(c.what.substr(numbered.size())));
                    if (named != 1 && named != 11 && (named + 1 < slot || named > slot + 1)) continue;
                }
                out.push_back({c.what, c.damage, slot, is_changeable(f.name)});
            }
            out.push_back({where + f.name + " as slot " + std::to_string(neighbour) + "'s",
                           [from = neighbour * kSecRec + f.offset, to = slot * kSecRec + f.offset, w = f.width](Bytes& b) {
                               std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), w,
                                           b.begin() + static_cast<std::ptrdiff_t>(to));
                           },
                           slot, is_changeable(f.name)});
        }
    return out;
}

class SlotDamageWalk : public KeyDamage, public ::testing::WithParamInterface<int> {
protected:
    // The securities a damage of `slot` may leave other than whole: its own
    // and, of a component, its composites (as the whole folder lists them).
    static std::vector<std::string> Touched(uint32_t slot) {
        if (slot == 2) return {"BBB", "AAA/BBB", "AAA-BBB"};
        if (slot == 10) return {"AAA/BBB"};
        return {};
    }
    static std::string Label(const std::string& entry) { return entry.substr(0, entry.find_first_of(": ")); }
    static std::string PricesPart(const std::string& entry) {
        const size_t at = entry.find(':');
        return at == std::string::npos ? std::string() : entry.substr(at);
    }
    // What is wrong with what a program found after damage of `c.slot`, as
    // the walk takes it; empty when nothing is. `fresh`: a program that
    // opened the folder after the holder's last close (or the killed
    // program), which must list every security.
    std::string Fault(const TPrices& p, const TSlotWalkCase& c, bool fresh) const {
        // While held, a damaged header refuses the open, told; a fresh open
        // refuses only a newer library's security file.
        if (fresh && p.open_rc < 0 && p.open_rc != -247)
            return "the open answers " + std::to_string(p.open_rc) + " " + p.message;
        if (p.open_rc != 0 && !StartsWith(p.message, "~KXDB.SEC: "))
            return "the open answers " + std::to_string(p.open_rc) + " " + p.message + ", naming no security file";
        if (p.open_rc < 0) return {};
        const std::vector<std::string> touched = Touched(c.slot);
        std::vector<std::string> left = p.securities;
        for (const std::string& whole : prices_) {
            if (std::find(touched.begin(), touched.end(), Label(whole)) != touched.end()) continue;
            const auto it = std::find(left.begin(), left.end(), whole);
            if (it == left.end()) return "the intact " + whole + " is not listed on its prices";
            left.erase(it);
        }
        if (fresh && left.size() != touched.size())
            return std::to_string(left.size()) + " listed besides the intact ones, of " + std::to_string(touched.size());
        if (left.size() > touched.size()) return std::to_string(left.size()) + " listed besides the intact ones";
        for (const std::string& e : left) {
            if (e.find(" refused: ") != std::string::npos) {
                if (e.find(" refused: -352 ~KXDB.SEC: slot ") == std::string::npos) return e + ": told without its slot";
                continue;
            }
            if (std::binary_search(prices_.begin(), prices_.end(), e)) continue;
            if (!c.changeable) return e + ": not its own prices";
            for (const std::string& other : prices_)
                if (PricesPart(other) == PricesPart(e)) return e + ": another's prices";
        }
        return {};
    }
};

TEST_P(SlotDamageWalk, EveryDamageEndsMendedOrRefusedAlone) {
    const bool held = GetParam() % 2 == 0;
    const int shard = GetParam() / 2;
    const std::vector<TSlotWalkCase> all = SlotWalkCases();
    Restore(dir_, closed_);
    DieHoldingFolder(dir_);
    const Files left = Snapshot(dir_);  // the working files a killed program leaves
    for (size_t k = static_cast<size_t>(shard); k < all.size(); k += kSlotWalkShards) {
        const TSlotWalkCase& c = all[k];
        SCOPED_TRACE(c.what + (held ? ", held by a second program that closes last" : ", as a killed program left it"));
        Bytes sec;
        if (held) {
            Restore(dir_, closed_);
            THolder holder(dir_);
            ASSERT_TRUE(holder.Held());
            const Files masters = Masters(dir_);
            sec = ReadAll(dir_ / "~KXDB.SEC");
            c.damage(sec);
            WriteAll(dir_ / "~KXDB.SEC", sec);
            const TPrices during = PricesOf(dir_);
            EXPECT_EQ("", Fault(during, c, false)) << "while held";
            if (!holder.Release()) {
                EXPECT_TRUE(Masters(dir_) == masters) << "a close that tells damage wrote master files";
            }
        } else {
            Restore(dir_, left);
            sec = ReadAll(dir_ / "~KXDB.SEC");
            c.damage(sec);
            WriteAll(dir_ / "~KXDB.SEC", sec);
        }
        const std::vector<TPrices> opens = PricesOf(dir_, 2);
        const TPrices& fresh = opens[0];
        EXPECT_EQ("", Fault(fresh, c, true)) << "the fresh open";
        if (fresh.open_rc == 0 || fresh.open_rc == 2) {
            const TPrices& again = opens[1];
            EXPECT_EQ(0, again.open_rc) << again.message;
            EXPECT_EQ(Sorted(fresh.securities), Sorted(again.securities)) << "the next open";
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SlotDamageWalk, ::testing::Range(0, 2 * kSlotWalkShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param % 2 == 0 ? "Held" : "Killed") +
                                    std::to_string(info.param / 2);
                         });

// A composite's factor that is no finite number or beyond what prices can
// be scaled by, in the security file while a second program holds the
// folder: MASTER and EMASTER, whose factors scale its prices, decide it,
// and it reads its own prices. In EMASTER as the folder opens, where no
// copy gives another: the composite is refused with a text naming its
// slot. Every other security is read on its own prices.
struct TFactorCase {
    const char* what;
    bool emaster;  // else the security file, while held
    size_t offset;
    float factor;
    const char* told;  // null: the composite reads its own prices
};
const TFactorCase kFactorCases[] = {
    {"first factor infinite", false, 92, INFINITY, nullptr},
    {"second factor 1e30", false, 96, 1e30f, nullptr},
    {"EMASTER's first factor NaN", true, 114, NAN, "slot 10 (AAA/BBB D) has first factor nan, which is no number."},
    {"EMASTER's second factor -1e30", true, 118, -1e30f,
     "slot 10 (AAA/BBB D) has second factor -1e+30, beyond what its prices can be scaled by."},
};

TEST_F(HeldDamage, ACompositeWhoseFactorIsNoUsableNumberIsRefusedWithAText) {
    for (const TFactorCase& c : kFactorCases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, closed_);
        uint32_t bits;
        std::memcpy(&bits, &c.factor, 4);
        std::unique_ptr<THolder> holder;
        if (c.emaster) {
            Bytes e = ReadAll(dir_ / "EMASTER");
            ASSERT_EQ(11 * kEMasterRec, e.size());
            for (int i = 0; i < 4; ++i) e[10 * kEMasterRec + c.offset + i] = static_cast<uint8_t>(bits >> (8 * i));
            ::chmod((dir_ / "EMASTER").c_str(), 0644);
            WriteAll(dir_ / "EMASTER", e);
        } else {
            holder = std::make_unique<THolder>(dir_);
            ASSERT_TRUE(holder->Held());
            ASSERT_TRUE(PutSecBytes(dir_, {{10, c.offset, 4, bits}}));
        }
        const TPrices p = PricesOf(dir_);
        EXPECT_EQ(0, p.open_rc) << p.message;
        ASSERT_EQ(10u, p.securities.size());
        for (const std::string& s : p.securities)
            if (StartsWith(s, "AAA/BBB") && c.told) {
                EXPECT_EQ("AAA/BBB refused: -352 ~KXDB.SEC: " + std::string(c.told), s);
            } else {
                EXPECT_TRUE(std::binary_search(prices_.begin(), prices_.end(), s)) << s << ": not its own prices";
            }
        if (HasFailure()) return;
    }
}

}  // namespace
