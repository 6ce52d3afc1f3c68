/*
 * Runs LayOutBaseFolder on a new folder, on one already filled under names in other letter case,
 * and on one where a file blocks a folder. The returned result is checked against the disk: ok,
 * error and the list of what was created. The first test goes on to point the program's folder
 * lookup at the new bin folder and reads options and holidays through it, so UseExeFolder has to
 * come before those reads.
 */
#include "core/base_layout.h"

#include "core/folders.h"
#include "core/global_options.h"
#include "core/holidays.h"
#include "core/ini_access.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so comparing with the expected text also
// catches a file that has vanished.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id in the folder name keeps test programs running side by side apart. Tests within
// one process share the name, so the tree is cleared both before and after each.
class BaseLayout : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv_layout_" + std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override {
        // The exe folder outlives the fixture, so it is changed before the tree it points into is
        // deleted.
        UseExeFolder("");
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(BaseLayout, LaysOutAWorkingBaseFolder) {
    const fs::path base = root_ / "New Base";
    // Neither root_ nor the base folder exists yet, so the call has to make the parents too.
    const TLayoutResult r = LayOutBaseFolder(base.string());
    ASSERT_TRUE(r.ok) << r.error;
    const char* folders[] = {"bin", "db", "sets", "QVSets", "bin/SOUNDS", "templates", "Groups",
                             "MatrixCycles", "Dates", "alerts", "Export", "Formulas6"};
    for (const char* f : folders) EXPECT_TRUE(fs::is_directory(base / f)) << f;
    EXPECT_TRUE(fs::is_empty(base / "db"));
    EXPECT_TRUE(fs::is_regular_file(base / "Holidays.Qv"));
    EXPECT_FALSE(r.created.empty());

    // The programs started from its bin folder read their options from it.
    UseExeFolder((base / "bin").string());
    EXPECT_EQ(GetMainIniPath(), (base / "QV.INI").string());
    // 1 is a marker: finding 100 afterwards proves that reading the options replaced the value.
    GlobalOptions().BarCount = 1;
    ReadGlobalOptions();
    EXPECT_EQ(GlobalOptions().BarCount, 100);
    // The default passed is false, so true has to come from the ini file.
    EXPECT_TRUE(ReadMainIniBool("log", "stayOnTop", false));
    EXPECT_EQ(GetHolidaysPath(), (base / "Holidays.Qv").string());
    EXPECT_TRUE(THolidayList(GetHolidaysPath()).Loaded());
}

TEST_F(BaseLayout, NeverOverwritesWhatIsThereInAnyCase) {
    const fs::path base = root_ / "Old";
    fs::create_directories(base / "BIN" / "Sounds");
    fs::create_directories(base / "DB");
    // Each temporary stream closes at the end of its statement, so the text is on disk before the
    // layout runs.
    std::ofstream(base / "DB" / "Charts.cds") << "table";
    std::ofstream(base / "qv.ini") << "[Livedata]\nBarCount=250\n";
    std::ofstream(base / "HOLIDAYS.QV") << "20091225\n";
    std::ofstream(base / "BIN" / "QV6") << "program";

    TLayoutResult r = LayOutBaseFolder(base.string());
    ASSERT_TRUE(r.ok) << r.error;
    // On a case-sensitive file system a second bin could appear beside BIN; its absence shows that
    // the existing entry was matched. These four checks need such a file system.
    EXPECT_FALSE(fs::exists(base / "bin"));
    EXPECT_FALSE(fs::exists(base / "db"));
    EXPECT_FALSE(fs::exists(base / "QV.INI"));
    EXPECT_FALSE(fs::exists(base / "Holidays.Qv"));
    EXPECT_EQ(Slurp(base / "qv.ini"), "[Livedata]\nBarCount=250\n");
    EXPECT_EQ(Slurp(base / "HOLIDAYS.QV"), "20091225\n");
    EXPECT_EQ(Slurp(base / "DB" / "Charts.cds"), "table");
    EXPECT_EQ(Slurp(base / "BIN" / "QV6"), "program");
    EXPECT_TRUE(fs::is_directory(base / "Formulas6"));

    // Again: nothing more to make.
    r = LayOutBaseFolder(base.string());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.created.empty());
}

TEST_F(BaseLayout, AFileWhereAFolderBelongsStopsWithAReason) {
    const fs::path base = root_ / "Odd";
    fs::create_directories(base / "bin");
    std::ofstream(base / "DB") << "not a folder";
    const TLayoutResult r = LayOutBaseFolder(base.string());
    EXPECT_FALSE(r.ok);
    // The layout wants db, but the reason must name the entry as it stands on disk, DB.
    EXPECT_NE(r.error.find("DB"), std::string::npos) << r.error;
    EXPECT_EQ(Slurp(base / "DB"), "not a folder");
    EXPECT_FALSE(LayOutBaseFolder("").ok);
}

}  // namespace
