// folder_changes_test.cpp — changes to a folder's securities (delete, add)
// while a second program holds the folder: a change judges every security it
// would touch first (its record, its lock, its composites) and writes only
// when all of them stand, so a refused change leaves the folder as it was
// and one told as done stays done after the holder's last close and the
// next open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/tests/bounded_child.h"
#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

// Named, not anonymous: the test sources may be built together as one unit.
namespace kxchanges {

// A folder of four daily securities, AAA to DDD (data files 1 to 4, closes
// 10 k, 10 k + 1, 10 k + 2 for the k-th), and the four composites of AAA
// and BBB, one for each operator, as entries 5 to 8 (data files 5 to 8,
// none of their own), as MASTER and EMASTER list them.
void WriteFolder(const fs::path& dir) {
    OperatorsFolder folder;
    folder.open = false;
    folder.records = folder.last_records = 3;
    folder.Write(dir);
}

// One change a program makes: delete the security named (with its
// composites or not), add the composite named ("CCC/DDD"), or rename the
// security named, under its exclusive lock, to its name and an X.
struct TChange {
    enum { kNone, kDelete, kAddComposite, kRename } kind = kNone;
    std::string name;
    bool with_composites = false;
};

int32_t Make(uint8_t n, const TChange& change) {
    switch (change.kind) {
        case TChange::kDelete:
            return KXDB1_DeleteSecurity(FindSecurity(n, change.name), change.with_composites ? 1 : 0);
        case TChange::kAddComposite: {
            KXDBSecurityInfo info = DailyInfo(change.name.substr(0, 3), change.name, 0x1F);
            info.composite = 1;
            info.op = change.name[3];
            std::strncpy(info.second_symbol, change.name.substr(4).c_str(), 14);
            info.factor1 = info.factor2 = 1.0f;
            return KXDB1_AddSecurity(n, &info, 0);
        }
        case TChange::kRename: {
            const KXDBSecurityHandle h = FindSecurity(n, change.name);
            if (const int32_t locked = KXDB1_LockSecurity(h, KXDB_LOCK_EXCLUSIVE); locked != 0) return locked;
            KXDBSecurityUpdate update;
            std::memset(&update, 0, sizeof update);
            update.size = sizeof update;
            std::strncpy(update.symbol, (change.name + "X").c_str(), 14);
            update.set_symbol = 1;
            const int32_t rc = KXDB1_UpdateSecurity(h, &update);
            KXDB1_UnlockSecurity(h);
            return rc;
        }
        case TChange::kNone:
            break;
    }
    return 0;
}

// What a program found: the open's result, the change's result and message,
// each security listed as "name: closes" (or "name refused: result"), and
// the close's result; one line each.
struct TSession {
    int32_t open_rc = -1;
    int32_t change_rc = 0;
    std::string change_message;
    std::vector<std::string> securities;  // sorted
    int32_t close_rc = -1;
};

std::string SessionInThisProcess(const fs::path& dir, const TChange& change) {
    std::ostringstream out;
    if (KXDB1_Initialize("Changes", "changer", KXDB_INTERFACE_VERSION) != 0) return {};
    uint8_t n = 0;
    const int32_t open_rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
    out << open_rc << "\n";
    if (open_rc == 0 || open_rc == 2) {
        const int32_t rc = Make(n, change);
        out << rc << "\n" << (rc < 0 ? LibraryMessage(rc) : std::string()) << "\n";
        for (const std::string& security : SecurityCloses(n, false)) out << "# " << security << "\n";
    } else {
        out << "0\n\n";
    }
    out << KXDB1_CloseDirectory(n) << "\n";
    KXDB1_Shutdown();
    return out.str();
}

// The same in a child process, within a time bound.
TSession SessionOf(const fs::path& dir, const TChange& change = {}) {
    TSession s;
    const qvtest::TBoundedRun run = qvtest::RunBounded(60, [&] { return SessionInThisProcess(dir, change); });
    if (!run.ended) {
        ADD_FAILURE() << "a program on " << dir << ": " << run.why;
        return s;
    }
    std::istringstream in(run.text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    if (lines.size() < 4) {
        ADD_FAILURE() << "a program on " << dir << " answered: " << run.text;
        return s;
    }
    s.open_rc = std::stoi(lines[0]);
    s.change_rc = std::stoi(lines[1]);
    s.change_message = lines[2];
    for (size_t k = 3; k + 1 < lines.size(); ++k) s.securities.push_back(lines[k].substr(2));
    std::sort(s.securities.begin(), s.securities.end());
    s.close_rc = std::stoi(lines.back());
    return s;
}

class FolderChanges : public ::testing::Test {
protected:
    // The folder once opened and closed through the library (its master
    // files as the library writes them), and every security on its own
    // prices.
    void SetUp() override {
        dir_ = NewFolder("changes");
        WriteFolder(dir_);
        const TSession whole = SessionOf(dir_);
        ASSERT_EQ(0, whole.open_rc);
        whole_ = whole.securities;
        ASSERT_EQ(8u, whole_.size());
        ASSERT_TRUE(std::binary_search(whole_.begin(), whole_.end(), "CCC: 30 31 32"));
        ASSERT_TRUE(std::binary_search(whole_.begin(), whole_.end(), "AAA*BBB: 200 231 264"));
    }
    void TearDown() override { RemoveFolder(dir_); }
    // The folder as the test wrote it, and nothing else.
    void Reset() {
        RemoveFolder(dir_);
        fs::create_directories(dir_);
        WriteFolder(dir_);
    }
    // The securities of the whole folder but those named.
    std::vector<std::string> WholeBut(const std::vector<std::string>& gone) const {
        std::vector<std::string> left;
        for (const std::string& s : whole_)
            if (std::none_of(gone.begin(), gone.end(),
                             [&s](const std::string& g) { return s.rfind(g + ":", 0) == 0; }))
                left.push_back(s);
        return left;
    }
    fs::path dir_;
    std::vector<std::string> whole_;
};

constexpr size_t kFileNumberAt = 69;  // of a security-file record
constexpr size_t kSecondComponentAt = 104;

// A change made while a second program holds the folder, over a record
// damaged meanwhile that the master files and the disk decide (CCC's data
// file number made BBB's, or one no file has; a composite's component made
// another's, or one no security has): the change acts on the security as
// the copies decide it, never on another's data file or composites. Every
// other security is there on its own prices while held, and after the
// holder's last close the next program finds the folder as the change left
// it.
struct TDecidedCase {
    const char* what;
    uint32_t damaged_slot;
    size_t offset;  // of the damaged 32-bit field in its record
    uint32_t value;
    TChange change;
    std::vector<std::string> gone;
    std::string added;
};
const TDecidedCase kDecided[] = {
    {"delete CCC, its data file number made BBB's", 3, kFileNumberAt, 2, {TChange::kDelete, "CCC", true}, {"CCC"}, ""},
    {"delete CCC without composites, its data file number made BBB's", 3, kFileNumberAt, 2,
     {TChange::kDelete, "CCC", false}, {"CCC"}, ""},
    {"delete CCC, its data file number made 11, which no file has", 3, kFileNumberAt, 11,
     {TChange::kDelete, "CCC", true}, {"CCC"}, ""},
    {"rename CCC, its data file number made 11", 3, kFileNumberAt, 11, {TChange::kRename, "CCC"}, {"CCC"},
     "CCCX: 30 31 32"},
    {"add CCC/DDD, CCC's data file number made BBB's", 3, kFileNumberAt, 2, {TChange::kAddComposite, "CCC/DDD"}, {},
     "CCC/DDD: 0.75 0.756098 0.761905"},
    {"delete CCC, AAA/BBB's second component made CCC's data file", 5, kSecondComponentAt, 3,
     {TChange::kDelete, "CCC", true}, {"CCC"}, ""},
    {"delete BBB, AAA+BBB's second component made 9, which no security has", 7, kSecondComponentAt, 9,
     {TChange::kDelete, "BBB", true}, {"BBB", "AAA/BBB", "AAA-BBB", "AAA+BBB", "AAA*BBB"}, ""},
};

TEST_F(FolderChanges, AChangeOverDecidedDamageActsOnTheDecidedSecurity) {
    for (const TDecidedCase& c : kDecided) {
        SCOPED_TRACE(c.what);
        Reset();
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(PutSecField(dir_, c.damaged_slot, c.offset, c.value));
        std::vector<std::string> expected = WholeBut(c.gone);
        if (!c.added.empty()) expected.push_back(c.added);
        std::sort(expected.begin(), expected.end());
        const TSession held = SessionOf(dir_, c.change);
        ASSERT_EQ(0, held.open_rc);
        EXPECT_EQ(0, held.change_rc) << held.change_message;
        EXPECT_EQ(expected, held.securities);
        holder.Release();
        const TSession after = SessionOf(dir_);
        EXPECT_EQ(0, after.open_rc);
        EXPECT_EQ(expected, after.securities);
        if (HasFailure()) return;
    }
}

// A change refused while a second program holds the folder (a composite of
// the security the holder reads) answers the refusal and changes nothing:
// every other security is there on its own prices while held; after the
// holder's last close the next program reads every security of the folder
// on its own prices.
TEST_F(FolderChanges, ARefusedChangeLeavesEverySecurity) {
    Reset();
    THolder holder(dir_, 0x800000 | 8, KXDB_LOCK_COMPOSITE_ONLY);
    ASSERT_TRUE(holder.Held());
    const TSession held = SessionOf(dir_, {TChange::kDelete, "BBB", true});
    ASSERT_EQ(0, held.open_rc);
    EXPECT_EQ(-321, held.change_rc) << held.change_message;
    std::vector<std::string> expected = WholeBut({"AAA*BBB"});
    expected.push_back("AAA*BBB refused: -321");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, held.securities);
    holder.Release();
    const TSession after = SessionOf(dir_);
    EXPECT_TRUE(after.open_rc == 0 || after.open_rc == 2) << after.open_rc;
    EXPECT_EQ(whole_, after.securities);
}

// A change made while a second program holds the folder stays made: BBB
// deleted with its four composites, CCC deleted alone, the composite
// CCC/DDD added, CCC renamed. After the holder's last close the next program finds the
// folder as the change left it, every other security on its own prices.
TEST_F(FolderChanges, AChangeToldAsDoneStaysDone) {
    struct TDone {
        TChange change;
        std::vector<std::string> gone;
        std::string added;
    };
    const TDone cases[] = {
        {{TChange::kDelete, "BBB", true}, {"BBB", "AAA/BBB", "AAA-BBB", "AAA+BBB", "AAA*BBB"}, ""},
        {{TChange::kDelete, "CCC", false}, {"CCC"}, ""},
        {{TChange::kAddComposite, "CCC/DDD"}, {}, "CCC/DDD: 0.75 0.756098 0.761905"},
        {{TChange::kRename, "CCC"}, {"CCC"}, "CCCX: 30 31 32"},
    };
    for (const TDone& c : cases) {
        SCOPED_TRACE(c.change.name);
        Reset();
        THolder holder(dir_);
        ASSERT_TRUE(holder.Held());
        std::vector<std::string> expected = WholeBut(c.gone);
        if (!c.added.empty()) expected.push_back(c.added);
        std::sort(expected.begin(), expected.end());
        const TSession held = SessionOf(dir_, c.change);
        ASSERT_EQ(0, held.open_rc);
        EXPECT_EQ(0, held.change_rc) << held.change_message;
        EXPECT_EQ(expected, held.securities);
        EXPECT_TRUE(holder.Release()) << "the last close";
        const TSession after = SessionOf(dir_);
        EXPECT_EQ(0, after.open_rc);
        EXPECT_EQ(expected, after.securities);
        if (HasFailure()) return;
    }
}

}  // namespace kxchanges
