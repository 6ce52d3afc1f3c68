#include "platform/private_profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using platform::ProfileEntry;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrivateProfile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_profile_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "QV.INI";
        std::ofstream(file_) << "; settings\n"
                                "[Options]\n"
                                "fontSize =  9  \n"
                                "Name=\"  quoted  \"\n"
                                "Single='x'\n"
                                "Lone=\"half\n"
                                "Empty=\n"
                                "[Livedata]\n"
                                "BarCount=250\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_, file_;
};

TEST_F(PrivateProfile, ReadsWithoutRegardToCaseAndTrims) {
    struct Case { const char* file; const char* section; const char* key; std::optional<std::string> value; };
    const Case cases[] = {
        {"QV.INI", "options", "fontsize", "9"},
        {"qv.ini", "OPTIONS", "FONTSIZE", "9"},
        {"Qv.Ini", " Options ", " fontSize ", "9"},
        {"QV.INI", "Options", "Name", "  quoted  "},   // quotes are removed, their inside kept
        {"QV.INI", "Options", "Single", "x"},
        {"QV.INI", "Options", "Lone", "\"half"},       // no matching pair: kept as written
        {"QV.INI", "Options", "Empty", ""},
        {"QV.INI", "livedata", "barcount", "250"},
        {"QV.INI", "Options", "missing", std::nullopt},
        {"QV.INI", "Nowhere", "fontSize", std::nullopt},
        {"OTHER.INI", "Options", "fontSize", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ReadProfileString(dir_ / c.file, c.section, c.key), c.value)
            << c.file << " [" << c.section << "] " << c.key;
}

TEST_F(PrivateProfile, WritingKeepsEverythingElseAndTheFilesCase) {
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "qv.ini", "OPTIONS", "FontSize", "11"));
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "qv.ini", "New Section", "Key", "v"));
    EXPECT_FALSE(fs::exists(dir_ / "qv.ini")) << "the existing QV.INI is the one written";
    EXPECT_EQ(platform::ReadProfileString(file_, "options", "fontsize"), "11");
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), "250");
    EXPECT_EQ(platform::ReadProfileString(file_, "new section", "key"), "v");
    const std::string text = Slurp(file_);
    EXPECT_NE(text.find("; settings"), std::string::npos);
    EXPECT_EQ(text.find("[OPTIONS]"), std::string::npos) << "no second section under another case";
    const std::vector<std::string> names{"Options", "Livedata", "New Section"};
    EXPECT_EQ(platform::ReadProfileSectionNames(file_), names);
}

TEST_F(PrivateProfile, SectionsReadInFileOrderReplacedAndErased) {
    auto entries = platform::ReadProfileSection(file_, "OPTIONS");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], ProfileEntry("fontSize", "9"));
    EXPECT_EQ(entries[4], ProfileEntry("Empty", ""));

    ASSERT_TRUE(platform::ReplaceProfileSection(file_, "options", {{"0", "a"}, {"last item", "0"}}));
    entries = platform::ReadProfileSection(file_, "Options");
    const std::vector<ProfileEntry> want{{"0", "a"}, {"last item", "0"}};
    EXPECT_EQ(entries, want);

    ASSERT_TRUE(platform::ReplaceProfileSection(file_, "Options", {}));
    EXPECT_TRUE(platform::ReadProfileSection(file_, "Options").empty());
    ASSERT_TRUE(platform::DeleteProfileKey(file_, "livedata", "BARCOUNT"));
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), std::nullopt);
    ASSERT_TRUE(platform::EraseProfileSection(file_, "LIVEDATA"));
    EXPECT_EQ(platform::ReadProfileSectionNames(file_), std::vector<std::string>{"Options"});
}

TEST_F(PrivateProfile, CreatesAMissingFileWithTheNameAsWritten) {
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "QvDesk.Ini", "Tools", "Width", "2"));
    EXPECT_TRUE(fs::exists(dir_ / "QvDesk.Ini"));
    EXPECT_EQ(platform::ReadProfileString(dir_ / "qvdesk.ini", "tools", "width"), "2");
    EXPECT_FALSE(platform::WriteProfileString(dir_ / "missing" / "A.INI", "S", "K", "V"));
}

TEST_F(PrivateProfile, RefusesTextThatWouldBreakTheFile) {
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"Options", "Key", "a\n[Evil]\nx=1"},
        {"Options", "Key\nx", "v"},
        {"Options", "a=b", "v"},
        {"Opt]ions", "Key", "v"},
        {"Options", "[Key", "v"},
        {"", "Key", "v"},
    };
    const std::string before = Slurp(file_);
    for (const auto& c : cases)
        EXPECT_FALSE(platform::WriteProfileString(file_, c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(Slurp(file_), before);
}

TEST_F(PrivateProfile, AnUnreadableOrForeignFileIsNeverReplaced) {
    // A file holding a NUL is not an ini file of ours: reads give nothing and
    // writes leave it untouched.
    const fs::path odd = dir_ / "ODD.INI";
    const std::string bytes("[A]\nk=1\n\0[B]\nm=2\n", 17);
    std::ofstream(odd, std::ios::binary) << bytes;
    EXPECT_EQ(platform::ReadProfileString(odd, "A", "k"), std::nullopt);
    EXPECT_FALSE(platform::WriteProfileString(odd, "A", "k", "2"));
    EXPECT_EQ(Slurp(odd), bytes);

    // A folder of the file's name is not overwritten either.
    fs::create_directories(dir_ / "DIR.INI");
    EXPECT_FALSE(platform::WriteProfileString(dir_ / "DIR.INI", "A", "k", "2"));
    EXPECT_TRUE(fs::is_directory(dir_ / "DIR.INI"));

    if (::geteuid() != 0) {  // root reads whatever the mode says
        ::chmod(file_.c_str(), 0);
        EXPECT_FALSE(platform::WriteProfileString(file_, "Options", "fontSize", "1"));
        ::chmod(file_.c_str(), 0644);
        EXPECT_EQ(platform::ReadProfileString(file_, "Options", "fontSize"), "9");
    }
    // No temporary file is left beside the ini files.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

}  // namespace

namespace {

TEST_F(PrivateProfile, WritersAtTheSameTimeKeepEachOthersValues) {
    auto write = [this](const char* prefix) {
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(platform::WriteProfileString(file_, "Shared", prefix + std::to_string(i), "v"));
    };
    std::thread a(write, "a"), b(write, "b");
    a.join();
    b.join();
    EXPECT_EQ(platform::ReadProfileSection(file_, "Shared").size(), 80u);
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), "250");
}

}  // namespace
