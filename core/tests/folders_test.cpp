/*
 * Checks how the program's folders are derived from the folder of its executable, and how folders
 * are created and deleted. UseExeFolder sets a process-wide starting point from which the getters
 * work out the base folder and the names below it. The fixture therefore sets it before each of
 * its tests and clears it afterwards. Names are matched to what is on disk without regard to case,
 * and deletion goes through a scripted prompt that supplies the user's answers.
 */
#include "core/folders.h"

#include "core/scripted_prompt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The match is on a whole folder name in any case, and the first one wins, so "/a/bin/b/BIN/"
// gives "/a/". Without such a folder the result is empty. Backslashes come back as slashes.
TEST(BaseFolder, IsTheTextUpToTheFirstBinFolderInItsOwnCase) {
    struct Case { const char* exe_folder; const char* base; };
    const Case cases[] = {
        {"/srv/QV6/BIN/", "/srv/QV6/"},
        {"/srv/QV6/bin", "/srv/QV6/"},
        {"/srv/Qv6/Bin/Tools/", "/srv/Qv6/"},
        {"/bin/", "/"},
        {"/a/bin/b/BIN/", "/a/"},
        {"/home/bingo/qv/bin/", "/home/bingo/qv/"},  // a folder that only begins with "bin" is not it
        {"/opt/qv/binaries/", ""},
        {"/opt/Tools/", ""},
        {"", ""},
        {"C:\\QV6\\BIN\\", "C:/QV6/"},
    };
    for (const auto& c : cases) EXPECT_EQ(BaseFolderOf(c.exe_folder), c.base) << "'" << c.exe_folder << "'";
}

// The 400 levels make a path of about 3500 characters. It need not exist, as only the text is
// examined.
TEST(BaseFolder, ExaminesAPathOfAnyLengthWhole) {
    std::string deep = "/";
    for (int i = 0; i < 400; ++i) deep += "level" + std::to_string(i) + "/";
    EXPECT_EQ(BaseFolderOf(deep + "Bin/"), deep);
}

// A base folder laid out with names in other cases than the program writes them.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // The base folder sits one level inside the test's own folder, which leaves room beside it
        // for a home folder. The blank in its name checks that paths with blanks work.
        root_ = fs::temp_directory_path() / ("qv_folders_" + std::to_string(::getpid())) / "My Base";
        fs::remove_all(root_.parent_path());
        fs::create_directories(root_ / "Bin" / "Sounds");
        fs::create_directories(root_ / "DB");
        fs::create_directories(root_ / "Templates");
        fs::create_directories(root_ / "formulas6");
        std::ofstream(root_ / "qv.ini") << "[Options]\n";
        // Passed without a closing slash, which GetExeFolder is expected to add.
        UseExeFolder((root_ / "Bin").string());
        base_ = root_.string() + "/";
    }
    void TearDown() override {
        // The setting outlives the test, so it is cleared before the folder it points to is
        // removed.
        UseExeFolder("");
        fs::remove_all(root_.parent_path());
    }
    fs::path root_;
    std::string base_;
};

TEST_F(Folders, FindExistingFoldersWhateverTheirCaseAndNameNewOnesAsWritten) {
    EXPECT_EQ(GetExeFolder(), base_ + "Bin/");
    EXPECT_EQ(GetBaseFolder(), base_);
    // The expected text also fixes which getters end in a slash and which do not; code that
    // appends a file name depends on the difference.
    struct Case { std::string (*fn)(); std::string want; bool is_folder_after; };  // created, or there before
    const Case cases[] = {
        {GetDbFolder, "DB/", true},
        {GetSetsFolder, "sets/", false},
        {GetQvSetsFolder, "QVSets/", false},
        {GetSoundsFolder, "Bin/Sounds/", true},
        {GetMainIniPath, "qv.ini", false},
        {GetTemplatesFolder, "Templates", true},
        {GetGroupsFolder, "Groups", true},
        {GetDatesFolder, "Dates", true},
        {GetAlertsFolder, "alerts", true},
        {GetExportFolder, "Export", true},
        {GetMatrixCyclesFolder, "MatrixCycles/", true},
        {GetFormulasFolder, "formulas6/", true},
    };
    for (const auto& c : cases) {
        const std::string got = c.fn();
        EXPECT_EQ(got, base_ + c.want);
        // This must follow the call, since calling the getter is what creates some of the folders.
        // The settings file is no folder, so its row expects false.
        EXPECT_EQ(fs::is_directory(got), c.is_folder_after) << got;
    }
    EXPECT_FALSE(fs::exists(root_ / "sets")) << "sets/ is only named, never created";
    // Asking again creates nothing new and gives the same text.
    EXPECT_EQ(GetAlertsFolder(), base_ + "alerts");
    int alerts = 0;
    for (const auto& e : fs::directory_iterator(root_))
        if (e.path().filename() == "alerts") ++alerts;
    EXPECT_EQ(alerts, 1);
}

// With no base folder the names are relative to the current folder, and the formulas and
// matrix-cycle folders come back empty.
TEST_F(Folders, WithoutABinFolderNamesAreRelativeAndTwoAreEmpty) {
    const fs::path tools = root_ / "Tools";
    fs::create_directories(tools);
    UseExeFolder(tools.string());
    const fs::path cwd = fs::current_path();
    // Moving into the test's folder keeps the "templates" folder created below from landing
    // wherever the tests were started.
    fs::current_path(tools);
    EXPECT_EQ(GetBaseFolder(), "");
    EXPECT_EQ(GetDbFolder(), "db/");
    EXPECT_EQ(GetMainIniPath(), "QV.INI");
    EXPECT_EQ(GetFormulasFolder(), "");
    EXPECT_EQ(GetMatrixCyclesFolder(), "");
    EXPECT_EQ(GetTemplatesFolder(), "templates");
    EXPECT_TRUE(fs::is_directory(tools / "templates"));
    // Goes back before TearDown removes the folder the process is standing in.
    fs::current_path(cwd);
}

TEST_F(Folders, ForceFolderCreatesOneLevelAndIgnoresFailure) {
    ForceFolder(base_ + "One");
    EXPECT_TRUE(fs::is_directory(root_ / "One"));
    ForceFolder(base_ + "one");  // exists under another case: no second folder
    EXPECT_FALSE(fs::exists(root_ / "one"));
    // The parent "Two" is missing, so nothing is created, and the caller is not told.
    ForceFolder(base_ + "Two/Three");
    EXPECT_FALSE(fs::exists(root_ / "Two"));
    ForceFolder("");
}

// The path is given in lower case while the disk has "Groups/Old", so the folder is found and
// named in the question by its spelling on disk.
TEST_F(Folders, ShellDeleteAsksFirstAndDeletesTheFolderWithItsContents) {
    fs::create_directories(root_ / "Groups" / "Old" / "Inner");
    std::ofstream(root_ / "Groups" / "Old" / "a.qvw") << "x";
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);
    ShellDeleteFolder(base_ + "groups/old");
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].buttons, kBtnYes | kBtnNo);
    EXPECT_NE(prompt.questions[0].text.find("Old"), std::string::npos);
    // After a No the contents must be untouched, not just the folder.
    EXPECT_TRUE(fs::exists(root_ / "Groups" / "Old" / "a.qvw"));

    prompt.Answer(kMrYes);
    ShellDeleteFolder(base_ + "groups/old");
    EXPECT_EQ(prompt.questions[1].text,
              "Are you sure you want to delete the folder \"" + (root_ / "Groups" / "Old").string() +
                  "\" and all of its contents?")
        << "the question names the full path";
    EXPECT_FALSE(fs::exists(root_ / "Groups" / "Old"));
    EXPECT_TRUE(fs::exists(root_ / "Groups"));

    ShellDeleteFolder("");
    ShellDeleteFolder(base_ + "missing");
    // The count is still the two questions from above: an empty path and a missing folder end
    // without a prompt.
    EXPECT_EQ(prompt.questions.size(), 2u) << "nothing to delete, nothing asked";
}

// Folders whose loss takes the account or the installation with it are never
// offered for deletion; a folder beside them, or a link to one, is.
TEST_F(Folders, ShellDeleteRefusesTheRootHomeBaseAndStandardFolders) {
    const fs::path home = root_.parent_path() / "home";
    fs::create_directories(home);
    fs::create_directories(root_ / "Groups" / "Old");
    fs::create_directories(root_ / "sets");
    fs::create_directory_symlink(home, root_ / "Groups" / "HomeLink");
    // The value is copied because setenv may invalidate the pointer. Afterwards the pointer serves
    // only to tell whether HOME was set at all.
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    ::setenv("HOME", home.c_str(), 1);

    struct Case { std::string path; bool refused; };
    const Case cases[] = {
        {"/", true},
        {home.string(), true},
        {home.string() + "/", true},
        {root_.parent_path().string(), true},  // holds the base folder
        {base_, true},
        {base_ + "../My Base/", true},
        {base_ + "db", true},                  // "DB" on disk
        {base_ + "BIN", true},
        {base_ + "bin/sounds", true},
        {base_ + "Templates/", true},
        {base_ + "formulas6", true},
        {base_ + "sets", true},
        {base_ + "groups", true},
        {base_ + "Groups/Old/..", true},
        {base_ + "Groups/Old", false},
        {base_ + "Groups/HomeLink", false},    // the link goes, not the home folder
    };
    for (const auto& c : cases) {
        TScriptedPrompt prompt;  // unanswered questions are cancelled: nothing is deleted here
        ShellDeleteFolder(c.path);
        // IsKeptFolder and the delete must give the same verdict: a kept folder brings one message
        // and no question, any other a question and no message.
        EXPECT_EQ(IsKeptFolder(c.path), c.refused) << c.path;
        EXPECT_EQ(prompt.questions.empty(), c.refused) << c.path;
        EXPECT_EQ(prompt.messages.size(), c.refused ? 1u : 0u) << c.path;
        if (c.refused && !prompt.messages.empty()) {
            EXPECT_NE(prompt.messages[0].find("cannot be deleted"), std::string::npos) << c.path;
        }
    }
    {
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        ShellDeleteFolder(base_ + "Groups/HomeLink");
        // symlink_status looks at the link itself; a plain exists would follow it to the home
        // folder.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "Groups" / "HomeLink")));
        EXPECT_TRUE(fs::is_directory(home));
    }
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
    else ::unsetenv("HOME");
}

// The closing separator lets a file name be appended directly.
TEST(SystemFolders, TempFolderEndsWithASeparator) {
    const std::string t = GetTempFolder();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '/');
    EXPECT_LE(t.size(), 254u);
    EXPECT_EQ(GetShellFolderPath(0x7FFF), "");
}

}  // namespace
