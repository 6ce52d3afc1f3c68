/*
 * Checks path lookup that ignores case against a small real folder tree, rebuilt for each fixture
 * test, and name comparison and separator conversion on plain strings. Expected paths carry the
 * case found on disk, not the case asked for.
 */
#include "platform/file_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

class FileLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time apart; the removal
        // clears what an earlier run with that number left.
        root_ = fs::temp_directory_path() / ("qv_lookup_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Base" / "BIN" / "Sounds");
        std::ofstream(root_ / "Base" / "QV.INI") << "[Options]\n";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(FileLookup, FindsEveryComponentWhateverItsCase) {
    auto hit = platform::FindPathNoCase(root_ / "base" / "qv.ini");
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, root_ / "Base" / "QV.INI");
    // Mixes both separators, so a backslash must split components too.
    hit = platform::FindPathNoCase(root_.string() + "/BASE\\bin\\SOUNDS");
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, root_ / "Base" / "BIN" / "Sounds");
    EXPECT_FALSE(platform::FindPathNoCase(root_ / "base" / "missing.ini"));
}

TEST_F(FileLookup, ResolveKeepsTheMissingTailAsWritten) {
    // "base" exists and becomes "Base"; "db" does not, so it and everything after it stay as
    // given.
    EXPECT_EQ(platform::ResolvePathNoCase(root_ / "base" / "db" / "Charts.cds"),
              root_ / "Base" / "db" / "Charts.cds");
    EXPECT_EQ(platform::ResolvePathNoCase(root_ / "base" / "qv.ini"), root_ / "Base" / "QV.INI");
}

TEST(FileLookupNames, EqualsNoCaseIsAsciiOnly) {
    EXPECT_TRUE(platform::EqualsNoCase("Holidays.Qv", "HOLIDAYS.QV"));
    EXPECT_FALSE(platform::EqualsNoCase("a", "ab"));
    EXPECT_EQ(platform::NativeSeparators("c:\\qv6\\db\\"), "c:/qv6/db/");
}
