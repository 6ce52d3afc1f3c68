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
#include <functional>
#include <map>
#include <sstream>

#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

constexpr size_t kMasterRec = 53, kEMasterRec = 192, kXMasterRec = 150, kSecRec = 178;

// An XMASTER of daily securities with five fields, file numbers from 256.
struct XRow { uint32_t file; std::string symbol; };
Bytes XMasterFile(const std::vector<XRow>& rows, int64_t count = -1, int64_t count_again = -1) {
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
        PutText(e, r.symbol, 46, 0);
        e.push_back('D');
        PutU16(e, 0);
        PutU32(e, r.file);
        e.push_back(0);
        PutU16(e, 0x1F);
        PutZeros(e, 15 + 1 + 4 + 4 + 4 + 4);
        PutU32(e, 20050103);  // base date
        PutU32(e, 20050103);  // first date
        PutU32(e, 0);
        PutU32(e, 20050107);  // last date
        PutZeros(e, kXMasterRec - e.size());
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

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
// file it names (of a refusal, or of damage mended), the symbols listed, the
// bars read, and any bar whose date is impossible.
struct Outcome {
    int32_t open_rc = 0;
    std::string message;
    std::string file;
    std::vector<std::string> symbols;
    size_t bars = 0;
    std::string bad_bar;
    int32_t close_rc = 0;
};

// The bars are read from the securities from list position `read_from` on.
Outcome OpenListReadClose(const fs::path& dir, size_t read_from = 0) {
    Outcome o;
    if (KXDB1_Initialize("Walk", "walker", 9100) != 0) {
        o.open_rc = 1;
        return o;
    }
    uint8_t n = 0;
    o.open_rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
    if (o.open_rc != 0) {
        char text[256] = {};
        KXDB1_GetErrorMessage(o.open_rc, text, sizeof text - 1);
        o.message = text;
        char file[1024] = {};
        if (KXDB2_GetLastFailedFile(file, sizeof file) > 0) o.file = file;
    }
    if (o.open_rc == 0 || o.open_rc == 2) {  // opened, or opened with damage mended
        std::vector<KXDBSecurityHandle> handles(7000);
        int32_t count = 0;
        KXDB2_GetSecurityHandles(n, 0, static_cast<int32_t>(handles.size()), handles.data(), &count);
        handles.resize(static_cast<size_t>(std::max(count, 0)));
        for (size_t k = 0; k < handles.size(); ++k) {
            const KXDBSecurityHandle h = handles[k];
            KXDBSecurityInfo info;
            std::memset(&info, 0, sizeof info);
            info.size = sizeof info;
            if (KXDB1_GetSecurityInfo(h, &info) == 0) o.symbols.push_back(info.symbol);
            if (k < read_from || KXDB1_LockSecurity(h, KXDB_LOCK_READ) != 0) continue;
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

using Files = std::map<std::string, Bytes>;

Files Snapshot(const fs::path& dir) {
    Files f;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) f[e.path().filename().string()] = ReadAll(e.path());
    return f;
}

void Restore(const fs::path& dir, const Files& files) {
    for (auto& e : fs::directory_iterator(dir)) {
        ::chmod(e.path().c_str(), 0644);
        fs::remove_all(e.path());
    }
    for (auto& [name, bytes] : files) WriteAll(dir / name, bytes);
}

const char* const kMasters[] = {"MASTER", "EMASTER", "XMASTER"};

Files Masters(const fs::path& dir) {
    Files f;
    for (const char* m : kMasters)
        if (fs::exists(dir / m)) f[m] = ReadAll(dir / m);
    return f;
}

// The securities the master files list, in order: the data file number and
// symbol of each whole entry that is not empty, MASTER's and then XMASTER's,
// whatever their counts say.
std::vector<std::pair<uint32_t, std::string>> Listed(const Files& masters) {
    std::vector<std::pair<uint32_t, std::string>> out;
    auto text = [](const Bytes& b, size_t at, size_t width) {
        std::string t(reinterpret_cast<const char*>(&b[at]), width);
        t = t.substr(0, t.find('\0'));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    if (auto m = masters.find("MASTER"); m != masters.end())
        for (size_t at = kMasterRec; at + kMasterRec <= m->second.size(); at += kMasterRec)
            if (m->second[at] || m->second[at + 3] || m->second[at + 7])
                out.emplace_back(m->second[at], text(m->second, at + 36, 14));
    if (auto x = masters.find("XMASTER"); x != masters.end())
        for (size_t at = kXMasterRec; at + kXMasterRec <= x->second.size(); at += kXMasterRec)
            out.emplace_back(U32(x->second, at + 65), text(x->second, at + 1, 15));
    return out;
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

// A count word that reads fewer securities than the file holds is taken from
// the file: every security is listed, read, and listed again in the master
// files after the last close.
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

// A count that claims more than the file holds, a part of an entry, or an
// empty entry among securities: the folder is refused with a message that
// names the damaged file, and no master file is touched.
TEST_F(Damage, MasterFilesThatHoldLessThanTheyClaimAreRefusedUntouched) {
    Bytes cut = MasterFile(Rows(4));
    cut.resize(cut.size() - kMasterRec / 2);
    Bytes hole = MasterFile(Rows(4));
    std::fill(hole.begin() + 2 * kMasterRec, hole.begin() + 3 * kMasterRec, 0);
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
        {"MASTER with an empty entry among securities", hole, {}},
        {"XMASTER count above its entries", MasterFile(Rows(4)), XMasterFile({{256, "X256"}}, 2, 2)},
        {"XMASTER second count above its entries", MasterFile(Rows(4)), XMasterFile({{256, "X256"}}, 1, 9)},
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

// One bit of MASTER, EMASTER or XMASTER that makes a security look like a
// composite without its components, or a composite lose a component: the
// folder is refused, told which file and entry and what is wrong, and no
// master file changes (no security is dropped from them).
TEST_F(Damage, ACompositeWithoutItsComponentsIsRefusedNotDropped) {
    Bytes lower = MasterFile(Rows(3));
    lower[2 * kMasterRec + 33] = 'd';  // S2's periodicity, one bit away from 'D'
    Bytes x = XMasterFile({{256, "X256"}, {257, "X257"}, {258, "X258"}});
    // X258 a composite of X256 twice.
    x[3 * kXMasterRec + 140] = 1;
    x[3 * kXMasterRec + 87] = '/';
    std::memcpy(&x[3 * kXMasterRec + 96], "\x00\x01\x00\x00\x00\x01\x00\x00", 8);
    struct Case {
        const char* what;
        Bytes master, emaster, xmaster;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"a plain security's letter in lower case, EMASTER missing", lower, {}, {}, "MASTER",
         "MASTER: entry 2 (S2) has periodicity 'd' and EMASTER holds no composite for it."},
        {"a plain security's letter in lower case",
         lower, EMasterFile({{1, 5, "S1", 'D', 20050103, 20050107}, {2, 5, "S2", 'D', 20050103, 20050107},
                             {3, 5, "S3", 'D', 20050103, 20050107}}), {}, "MASTER",
         "MASTER: entry 2 (S2) has periodicity 'd' and EMASTER holds no composite for it."},
        {"a composite of no components", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(0, 0)), {},
         "EMASTER", "EMASTER: entry 3 (S1) is a composite without two components."},
        {"a composite of one component twice", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(2, 2)),
         {}, "EMASTER", "EMASTER: entry 3 (S1) is a composite of data file 2 twice."},
        {"a composite without an operator", MasterFile(kCompositeMaster),
         EMasterFile(CompositeEMaster(1, 2, '\0')), {}, "EMASTER",
         "EMASTER: entry 3 (S1) is a composite with operator byte 0x00."},
        {"a composite of a data file nobody has", MasterFile(kCompositeMaster), EMasterFile(CompositeEMaster(1, 9)),
         {}, "EMASTER",
         "EMASTER: entry 3 (S1/S2 D) is a composite of data file 9, which no security of its periodicity has."},
        {"an XMASTER composite of one component twice", MasterFile(Rows(3)), {}, x, "XMASTER",
         "XMASTER: entry 3 (X258) is a composite of data file 256 twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", c.master);
        if (!c.emaster.empty()) WriteAll(dir_ / "EMASTER", c.emaster);
        if (!c.xmaster.empty()) WriteAll(dir_ / "XMASTER", c.xmaster);
        for (int k = 1; k <= 3; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
        for (int k = 256; k <= 258; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".MWD"), DataFile(5, kDates));
        const Files before = Snapshot(dir_);
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_GT(0, o.open_rc);
        EXPECT_EQ(c.message, o.message);
        EXPECT_EQ((dir_ / c.file).string(), o.file);
        EXPECT_EQ(before, Snapshot(dir_));
        EXPECT_FALSE(HasWorkingFiles(dir_));
    }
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

// A folder refused for a duplicate security keeps its master files byte for
// byte: EMASTER is neither made nor brought in step with MASTER.
TEST_F(Damage, AFolderRefusedForADuplicateKeepsItsMasterFiles) {
    std::vector<MasterRow> rows = Rows(4);
    rows[2].symbol = "S1";  // entry 3 repeats S1 D
    const Bytes emaster = EMasterFile({{1, 5, "S1", 'D', 20050103, 20050107}, {2, 5, "S2", 'D', 20050103, 20050107},
                                       {3, 5, "S3", 'D', 20050103, 20050107}, {4, 5, "S4", 'D', 20050103, 20050107}});
    for (bool with_emaster : {false, true}) {
        SCOPED_TRACE(with_emaster ? "with EMASTER" : "without EMASTER");
        Restore(dir_, {});
        WriteAll(dir_ / "MASTER", MasterFile(rows));
        if (with_emaster) WriteAll(dir_ / "EMASTER", emaster);
        for (int k = 1; k <= 4; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), DataFile(5, kDates));
        const Files before = Snapshot(dir_);
        const Outcome o = OpenListReadClose(dir_);
        EXPECT_EQ(-199, o.open_rc);
        EXPECT_EQ("MASTER: entry 3 (S1 D) repeats the security of entry 1.", o.message);
        EXPECT_EQ((dir_ / "MASTER").string(), o.file);
        EXPECT_EQ(before, Snapshot(dir_));
        EXPECT_EQ(with_emaster, fs::exists(dir_ / "EMASTER"));
    }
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
        {"a plain security", 4, "~KXDB.SEC: slot 4 (S4) was marked deleted while its data file 4 is there; it is kept."},
        {"a component", 2, "~KXDB.SEC: slot 2 (S2) was marked deleted while its data file 2 is there; it is kept."},
        {"a composite", 3, "~KXDB.SEC: slot 3 (S1) was marked deleted while still chained to its components; it is kept."},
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

// ---- the damage walk ----

// One numeric field of a file's layout.
struct TField {
    const char* name;
    size_t offset;
    int width;  // 1, 2 or 4 bytes, little-endian
};

// A file as the library lays it out: a header and records of one size each
// (the header is a record too), and the fields of both worth damaging.
// What a file is to the folder: a master file; a data file, whose cut keeps
// the bars before it; a working file, which lives only while the folder is
// open and is walked as a program that died left it.
enum class TRole { kMaster, kData, kWorking };

struct TLayout {
    const char* file;
    size_t record;
    TRole role;
    std::vector<TField> header;
    std::vector<TField> entry;
};

const TLayout kLayouts[] = {
    {"MASTER", kMasterRec, TRole::kMaster,
     {{"count", 0, 2}, {"highest file number", 2, 2}, {"folder id", 49, 4}},
     {{"file number", 0, 1}, {"kind", 1, 2}, {"record width", 3, 1}, {"field count", 4, 1}, {"interval", 34, 2}}},
    {"EMASTER", kEMasterRec, TRole::kMaster,
     {{"count", 0, 2}, {"highest file number", 2, 2}, {"folder id", 49, 4}},
     {{"format mark", 0, 2}, {"file number", 2, 2}, {"field count", 6, 1}, {"fields mask", 7, 2},
      {"interval", 62, 2}, {"composite", 88, 2}, {"first component", 122, 2}, {"second component", 124, 2},
      {"price fraction", 130, 1}}},
    {"XMASTER", kXMasterRec, TRole::kMaster,
     {{"magic", 0, 4}, {"version", 4, 2}, {"folder id", 6, 4}, {"count", 10, 4}, {"second count", 14, 4},
      {"next file number", 18, 4}},
     {{"in use", 0, 1}, {"interval", 63, 2}, {"file number", 65, 4}, {"fields mask", 70, 2},
      {"first component", 96, 4}, {"second component", 100, 4}, {"composite", 140, 1}}},
    {"F1.DAT", 20, TRole::kData, {{"zero word", 0, 2}, {"count", 2, 2}}, {}},
    {"F256.MWD", 20, TRole::kData, {{"zero word", 0, 2}, {"count", 2, 2}}, {}},
    {"~KXDB.SEC", kSecRec, TRole::kWorking,
     {{"magic", 0, 4}, {"version", 4, 2}, {"folder id", 6, 4}, {"slots", 10, 4}, {"live", 14, 4},
      {"first slot", 18, 4}, {"last slot", 22, 4}, {"next file number", 26, 4}, {"needed version", 75, 2}},
     {{"in use", 0, 1}, {"slot", 1, 4}, {"interval", 67, 2}, {"file number", 69, 4}, {"fields mask", 74, 2},
      {"first component slot", 154, 4}, {"second component slot", 158, 4}, {"previous slot", 162, 4},
      {"next slot", 166, 4}, {"first chain", 170, 4}, {"second chain", 174, 4}}},
    {"~KXDB.INX", 38, TRole::kWorking, {{"magic", 0, 4}, {"version", 4, 2}, {"folder id", 6, 4}, {"count", 10, 4}},
     {{"interval", 32, 2}, {"slot", 34, 4}}},
    {"~KXDB.LCK", 37, TRole::kWorking, {{"magic", 0, 4}, {"version", 4, 2}, {"folder id", 6, 4}, {"count", 10, 4}},
     {{"type", 0, 1}, {"holders", 1, 4}}},
    {"~KXDB.USR", 71, TRole::kWorking,
     {{"magic", 0, 4}, {"version", 4, 2}, {"folder id", 6, 4}, {"users", 10, 2}, {"records", 12, 2},
      {"capacity", 15, 2}},
     {{"in use", 0, 1}, {"instance", 1, 4}}},
};

void PutField(Bytes& b, size_t at, int width, uint64_t value) {
    for (int i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One damaged file of the folder.
struct TCase {
    std::string what;
    std::function<void(Bytes&)> damage;
    int whole_records = -1;  // of a cut: the records after the header it keeps
};

std::vector<TCase> CasesOf(const TLayout& layout, size_t file_size) {
    std::vector<TCase> cases;
    const size_t records = file_size / layout.record;  // the header included
    auto values = [records](int width) {
        const uint64_t max = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
        return std::vector<std::pair<const char*, uint64_t>>{
            {"0", 0}, {"1", 1}, {"largest", max}, {"negative", (max >> 1) + 1}, {"one past the file", records}};
    };
    auto add_fields = [&](const std::vector<TField>& fields, size_t base, const std::string& where) {
        for (const TField& f : fields)
            for (auto [label, v] : values(f.width))
                cases.push_back({where + f.name + " " + label,
                                 [at = base + f.offset, w = f.width, v = v](Bytes& b) { PutField(b, at, w, v); }});
    };
    add_fields(layout.header, 0, "header ");
    if (records >= 2) {
        add_fields(layout.entry, layout.record, "first entry ");
        add_fields(layout.entry, (records - 1) * layout.record, "last entry ");
    }
    for (size_t k = 0; k <= records; ++k) {
        const size_t at = k * layout.record;
        const int kept = k == 0 ? 0 : static_cast<int>(k) - 1;
        if (at < file_size)
            cases.push_back({"cut to " + std::to_string(k) + " records", [at](Bytes& b) { b.resize(at); }, kept});
        if (at + layout.record / 2 < file_size)
            cases.push_back({"cut inside record " + std::to_string(k),
                             [at = at + layout.record / 2](Bytes& b) { b.resize(at); }, kept});
    }
    return cases;
}

void PrintTo(const TLayout& layout, std::ostream* os) { *os << layout.file; }

class DamageWalk : public Damage, public ::testing::WithParamInterface<TLayout> {};

// Every field of the layout set in turn to 0, 1, its largest value, a
// negative one and one past the file, and the file cut at every record
// boundary and inside every record. Each case ends in the folder's bars, a
// refusal with a message, or bars up to the damage; the master files after
// it are as they were before, or as the whole folder's.
TEST_P(DamageWalk, EveryDamageEndsInBarsOrARefusal) {
    const TLayout& layout = GetParam();
    // XMASTER lists the securities after the first 255, whose data files are .MWD.
    const bool wide = std::string(layout.file) == "XMASTER" || std::string(layout.file) == "F256.MWD";
    MakeFolder(wide ? 255 : 6);
    std::vector<std::string> all = Symbols(wide ? 255 : 6);
    if (wide) {
        WriteAll(dir_ / "XMASTER", XMasterFile({{256, "X256"}, {257, "X257"}, {258, "X258"}}));
        for (int k = 256; k <= 258; ++k) {
            WriteAll(dir_ / ("F" + std::to_string(k) + ".MWD"), DataFile(5, kDates));
            all.push_back("X" + std::to_string(k));
        }
    }
    // The whole folder, once through the library: its master files as the
    // library writes them.
    Outcome o = OpenListReadClose(dir_);
    ASSERT_EQ(0, o.open_rc) << o.message;
    ASSERT_EQ(all, o.symbols);
    const Files whole_masters = Masters(dir_);
    // Of a wide folder, the bars of MASTER's last security and XMASTER's are read.
    const size_t read_from = wide ? 254 : 0;
    const size_t other_bars = OpenListReadClose(dir_, read_from).bars - kDates.size();
    const bool working = layout.role == TRole::kWorking;
    if (working) DieInside(dir_);
    const Files start = Snapshot(dir_);
    ASSERT_EQ(1u, start.count(layout.file)) << layout.file;
    const Bytes& file = start.at(layout.file);
    for (const TCase& c : CasesOf(layout, file.size())) {
        SCOPED_TRACE(std::string(layout.file) + " " + c.what);
        Files damaged = start;
        c.damage(damaged[layout.file]);
        Restore(dir_, damaged);
        const Files before = Masters(dir_);
        o = OpenListReadClose(dir_, read_from);
        if (o.open_rc < 0) {
            EXPECT_FALSE(o.message.empty()) << o.open_rc;
        }
        EXPECT_EQ("", o.bad_bar);
        if (layout.role == TRole::kData && c.whole_records >= 0) {
            EXPECT_EQ(other_bars + static_cast<size_t>(c.whole_records), o.bars) << "bars up to the cut";
        }
        const Files after = Masters(dir_);
        // A refusal writes nothing; a folder opened keeps every security its
        // master files listed, in their order, with its data file.
        if (o.open_rc < 0) {
            EXPECT_TRUE(after == before) << "a refused folder's master files changed";
        }
        EXPECT_EQ(Listed(before), Listed(after));
        if (working) {
            EXPECT_EQ(Listed(whole_masters), Listed(after));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamageWalk, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<TLayout>& info) {
                             std::string name;
                             for (const char* p = info.param.file; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
