// evidence_test.cpp — where the copies of a folder's facts disagree (MASTER,
// EMASTER, the security file while the folder is open, the data files on
// disk), the copies decide each security by one rule: the first copy's
// value stands where the disk and every other security agree with it; where
// it is contradicted (a data file that is not there or another's, a record
// width its data file does not bear out, a key another security holds, a
// plain security without a data file) the next copy's value decides; a key
// or data file two entries claim is decided so, never by their order; no
// data file is made over another's; and the last close writes every
// security as decided. Folders built byte by byte, closed, held by a second
// program, or left by a killed one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/bounded_child.h"
#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

// Named, not anonymous: the test sources may be built together as one unit.
namespace kxevidence {

constexpr size_t kMasterRec = 53, kEMasterRec = 192, kSecRec = 178;

// What a program found: the open's result and message, what its action
// answered, each security as "name: closes" (or "name refused: result
// message"), sorted, and the close's result and message.
struct TFound {
    int32_t open_rc = -1;
    std::string message;
    std::string action;
    std::vector<std::string> securities;
    int32_t close_rc = -1;
    std::string close_message;
};

// A program (in a child process, within a time bound) that opens the folder,
// does `action` (its answer kept as text), reads every security and closes.
TFound Found(const fs::path& dir, const std::function<std::string(uint8_t)>& action = {}) {
    const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] {
        std::ostringstream out;
        if (KXDB1_Initialize("Evidence", "reader", KXDB_INTERFACE_VERSION) != 0) return std::string();
        uint8_t n = 0;
        const int32_t opened = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
        out << opened << "\n" << (opened ? LibraryMessage(opened) : std::string()) << "\n";
        out << (action && (opened == 0 || opened == 2) ? action(n) : std::string()) << "\n";
        if (opened == 0 || opened == 2)
            for (const std::string& security : SecurityCloses(n, true)) out << "# " << security << "\n";
        const int32_t closed = KXDB1_CloseDirectory(n);
        out << closed << "\n" << (closed ? LibraryMessage(closed) : std::string()) << "\n";
        KXDB1_Shutdown();
        return out.str();
    });
    TFound f;
    if (!run.ended) {
        ADD_FAILURE() << "a program on " << dir << ": " << run.why;
        return f;
    }
    std::istringstream in(run.text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 5) {
        ADD_FAILURE() << "a program on " << dir << " answered: " << run.text;
        return f;
    }
    f.open_rc = std::stoi(lines[0]);
    f.message = lines[1];
    f.action = lines[2];
    for (size_t k = 3; k + 2 < lines.size(); ++k) f.securities.push_back(lines[k].substr(2));
    std::sort(f.securities.begin(), f.securities.end());
    f.close_rc = std::stoi(lines[lines.size() - 2]);
    f.close_message = lines.back();
    return f;
}

// A program that opens the folder (whatever the open tells) and dies
// holding it: its working files stay for the next program.
void DieHolding(const fs::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        uint8_t n = 0;
        if (KXDB1_Initialize("Dead", "dead", KXDB_INTERFACE_VERSION) != 0) ::_exit(1);
        if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) < 0) ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Writes `bytes` at `at` of a file in place (a master file a program holding
// the folder keeps read-only is made writable first).
void PutBytes(const fs::path& file, size_t at, const Bytes& bytes) {
    ::chmod(file.c_str(), 0644);
    Bytes b = ReadAll(file);
    ASSERT_GE(b.size(), at + bytes.size()) << file;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    WriteAll(file, b);
}

Bytes U32Bytes(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}; }
Bytes U16Bytes(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

class Evidence : public ::testing::Test {
protected:
    // The folder once opened and closed through the library (its master
    // files as the library writes them), and what a program reads there:
    // every security on its own prices.
    void SetUp() override {
        dir_ = NewFolder("evidence");
        OperatorsFolder().Write(dir_);
        const TFound whole = Found(dir_);
        ASSERT_EQ(0, whole.open_rc) << whole.message;
        ASSERT_EQ(8u, whole.securities.size());
        whole_ = whole.securities;
        masters_ = {ReadAll(dir_ / "MASTER"), ReadAll(dir_ / "EMASTER")};
        files_.clear();
        for (int k = 1; k <= 4; ++k) files_.push_back(ReadAll(dir_ / ("F" + std::to_string(k) + ".DAT")));
    }
    void TearDown() override { RemoveFolder(dir_); }
    // The folder as the library last wrote it whole, and nothing else.
    void Reset() {
        RemoveFolder(dir_);
        fs::create_directories(dir_);
        WriteAll(dir_ / "MASTER", masters_[0]);
        WriteAll(dir_ / "EMASTER", masters_[1]);
        for (int k = 1; k <= 4; ++k) WriteAll(dir_ / ("F" + std::to_string(k) + ".DAT"), files_[k - 1]);
        for (const auto& [name, bytes] : extra_) WriteAll(dir_ / name, bytes);
    }
    // The whole folder's securities but those named, and those added.
    std::vector<std::string> WholeBut(const std::vector<std::string>& gone, std::vector<std::string> added = {}) const {
        for (const std::string& s : whole_)
            if (std::none_of(gone.begin(), gone.end(), [&s](const std::string& g) { return s.rfind(g + ":", 0) == 0; }))
                added.push_back(s);
        std::sort(added.begin(), added.end());
        return added;
    }
    // The folder after a program left it: MASTER and EMASTER as the whole
    // folder's, byte for byte, every data file as it was, no working files,
    // and every security on its own prices with nothing told.
    void ExpectWhole() {
        EXPECT_EQ(masters_[0], ReadAll(dir_ / "MASTER")) << "MASTER differs from the whole folder's";
        EXPECT_EQ(masters_[1], ReadAll(dir_ / "EMASTER")) << "EMASTER differs from the whole folder's";
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(files_[k - 1], ReadAll(dir_ / ("F" + std::to_string(k) + ".DAT"))) << k;
        for (const auto& [name, bytes] : extra_) EXPECT_EQ(bytes, ReadAll(dir_ / name)) << name;
        EXPECT_FALSE(HasWorkingFiles(dir_));
        const TFound again = Found(dir_);
        EXPECT_EQ(0, again.open_rc) << again.message;
        EXPECT_EQ(whole_, again.securities);
    }
    // `file` of the closed folder damaged at `at`: the open tells `told`,
    // every security reads its own prices, no data file is made, and the
    // last close heals the master files.
    void ExpectToldAndHealed(const fs::path& file, size_t at, const Bytes& bytes, const std::string& told) {
        SCOPED_TRACE("closed");
        Reset();
        PutBytes(file, at, bytes);
        const TFound opened = Found(dir_);
        EXPECT_EQ(2, opened.open_rc);
        EXPECT_EQ(told, opened.message);
        EXPECT_EQ(whole_, opened.securities);
        EXPECT_EQ(0, opened.close_rc) << opened.close_message;
        EXPECT_FALSE(fs::exists(dir_ / "F11.DAT"));
        ExpectWhole();
    }
    // `file` damaged at `at` while a second program holds the folder, which
    // closes last, and after a program that held it was killed: the
    // security file holds every security whole, so each reads its own
    // prices, and the last close writes the master files afresh from it.
    void ExpectHealedFromTheSecurityFile(const fs::path& file, size_t at, const Bytes& bytes) {
        {
            SCOPED_TRACE("held by a second program, which closes last");
            Reset();
            THolder holder(dir_);
            ASSERT_TRUE(holder.Held());
            PutBytes(file, at, bytes);
            const TFound held = Found(dir_);
            EXPECT_EQ(0, held.open_rc) << held.message;
            EXPECT_EQ(whole_, held.securities);
            EXPECT_TRUE(holder.Release()) << "the security file was whole";
            ExpectWhole();
        }
        {
            SCOPED_TRACE("after a killed program");
            Reset();
            DieHolding(dir_);
            PutBytes(file, at, bytes);
            const TFound alone = Found(dir_);
            EXPECT_EQ(0, alone.open_rc) << alone.message;
            EXPECT_EQ(whole_, alone.securities);
            ExpectWhole();
        }
    }
    // Adds to the folder an intraday security III and the composite
    // CCC/DDD (AddIntradayAndRatio), and takes the folder as the library
    // writes it as the whole one.
    void AddIntradayAndCccOverDdd() {
        const Bytes iii = AddIntradayAndRatio(dir_);
        const TFound whole = Found(dir_);
        ASSERT_EQ(0, whole.open_rc) << whole.message;
        ASSERT_EQ(10u, whole.securities.size());
        whole_ = whole.securities;
        masters_ = {ReadAll(dir_ / "MASTER"), ReadAll(dir_ / "EMASTER")};
        extra_ = {{"F9.DAT", iii}};
    }
    fs::path dir_;
    std::vector<std::string> whole_;
    std::vector<Bytes> masters_, files_;
    std::vector<std::pair<std::string, Bytes>> extra_;
};

// A fields mask damaged to another mask whose record width divides the data
// file's length (AAA's 0x3F made 0x7F on a 504-byte file, as many bytes as
// eighteen records of seven fields; DDD's made 0x0F on a 576-byte file):
// the data file's header count and length agree on the width the master
// files give, which decides. Held by a second program, every security is
// read on its own prices and the holder's last close writes the master
// files as they were, telling the damage; left by a killed program, the
// next open tells it and reads every security on its own prices; either way
// the folder is whole again.
TEST_F(Evidence, AFieldsMaskDamagedToAnotherWidthIsDecidedByTheDataFile) {
    struct Case {
        const char* what;
        uint32_t slot;
        uint16_t mask;
        const char* told;
    };
    const Case cases[] = {
        {"AAA's fields mask made 0x7F", 1, 0x7F,
         "~KXDB.SEC: slot 1 (AAA D) has fields mask 127 of 28-byte records, its data file 1 holds 24-byte records; "
         "the master files give it fields mask 63."},
        {"DDD's fields mask made 0x0F", 4, 0x0F,
         "~KXDB.SEC: slot 4 (DDD D) has fields mask 15 of 16-byte records, its data file 4 holds 24-byte records; "
         "the master files give it fields mask 63."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("held by a second program, which closes last");
            Reset();
            THolder holder(dir_);
            ASSERT_TRUE(holder.Held());
            PutBytes(dir_ / "~KXDB.SEC", c.slot * kSecRec + 74, U16Bytes(c.mask));
            const TFound held = Found(dir_);
            EXPECT_EQ(0, held.open_rc) << held.message;
            EXPECT_EQ(whole_, held.securities) << "every security on its own prices";
            EXPECT_FALSE(holder.Release()) << "the holder's close tells the damage";
            ExpectWhole();
        }
        {
            SCOPED_TRACE("as a killed program left it");
            Reset();
            DieHolding(dir_);
            PutBytes(dir_ / "~KXDB.SEC", c.slot * kSecRec + 74, U16Bytes(c.mask));
            const TFound mended = Found(dir_);
            EXPECT_EQ(2, mended.open_rc);
            EXPECT_EQ(c.told, mended.message);
            EXPECT_EQ(whole_, mended.securities);
            EXPECT_EQ(0, mended.close_rc) << mended.close_message;
            ExpectWhole();
        }
        if (HasFailure()) return;
    }
    // MASTER's field count and record width made seven fields' in a closed
    // folder: EMASTER's six fields, which the data file bears out, decide.
    Reset();
    PutBytes(dir_ / "MASTER", kMasterRec + 3, {28, 7});
    const TFound opened = Found(dir_);
    EXPECT_EQ(2, opened.open_rc);
    EXPECT_EQ("MASTER: entry 1 (AAA) has fields mask 127 of 28-byte records, its data file 1 holds 24-byte records; "
              "EMASTER gives it fields mask 63.",
              opened.message);
    EXPECT_EQ(whole_, opened.securities);
    ExpectWhole();
}

// The next data file number of the security file's header damaged to CCC's
// while a second program holds the folder: an add takes a number no data
// file has and nothing names, never truncating CCC's bars; CCC reads its own
// prices, and after the holder's last close both stand. A killed program's
// relinked security file numbers from its live slots alone, so that its next
// number is the one an entry of the master files left out names (ZZZ, whose
// periodicity is no security's): the add takes another, ZZZ's data file keeps
// every byte, and the last close keeps ZZZ's entry where it stands.
TEST_F(Evidence, AnAddMakesNoDataFileOverAnothers) {
    auto add = [](uint8_t n) {
        KXDBSecurityInfo info = DailyInfo("NEW", "NEW");
        const int32_t rc = KXDB1_AddSecurity(n, &info, 0);
        char name[300] = {};
        if (KXDB1_LockSecurity(info.handle, KXDB_LOCK_READ) == 0) {
            KXDB2_GetSecurityFileName(info.handle, name, 3);
            KXDB1_UnlockSecurity(info.handle);
        }
        return std::to_string(rc) + " " + fs::path(name).filename().string();
    };
    {
        SCOPED_TRACE("held by a second program, which closes last");
        Reset();
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        PutBytes(dir_ / "~KXDB.SEC", 26, U32Bytes(3));
        const TFound held = Found(dir_, add);
        EXPECT_EQ(0, held.open_rc) << held.message;
        EXPECT_EQ("0 F9.DAT", held.action);
        EXPECT_EQ(WholeBut({}, {"NEW:"}), held.securities);
        EXPECT_EQ(files_[2], ReadAll(dir_ / "F3.DAT")) << "CCC's data file";
        holder.Release();
        const TFound after = Found(dir_);
        EXPECT_EQ(0, after.open_rc) << after.message;
        EXPECT_EQ(WholeBut({}, {"NEW:"}), after.securities);
        EXPECT_EQ(files_[2], ReadAll(dir_ / "F3.DAT"));
    }
    {
        SCOPED_TRACE("after a killed program's security file is linked again");
        Reset();
        // ZZZ: MASTER's entry 9, data file 9, periodicity 'Q', which no
        // security has; EMASTER holds eight entries.
        Bytes master = ReadAll(dir_ / "MASTER");
        Bytes zzz(master.end() - static_cast<std::ptrdiff_t>(kMasterRec), master.end());
        zzz[0] = 9;
        zzz[33] = 'Q';
        std::copy_n("ZZZ ", 4, zzz.begin() + 36);
        master.insert(master.end(), zzz.begin(), zzz.end());
        master[0] = 9;
        WriteAll(dir_ / "MASTER", master);
        const Bytes zzz_file = CloseDataFile(OperatorsFolder().Closes(9), 6);
        WriteAll(dir_ / "F9.DAT", zzz_file);
        DieHolding(dir_);
        // The index's count: the next program, alone, links the security
        // file again from its slots.
        PutBytes(dir_ / "~KXDB.INX", 10, U32Bytes(0));
        const TFound found = Found(dir_, add);
        EXPECT_EQ(0, found.open_rc) << found.message;
        EXPECT_EQ("0 F10.DAT", found.action);
        EXPECT_EQ(WholeBut({}, {"NEW:"}), found.securities);
        EXPECT_EQ(zzz_file, ReadAll(dir_ / "F9.DAT")) << "ZZZ's data file";
        const Bytes after = ReadAll(dir_ / "MASTER");
        ASSERT_EQ(11 * kMasterRec, after.size());
        EXPECT_EQ(zzz, Bytes(after.begin() + 9 * kMasterRec, after.begin() + 10 * kMasterRec)) << "ZZZ's entry kept";
        EXPECT_EQ(10, after[10 * kMasterRec]) << "NEW's data file";
    }
}

// MASTER damaged while a program holds the folder (entry 3's symbol made
// BBB's, entry 2's data file number made CCC's), or after a program that
// held it was killed: the security file still holds each security whole,
// and the last close writes MASTER from it, healed, each key and data file
// once; every open after it finds the folder whole.
TEST_F(Evidence, AMasterFileDamagedWhileHeldIsHealedByTheLastClose) {
    struct Case {
        const char* what;
        size_t at;
        Bytes bytes;
    };
    const Case cases[] = {
        {"entry 3's symbol made BBB", 3 * kMasterRec + 36, {'B', 'B', 'B'}},
        {"entry 2's data file number made 3", 2 * kMasterRec, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectHealedFromTheSecurityFile(dir_ / "MASTER", c.at, c.bytes);
        if (HasFailure()) return;
    }
}

// One field of a closed folder's MASTER damaged so that two entries claim
// one data file or one key (AAA's data file number made BBB's, CCC's symbol
// made DDD's, the composite AAA+BBB's number made AAA*BBB's), or so that
// MASTER alone contradicts EMASTER and the disk (CCC's data file number made
// 11, which no file has; the composite AAA/BBB's periodicity made a plain
// weekly security's, which has no data file): EMASTER and the data files
// decide, never the order of the entries. The open tells what MASTER holds
// and what decided, every security is there on its own prices, no data file
// is made, and the last close heals MASTER.
TEST_F(Evidence, MasterAloneDecidesNoSecurityTheOtherCopiesContradict) {
    struct Case {
        const char* what;
        size_t at;
        Bytes bytes;
        const char* told;
    };
    const Case cases[] = {
        {"AAA's data file number made BBB's", kMasterRec, {2},
         "MASTER: entry 1 (AAA) names data file 2, which entry 2 (BBB) names; EMASTER gives it data file 1."},
        {"CCC's symbol made DDD", 3 * kMasterRec + 36, {'D', 'D', 'D'},
         "MASTER: entry 3 (DDD) has symbol DDD, which entry 4 (DDD) has; EMASTER gives it symbol CCC."},
        {"AAA+BBB's data file number made AAA*BBB's", 7 * kMasterRec, {8},
         "MASTER: entry 7 (AAA) names data file 8, which entry 8 (AAA) names; EMASTER gives it data file 7."},
        {"CCC's data file number made 11", 3 * kMasterRec, {11},
         "MASTER: entry 3 (CCC) names data file 11, which is not there; EMASTER gives it data file 3."},
        {"AAA/BBB's periodicity made 'W'", 5 * kMasterRec + 33, {'W'},
         "MASTER: entry 5 (AAA) is a plain security without a data file; EMASTER makes it a composite of data files "
         "1 and 2 with operator '/'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectToldAndHealed(dir_ / "MASTER", c.at, c.bytes, c.told);
        if (HasFailure()) return;
    }
}

// One byte of the composite AAA/BBB's slot damaged while a second program
// holds the folder (its periodicity made 'W', its composite flag cleared):
// the master files still decide it a composite of BBB, so deleting BBB
// without its composites is refused and removes nothing, and with them
// deletes all four; after the holder's last close the folder opens whole,
// without them.
TEST_F(Evidence, ADeleteFindsADamagedCompositeAsTheCopiesDecideIt) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {{"its periodicity made 'W'", 66, 'W'}, {"its composite flag cleared", 144, 0}};
    const std::vector<std::string> gone = {"BBB", "AAA/BBB", "AAA-BBB", "AAA+BBB", "AAA*BBB"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        PutBytes(dir_ / "~KXDB.SEC", 5 * kSecRec + c.offset, {c.value});
        const TFound refused = Found(dir_, [](uint8_t n) { return std::to_string(KXDB1_DeleteSecurity(FindSecurity(n, "BBB"), 0)); });
        EXPECT_EQ("-195", refused.action) << "BBB is a component";
        EXPECT_EQ(whole_, refused.securities);
        const TFound deleted = Found(dir_, [](uint8_t n) { return std::to_string(KXDB1_DeleteSecurity(FindSecurity(n, "BBB"), 1)); });
        EXPECT_EQ("0", deleted.action);
        EXPECT_EQ(WholeBut(gone), deleted.securities);
        EXPECT_TRUE(holder.Release());
        const TFound after = Found(dir_);
        EXPECT_EQ(0, after.open_rc) << after.message;
        EXPECT_EQ(WholeBut(gone), after.securities);
        if (HasFailure()) return;
    }
}

// The composite AAA/BBB's operator made '-' while a second program holds
// the folder, so that its slot reads as the key of AAA-BBB: the walks and the
// list name each security once, AAA/BBB as the master files decide it, and
// each name opens its own security on its own prices.
TEST_F(Evidence, AHeldSlotDamagedToAnothersKeyIsListedAsItself) {
    THolder holder(dir_);
    ASSERT_TRUE(holder.Held());
    PutBytes(dir_ / "~KXDB.SEC", 5 * kSecRec + 91, {'-'});
    const TFound held = Found(dir_, [](uint8_t n) {
        std::string walk;
        KXDBSecurityInfo info;
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        for (int32_t rc = KXDB1_GetFirstSecurityInfo(n, &info); rc == 0 || rc == 5 || rc == 6;
             rc = KXDB1_GetNextSecurityInfo(info.handle, &info)) {
            walk += SecurityName(info) + ",";
            if (rc == 6) break;
        }
        return walk;
    });
    EXPECT_EQ(0, held.open_rc) << held.message;
    EXPECT_EQ("AAA,BBB,CCC,DDD,AAA/BBB,AAA-BBB,AAA+BBB,AAA*BBB,", held.action);
    EXPECT_EQ(whole_, held.securities) << "each once, on its own prices";
}

// A periodicity MASTER alone gives: the intraday III's 'I' made 'W' or 'D'
// (EMASTER's 'I', its interval 5 in both entries and its fields mask's time
// bit deny it), the daily CCC's 'D' made 'W' (EMASTER's 'D', and CCC/DDD
// needs a daily CCC). The other copies decide: III keeps its intraday
// records (its closes, not its lows), CCC/DDD stays, and no master file is
// ever written with the damage. Closed, the open tells what MASTER holds
// and what decided; held or left, the last close heals MASTER.
TEST_F(Evidence, APeriodicityMasterAloneGivesIsOutvoted) {
    AddIntradayAndCccOverDdd();
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* what;
        size_t at;
        char letter;
        const char* told;
    };
    const Case cases[] = {
        {"III's 'I' made 'W'", 9 * kMasterRec + 33, 'W',
         "MASTER: entry 9 (III) has periodicity 'W'; EMASTER gives it periodicity 'I'."},
        {"III's 'I' made 'D'", 9 * kMasterRec + 33, 'D',
         "MASTER: entry 9 (III) has periodicity 'D'; EMASTER gives it periodicity 'I'."},
        {"CCC's 'D' made 'W'", 3 * kMasterRec + 33, 'W',
         "MASTER: entry 3 (CCC) has periodicity 'W'; EMASTER gives it periodicity 'D'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectToldAndHealed(dir_ / "MASTER", c.at, {static_cast<uint8_t>(c.letter)}, c.told);
        ExpectHealedFromTheSecurityFile(dir_ / "MASTER", c.at, {static_cast<uint8_t>(c.letter)});
        if (HasFailure()) return;
    }
}

// The composite AAA+BBB's EMASTER entry damaged in one byte: its operator
// made AAA*BBB's, its first component's data file number made CCC's, its
// composite flag zeroed. Held or left by a killed program, its slot holds it
// whole and decides it (another security holds AAA*BBB's definition, and
// MASTER's symbol, a copy of the first component's, names AAA, not CCC): it
// reads its own prices and the last close heals EMASTER. Closed, a flag
// zeroed leaves its definition whole in the entry's bytes, factors and all:
// the open reads it so, and the last close writes the flag back.
TEST_F(Evidence, ACompositeDamagedInEMasterKeepsItsDefinition) {
    struct Case {
        const char* what;
        size_t at;
        Bytes bytes;
    };
    const Case held_cases[] = {
        {"its operator made '*'", 7 * kEMasterRec + 111, {'*'}},
        {"its first component made CCC", 7 * kEMasterRec + 122, {3}},
        {"its composite flag zeroed", 7 * kEMasterRec + 88, {0}},
    };
    for (const Case& c : held_cases) {
        SCOPED_TRACE(c.what);
        ExpectHealedFromTheSecurityFile(dir_ / "EMASTER", c.at, c.bytes);
        if (HasFailure()) return;
    }
    SCOPED_TRACE("its composite flag zeroed, closed");
    Reset();
    PutBytes(dir_ / "EMASTER", 7 * kEMasterRec + 88, {0});
    const TFound opened = Found(dir_);
    EXPECT_EQ(0, opened.open_rc) << opened.message;
    EXPECT_EQ(whole_, opened.securities) << "AAA+BBB on its factors 1 and 1";
    EXPECT_EQ(0, opened.close_rc) << opened.close_message;
    ExpectWhole();
}

// The same damage of a closed folder where only the master files hold the
// composite: its first component made CCC's, while its symbol and MASTER's
// name AAA, describes nothing: it is refused by name (its operator made
// another's is outvoted by its names, below).
// The last close keeps the damaged entry's bytes as they stand.
TEST_F(Evidence, AClosedCompositeDamagedInEMasterIsListedOnceOrRefused) {
    struct Case {
        const char* what;
        size_t at;
        Bytes bytes;
        const char* told;
        std::vector<std::string> securities;
    };
    const Case cases[] = {
        {"its first component made CCC", 7 * kEMasterRec + 122, {3},
         "EMASTER: entry 7 (AAA) is a composite of data files 3 and 2, while its symbol AAA is data file 1's; it was "
         "left out of the folder, and the master files keep it as it is.",
         WholeBut({"AAA+BBB"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        PutBytes(dir_ / "EMASTER", c.at, c.bytes);
        const Bytes damaged = ReadAll(dir_ / "EMASTER");
        const TFound opened = Found(dir_);
        EXPECT_EQ(2, opened.open_rc);
        EXPECT_EQ(c.told, opened.message);
        EXPECT_EQ(c.securities, opened.securities);
        EXPECT_EQ(0, opened.close_rc) << opened.close_message;
        EXPECT_EQ(masters_[0], ReadAll(dir_ / "MASTER"));
        EXPECT_EQ(damaged, ReadAll(dir_ / "EMASTER")) << "the damaged entry kept";
        if (HasFailure()) return;
    }
}

}  // namespace kxevidence

namespace kxevidence {

// A composite is named after what it computes ("AAA+BBB", "CCC/DDD" in
// MASTER and EMASTER, as the library writes them): each name that spells
// its components' symbols with an operator is one more copy of the
// operator. Closed, EMASTER's operator of AAA+BBB made AAA-BBB's, or of
// CCC/DDD made '*', is outvoted by both names and mended; with MASTER's name
// spelling nothing the two weigh as much and CCC/DDD is refused by name, its
// bytes kept. A factor made zero, which scales one side's prices away, is
// refused the same way where no other copy gives one.
TEST_F(Evidence, ACompositesNamesVoteForItsOperatorAndAFactorOfZeroIsRefused) {
    AddIntradayAndCccOverDdd();
    const size_t aaa_bbb = 7 * kEMasterRec, ccc_ddd = 10 * kEMasterRec;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::pair<size_t, Bytes>>> damages;
        const char* told;
        const char* refused;  // else every security on its own prices
    };
    const Bytes blank_name(16, ' ');
    const Bytes zero{0, 0, 0, 0};
    const Case cases[] = {
        {"AAA+BBB's operator made AAA-BBB's", {{"EMASTER", {aaa_bbb + 111, {'-'}}}},
         "MASTER: entry 7 (AAA) has operator '-'; its names give it operator '+'.", nullptr},
        {"CCC/DDD's operator made '*'", {{"EMASTER", {ccc_ddd + 111, {'*'}}}},
         "MASTER: entry 10 (CCC) has operator '*'; its names give it operator '/'.", nullptr},
        {"CCC/DDD's operator made '*' and MASTER's name blanked",
         {{"EMASTER", {ccc_ddd + 111, {'*'}}}, {"MASTER", {10 * kMasterRec + 7, blank_name}}},
         "MASTER: entry 10 (CCC) has operator '*' where its name spells operator '/'; it was left out of the folder, "
         "and the master files keep it as it is.",
         "CCC/DDD"},
        {"CCC/DDD's second factor zeroed", {{"EMASTER", {ccc_ddd + 118, zero}}},
         "MASTER: entry 10 (CCC) has factors 1 and 0; it was left out of the folder, and the master files keep it as "
         "it is.",
         "CCC/DDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        for (const auto& [file, damage] : c.damages) PutBytes(dir_ / file, damage.first, damage.second);
        const Bytes damaged = ReadAll(dir_ / "EMASTER");
        const TFound opened = Found(dir_);
        EXPECT_EQ(2, opened.open_rc);
        EXPECT_EQ(c.told, opened.message);
        EXPECT_EQ(c.refused ? WholeBut({c.refused}) : whole_, opened.securities);
        EXPECT_EQ(0, opened.close_rc) << opened.close_message;
        if (!c.refused) EXPECT_EQ(masters_[1], ReadAll(dir_ / "EMASTER")) << "the last close heals EMASTER";
        else EXPECT_EQ(damaged, ReadAll(dir_ / "EMASTER")) << "the refused entry kept";
    }
}

}  // namespace kxevidence
