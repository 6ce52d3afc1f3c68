// Tests of the rule for file names the user gives: only the own extension
// is an extension, every other dot belongs to the name.
#include "core/file_names.h"

#include "core/folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The extension is compared without regard to case and may be given with or without its dot. A
// name that already has it keeps its own spelling, as V1.FFT does. A name that is nothing but the
// extension, such as ".al", counts as a plain name and becomes ".al.al".
TEST(FileNames, OnlyTheOwnExtensionIsOne) {
    struct Case {
        const char* typed;
        const char* ext;
        bool has;
        const char* with;
        const char* name;
    };
    const Case cases[] = {
        {"/s/fork 0.5", "al", false, "/s/fork 0.5.al", "fork 0.5"},
        {"/s/fork 0.5.al", "al", true, "/s/fork 0.5.al", "fork 0.5"},
        {"/s/v1.5", "fft", false, "/s/v1.5.fft", "v1.5"},
        {"/s/V1.FFT", "fft", true, "/s/V1.FFT", "V1"},
        {"/s/res.27.11", ".csv", false, "/s/res.27.11.csv", "res.27.11"},
        {"/my.files/qv", "exe", false, "/my.files/qv.exe", "qv"},
        {"/s/.al", "al", false, "/s/.al.al", ".al"},
        {"/s/x.tpl.bak", "tpl", false, "/s/x.tpl.bak.tpl", "x.tpl.bak"},
        {"/s/xal", "al", false, "/s/xal.al", "xal"},
        {"/s/plain", "", false, "/s/plain", "plain"},
    };
    for (const Case& c : cases) {
        // The three functions run on the same row because they must agree on whether the extension
        // is there.
        EXPECT_EQ(HasOwnExtension(c.typed, c.ext), c.has) << c.typed;
        EXPECT_EQ(WithOwnExtension(c.typed, c.ext), c.with) << c.typed;
        EXPECT_EQ(NameWithoutOwnExtension(c.typed, c.ext), c.name) << c.typed;
    }
    // A workspace follows the same rule.
    EXPECT_EQ(WorkspaceFileName("plan 1.5"), "plan 1.5.qvw");
    EXPECT_EQ(WorkspaceNameOf("/g/plan 1.5.QVW"), "plan 1.5");
}

// The new extension replaces the own one or, if there is none, is added to the whole name, so
// "v1.5" and "v1.5.fft" lead to the same stem.
TEST(FileNames, CompanionsShareTheStemOfTheTypedName) {
    EXPECT_EQ(CompanionPath("/q/v1.5", "fft", "ffr"), "/q/v1.5.ffr");
    EXPECT_EQ(CompanionPath("/q/v1.5.fft", "fft", "ffa"), "/q/v1.5.ffa");
    EXPECT_EQ(CompanionPath("/q/v1.FFT", "fft", "ffr"), "/q/v1.ffr");
    // The folder stays in the result here, unlike with NameWithoutOwnExtension.
    EXPECT_EQ(WithoutOwnExtension("a/b.TCR", ".TCR"), "a/b");
}

// Only an extension from the list is replaced. The ".5" of "shot 2.5" is not in it, so it stays
// and ".gif" is added.
TEST(FileNames, AnotherExtensionOfTheSameKindIsReplacedAndTold) {
    const std::vector<std::string> pictures{"gif", "bmp"};
    const TFileNameChoice bmp = ChosenFileName("/c/shot.BMP", "gif", pictures);
    EXPECT_EQ(bmp.path, "/c/shot.gif");
    EXPECT_TRUE(bmp.replaced);
    const TFileNameChoice dotted = ChosenFileName("/c/shot 2.5", "gif", pictures);
    EXPECT_EQ(dotted.path, "/c/shot 2.5.gif");
    EXPECT_FALSE(dotted.replaced);
    EXPECT_EQ(ExtensionChangedMessage("shot.BMP", "gif"), "shot.BMP is not valid. File extension changed to \".gif\"");
}

TEST(FileNames, AFolderListsItsFilesOfTheExtensionInAnyCase) {
    const fs::path folder = fs::temp_directory_path() / ("qv_file_names_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // A folder whose name ends in the extension must not be listed as a file.
    fs::create_directories(folder / "sub.tpl");
    for (const char* f : {"b 2.5.tpl", "A.TPL", "c.Tpl", "d.tpl.bak", ".tpl", "e"}) std::ofstream(folder / f) << "x";
    // "b 2.5.tpl" is created before "A.TPL", so the expected order is not that of creation. ".tpl"
    // is left out because it has no name before the extension.
    EXPECT_EQ(FilesWithExtension(folder, "tpl"), (std::vector<std::string>{"A.TPL", "b 2.5.tpl", "c.Tpl"}));
    EXPECT_TRUE(FilesWithExtension(folder / "missing", "tpl").empty());
    fs::remove_all(folder);
}

}  // namespace
